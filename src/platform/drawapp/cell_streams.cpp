// GetFormulasU and SetFormulas over a stream of cells. Behaviour Visio's
// reference leaves open is decided here, and said where it is:
// - a cell that does not exist fails the whole GetFormulasU (no results), as
//   reading it through CellsSRC would; nothing is returned for the others;
// - a sheet ID that no shape of the page has, or that several shapes of a
//   damaged drawing share, fails with "Invalid sheet identifier.": an ID must
//   name one shape for sure;
// - SetFormulas' flags are accepted and have no effect: this model keeps
//   universal syntax only and evaluates neither guards nor circular
//   references.
#include "cell_streams.h"

#include <optional>

#include "model_xml.h"

namespace tw::drawapp {

using namespace detail;

namespace {

// Visio's marks of an entry to be skipped.
constexpr std::int32_t visInvalShapeID = -1;
constexpr std::int32_t visSectionInval = 255;

struct Entry {
  std::int32_t sheet = 0;
  std::int32_t section = 0, row = 0, cell = 0;
};

// The stream as integers: an array of 16-bit integers, or of numbers that
// fit them (how a script may pass it).
std::vector<std::int32_t> streamNumbers(const Variant& stream) {
  const Variant& v = stream.value();
  std::vector<std::int32_t> out;
  if (v.type() == Variant::Type::Int16Array) {
    for (std::int16_t i : v.int16Array()) out.push_back(i);
    return out;
  }
  if (v.type() != Variant::Type::Array) oleError(visio_error::kInvalidParameter);
  for (const Variant& item : v.array()) {
    const std::int32_t i = item.toInt();
    if (i < INT16_MIN || i > INT16_MAX) oleError(visio_error::kInvalidParameter);
    out.push_back(i);
  }
  return out;
}

std::vector<Entry> entries(const StreamOwner& owner, const Variant& stream) {
  const std::vector<std::int32_t> n = streamNumbers(stream);
  const std::size_t width = owner.page ? 4 : 3;
  if (n.empty() || n.size() % width != 0) oleError(visio_error::kInvalidParameter);
  std::vector<Entry> out;
  for (std::size_t i = 0; i < n.size(); i += width) {
    Entry e;
    std::size_t k = i;
    if (owner.page) e.sheet = n[k++];
    e.section = n[k++];
    e.row = n[k++];
    e.cell = n[k];
    out.push_back(e);
  }
  return out;
}

bool ignored(const StreamOwner& owner, const Entry& e) {
  return (owner.page && e.sheet == visInvalShapeID) || (e.section & 0xFF) == visSectionInval;
}

ShapeM& shapeOf(const StreamOwner& owner, const Entry& e) {
  if (owner.shape) {
    if (owner.shape->deleted) oleError(visio_error::kObjectDeleted);
    return *owner.shape;
  }
  const auto it = owner.page->byId.find(e.sheet);
  if (it == owner.page->byId.end() || owner.page->repeatedIds.count(e.sheet))
    oleError(visio_error::kInvalidSheetId);
  return *it->second;
}

// The cell an entry names, failing as CellsSRC and its cell fail.
CellAddr cellOf(const Model& model, const ShapeM& s, const Entry& e) {
  const std::optional<CellAddr> a = model.addrFromSRC(s, e.section, e.row, e.cell);
  if (!a || !model.cellExists(s, *a, false)) oleError(visio_error::kUnexpectedEndOfFile);
  return *a;
}

}  // namespace

Variant getFormulas(const Model& model, const StreamOwner& owner, const Variant& stream) {
  std::vector<Variant> formulas;
  for (const Entry& e : entries(owner, stream)) {
    if (ignored(owner, e)) {
      formulas.emplace_back();
      continue;
    }
    const ShapeM& s = shapeOf(owner, e);
    formulas.emplace_back(model.formula(s, cellOf(model, s, e)));
  }
  return Variant(std::move(formulas));
}

std::int32_t setFormulas(Model& model, const StreamOwner& owner, const Variant& stream,
                         const Variant& formulas) {
  const std::vector<Entry> all = entries(owner, stream);
  if (formulas.value().type() != Variant::Type::Array) oleError(visio_error::kInvalidParameter);
  const std::vector<Variant>& given = formulas.array();
  if (given.empty()) oleError(visio_error::kInvalidParameter);
  // An Empty entry repeats the latest formula before it; entries past the
  // array's end repeat the last one chosen; with none chosen yet, the cell
  // is left as it is.
  std::optional<std::string> chosen;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i < given.size()) {
      const Variant& f = given[i].value();
      if (f.type() == Variant::Type::Text)
        chosen = f.toText();
      else if (!f.isEmpty())
        oleError(visio_error::kInvalidParameter);
    }
    if (!chosen || ignored(owner, all[i])) continue;
    ShapeM& s = shapeOf(owner, all[i]);
    model.putFormula(s, cellOf(model, s, all[i]), *chosen);
  }
  return static_cast<std::int32_t>(all.size());
}

}  // namespace tw::drawapp
