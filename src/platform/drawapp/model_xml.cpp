// Helpers over the XML of drawing parts, shared by the model's files.
#include "model_xml.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/error.h"

namespace tw::drawapp {

namespace {

// A pugixml writer that collects the output into a string.
struct StringWriter final : pugi::xml_writer {
  std::string out;
  void write(const void* data, std::size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

// Whitespace-only text and comments are kept so that a re-serialised part
// differs from the original only where the model changed it.
constexpr unsigned kParseFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                                 pugi::parse_ws_pcdata | pugi::parse_declaration | pugi::parse_pi |
                                 pugi::parse_comments;

// The message gives the parser's byte offset and description. For example, a break at byte 120
// reads "...page1.xml at byte 120 (...)".
[[noreturn]] void refuseMalformed(const pugi::xml_parse_result& r, const std::string& partName,
                                  const std::string& what) {
  throw Error(errkind::kFile, what + ": malformed XML in " + partName + " at byte " +
                                  std::to_string(r.offset) + " (" + r.description() + ")");
}

}  // namespace

namespace detail {

[[noreturn]] void fileError(const std::string& msg) {
  throw Error(errkind::kFile, msg);
}
[[noreturn]] void oleError(std::string_view msg) {
  throw Error(errkind::kOle, std::string(msg));
}

// Values with magnitude below 1e-15 print as "0", which also turns -0.0 into "0". %.16g keeps full
// precision without trailing zeros: 0.5 gives "0.5" and 1e20 gives "1e+20".
std::string numberText(double d) {
  if (std::fabs(d) < 1e-15) d = 0.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.16g", d);
  return buf;
}

// An existing attribute keeps its position and only its value changes. A new one is appended last.
void setAttr(pugi::xml_node n, const char* name, const std::string& value) {
  pugi::xml_attribute a = n.attribute(name);
  if (!a) a = n.append_attribute(name);
  a.set_value(value.c_str());
}

void removeAttr(pugi::xml_node n, const char* name) {
  n.remove_attribute(name);
}

// The relationship id of a <Rel r:id='...'/> child, whatever the prefix.
std::string relId(pugi::xml_node owner) {
  // The first attribute named "id" or ending in ":id" after a non-empty prefix wins. "r:id"
  // qualifies, but a bare ":id" does not. A missing Rel child gives "".
  pugi::xml_node r = owner.child("Rel");
  if (!r) return {};
  for (pugi::xml_attribute a : r.attributes()) {
    const std::string_view n = a.name();
    if (n == "id" || (n.size() > 3 && n.ends_with(":id"))) return a.value();
  }
  return {};
}

void setRelId(pugi::xml_node owner, const std::string& id) {
  pugi::xml_node r = owner.child("Rel");
  if (!r) r = owner.append_child("Rel");
  for (pugi::xml_attribute a : r.attributes()) {
    const std::string_view n = a.name();
    if (n.size() > 3 && n.ends_with(":id")) {
      a.set_value(id.c_str());
      return;
    }
  }
  // With no prefixed id attribute on the Rel, one named "r:id" is added.
  r.append_attribute("r:id") = id.c_str();
}

bool isDel(pugi::xml_node row) {
  return std::strcmp(row.attribute("Del").value(), "1") == 0;
}

// Returns the first Section with a matching N. A negative `sectionIx` ignores IX; otherwise a
// Section without IX counts as index 0.
pugi::xml_node findSection(pugi::xml_node shape, const CellAddr& a) {
  for (pugi::xml_node sec : shape.children("Section")) {
    if (a.section != sec.attribute("N").value()) continue;
    if (a.sectionIx >= 0 && sec.attribute("IX").as_int(0) != a.sectionIx) continue;
    return sec;
  }
  return {};
}

// A non-negative `rowIx` matches on IX alone and ignores `rowN`. A row without IX reads as -1, so
// it never matches.
pugi::xml_node findRow(pugi::xml_node sec, const CellAddr& a) {
  for (pugi::xml_node row : sec.children("Row")) {
    if (a.rowIx >= 0) {
      if (row.attribute("IX").as_int(-1) == a.rowIx) return row;
    } else if (a.rowN == row.attribute("N").value()) {
      return row;
    }
  }
  return {};
}

// Unlike findCell, this tells a row deleted with Del='1' apart from one that is absent.
RowState rowState(pugi::xml_node shape, const CellAddr& a) {
  if (!shape) return RowState::Absent;
  pugi::xml_node sec = findSection(shape, a);
  if (!sec) return RowState::Absent;
  pugi::xml_node row = findRow(sec, a);
  if (!row) return RowState::Absent;
  return isDel(row) ? RowState::Deleted : RowState::Present;
}

pugi::xml_node findCell(pugi::xml_node shape, const CellAddr& a) {
  if (!shape) return {};
  // An empty section name addresses a Cell directly under the shape.
  if (a.section.empty()) return shape.find_child_by_attribute("Cell", "N", a.cell.c_str());
  pugi::xml_node sec = findSection(shape, a);
  if (!sec) return {};
  pugi::xml_node row = findRow(sec, a);
  if (!row || isDel(row)) return {};
  return row.find_child_by_attribute("Cell", "N", a.cell.c_str());
}

CellAddr topCell(const char* name) {
  CellAddr a;
  a.cell = name;
  return a;
}

// Non-element children, such as whitespace text and comments, are passed over. A new Section lands
// after the existing Cell, Trigger and Section children, or last when nothing else follows them.
pugi::xml_node insertSectionNode(pugi::xml_node shape) {
  // A shape's children come in the order Cell, Trigger, Section, then Text,
  // data and sub-shapes.
  for (pugi::xml_node c : shape.children()) {
    const std::string_view n = c.name();
    if (c.type() == pugi::node_element && n != "Cell" && n != "Trigger" && n != "Section")
      return shape.insert_child_before("Section", c);
  }
  return shape.append_child("Section");
}

std::string declaredXml(const char* rootName) {
  return std::string("<?xml version='1.0' encoding='utf-8' ?>\n<") + rootName + " xmlns='" +
         kVisioNs + "' xmlns:r='" + kRelNs + "' xml:space='preserve'/>";
}

// The parse flags are the same as parseXml's, so a part passes here exactly when parseXml would
// accept it. The parsed tree is discarded.
void checkWellFormed(const std::string& bytes, const std::string& partName,
                     const std::string& what) {
  pugi::xml_document doc;
  const pugi::xml_parse_result r =
      doc.load_buffer(bytes.data(), bytes.size(), kParseFlags, pugi::encoding_auto);
  if (!r) refuseMalformed(r, partName, what);
}

}  // namespace detail

void parseXml(XmlPart& part, const std::string& bytes, const std::string& what) {
  const pugi::xml_parse_result r =
      part.xml.load_buffer(bytes.data(), bytes.size(), kParseFlags, pugi::encoding_auto);
  if (!r) refuseMalformed(r, part.name, what);
}

std::string serializeXml(const XmlPart& part) {
  StringWriter w;
  // format_no_declaration only stops pugixml from adding a declaration. A declaration kept by
  // parse_declaration is written back, and one the part never had is not added.
  part.xml.save(
      w, "", pugi::format_raw | pugi::format_no_declaration | pugi::format_attribute_single_quote,
      pugi::encoding_utf8);
  return std::move(w.out);
}

}  // namespace tw::drawapp
