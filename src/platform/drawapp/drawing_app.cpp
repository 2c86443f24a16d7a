/*
 * Wraps one shared Model behind the public drawing-application interface. Both factories build a
 * fresh Model, open the stencil under the configured name before creating or loading the drawing,
 * and hand the Model to the private constructor. Page and selection calls check their 1-based
 * index, name or ID against the drawing and the active page, and throw Error of kind kFile when
 * nothing matches. writeStencil separately lays the stencil out as a package, writing each master
 * part and pointing its masters.xml entry at the relationship ID that part received.
 */
#include "drawing_app.h"

#include <algorithm>

#include "dispatch.h"
#include "model.h"
#include "model_xml.h"
#include "platform/error.h"
#include "stencil.h"

namespace tw::drawapp {

namespace {

// True only for a non-empty run of ASCII digits; callers also require fewer than 10 characters, so
// at most 999999999 reaches std::stoi and stays within int range.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

DrawingApp::DrawingApp(std::shared_ptr<Model> model) : model_(std::move(model)) {}
DrawingApp::~DrawingApp() = default;

std::unique_ptr<DrawingApp> DrawingApp::createNew(const std::string& name,
                                                  const DrawingAppOptions& options) {
  auto m = std::make_shared<Model>();
  m->openStencil(options.stencilName);
  m->createDrawing(name);
  return std::unique_ptr<DrawingApp>(new DrawingApp(std::move(m)));
}

std::unique_ptr<DrawingApp> DrawingApp::load(const vsdx::Package& package, const std::string& name,
                                             const DrawingAppOptions& options) {
  auto m = std::make_shared<Model>();
  m->openStencil(options.stencilName);
  m->loadDrawing(package, name);
  return std::unique_ptr<DrawingApp>(new DrawingApp(std::move(m)));
}

void DrawingApp::store(vsdx::Package& package) {
  model_->store(package);
}

bool DrawingApp::changed() const {
  return model_->changed;
}

std::int32_t DrawingApp::pageCount() const {
  return static_cast<std::int32_t>(model_->drawing->pages.size());
}

std::string DrawingApp::pageName(std::int32_t index) const {
  if (index < 1 || index > pageCount())
    throw Error(errkind::kFile, "No page " + std::to_string(index));
  // Index 1 maps to pages[0]; the bounds check above keeps index - 1 within the vector.
  return model_->drawing->pages[static_cast<std::size_t>(index - 1)]->name();
}

void DrawingApp::setActivePage(std::int32_t index) {
  if (index < 1 || index > pageCount())
    throw Error(errkind::kFile,
                model_->drawing->name + ": there is no page " + std::to_string(index));
  // The selection is emptied on every page switch, because select only ever adds shapes of the
  // active page.
  model_->activePage = model_->drawing->pages[static_cast<std::size_t>(index - 1)].get();
  model_->selection.clear();
}

void DrawingApp::setActivePage(std::string_view nameOrIndex) {
  // A page's Name or NameU is tried first, so a page literally named "2" is found by name before
  // index 2 is considered.
  for (const auto& p : model_->drawing->pages) {
    if (p->name() == nameOrIndex || p->nameU() == nameOrIndex) {
      model_->activePage = p.get();
      model_->selection.clear();
      return;
    }
  }
  // Numeric text falls back to the int overload, so "0" or an index past the last page fails there
  // with its "no page N" message.
  if (allDigits(nameOrIndex) && nameOrIndex.size() < 10) {
    setActivePage(std::stoi(std::string(nameOrIndex)));
    return;
  }
  throw Error(errkind::kFile,
              model_->drawing->name + ": there is no page \"" + std::string(nameOrIndex) + "\"");
}

void DrawingApp::select(std::string_view idOrName) {
  PageM& page = *model_->activePage;
  std::shared_ptr<ShapeM> found;
  // Only shapes without a parent can match; the name is looked up first, so a shape named "5"
  // shadows the shape whose ID is 5.
  if (auto it = page.byName.find(std::string(idOrName));
      it != page.byName.end() && !it->second->parent)
    found = it->second;
  if (!found && allDigits(idOrName) && idOrName.size() < 10) {
    auto it = page.byId.find(std::stoi(std::string(idOrName)));
    if (it != page.byId.end() && !it->second->parent) found = it->second;
  }
  if (!found)
    throw Error(errkind::kFile, model_->drawing->name + ": page \"" + page.name() +
                                    "\" has no shape \"" + std::string(idOrName) + "\"");
  // Each shape is kept once; selecting it again leaves the selection and its order unchanged.
  if (std::find(model_->selection.begin(), model_->selection.end(), found) ==
      model_->selection.end())
    model_->selection.push_back(found);
}

AutoRef DrawingApp::application() const {
  return AutoRef(makeApplication(model_));
}

const std::vector<std::string>& DrawingApp::undoLog() const {
  return model_->undoLog;
}

std::size_t DrawingApp::openUndoScopes() const {
  return model_->openScopes.size();
}

bool DrawingApp::screenUpdating() const {
  return model_->screenUpdating;
}

void writeStencil(vsdx::Package& package) {
  const std::string doc = "/visio/document.xml";
  const std::string masters = "/visio/masters/masters.xml";
  const std::string pages = "/visio/pages/pages.xml";
  package.addRelationship("/", rel::kDocument, doc);
  package.setPart(doc, ctype::kStencil, documentXml());
  package.addRelationship(doc, rel::kMasters, masters);
  package.addRelationship(doc, rel::kPages, pages);
  // A stencil has no pages, but Visio writes an empty pages part for it.
  XmlPart pagesXml;
  pagesXml.name = pages;
  parseXml(pagesXml, detail::declaredXml("Pages"), std::string(StencilFileName));
  package.setPart(pages, ctype::kPages, serializeXml(pagesXml));

  XmlPart mastersXml;
  mastersXml.name = masters;
  parseXml(mastersXml, stencilMastersXml(), std::string(StencilFileName));
  const std::vector<std::string> parts = stencilMasterParts();
  std::size_t i = 0;
  // Master entries and stencilMasterParts are paired by position: the i-th entry gets part
  // master(i+1).xml with parts.at(i), which throws if there are fewer parts than entries.
  for (pugi::xml_node entry : mastersXml.xml.document_element().children("Master")) {
    const std::string partName = "/visio/masters/master" + std::to_string(i + 1) + ".xml";
    package.setPart(partName, ctype::kMaster, parts.at(i));
    const std::string id = package.addRelationship(masters, rel::kMaster, partName);
    // Every attribute of the entry's Rel child whose name ends in ":id" is rewritten to the
    // relationship ID just issued for this master part.
    for (pugi::xml_attribute a : entry.child("Rel").attributes())
      if (std::string_view(a.name()).ends_with(":id")) a.set_value(id.c_str());
    ++i;
  }
  package.setPart(masters, ctype::kMasters, serializeXml(mastersXml));
}

}  // namespace tw::drawapp
