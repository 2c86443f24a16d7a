#pragma once
// Helpers over the XML of drawing parts shared by the model's files: errors,
// attributes and numbers as Visio writes them, the relationship id of an
// index entry, and finding sections, rows and cells in a shape.
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "model.h"
#include "platform/automation/visio.h"

namespace tw::drawapp::detail {

[[noreturn]] void fileError(const std::string& msg);
[[noreturn]] void oleError(std::string_view msg);

// A number as a cell's V attribute holds it: full precision, no "-0".
std::string numberText(double d);
void setAttr(pugi::xml_node n, const char* name, const std::string& value);
void removeAttr(pugi::xml_node n, const char* name);

// The relationship id of a <Rel r:id='...'/> child, whatever the prefix; and setting it.
std::string relId(pugi::xml_node owner);
void setRelId(pugi::xml_node owner, const std::string& id);

bool isDel(pugi::xml_node row);
pugi::xml_node findSection(pugi::xml_node shape, const CellAddr& a);
pugi::xml_node findRow(pugi::xml_node sec, const CellAddr& a);
enum class RowState { Absent, Present, Deleted };
RowState rowState(pugi::xml_node shape, const CellAddr& a);
// The cell itself in `shape`'s XML, or none (a deleted row has none).
pugi::xml_node findCell(pugi::xml_node shape, const CellAddr& a);
// The address of a cell of the shape itself ("PinX").
CellAddr topCell(const char* name);
// A new Section child at the place Visio's schema gives sections.
pugi::xml_node insertSectionNode(pugi::xml_node shape);

// Raises EFileError, naming `what` (the file) and the part, when `bytes` is
// not well-formed XML.
void checkWellFormed(const std::string& bytes, const std::string& partName,
                     const std::string& what);

// An empty part of the Visio namespace with `rootName` as its root element.
std::string declaredXml(const char* rootName);

}  // namespace tw::drawapp::detail
