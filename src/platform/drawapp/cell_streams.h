#pragma once
// Many cells in one call, as Visio's GetFormulasU and SetFormulas take them:
// a stream of 16-bit integers naming cells (sheet ID, section, row, cell per
// entry on a page; section, row, cell on one shape) and an array of
// formulas, one per entry.
#include <cstdint>

#include "model.h"
#include "platform/automation/automation.h"

namespace tw::drawapp {

// Where the stream's cells are: on `page` by sheet ID, or all on `shape`.
struct StreamOwner {
  PageM* page = nullptr;
  ShapeM* shape = nullptr;
};

// The formulas of the stream's cells as an array of texts, one per entry;
// an entry marked to be ignored gives Empty.
Variant getFormulas(const Model& model, const StreamOwner& owner, const Variant& stream);

// Sets the stream's cells to `formulas`, in order, as FormulaU puts do;
// returns the number of entries. When one fails, the entries before it stay
// set and its error is raised.
std::int32_t setFormulas(Model& model, const StreamOwner& owner, const Variant& stream,
                         const Variant& formulas);

}  // namespace tw::drawapp
