// Loading a drawing from its package: the document, its page and master
// indexes and parts, and the shapes of every page.
#include "model.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "model_xml.h"
#include "platform/text/text.h"

namespace tw::drawapp {

using namespace detail;

namespace {

// Scans the relationships whose source is `source` and returns the first with a matching id, or
// null when none has it; the pointer refers into the package's own relationship list.
const vsdx::Relationship* findRel(const vsdx::Package& pkg, const std::string& source,
                                  const std::string& id) {
  for (const auto& r : pkg.relationships(source))
    if (r.id == id) return &r;
  return nullptr;
}

// A part of the package, parsed.
std::unique_ptr<XmlPart> readPart(const vsdx::Package& pkg, const std::string& name,
                                  const std::string& what) {
  // The name and content type are set before parsing because parseXml reports a malformed part by
  // `part.name`.
  auto part = std::make_unique<XmlPart>();
  part->name = name;
  part->contentType = pkg.part(name).contentType;
  parseXml(*part, pkg.part(name).bytes, what);
  return part;
}

// Whether a part holds XML, by its content type or, failing that, its name.
bool isXmlPart(const vsdx::Part& part) {
  // The content type decides first. A part with an empty content type counts as XML only when its
  // name ends in ".xml" in any case, with at least one character before it. A part named "a.xml"
  // with a non-XML content type, such as "image/png", is not checked.
  const std::string_view ct = part.contentType;
  if (ct.ends_with("+xml") || ct == "application/xml" || ct == "text/xml") return true;
  const std::string_view n = part.name;
  return ct.empty() && n.size() > 4 && equalsIgnoreCase(n.substr(n.size() - 4), ".xml");
}

// Every XML part the model does not read itself (the document part, windows,
// document properties, themes, ...) must still be well-formed: a drawing with
// one damaged part is refused whole, before anything could be written back.
void checkOtherXmlParts(const vsdx::Package& pkg, const Doc& doc, const std::string& what) {
  // These are the parts loadDoc has already parsed, so they are skipped here rather than parsed
  // twice. The document part is not in the set, so it is checked below.
  std::set<std::string> parsed;
  if (doc.pagesXml) parsed.insert(doc.pagesXml->name);
  if (doc.mastersXml) parsed.insert(doc.mastersXml->name);
  for (const auto& p : doc.pages) parsed.insert(p->part->name);
  for (const auto& m : doc.masters) parsed.insert(m->part->name);
  for (const std::string& name : pkg.partNames()) {
    const vsdx::Part& part = pkg.part(name);
    if (parsed.count(name) || !isXmlPart(part)) continue;
    checkWellFormed(part.bytes, name, what);
  }
}

}  // namespace

// The new Doc stays local until every check has passed, and fileError throws. A refused file
// therefore leaves `drawing`, `activePage` and `selection` as they were.
void Model::loadDrawing(const vsdx::Package& pkg, const std::string& name) {
  auto doc = std::make_unique<Doc>();
  doc->model = this;
  doc->name = name;
  // The document part is found through the package root's relationship of document type, not by a
  // fixed name.
  const std::optional<std::string> docPart = pkg.target("/", rel::kDocument);
  if (!docPart)
    fileError(name + ": the package holds no Visio document (no document relationship)");
  if (!pkg.has(*docPart)) fileError(name + ": the document part " + *docPart + " is missing");
  const std::string& ct = pkg.part(*docPart).contentType;
  // A stencil is tested apart from other content types so that it gets its own message. Templates
  // are accepted alongside drawings.
  if (ct == ctype::kStencil) fileError(name + ": this is a stencil, not a drawing");
  if (ct != ctype::kDrawing && ct != ctype::kTemplate)
    fileError(name + ": not a Visio drawing (document content type \"" + ct + "\")");
  doc->documentPart = *docPart;
  packageParts_ = pkg.partNames();
  loadDoc(*doc, pkg, *docPart);
  // A pages part can exist and still list no pages. The check is needed because `activePage` below
  // takes the first page.
  if (doc->pages.empty()) fileError(name + ": the drawing has no pages");
  checkOtherXmlParts(pkg, *doc, name);
  drawing = std::move(doc);
  activePage = drawing->pages.front().get();
  // The selection holds shapes of the drawing being replaced.
  selection.clear();
  changed = false;
}

// `seen` starts with the document part and gains every part reached from it. Arriving at any part
// a second time is refused as a loop. This also refuses two pages or masters that name the same
// part.
void Model::loadDoc(Doc& doc, const vsdx::Package& pkg, const std::string& docPart) {
  const std::string& what = doc.name;
  std::set<std::string> seen = {docPart};
  // Resolves an index entry's Rel id to a part name, checking in order: an id is present, the
  // relationship exists and is internal, it has the expected type, its target is new to `seen`,
  // and that part exists.
  auto partFor = [&](const std::string& source, pugi::xml_node entry, const char* kind,
                     const std::string& label, const char* relType) -> std::string {
    const std::string id = relId(entry);
    if (id.empty()) fileError(what + ": " + kind + " " + label + " names no part");
    const vsdx::Relationship* r = findRel(pkg, source, id);
    if (!r || r->external)
      fileError(what + ": " + kind + " " + label + " refers to a missing relationship " + id);
    if (r->type != relType)
      fileError(what + ": " + kind + " " + label + " has a relationship of the wrong type");
    if (!seen.insert(r->target).second)
      fileError(what + ": relationship loop: " + kind + " " + label + " refers back to " +
                r->target);
    if (!pkg.has(r->target))
      fileError(what + ": the part " + r->target + " of " + kind + " " + label + " is missing");
    return r->target;
  };

  // A missing pages part is allowed only when `doc.stencil` is set. loadDrawing's fresh Doc leaves
  // it false, so a drawing without one is refused.
  if (auto pagesPart = pkg.target(docPart, rel::kPages)) {
    if (!seen.insert(*pagesPart).second) fileError(what + ": relationship loop at " + *pagesPart);
    if (!pkg.has(*pagesPart)) fileError(what + ": the pages part " + *pagesPart + " is missing");
    doc.pagesXml = readPart(pkg, *pagesPart, what);
    // Pages are appended in the order of their entries in the pages part.
    for (pugi::xml_node entry : doc.pagesXml->xml.document_element().children("Page")) {
      // The label quotes NameU. An entry without NameU is labelled ''.
      const std::string label = std::string("'") + entry.attribute("NameU").value() + "'";
      const std::string target = partFor(*pagesPart, entry, "page", label, rel::kPage);
      if (!entry.child("PageSheet")) fileError(what + ": page " + label + " has no page sheet");
      auto page = std::make_unique<PageM>();
      page->doc = &doc;
      page->entry = entry;
      // Serials come from the model's counter and are never reused within its lifetime.
      page->serial = newSerial();
      page->part = readPart(pkg, target, what);
      // Code that works on a page, such as shapesNode and connectsNode, starts from the part's
      // root element.
      if (!page->part->xml.document_element())
        fileError(what + ": the page part " + target + " is empty");
      doc.pages.push_back(std::move(page));
    }
  } else if (!doc.stencil) {
    fileError(what + ": the drawing has no pages part");
  }

  // The masters part is optional. Without it, `doc.masters` stays empty and no shape resolves a
  // Master attribute.
  if (auto mastersPart = pkg.target(docPart, rel::kMasters)) {
    if (!seen.insert(*mastersPart).second)
      fileError(what + ": relationship loop at " + *mastersPart);
    if (!pkg.has(*mastersPart))
      fileError(what + ": the masters part " + *mastersPart + " is missing");
    doc.mastersXml = readPart(pkg, *mastersPart, what);
    for (pugi::xml_node entry : doc.mastersXml->xml.document_element().children("Master")) {
      const std::string label = std::string("'") + entry.attribute("NameU").value() + "'";
      const std::string target = partFor(*mastersPart, entry, "master", label, rel::kMaster);
      auto m = std::make_unique<MasterM>();
      m->doc = &doc;
      // A missing ID attribute reads as 0.
      m->id = entry.attribute("ID").as_int();
      m->entry = entry;
      m->part = readPart(pkg, target, what);
      // The master is indexed before it is stored, so its `top` and `shapes` are ready for
      // indexShape.
      m->index();
      doc.masters.push_back(std::move(m));
    }
  }

  // Pages are indexed only after every master is loaded, because indexShape resolves each Master
  // attribute through masterById.
  for (auto& page : doc.pages) indexPage(*page);
}

// The page's indexes are cleared first, so indexing can run again over a page whose XML has
// changed.
void Model::indexPage(PageM& page) {
  page.top.clear();
  page.byId.clear();
  page.repeatedIds.clear();
  page.byName.clear();
  page.connectsFrom.clear();
  page.connectsTo.clear();
  if (pugi::xml_node shapes = page.shapesNode(false))
    for (pugi::xml_node s : shapes.children("Shape")) indexShape(page, nullptr, s, nullptr, 0);
  if (pugi::xml_node connects = page.connectsNode(false)) {
    for (pugi::xml_node c : connects.children("Connect")) {
      // Each Connect row is filed under both sheets. A missing FromSheet or ToSheet attribute
      // files it under 0.
      page.connectsFrom[c.attribute("FromSheet").as_int()].push_back(c);
      page.connectsTo[c.attribute("ToSheet").as_int()].push_back(c);
    }
  }
}

void Model::indexShape(PageM& page, ShapeM* parent, pugi::xml_node node, MasterM* inheritedMaster,
                       int depth) {
  // The depth counts group levels from 0 at the page's top shapes.
  if (depth > kMaxGroupDepth)
    fileError(page.doc->name + ": the shapes of page '" + page.nameU() + "' are nested too deeply");
  // Del='1' marks a sub-shape of the master that this instance removes: no shape at all.
  if (std::strcmp(node.attribute("Del").value(), "1") == 0) return;
  auto s = std::make_shared<ShapeM>();
  s->page = &page;
  s->parent = parent;
  s->node = node;
  s->id = node.attribute("ID").as_int();
  s->serial = newSerial();
  // A sub-shape starts from its group's master. This lets its MasterShape attribute name a shape
  // inside that master.
  MasterM* m = inheritedMaster;
  // A Master attribute replaces the inherited master, and the shape inherits from that master's
  // top shape. An ID no master carries leaves `m` null and `inherits` empty.
  if (pugi::xml_attribute a = node.attribute("Master")) {
    m = page.doc->masterById(a.as_int());
    if (m) s->inherits = m->top;
  }
  // MasterShape then narrows the inheritance to one shape of `m`. For example, a group with
  // Master='2' has a child with MasterShape='5'; the child inherits master 2's shape with ID 5. An
  // unknown MasterShape keeps the earlier choice.
  if (pugi::xml_attribute a = node.attribute("MasterShape"); a && m) {
    auto it = m->shapes.find(a.as_int());
    if (it != m->shapes.end()) s->inherits = it->second;
  }
  s->master = m;
  page.maxId = std::max(page.maxId, s->id);
  // emplace keeps the first shape indexed under a name; a later shape with the same name does not
  // replace it.
  page.byName.emplace(s->name(), s);
  if (!page.byId.emplace(s->id, s).second) {
    page.repeatedIds.insert(s->id);
    page.byId[s->id] = s;  // the last one, as before
  }
  // Top shapes keep document order, which is back to front.
  if (parent)
    parent->children.push_back(s);
  else
    page.top.push_back(s);
  // The new ShapeM becomes the parent of the sub-shapes, and its master `m` is passed down to
  // them.
  if (pugi::xml_node sub = node.child("Shapes"))
    for (pugi::xml_node c : sub.children("Shape")) indexShape(page, s.get(), c, m, depth + 1);
}

}  // namespace tw::drawapp
