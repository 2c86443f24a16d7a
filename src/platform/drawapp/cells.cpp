// Cells of a shape: where they live in the XML, what they inherit, their
// formulas and values, and the names and numbers callers address them by.
#include "model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "formula.h"
#include "model_xml.h"

namespace tw::drawapp {

using namespace detail;

namespace {

// Top-level cells from the fixed list, and the X and Y cells of Connection and Geometry rows, are
// passed to formulaOfValue as lengths; all other cells are not.
bool isLengthCell(const CellAddr& a) {
  static const std::set<std::string, std::less<>> kTop = {
      "PinX",       "PinY",       "Width",     "Height",     "LocPinX",   "LocPinY",  "BeginX",
      "BeginY",     "EndX",       "EndY",      "TxtPinX",    "TxtPinY",   "TxtWidth", "TxtHeight",
      "TxtLocPinX", "TxtLocPinY", "PageWidth", "PageHeight", "LineWeight"};
  if (a.section.empty()) return kTop.count(a.cell) > 0;
  if (a.section == "Connection" || a.section == "Geometry") return a.cell == "X" || a.cell == "Y";
  return false;
}

// Cells whose values are texts unless they say otherwise.
bool isTextCell(const CellAddr& a) {
  if (a.section == "Property")
    return a.cell == "Value" || a.cell == "Label" || a.cell == "Prompt" || a.cell == "Format" ||
           a.cell == "SortKey";
  if (a.section == "User") return a.cell == "Value" || a.cell == "Prompt";
  if (a.section == "Field") return a.cell == "Value";
  if (a.section == "Actions") return a.cell == "Menu" || a.cell == "TagName";
  return false;
}

// Cells every shape has in Visio's ShapeSheet, whether the XML states them or not.
bool alwaysPresentCell(std::string_view name) {
  static const std::set<std::string, std::less<>> kAlways = {
      "PinX",       "PinY",      "Width",       "Height",      "LocPinX",         "LocPinY",
      "Angle",      "FlipX",     "FlipY",       "ResizeMode",  "ShapeRouteStyle", "ConLineRouteExt",
      "LineWeight", "LineColor", "LinePattern", "FillForegnd", "FillBkgnd",       "FillPattern",
      "TxtPinX",    "TxtPinY",   "TxtWidth",    "TxtHeight",   "TxtLocPinX",      "TxtLocPinY",
      "TxtAngle",   "ObjType",   "LayerMember", "EventXFMod"};
  return kAlways.count(name) > 0;
}

// A section's name with its cell names in column order: a caller's column number indexes cells,
// and a name written without a cell takes cells[0].
struct SectionCells {
  const char* section;
  std::vector<const char*> cells;  // by column index
};

const SectionCells kProperty{"Property",
                             {"Value", "Prompt", "Label", "Format", "SortKey", "Type", "Invisible",
                              "Verify", "LangID", "Calendar"}};
const SectionCells kUser{"User", {"Value", "Prompt"}};
const SectionCells kActions{"Actions",
                            {"Action", "Menu", "TagName", "ButtonFace", "SortKey", "Checked",
                             "Disabled", "ReadOnly", "Invisible", "BeginGroup", "FlyoutChild"}};
const SectionCells kConnection{"Connection",
                               {"X", "Y", "DirX", "DirY", "Type", "AutoGen", "Prompt"}};
const SectionCells kGeometryRow{"Geometry", {"X", "Y", "A", "B", "C", "D", "E"}};

bool knownCell(const SectionCells& s, std::string_view cell) {
  return std::any_of(s.cells.begin(), s.cells.end(), [&](const char* c) { return cell == c; });
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A new top-level Cell goes right after the last existing one, or becomes the shape's first child
// when it has none, so it joins the other cells.
pugi::xml_node insertCellNode(pugi::xml_node shape) {
  pugi::xml_node lastCell;
  for (pugi::xml_node c : shape.children("Cell")) lastCell = c;
  return lastCell ? shape.insert_child_after("Cell", lastCell) : shape.prepend_child("Cell");
}

}  // namespace

pugi::xml_node Model::localCell(const ShapeM& s, const CellAddr& a) const {
  return findCell(s.node, a);
}
// Only the master's copy of the cell; empty when the shape inherits from nothing.
pugi::xml_node Model::inheritedCell(const ShapeM& s, const CellAddr& a) const {
  if (!s.inherits) return {};
  // A row deleted locally hides what the master has in it.
  if (!a.section.empty() && rowState(s.node, a) == RowState::Deleted) return {};
  return findCell(s.inherits, a);
}

// With locally set, only a cell in the shape's own XML counts. A section cell is judged by its
// row: a locally deleted row hides it, a locally present row shows it, and otherwise the master's
// row decides. So any cell name in a present row counts as existing.
bool Model::cellExists(const ShapeM& s, const CellAddr& a, bool locally) const {
  if (locally) return static_cast<bool>(localCell(s, a));
  if (a.section.empty()) return localCell(s, a) || inheritedCell(s, a) || alwaysPresentCell(a.cell);
  const RowState local = rowState(s.node, a);
  if (local == RowState::Deleted) return false;
  if (local == RowState::Present) return true;
  return rowState(s.inherits, a) == RowState::Present;
}

// Order of choice: the local cell's own formula, or one built from its value when it has none. If
// the local F is Inh, the master's explicit formula comes first, then the local value. With no
// local cell, the master's formula or value is used, then the zero default, then an empty text.
std::string Model::formula(const ShapeM& s, const CellAddr& a) const {
  const pugi::xml_node local = localCell(s, a);
  const pugi::xml_node inh = inheritedCell(s, a);
  auto ofValue = [&](pugi::xml_node c) {
    return formulaOfValue(c.attribute("V").value(), c.attribute("U").value(), isLengthCell(a),
                          isTextCell(a));
  };
  // An F that is missing or Inh gives no formula, so the caller falls back to a value; No Formula
  // gives an empty formula.
  auto explicitFormula = [](pugi::xml_node c) -> std::optional<std::string> {
    pugi::xml_attribute f = c.attribute("F");
    if (!f) return std::nullopt;
    const std::string_view v = f.value();
    if (v == "Inh") return std::nullopt;
    if (v == "No Formula") return std::string();
    return std::string(v);
  };
  if (local) {
    const std::string_view f = local.attribute("F").value();
    if (f != "Inh") {
      if (auto e = explicitFormula(local)) return *e;
      return ofValue(local);
    }
    if (inh)
      if (auto e = explicitFormula(inh)) return *e;
    return ofValue(local);
  }
  if (inh) {
    if (auto e = explicitFormula(inh)) return *e;
    return ofValue(inh);
  }
  // A cell every shape has, stated nowhere: Visio's default, zero.
  if (a.section.empty() && alwaysPresentCell(a.cell))
    return formulaOfValue("0", "", isLengthCell(a), false);
  return {};
}

// A local cell counts only when it carries V; otherwise the master's V is read, and a master cell
// without V, or no cell at all, gives an empty text.
std::string Model::valueText(const ShapeM& s, const CellAddr& a) const {
  if (pugi::xml_node c = localCell(s, a); c && c.attribute("V")) return c.attribute("V").value();
  if (pugi::xml_node c = inheritedCell(s, a)) return c.attribute("V").value();
  return {};
}

// An empty value reads as 0; otherwise strtod takes the leading number, and text with no leading
// number also gives 0.
double Model::value(const ShapeM& s, const CellAddr& a) const {
  const std::string v = valueText(s, a);
  return v.empty() ? 0.0 : std::strtod(v.c_str(), nullptr);
}

// Returns the shape's own cell, creating whatever section, row and cell the shape's XML lacks; an
// existing local cell is returned untouched.
pugi::xml_node Model::ensureCell(ShapeM& s, const CellAddr& a) {
  if (pugi::xml_node c = localCell(s, a)) return c;
  const pugi::xml_node inh = findCell(s.inherits, a);
  pugi::xml_node cell;
  if (a.section.empty()) {
    cell = insertCellNode(s.node);
  } else {
    pugi::xml_node sec = findSection(s.node, a);
    if (!sec) {
      sec = insertSectionNode(s.node);
      sec.append_attribute("N") = a.section.c_str();
      if (a.sectionIx >= 0) sec.append_attribute("IX") = a.sectionIx;
    }
    pugi::xml_node row = findRow(sec, a);
    if (!row) {
      // A row addressed by IX goes after the last row whose IX is smaller: rows with IX 0, 2 and 5
      // take a new IX 3 after IX 2. With no smaller IX, the new row goes first.
      if (a.rowIx >= 0) {
        pugi::xml_node after;
        for (pugi::xml_node r : sec.children("Row"))
          if (r.attribute("IX").as_int(-1) < a.rowIx) after = r;
        row = after ? sec.insert_child_after("Row", after) : sec.prepend_child("Row");
        // Visio writes the row type first: T, then IX.
        pugi::xml_node inhRow;
        if (s.inherits)
          if (pugi::xml_node is = findSection(s.inherits, a)) inhRow = findRow(is, a);
        if (const char* t = inhRow.attribute("T").value(); *t) row.append_attribute("T") = t;
        row.append_attribute("IX") = a.rowIx;
      } else {
        // A row addressed by name rather than IX is appended at the section's end, carrying only
        // its N.
        row = sec.append_child("Row");
        row.append_attribute("N") = a.rowN.c_str();
      }
    }
    cell = row.append_child("Cell");
  }
  cell.append_attribute("N") = a.cell.c_str();
  // The new local cell starts from what it inherited.
  cell.append_attribute("V") = inh.attribute("V").value();
  if (inh.attribute("U")) cell.append_attribute("U") = inh.attribute("U").value();
  return cell;
}

// Overwrites V; passing no formula drops F, so the cell then holds the number with neither an Inh
// mark nor a formula of its own.
void Model::setValue(ShapeM& s, const CellAddr& a, double v, const char* formula) {
  pugi::xml_node c = ensureCell(s, a);
  setAttr(c, "V", numberText(v));
  if (formula)
    setAttr(c, "F", formula);
  else
    removeAttr(c, "F");
}

// The shape's text keeps the field's current text inside its <fld> element, as
// Visio stores it; readers of the file show that text.
void Model::showFieldText(ShapeM& s, std::int32_t fieldIx, const std::string& text) {
  // With no Text of its own, the shape gets a copy of the master's Text, placed before its Shapes
  // child when it has one and at the end otherwise; with neither, there is nothing to update.
  pugi::xml_node t = s.node.child("Text");
  if (!t) {
    const pugi::xml_node inherited = s.inherits.child("Text");
    if (!inherited) return;
    pugi::xml_node sub = s.node.child("Shapes");
    t = sub ? s.node.insert_copy_before(inherited, sub) : s.node.append_copy(inherited);
  }
  // Each fld with this IX has its contents replaced by a single text node.
  for (pugi::xml_node fld : t.children("fld")) {
    if (fld.attribute("IX").as_int(-1) != fieldIx) continue;
    while (fld.first_child()) fld.remove_child(fld.first_child());
    fld.append_child(pugi::node_pcdata).set_value(text.c_str());
  }
}

// Parsing comes first, so a malformed formula raises before ensureCell adds anything to the XML. A
// new Property Value is then shown in the fields that reference it, and the page is marked
// changed.
void Model::putFormula(ShapeM& s, const CellAddr& a, const std::string& text) {
  const std::optional<ParsedFormula> p = parseFormula(text);
  // Visio's formula parser reports every malformed formula this way; the cell keeps its value.
  if (!p) oleError(visio_error::kUnexpectedEndOfFile);
  pugi::xml_node c = ensureCell(s, a);
  writeFormula(c, *p, text);
  if (a.section == "Property" && a.cell == "Value")
    showInFields(s, a.rowN, c.attribute("V").value());
  s.page->touch();
}

// Stores a parsed formula in the cell's attributes according to its kind; only Literal, Number and
// Boolean rewrite V.
void Model::writeFormula(pugi::xml_node c, const ParsedFormula& p, std::string_view text) {
  switch (p.kind) {
    case ParsedFormula::Kind::Literal: {
      // F keeps the text with leading spaces and = signs and trailing spaces cut, so ' ="ab" ' is
      // stored as "ab"; V gets the parsed text.
      std::string_view f = text;
      while (!f.empty() && (f.front() == ' ' || f.front() == '=')) f.remove_prefix(1);
      while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
      setAttr(c, "V", p.text);
      setAttr(c, "U", "STR");
      setAttr(c, "F", std::string(f));
      break;
    }
    case ParsedFormula::Kind::Number:
      // A constant is stored as Visio stores it: the value in internal
      // units and the unit to show, with no formula.
      setAttr(c, "V", numberText(p.value));
      if (p.unit.empty())
        removeAttr(c, "U");
      else
        setAttr(c, "U", p.unit);
      removeAttr(c, "F");
      break;
    case ParsedFormula::Kind::Boolean:
      setAttr(c, "V", p.value != 0.0 ? "1" : "0");
      setAttr(c, "U", "BOOL");
      removeAttr(c, "F");
      break;
    case ParsedFormula::Kind::Expression:
      // Not evaluated here: the cached value stays what it was.
      setAttr(c, "F", p.text);
      break;
    // No Formula is what formula() reads back as an empty formula; V is kept.
    case ParsedFormula::Kind::Empty:
      setAttr(c, "F", "No Formula");
      break;
  }
}

// A text field that shows a Shape Data value follows it (the event master
// shows its number this way).
void Model::showInFields(ShapeM& s, const std::string& propertyRow, const std::string& value) {
  // Searches the Field sections of both the shape and its master for Value cells whose formula is
  // exactly Prop.<row> or Prop.<row>.Value; for row Num that means Prop.Num or Prop.Num.Value.
  const std::string ref = "Prop." + propertyRow;
  for (pugi::xml_node holder : {s.node, s.inherits}) {
    if (!holder) continue;
    for (pugi::xml_node sec : holder.children("Section")) {
      if (std::strcmp(sec.attribute("N").value(), "Field") != 0) continue;
      for (pugi::xml_node row : sec.children("Row")) {
        pugi::xml_node v = row.find_child_by_attribute("Cell", "N", "Value");
        const std::string_view f = v.attribute("F").value();
        if (f != ref && f != ref + ".Value") continue;
        CellAddr fa;
        fa.section = "Field";
        fa.rowIx = row.attribute("IX").as_int();
        fa.cell = "Value";
        // Each match becomes a local cell of the row with the same IX, taking the new value as
        // text.
        pugi::xml_node fc = ensureCell(s, fa);
        setAttr(fc, "V", value);
        setAttr(fc, "U", "STR");
        // An F of Inh, added only when the cell has none, keeps formula() reading the master's
        // reference while V shows the value.
        if (!fc.attribute("F")) fc.append_attribute("F") = "Inh";
        showFieldText(s, fa.rowIx, value);
      }
    }
  }
}

// Lists Property row names in position order: first the master's undeleted rows, then the local
// rows. A deleted local row removes its name, and an unknown one is appended. Master rows A, B, C
// with local B deleted and D added give A, C, D.
std::vector<std::string> Model::propertyRows(const ShapeM& s) const {
  std::vector<std::string> rows;
  CellAddr a;
  a.section = "Property";
  if (s.inherits)
    if (pugi::xml_node sec = findSection(s.inherits, a))
      for (pugi::xml_node r : sec.children("Row"))
        if (!isDel(r)) rows.emplace_back(r.attribute("N").value());
  if (pugi::xml_node sec = findSection(s.node, a)) {
    for (pugi::xml_node r : sec.children("Row")) {
      const std::string n = r.attribute("N").value();
      auto it = std::find(rows.begin(), rows.end(), n);
      if (isDel(r)) {
        if (it != rows.end()) rows.erase(it);
      } else if (it == rows.end()) {
        rows.push_back(n);
      }
    }
  }
  return rows;
}

// Maps section, row and column numbers to a cell address, or to nothing when the numbers name no
// known cell.
std::optional<CellAddr> Model::addrFromSRC(const ShapeM& s, std::int32_t section, std::int32_t row,
                                           std::int32_t column) const {
  CellAddr a;
  auto inSection = [&](const SectionCells& sc) -> bool {
    if (column < 0 || static_cast<std::size_t>(column) >= sc.cells.size()) return false;
    a.section = sc.section;
    a.cell = sc.cells[static_cast<std::size_t>(column)];
    return true;
  };
  switch (section) {
    case visSectionObject: {  // the rows callers use: transform, 1-D ends, layout
      static const std::map<std::pair<int, int>, const char*> kObject = {
          {{visRowXFormOut, visXFormPinX}, "PinX"},
          {{visRowXFormOut, visXFormPinY}, "PinY"},
          {{visRowXFormOut, 2}, "Width"},
          {{visRowXFormOut, 3}, "Height"},
          {{visRowXFormOut, 4}, "LocPinX"},
          {{visRowXFormOut, 5}, "LocPinY"},
          {{visRowXFormOut, 6}, "Angle"},
          {{visRowXFormOut, 7}, "FlipX"},
          {{visRowXFormOut, 8}, "FlipY"},
          {{visRowXFormOut, 9}, "ResizeMode"},
          {{4, 0}, "BeginX"},  // row 4: the ends of a 1-D shape
          {{4, 1}, "BeginY"},
          {{4, 2}, "EndX"},
          {{4, 3}, "EndY"},
          {{visRowShapeLayout, visSLORouteStyle}, "ShapeRouteStyle"},
          {{visRowShapeLayout, visSLOLineRouteExt}, "ConLineRouteExt"}};
      auto it = kObject.find({row, column});
      if (it == kObject.end()) return std::nullopt;
      a.cell = it->second;
      break;
    }
    // Row numbers here are positions in propertyRows, so row 1 of A, C, D is C; the column picks
    // the cell from kProperty.
    case visSectionProp: {  // rows by position
      const std::vector<std::string> rows = propertyRows(s);
      if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || !inSection(kProperty))
        return std::nullopt;
      a.rowN = rows[static_cast<std::size_t>(row)];
      break;
    }
    case visSectionConnectionPts:  // rows by IX
      if (row < 0 || !inSection(kConnection)) return std::nullopt;
      a.rowIx = row;
      break;
    default:
      // Geometry sections: visSectionFirstComponent (10) + n; row 0 is the
      // section's own cells, which this model does not address.
      if (section >= 10 && section < 10 + 1000 && row >= 1 && inSection(kGeometryRow)) {
        // Section 12, row 3, column 1 gives Geometry section IX 2, row IX 3, cell Y.
        a.sectionIx = section - 10;
        a.rowIx = row;
        break;
      }
      return std::nullopt;
  }
  // Only section cells must already exist here; a top-level cell from the Object table is returned
  // even when nothing states it.
  if (!cellExists(s, a, false) && !a.section.empty()) return std::nullopt;
  return a;
}

// Parses a cell name as callers write it, without checking that the shape has the cell; cellName
// builds names in the same forms.
std::optional<CellAddr> Model::addrFromName(std::string_view name) const {
  CellAddr a;
  auto named = [&](const SectionCells& sc, std::string_view rest) -> bool {
    const std::size_t dot = rest.find('.');
    const std::string_view row = rest.substr(0, dot);
    // A row's name alone stands for its first cell ("Prop.X" is its Value).
    const std::string_view cell =
        dot == std::string_view::npos ? sc.cells[0] : rest.substr(dot + 1);
    if (row.empty() || !knownCell(sc, cell)) return false;
    a.section = sc.section;
    a.rowN = std::string(row);
    a.cell = std::string(cell);
    return true;
  };
  // Matches rest against each cell name followed by digits, and the first match wins. The number
  // minus base is the row IX, so Connections.X1 is row IX 0 with base 1.
  auto indexed = [&](const SectionCells& sc, std::string_view rest, int base) -> bool {
    for (const char* c : sc.cells) {
      const std::string_view cn = c;
      if (rest.size() > cn.size() && rest.starts_with(cn) && allDigits(rest.substr(cn.size()))) {
        const int n = std::atoi(std::string(rest.substr(cn.size())).c_str()) - base;
        if (n < 0) return false;
        a.section = sc.section;
        a.cell = std::string(cn);
        a.rowIx = n;
        return true;
      }
    }
    return false;
  };
  if (name.starts_with("Prop."))
    return named(kProperty, name.substr(5)) ? std::optional(a) : std::nullopt;
  if (name.starts_with("User."))
    return named(kUser, name.substr(5)) ? std::optional(a) : std::nullopt;
  if (name.starts_with("Actions."))
    return named(kActions, name.substr(8)) ? std::optional(a) : std::nullopt;
  if (name.starts_with("Connections."))
    return indexed(kConnection, name.substr(12), 1) ? std::optional(a) : std::nullopt;
  if (name.starts_with("Geometry")) {
    const std::string_view rest = name.substr(8);
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || !allDigits(rest.substr(0, dot))) return std::nullopt;
    const int sec = std::atoi(std::string(rest.substr(0, dot)).c_str()) - 1;
    // Geometry2.X3 gives section IX 1 and row IX 3; row 0, as in Geometry1.X0, is rejected as in
    // addrFromSRC.
    if (sec < 0 || !indexed(kGeometryRow, rest.substr(dot + 1), 0) || a.rowIx < 1)
      return std::nullopt;
    a.sectionIx = sec;
    return a;
  }
  // Any other name is taken as a top-level cell if it has no dot, !, parenthesis or space; it is
  // not checked against known cells.
  if (name.empty() || name.find_first_of(".!() ") != std::string_view::npos) return std::nullopt;
  a.cell = std::string(name);
  return a;
}

