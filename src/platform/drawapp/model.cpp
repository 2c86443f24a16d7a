// Names and lookups of the documents, pages, masters and shapes.
#include "model.h"

#include "model_xml.h"

namespace tw::drawapp {

using namespace detail;

// Both name getters prefer their own attribute and fall back to the other. They return "" when the
// entry has neither.
std::string MasterM::nameU() const {
  const char* n = entry.attribute("NameU").value();
  return *n ? n : entry.attribute("Name").value();
}
std::string MasterM::name() const {
  const char* n = entry.attribute("Name").value();
  return *n ? n : entry.attribute("NameU").value();
}

// Clearing first makes re-indexing safe. A master without a part keeps a null `top` and no shapes.
void MasterM::index() {
  shapes.clear();
  top = {};
  if (!part) return;
  pugi::xml_node root = part->xml.document_element();
  // Walk recurses through nested Shapes elements and raises a file error past kMaxGroupDepth.
  struct Walk {
    MasterM& m;
    void operator()(pugi::xml_node shapesNode, int depth) {
      if (depth > kMaxGroupDepth)
        fileError(m.doc->name + ": the shapes of master '" + m.nameU() + "' are nested too deeply");
      for (pugi::xml_node s : shapesNode.children("Shape")) {
        // Shapes of every depth share one map, so when two shapes carry the same ID, the later one
        // in the document wins.
        m.shapes[s.attribute("ID").as_int()] = s;
        if (pugi::xml_node sub = s.child("Shapes")) (*this)(sub, depth + 1);
      }
    }
  };
  // A master without a Shapes element leaves `top` null, and the walk then finds no children.
  pugi::xml_node shapesNode = root.child("Shapes");
  // A master with several top-level shapes is dropped as its first one.
  top = shapesNode.child("Shape");
  Walk{*this}(shapesNode, 0);
}

// Name, then NameU, then a name built from the ID: a shape with ID 7 and neither attribute gives
// "Sheet.7".
std::string ShapeM::name() const {
  const char* n = node.attribute("Name").value();
  if (*n) return n;
  n = node.attribute("NameU").value();
  if (*n) return n;
  return "Sheet." + std::to_string(id);
}
std::string ShapeM::nameU() const {
  const char* n = node.attribute("NameU").value();
  if (*n) return n;
  n = node.attribute("Name").value();
  if (*n) return n;
  return "Sheet." + std::to_string(id);
}

std::string PageM::name() const {
  const char* n = entry.attribute("Name").value();
  return *n ? n : entry.attribute("NameU").value();
}
std::string PageM::nameU() const {
  const char* n = entry.attribute("NameU").value();
  return *n ? n : entry.attribute("Name").value();
}

// A Shapes element that is created goes in as the root's first child.
pugi::xml_node PageM::shapesNode(bool create) {
  pugi::xml_node root = part->xml.document_element();
  pugi::xml_node s = root.child("Shapes");
  if (!s && create) s = root.prepend_child("Shapes");
  return s;
}

pugi::xml_node PageM::connectsNode(bool create) {
  pugi::xml_node root = part->xml.document_element();
  pugi::xml_node c = root.child("Connects");
  // A new Connects element goes right after Shapes when there is one, otherwise first under the
  // root.
  if (!c && create) {
    pugi::xml_node s = root.child("Shapes");
    c = s ? root.insert_child_after("Connects", s) : root.prepend_child("Connects");
  }
  return c;
}

// `dirty` makes store re-serialise this part. `changed` flags the whole model.
void PageM::touch() {
  part->dirty = true;
  doc->model->changed = true;
}

// The three lookups scan the masters in order and return the first match, or null.
MasterM* Doc::masterById(std::int32_t id) const {
  for (const auto& m : masters)
    if (m->id == id) return m.get();
  return nullptr;
}
MasterM* Doc::masterByNameU(std::string_view nameU) const {
  for (const auto& m : masters)
    if (m->nameU() == nameU) return m.get();
  return nullptr;
}
MasterM* Doc::masterByName(std::string_view wanted) const {
  for (const auto& m : masters)
    if (m->name() == wanted) return m.get();
  return nullptr;
}

Model::Model() = default;

}  // namespace tw::drawapp
