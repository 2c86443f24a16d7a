#pragma once
// Drawings the automation interface cannot make, as hand-edited or foreign
// drawings have them (shape IDs past what a 16-bit cell stream holds, an
// event without Shape Data): a drawing of the in-process application stored,
// the shapes of its first page edited in the XML, and loaded again.
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drawapp/drawing_app.h"
#include "platform/vsdx/package.h"

namespace tw::test {

struct EditedDrawing {
  vsdx::Package package;
  std::unique_ptr<drawapp::DrawingApp> app;
};

// `edit` gets the first page's top-level <Shape> elements in the page's order.
inline EditedDrawing reloadEdited(drawapp::DrawingApp& app,
                                  const std::function<void(std::vector<pugi::xml_node>&)>& edit) {
  EditedDrawing out;
  app.store(out.package);
  const std::string pagePart = "/visio/pages/page1.xml";
  const vsdx::Part& part = out.package.part(pagePart);
  pugi::xml_document doc;
  doc.load_string(part.bytes.c_str());
  std::vector<pugi::xml_node> shapes;
  for (pugi::xml_node s : doc.child("PageContents").child("Shapes").children("Shape"))
    shapes.push_back(s);
  edit(shapes);
  std::ostringstream bytes;
  doc.save(bytes, "", pugi::format_raw);
  out.package.setPart(pagePart, part.contentType, bytes.str());
  out.app = drawapp::DrawingApp::load(out.package, "Edited.vsdx");
  return out;
}

// A shape named as an event: one without Shape Data when it is not one.
inline void nameAsEvent(pugi::xml_node shape, const std::string& name) {
  shape.attribute("NameU").set_value(name.c_str());
  shape.attribute("Name").set_value(name.c_str());
}

}  // namespace tw::test