// Builds the names addrFromName reads. Property and User rows omit .Value, and connection rows and
// geometry sections count from 1, with geometry rows by IX. So section IX 0, cell X, row IX 2 is
// Geometry1.X2, and other sections give Section.row.cell.
std::string Model::cellName(const CellAddr& a) {
  if (a.section.empty()) return a.cell;
  if (a.section == "Property" || a.section == "User") {
    std::string n = (a.section == "Property" ? "Prop." : "User.") + a.rowN;
    if (a.cell != "Value") n += "." + a.cell;
    return n;
  }
  if (a.section == "Connection") return "Connections." + a.cell + std::to_string(a.rowIx + 1);
  if (a.section == "Geometry")
    return "Geometry" + std::to_string(a.sectionIx + 1) + "." + a.cell + std::to_string(a.rowIx);
  return a.section + "." + (a.rowN.empty() ? std::to_string(a.rowIx) : a.rowN) + "." + a.cell;
}

// Carries a point from the shape's local coordinates up through each parent to the page. At each
// level the point is mirrored about LocPin for each flip, rotated by Angle about LocPin, and moved
// so LocPin lands on Pin in the parent's coordinates.
void Model::localToPage(const ShapeM& s, double& x, double& y) const {
  for (const ShapeM* cur = &s; cur; cur = cur->parent) {
    const double locX = value(*cur, topCell("LocPinX"));
    const double locY = value(*cur, topCell("LocPinY"));
    if (value(*cur, topCell("FlipX")) != 0.0) x = 2 * locX - x;
    if (value(*cur, topCell("FlipY")) != 0.0) y = 2 * locY - y;
    const double angle = value(*cur, topCell("Angle"));
    const double dx = x - locX;
    const double dy = y - locY;
    // With LocPin (1, 1), Pin (5, 3) and Angle 0, local (2, 1) becomes (6, 3); with Angle pi/2 it
    // becomes (5, 4), since std::cos and std::sin take Angle's value as radians.
    x = value(*cur, topCell("PinX")) + dx * std::cos(angle) - dy * std::sin(angle);
    y = value(*cur, topCell("PinY")) + dx * std::sin(angle) + dy * std::cos(angle);
  }
}

}  // namespace tw::drawapp
