#include "cells.h"

#include "platform/automation/visio.h"
#include "platform/error.h"

namespace tw {

CellFormulas::CellFormulas(std::size_t cellsPerShape, std::size_t shapes)
    : perShape_(cellsPerShape), formulas_(cellsPerShape * shapes), failedAt_(formulas_.size()) {}

const std::string& CellFormulas::at(std::size_t shape, std::size_t cell) const {
  const std::size_t k = shape * perShape_ + cell;
  if (failure_ && k >= failedAt_) std::rethrow_exception(failure_);
  return formulas_.at(k);
}

void CellFormulas::set(std::size_t shape, std::size_t cell, std::string formula) {
  formulas_.at(shape * perShape_ + cell) = std::move(formula);
}

void CellFormulas::fail(std::size_t shape, std::size_t cell, std::exception_ptr error) {
  const std::size_t k = shape * perShape_ + cell;
  if (failure_ && k >= failedAt_) return;
  failure_ = std::move(error);
  failedAt_ = k;
}

bool CellFormulas::stoppedBefore(std::size_t shape) const {
  return failure_ && failedAt_ <= shape * perShape_;
}

namespace {

// How a batched call went.
enum class Outcome {
  Done,
  Refused,        // the application's own refusal: serve its cells another way
  UnknownMember,  // it does not know the member: serve these and the rest another way
  Failed,         // anything else (an empty reference, a lost connection): the cells' failure
};

template <class Call>
Outcome attempt(Call&& call, std::exception_ptr& failure) {
  try {
    call();
    return Outcome::Done;
  } catch (const UnknownMember&) {
    return Outcome::UnknownMember;
  } catch (const Error& e) {
    if (e.kind() == errkind::kOle) return Outcome::Refused;
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  return Outcome::Failed;
}

// The stream holds 16-bit integers.
bool fits16(std::int32_t v) {
  return v >= 0 && v <= INT16_MAX;
}

bool fitsStream(const CellSRC& c) {
  return fits16(c.section) && fits16(c.row) && fits16(c.cell);
}

void append(std::vector<std::int16_t>& stream, const CellSRC& c) {
  stream.push_back(static_cast<std::int16_t>(c.section));
  stream.push_back(static_cast<std::int16_t>(c.row));
  stream.push_back(static_cast<std::int16_t>(c.cell));
}

// One cell read the way CellsSRC reads it.
std::string readOneCell(const AutoRef& shape, const CellSRC& c, MissingCell missing) {
  if (missing == MissingCell::ReadsEmpty &&
      shape.get("CellsSRCExists", {c.section, c.row, c.cell, visExistsAnywhere}).toInt() !=
          visExists)
    return {};
  return shape.getRef("CellsSRC", {c.section, c.row, c.cell}).get("FormulaU").toText();
}

void writeOneCell(const AutoRef& shape, const CellSRC& c, const std::string& formula) {
  shape.getRef("CellsSRC", {c.section, c.row, c.cell}).put("FormulaU", Variant(formula));
}

// The texts of a batched read's answer; false when it is not one text per
// cell asked for (a cell the application answered with no formula at all).
bool texts(const Variant& answer, std::size_t expected, std::vector<std::string>& out) {
  if (answer.type() != Variant::Type::Array || answer.array().size() != expected) return false;
  out.clear();
  for (const Variant& v : answer.array()) {
    if (v.type() != Variant::Type::Text) return false;
    out.push_back(v.toText());
  }
  return true;
}

class Reader {
 public:
  Reader(const std::vector<CellSRC>& cells, MissingCell missing, CellFormulas& out)
      : cells_(cells), missing_(missing), out_(out), cellsFit_(true) {
    for (const CellSRC& c : cells_) cellsFit_ = cellsFit_ && fitsStream(c);
  }

  // Shapes `which` (indexes into `shapes`) in one page-level call; a refused
  // call is split in halves until the shapes it cannot serve stand alone.
  void readOnPage(const AutoRef& page, const std::vector<PageShape>& shapes,
                  const std::vector<std::size_t>& which) {
    if (which.empty() || out_.stoppedBefore(which.front())) return;
    if (!pageBatching_) return readEach(shapes, which);
    std::vector<std::int16_t> stream;
    for (std::size_t i : which) {
      for (const CellSRC& c : cells_) {
        stream.push_back(static_cast<std::int16_t>(shapes[i].id));
        append(stream, c);
      }
    }
    Variant answer = Variant::byRef(Variant(std::vector<Variant>{}));
    std::exception_ptr failure;
    switch (attempt(
        [&] {
          page.call("GetFormulasU", {Variant(std::move(stream)), answer});
        },
        failure)) {
      case Outcome::Done:
        break;
      case Outcome::UnknownMember:
        pageBatching_ = false;
        return readEach(shapes, which);
      case Outcome::Refused: {
        if (which.size() == 1) return readShape(shapes[which[0]].shape, which[0]);
        const auto half = which.begin() + static_cast<std::ptrdiff_t>(which.size() / 2);
        readOnPage(page, shapes, {which.begin(), half});
        readOnPage(page, shapes, {half, which.end()});
        return;
      }
      case Outcome::Failed:
        return out_.fail(which.front(), 0, failure);
    }
    std::vector<std::string> got;
    if (!texts(answer.target(), which.size() * cells_.size(), got)) return readEach(shapes, which);
    for (std::size_t k = 0; k < which.size(); ++k)
      for (std::size_t c = 0; c < cells_.size(); ++c)
        out_.set(which[k], c, std::move(got[k * cells_.size() + c]));
  }

  void readEach(const std::vector<PageShape>& shapes, const std::vector<std::size_t>& which) {
    for (std::size_t i : which) readShape(shapes[i].shape, i);
  }

  // Shape `index`'s cells in one shape-level call, or else one at a time.
  void readShape(const AutoRef& shape, std::size_t index) {
    if (out_.stoppedBefore(index)) return;
    if (shapeBatching_ && cellsFit_ && readShapeAtOnce(shape, index)) return;
    for (std::size_t c = 0; c < cells_.size(); ++c) {
      try {
        out_.set(index, c, readOneCell(shape, cells_[c], missing_));
      } catch (...) {
        out_.fail(index, c, std::current_exception());
        return;
      }
    }
  }

 private:
  bool readShapeAtOnce(const AutoRef& shape, std::size_t index) {
    std::vector<std::int16_t> stream;
    for (const CellSRC& c : cells_) append(stream, c);
    Variant answer = Variant::byRef(Variant(std::vector<Variant>{}));
    std::exception_ptr failure;
    switch (attempt(
        [&] {
          shape.call("GetFormulasU", {Variant(std::move(stream)), answer});
        },
        failure)) {
      case Outcome::Done:
        break;
      case Outcome::UnknownMember:
        shapeBatching_ = false;
        return false;
      case Outcome::Refused:
        return false;
      case Outcome::Failed:
        out_.fail(index, 0, failure);
        return true;
    }
    std::vector<std::string> got;
    if (!texts(answer.target(), cells_.size(), got)) return false;
    for (std::size_t c = 0; c < cells_.size(); ++c) out_.set(index, c, std::move(got[c]));
    return true;
  }

  const std::vector<CellSRC>& cells_;
  MissingCell missing_;
  CellFormulas& out_;
  bool cellsFit_;
  bool pageBatching_ = true;
  bool shapeBatching_ = true;
};

}  // namespace

CellFormulas ReadCellFormulas(const AutoRef& page, const std::vector<PageShape>& shapes,
                              const std::vector<CellSRC>& cells, MissingCell missing) {
  CellFormulas out(cells.size(), shapes.size());
  if (shapes.empty() || cells.empty()) return out;
  Reader reader(cells, missing, out);
  // Shapes whose ID the stream can hold go into page-level calls; the others
  // are read by their own shape-level calls.
  std::vector<std::size_t> onPage, alone;
  bool cellsFit = true;
  for (const CellSRC& c : cells) cellsFit = cellsFit && fitsStream(c);
  for (std::size_t i = 0; i < shapes.size(); ++i)
    (cellsFit && fits16(shapes[i].id) ? onPage : alone).push_back(i);
  reader.readOnPage(page, shapes, onPage);
  for (std::size_t i : alone) reader.readShape(shapes[i].shape, i);
  return out;
}

CellFormulas ReadShapeFormulas(const AutoRef& shape, const std::vector<CellSRC>& cells,
                               MissingCell missing) {
  CellFormulas out(cells.size(), 1);
  if (cells.empty()) return out;
  Reader(cells, missing, out).readShape(shape, 0);
  return out;
}

namespace {

// Writes [begin, end) one call at a time, in order.
void writeEach(const std::vector<CellWrite>& writes, std::size_t begin, std::size_t end) {
  for (std::size_t k = begin; k < end; ++k)
    writeOneCell(writes[k].shape.shape, writes[k].cell, writes[k].formula);
}

bool batchable(const CellWrite& w) {
  return fits16(w.shape.id) && fitsStream(w.cell);
}

}  // namespace

// SetFormulas raises at the first entry it cannot set, with the entries
// before it set, but the count it set does not come back with the error. So
// a refused call is written again one cell at a time from its first entry:
// what it already set is set once more to the same formula, and the refusal
// is raised by the very call (and with the very text) that writing one by
// one gives.
void WriteCellFormulas(const AutoRef& page, const std::vector<CellWrite>& writes) {
  bool batching = true;
  for (std::size_t i = 0; i < writes.size();) {
    if (!batching || !batchable(writes[i])) {
      writeEach(writes, i, i + 1);
      ++i;
      continue;
    }
    std::size_t end = i;
    std::vector<std::int16_t> stream;
    std::vector<Variant> formulas;
    for (; end < writes.size() && batchable(writes[end]); ++end) {
      stream.push_back(static_cast<std::int16_t>(writes[end].shape.id));
      append(stream, writes[end].cell);
      formulas.emplace_back(writes[end].formula);
    }
    std::exception_ptr failure;
    switch (attempt(
        [&] {
          page.call("SetFormulas", {Variant(std::move(stream)), Variant(std::move(formulas)),
                                    visSetUniversalSyntax});
        },
        failure)) {
      case Outcome::Done:
        break;
      case Outcome::UnknownMember:
        batching = false;
        writeEach(writes, i, end);
        break;
      case Outcome::Refused:
        writeEach(writes, i, end);
        break;
      case Outcome::Failed:
        std::rethrow_exception(failure);
    }
    i = end;
  }
}

void WriteShapeFormulas(const AutoRef& shape, const std::vector<CellSRC>& cells,
                        const std::vector<std::string>& formulas) {
  if (cells.empty()) return;
  bool cellsFit = true;
  for (const CellSRC& c : cells) cellsFit = cellsFit && fitsStream(c);
  auto each = [&] {
    for (std::size_t k = 0; k < cells.size(); ++k) writeOneCell(shape, cells[k], formulas.at(k));
  };
  if (!cellsFit) return each();
  std::vector<std::int16_t> stream;
  std::vector<Variant> values;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    append(stream, cells[k]);
    values.emplace_back(formulas.at(k));
  }
  std::exception_ptr failure;
  const Outcome outcome = attempt(
      [&] {
        shape.call("SetFormulas",
                   {Variant(std::move(stream)), Variant(std::move(values)), visSetUniversalSyntax});
      },
      failure);
  if (outcome == Outcome::Failed) std::rethrow_exception(failure);
  // Refused part-way: as in WriteCellFormulas, again from the first cell.
  if (outcome != Outcome::Done) each();
}

}  // namespace tw
