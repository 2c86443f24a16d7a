/*
 * Reads and writes an event shape's Shape Data values as formula text. StripQuotes turns a string
 * literal into plain text and QuoteFormula turns it back, so a value written here reads back
 * unchanged. Single rows take one CellsSRC call each, and the eight event rows go through
 * ReadShapeFormulas and WriteShapeFormulas over valueCells, in row order.
 */
#include "events.h"

#include "drawing/cells.h"
#include "platform/automation/strtoint.h"

namespace tw {

AutoRef VisioApp;
AutoRef CurrentShape;

bool IsEventName(std::string_view name) {
  return name.find(EventMasterName) != std::string_view::npos;
}

std::string ReadPropFormula(const AutoRef& shape, std::int32_t row) {
  // visExistsAnywhere counts an inherited label as well as a local one; a row with neither gives
  // the empty text without a CellsSRC call.
  const Variant exists =
      shape.get("CellsSRCExists", {visSectionProp, row, visCustPropsLabel, visExistsAnywhere});
  if (exists.toInt() != visExists) return {};
  return shape.getRef("CellsSRC", {visSectionProp, row, visCustPropsValue})
      .get("FormulaU")
      .toText();
}

std::string ReadPropText(const AutoRef& shape, std::int32_t row) {
  return StripQuotes(ReadPropFormula(shape, row));
}

namespace {

// True when `text` is "..." whose inner quotes all come in pairs; `out` gets the text.
bool unquoteLiteral(std::string_view text, std::string& out) {
  // Example: "a""b" gives a"b; a lone inner quote, as in "a"b", returns false and leaves `out`
  // untouched.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  std::string result;
  const std::string_view inner = text.substr(1, text.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '"') {
      if (i + 1 >= inner.size() || inner[i + 1] != '"') return false;
      ++i;
    }
    result += inner[i];
  }
  out = std::move(result);
  return true;
}

}  // namespace

std::string StripQuotes(std::string_view text) {
  std::string literal;
  if (unquoteLiteral(text, literal)) return literal;
  // Not a string literal we wrote: drop one quote at each end, as always.
  std::string s(text);
  if (s.empty()) return s;
  if (s.front() == '"') s.erase(0, 1);
  if (s.empty()) return s;
  if (s.back() == '"') s.pop_back();
  return s;
}

std::string QuoteFormula(std::string_view text) {
  std::string f = "\"";
  for (char c : text) {
    // Doubling each quote undoes what unquoteLiteral does, so StripQuotes(QuoteFormula(t)) gives t
    // back for any t.
    if (c == '"') f += '"';
    f += c;
  }
  f += '"';
  return f;
}

void WritePropValue(const AutoRef& shape, std::int32_t row, std::string_view text) {
  shape.getRef("CellsSRC", {visSectionProp, row, visCustPropsValue})
      .put("FormulaU", Variant(QuoteFormula(text)));
}

namespace {

std::vector<CellSRC> valueCells() {
  std::vector<CellSRC> cells;
  for (std::int32_t row = 0; row < EventRowCount; ++row)
    cells.push_back({visSectionProp, row, visCustPropsValue});
  return cells;
}

}  // namespace

EventValues ReadEventValues(const AutoRef& shape) {
  // ReadsEmpty gives a missing row the empty text, as ReadPropFormula does; at() raises any
  // failure the read recorded.
  const CellFormulas read = ReadShapeFormulas(shape, valueCells(), MissingCell::ReadsEmpty);
  EventValues values;
  for (std::size_t row = 0; row < values.size(); ++row) values[row] = StripQuotes(read.at(0, row));
  return values;
}

void WriteEventValues(const AutoRef& shape, const EventValues& values) {
  std::vector<std::string> formulas;
  for (const std::string& v : values) formulas.push_back(QuoteFormula(v));
  WriteShapeFormulas(shape, valueCells(), formulas);
}

std::int32_t FormulaToInt(std::string_view formula) {
  std::string_view part;
  // Example: "105.25 mm" keeps "105"; without a dot, the text before the first blank is kept, so
  // "12 mm" keeps "12".
  if (auto dot = formula.find('.'); dot != std::string_view::npos) {
    part = formula.substr(0, dot);
  } else if (auto blank = formula.find(' '); blank != std::string_view::npos) {
    part = formula.substr(0, blank);
  }
  return strToInt(part);
}

}  // namespace tw
