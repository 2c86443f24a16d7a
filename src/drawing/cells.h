#pragma once
// Many cells read or written in few calls. In live Visio each call is a
// round trip between processes, so cells of many shapes go in one page-level
// call (GetFormulasU, SetFormulas over a stream of cell addresses) and cells
// of one shape in one shape-level call. Where that cannot serve (a shape ID
// the 16-bit stream cannot hold, an application that does not know the
// member, a batched call it refuses), the cells concerned are read or
// written one call at a time, with the same results and the same errors as
// reading or writing them one by one in the order given.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/automation/automation.h"

namespace tw {

// A cell as CellsSRC names it.
struct CellSRC {
  std::int32_t section = 0;
  std::int32_t row = 0;
  std::int32_t cell = 0;
};

// A shape of a page and its ID, by which page-level calls name it.
struct PageShape {
  AutoRef shape;
  std::int32_t id = 0;
};

// What a cell that does not exist reads as.
enum class MissingCell {
  Fails,  // its error, as CellsSRC raises it
  // The empty text, as ReadPropFormula gives it for a missing Shape Data
  // row (read one at a time, the cell itself is asked whether it exists: a
  // cell of a row exists exactly when its row does).
  ReadsEmpty,
};

// The formulas read, shape by shape, and where reading one at a time would
// have stopped.
class CellFormulas {
 public:
  CellFormulas(std::size_t cellsPerShape, std::size_t shapes);

  // The formula of cell `cell` (an index into the cells asked for) of shape
  // `shape` (an index into the shapes). For a shape at or past the one
  // whose reading failed, the failure is raised, just where reading the
  // cells one by one in order would have raised it.
  const std::string& at(std::size_t shape, std::size_t cell) const;

  // Filled by the readers. Of several failures the first in order counts.
  void set(std::size_t shape, std::size_t cell, std::string formula);
  void fail(std::size_t shape, std::size_t cell, std::exception_ptr error);
  // Whether reading stopped before this shape.
  bool stoppedBefore(std::size_t shape) const;

 private:
  std::size_t perShape_;
  std::vector<std::string> formulas_;
  std::size_t failedAt_;
  std::exception_ptr failure_;
};

// The formulas (FormulaU) of `cells` of each of `shapes`, all on `page`.
CellFormulas ReadCellFormulas(const AutoRef& page, const std::vector<PageShape>& shapes,
                              const std::vector<CellSRC>& cells, MissingCell missing);

// The same for one shape, in one shape-level call where it can.
CellFormulas ReadShapeFormulas(const AutoRef& shape, const std::vector<CellSRC>& cells,
                               MissingCell missing);

// A formula to put into a cell of a shape of the page.
struct CellWrite {
  PageShape shape;
  CellSRC cell;
  std::string formula;
};

// Puts each formula (universal syntax, as FormulaU) in the order given. The
// first refusal is raised where writing one by one would raise it: the
// writes before it stay, the later ones are not made.
void WriteCellFormulas(const AutoRef& page, const std::vector<CellWrite>& writes);

// The same for cells of one shape: formulas[k] into cells[k].
void WriteShapeFormulas(const AutoRef& shape, const std::vector<CellSRC>& cells,
                        const std::vector<std::string>& formulas);

}  // namespace tw
