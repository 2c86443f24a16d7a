// Documents made here: a new drawing, the project's stencil, and the copy of
// a stencil master that a drop adds to the drawing.
#include "model.h"

#include <algorithm>
#include <set>

#include "model_xml.h"
#include "stencil.h"

namespace tw::drawapp {

using namespace detail;

namespace {

// A part made here from its XML text.
std::unique_ptr<XmlPart> makePart(const std::string& name, const char* contentType,
                                  const std::string& xml, const std::string& what) {
  auto part = std::make_unique<XmlPart>();
  part->name = name;
  part->contentType = contentType;
  parseXml(*part, xml, what);
  return part;
}

}  // namespace

void Model::createDrawing(const std::string& name) {
  auto doc = std::make_unique<Doc>();
  doc->model = this;
  doc->name = name;
  doc->isNew = true;
  // The part takes the name that the new Doc already holds in documentPart. Like every part made
  // for a new drawing, it is flagged both added and dirty.
  doc->document = makePart(doc->documentPart, ctype::kDrawing, documentXml(), name);
  doc->document->added = doc->document->dirty = true;

  doc->pagesXml = makePart("/visio/pages/pages.xml", ctype::kPages, declaredXml("Pages"), name);
  doc->pagesXml->added = doc->pagesXml->dirty = true;

  // One A4 page, portrait, in millimetres: room for the events dropped at (2, 9) in.
  pugi::xml_node entry = doc->pagesXml->xml.document_element().append_child("Page");
  entry.append_attribute("ID") = 0;
  entry.append_attribute("NameU") = "Page-1";
  entry.append_attribute("Name") = "Page-1";
  pugi::xml_node sheet = entry.append_child("PageSheet");
  sheet.append_attribute("LineStyle") = 0;
  sheet.append_attribute("FillStyle") = 0;
  sheet.append_attribute("TextStyle") = 0;
  auto cell = [&](const char* n, const std::string& v, const char* u) {
    pugi::xml_node c = sheet.append_child("Cell");
    c.append_attribute("N") = n;
    c.append_attribute("V") = v.c_str();
    if (u) c.append_attribute("U") = u;
  };
  // Sizes are divided by 25.4, so 210 mm is written as about 8.2677 and 297 mm as about 11.6929;
  // the U attribute keeps "MM".
  cell("PageWidth", numberText(210.0 / 25.4), "MM");
  cell("PageHeight", numberText(297.0 / 25.4), "MM");
  cell("PageScale", "0.03937007874015748", "MM");
  cell("DrawingScale", "0.03937007874015748", "MM");
  cell("DrawingSizeType", "0", nullptr);
  cell("DrawingScaleType", "0", nullptr);
  const std::string actions = pageActionsSection();
  // The actions section arrives as XML text and is parsed into the PageSheet. A failure is
  // reported through fileError, under the drawing's name.
  if (!sheet.append_buffer(actions.data(), actions.size()))
    fileError(name + ": the page's actions cannot be written");
  // The page entry's relationship ID starts empty, as a copied master's does in copyMaster.
  setRelId(entry, "");

  auto page = std::make_unique<PageM>();
  page->doc = doc.get();
  page->entry = entry;
  page->serial = newSerial();
  page->part = makePart("/visio/pages/page1.xml", ctype::kPage, declaredXml("PageContents"), name);
  page->part->added = page->part->dirty = true;
  doc->pages.push_back(std::move(page));

  // This replaces any earlier drawing. Its one page becomes active, the selection is emptied, and
  // packageParts_ is cleared so that freePartName no longer counts an earlier package's names.
  drawing = std::move(doc);
  activePage = drawing->pages.front().get();
  selection.clear();
  packageParts_.clear();
  changed = true;
}

void Model::openStencil(const std::string& name) {
  auto doc = std::make_unique<Doc>();
  doc->model = this;
  doc->name = name;
  doc->stencil = true;
  doc->mastersXml =
      makePart("/visio/masters/masters.xml", ctype::kMasters, stencilMastersXml(), doc->name);
  // The i-th Master entry is paired with the i-th part text and named master(i+1).xml; parts.at
  // throws std::out_of_range if there are more entries than texts. None of the stencil's parts is
  // flagged added or dirty.
  const std::vector<std::string> parts = stencilMasterParts();
  std::size_t i = 0;
  for (pugi::xml_node entry : doc->mastersXml->xml.document_element().children("Master")) {
    auto m = std::make_unique<MasterM>();
    m->doc = doc.get();
    m->id = entry.attribute("ID").as_int();
    m->entry = entry;
    m->part = makePart("/visio/masters/master" + std::to_string(i + 1) + ".xml", ctype::kMaster,
                       parts.at(i), doc->name);
    m->index();
    doc->masters.push_back(std::move(m));
    ++i;
  }
  stencilDoc = std::move(doc);
}

std::string Model::freePartName(const std::string& dir, const std::string& stem) const {
  // With master1.xml and master2.xml in use, stem "master" gives master3.xml. drawing must not be
  // null.
  std::set<std::string> used(packageParts_.begin(), packageParts_.end());
  for (const auto& m : drawing->masters) used.insert(m->part->name);
  for (const auto& p : drawing->pages) used.insert(p->part->name);
  for (int k = 1;; ++k) {
    std::string n = dir + stem + std::to_string(k) + ".xml";
    if (!used.count(n)) return n;
  }
}

MasterM* Model::copyMaster(MasterM& src) {
  Doc& d = *drawing;
  // The drawing's own copy is found by the master's unique ID, or by its
  // universal name when either has none (as Visio matches masters on drop).
  const std::string uid = src.entry.attribute("UniqueID").value();
  for (const auto& m : d.masters) {
    const std::string muid = m->entry.attribute("UniqueID").value();
    // When both masters carry a UniqueID, only the IDs are compared; otherwise NameU decides. A
    // match returns the existing copy and changes nothing.
    if (!uid.empty() && !muid.empty() ? muid == uid : m->nameU() == src.nameU()) return m.get();
  }
  if (!d.mastersXml) {
    std::string name = freePartName("/visio/masters/", "masters");
    // The first free name is masters1.xml; in that case the plain masters.xml is used instead.
    if (name == "/visio/masters/masters1.xml") name = "/visio/masters/masters.xml";
    d.mastersXml = makePart(name, ctype::kMasters, declaredXml("Masters"), d.name);
    d.mastersXml->added = true;
  }
  pugi::xml_node root = d.mastersXml->xml.document_element();
  if (!root.attribute("xmlns:r")) root.append_attribute("xmlns:r") = kRelNs;
  std::int32_t id = 0;
  // The new ID is one above the highest present: IDs 2 and 5 give 6, and no masters give 1.
  for (const auto& m : d.masters) id = std::max(id, m->id);
  ++id;
  auto m = std::make_unique<MasterM>();
  m->doc = &d;
  m->id = id;
  // The copied entry carries the stencil's ID, so ID is overwritten. reset(proto) gives the part
  // its own deep copy of the stencil master's XML, so edits in the drawing leave the stencil
  // alone.
  m->entry = root.append_copy(src.entry);
  setAttr(m->entry, "ID", std::to_string(id));
  setRelId(m->entry, "");  // filled when the relationship is added on store
  m->part = std::make_unique<XmlPart>();
  m->part->name = freePartName("/visio/masters/", "master");
  m->part->contentType = ctype::kMaster;
  m->part->xml.reset(src.part->xml);
  m->part->added = m->part->dirty = true;
  m->index();
  // The list part is marked dirty because an entry was appended to it.
  d.mastersXml->dirty = true;
  d.masters.push_back(std::move(m));
  changed = true;
  return d.masters.back().get();
}

}  // namespace tw::drawapp
