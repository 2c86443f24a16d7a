/*
 * Presents a GridSource's rows as a Qt table model, fetching them in chunks and keeping its own
 * shown-order permutation, so sorting never touches the source. A zero-interval timer first
 * fetches the remaining rows, then builds per-column sort texts in folded_ and per-column ranks in
 * ranks_, so sortBy usually only runs counting passes over ranks already made. order_ maps shown
 * rows to source rows (bookmarks), and rowOf_ is its lazily built inverse; both are dropped
 * whenever the order or the row count changes. A fetch error is caught and reported, stops the
 * background timer and makes canFetchMore false until setSource or reload.
 */
#include "gridmodel.h"

#include "messages.h"

#include <exception>
#include <algorithm>
#include <numeric>

#include "db/date_text.h"

namespace tw {

namespace {

// Rows asked for by each view-driven fetch, and the size of the first screenful that setSource
// fetches.
constexpr int kFetchChunk = 256;
// Rows fetched, or sort texts made for one column, in one background timer step; this bounds how
// long a single step holds the event loop.
constexpr int kBackgroundChunk = 2000;

// Dates and date-times go through the application's date formatting, so the grid, text searches
// and sort texts all see the same spelling; everything else uses QVariant's own string conversion.
QString displayText(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QDateTime:
      return dateText(v.toDateTime());
    case QMetaType::QDate:
      return dateText(v.toDate());
    default:
      return v.toString();
  }
}

// Only these types count as numbers: they are right-aligned and make a column rank numerically.
// Bool, Char and strings holding digits do not.
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

// The text a column sorts and searches by: case-folded, with Ё taken as Е,
// so that Russian words sort as in a dictionary (Ё beside Е, not after Я).
QString sortText(const QString& text) {
  // Made for every row of a column: the letters of a Russian text are folded
  // here, anything else by Qt's case folding.
  QString out(text.size(), Qt::Uninitialized);
  QChar* dst = out.data();
  // The output was allocated at the input's length, so each branch must write exactly one unit.
  // Example: "Ёлка" becomes "елка", and "ABC" becomes "abc" without a call into Qt.
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80)
      *dst++ = QChar(u >= 'A' && u <= 'Z' ? u + 0x20 : u);
    else if (u >= 0x0410 && u <= 0x042F)  // А..Я
      *dst++ = QChar(u + 0x20);
    else if (u == 0x0401 || u == 0x0451)  // Ё, ё
      *dst++ = QChar(0x0435);
    else if (u >= 0x0430 && u <= 0x044F)  // а..я
      *dst++ = c;
    else
      *dst++ = QChar(QChar::toCaseFolded(u));  // one unit out for one in: no surrogates here
  }
  return out;
}

// A cell's sort text is made from its shown text, so a date column orders by the dates as they are
// displayed.
QString sortText(const QVariant& v) {
  return sortText(displayText(v));
}

// Sorts the rows `a[0..n)` by their texts, which agree on their first
// `depth` units: a three-way radix quicksort, which looks at each unit of a
// shared beginning once per partition instead of once per comparison (a
// column's texts often begin alike: "Разработка технического задания: ...").
void sortTexts(int* a, std::ptrdiff_t n, qsizetype depth, const std::vector<QStringView>& texts) {
  // A unit past the end of a text reads as -1, lower than any real unit, so a text that is a
  // prefix of another sorts before it.
  const auto unitAt = [&](int row, qsizetype d) -> int {
    const QStringView t = texts[static_cast<std::size_t>(row)];
    return d < t.size() ? t[d].unicode() : -1;
  };
  while (n > 1) {
    // Short runs use insertion sort on what follows depth in each text; mid() skips the units
    // already known to agree.
    if (n < 12) {
      for (std::ptrdiff_t i = 1; i < n; ++i)
        for (std::ptrdiff_t j = i; j > 0; --j) {
          const QStringView x = texts[static_cast<std::size_t>(a[j - 1])].mid(depth);
          const QStringView y = texts[static_cast<std::size_t>(a[j])].mid(depth);
          if (x.compare(y) <= 0) break;
          std::swap(a[j - 1], a[j]);
        }
      return;
    }
    const int p0 = unitAt(a[0], depth), p1 = unitAt(a[n / 2], depth), p2 = unitAt(a[n - 1], depth);
    // This is the median of three without branches: for units 5, 9 and 7 it gives max(min(5,9),
    // min(max(5,9),7)) = max(5,7) = 7.
    const int pivot = std::max(std::min(p0, p1), std::min(std::max(p0, p1), p2));
    // Three-way partition by the unit at depth: [0,lt) lies below the pivot, [lt,gt) equals it,
    // [gt,n) lies above, and i scans the unsorted middle.
    std::ptrdiff_t lt = 0, i = 0, gt = n;
    while (i < gt) {
      const int u = unitAt(a[i], depth);
      if (u < pivot)
        std::swap(a[lt++], a[i++]);
      else if (u > pivot)
        std::swap(a[i], a[--gt]);
      else
        ++i;
    }
    // The lower and higher parts still differ at this depth, so they recurse at the same depth.
    // The equal part loops on with depth + 1, so only the outer parts cost recursion.
    sortTexts(a, lt, depth, texts);
    sortTexts(a + gt, n - gt, depth, texts);
    if (pivot < 0) return;  // the equal part ended together: all alike
    a += lt;
    n = gt - lt;
    ++depth;
  }
}

}  // namespace

// Rows may be ragged: a column past a row's end, like a row out of range, yields an invalid
// QVariant instead of failing.
QVariant MemoryGridSource::value(int row, int column) const {
  if (row < 0 || row >= rowCount()) return {};
  const auto& r = rows_[static_cast<std::size_t>(row)];
  return column >= 0 && column < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(column)]
                                                            : QVariant();
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {
  // Rows arrive in the background while the first screenful is shown, and
  // then their sort texts are made, so that a title click later only sorts.
  background_.setInterval(0);
  // Each tick does one bounded step: a fetched chunk while the source has more, then sort texts
  // and ranks. The timer stops once prepareSortTexts reports nothing left or the source is gone.
  connect(&background_, &QTimer::timeout, this, [this] {
    if (canFetchMore({})) {
      fetchFromSource(kBackgroundChunk);
      announceFetched();
      return;
    }
    if (!source_ || !prepareSortTexts(kBackgroundChunk)) background_.stop();
  });
}

// Returns after one unit of work: up to count new sort texts for the first column still short of
// fetched_. Only when every column has all its texts does it build the ranks of one column whose
// ranks do not cover fetched_.
bool GridModel::prepareSortTexts(int count) {
  if (folded_.size() < static_cast<std::size_t>(columnCount()))
    folded_.resize(static_cast<std::size_t>(columnCount()));
  for (int c = 0; c < columnCount(); ++c) {
    auto& col = folded_[static_cast<std::size_t>(c)];
    if (static_cast<int>(col.size()) >= fetched_) continue;
    col.reserve(static_cast<std::size_t>(fetched_));
    // Example: with 5000 rows fetched, 2000 texts already made and count 2000, this step makes
    // rows 2000..3999.
    const int end = std::min(fetched_, static_cast<int>(col.size()) + count);
    for (int r = static_cast<int>(col.size()); r < end; ++r)
      col.push_back(sortText(source_->value(r, c)));
    return true;
  }
  // Then one column's order per step, so that a title click only arranges.
  for (int c = 0; c < columnCount(); ++c) {
    // Ranks made before the last fetch are too short; ranksOf rebuilds them whole.
    if (static_cast<std::size_t>(c) < ranks_.size() &&
        ranks_[static_cast<std::size_t>(c)].rank.size() == static_cast<std::size_t>(fetched_))
      continue;
    ranksOf(c);
    return true;
  }
  return false;
}

// Only grows: a source whose count did not rise announces nothing. fetched_ changes between
// beginInsertRows and endInsertRows, so the view sees the new rows only after the insert is
// complete.
void GridModel::announceFetched() {
  const int now = source_ ? source_->rowCount() : 0;
  if (now <= fetched_) return;
  beginInsertRows({}, fetched_, now - 1);
  fetched_ = now;
  if (!order_.empty()) {  // sorted: new rows go last until the next sort
    for (int r = static_cast<int>(order_.size()); r < now; ++r) order_.push_back(r);
    // The inverse map no longer fits order_ and is rebuilt the next time it is asked for.
    rowOf_.clear();
  }
  endInsertRows();
}

// Drops every cache tied to the old source's rows inside one model reset. The view sees the new
// source with its first rows already fetched.
void GridModel::setSource(GridSource* source) {
  beginResetModel();
  source_ = source;
  keys_.clear();
  primaryIsText_ = false;
  order_.clear();
  rowOf_.clear();
  folded_.clear();
  ranks_.clear();
  fetchFailed_ = false;
  // The first screenful comes at once; the view asks for the rest as it scrolls.
  if (source_ && source_->rowCount() < kFetchChunk && source_->canFetchMore())
    fetchFromSource(kFetchChunk - source_->rowCount());
  // fetched_ takes whatever arrived, even after a failed fetch. Example: a 100-row source that can
  // fetch more is asked for 156 rows, filling the first screenful to kFetchChunk.
  fetched_ = source_ ? source_->rowCount() : 0;
  endResetModel();
  // The timer runs only while rows remain to fetch; for a source already complete, sort texts and
  // ranks are made at the first sort or search instead.
  if (canFetchMore({}))
    background_.start();
  else
    background_.stop();
}

// Keeps the same source but drops every cache and the sort order, since its rows may now differ.
void GridModel::reload() {
  setSource(source_);
}

int GridModel::shownRows() const {
  return fetched_;
}

int GridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownRows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !source_ ? 0 : source_->columnCount();
}

// Unsorted, a shown row is its own bookmark; sorted, order_ holds its source row.
int GridModel::bookmark(int row) const {
  if (row < 0 || row >= shownRows()) return -1;
  return order_.empty() ? row : order_[static_cast<std::size_t>(row)];
}

// order_ is a permutation of 0..fetched_-1, so its inverse fills every slot. It is built once and
// reused until order_ changes.
int GridModel::rowOfBookmark(int bookmark) const {
  if (bookmark < 0 || bookmark >= shownRows()) return -1;
  if (order_.empty()) return bookmark;
  if (rowOf_.size() != order_.size()) {  // built when first asked for
    rowOf_.assign(order_.size(), -1);
    for (std::size_t i = 0; i < order_.size(); ++i)
      rowOf_[static_cast<std::size_t>(order_[i])] = static_cast<int>(i);
  }
  return rowOf_[static_cast<std::size_t>(bookmark)];
}

QString GridModel::fieldName(int column) const {
  return source_ ? source_->fieldName(column) : QString();
}

QString GridModel::text(int row, int column) const {
  const int b = bookmark(row);
  return b < 0 || !source_ ? QString() : displayText(source_->value(b, column));
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !source_) return {};
  // Tool tips repeat the cell's shown text.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return text(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) {
    // The value is read again to pick alignment by type: numbers right, everything else left.
    const QVariant v = source_->value(bookmark(index.row()), index.column());
    return isNumber(v) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  }
  return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return fieldName(section);
  // Vertical header sections show no label.
  return QString();
}

// After a fetch error this stays false, so neither the view nor the timer asks the failing source
// again.
bool GridModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && source_ && !fetchFailed_ && source_->canFetchMore();
}

void GridModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || !source_) return;
  fetchFromSource(kFetchChunk);
  announceFetched();
}

// The source's return value is not used; progress is read from its rowCount afterwards.
void GridModel::fetchFromSource(int rows) {
  try {
    source_->fetchMore(rows);
  } catch (const std::exception& e) {
    fetchFailed_ = true;
    background_.stop();
    reportError(e);
  }
}

// Asks for large chunks until the source has no more. The break ends the loop when a source keeps
// claiming more rows but delivers none.
void GridModel::fetchAllRows() {
  if (!source_) return;
  while (canFetchMore({})) {
    const int before = source_->rowCount();
    fetchFromSource(1 << 20);
    if (source_->rowCount() == before) break;
  }
  announceFetched();
}

// Extends the column's cached sort texts to every fetched row. Texts are indexed by source row, so
// rows fetched later only append.
const std::vector<QString>& GridModel::foldedColumn(int column) {
  if (folded_.size() < static_cast<std::size_t>(columnCount()))
    folded_.resize(static_cast<std::size_t>(columnCount()));
  auto& col = folded_[static_cast<std::size_t>(column)];
  col.reserve(static_cast<std::size_t>(fetched_));
  for (int r = static_cast<int>(col.size()); r < fetched_; ++r)
    col.push_back(sortText(source_->value(r, column)));
  return col;
}

const std::vector<int>& GridModel::ranksOf(int column) {
  if (ranks_.size() < static_cast<std::size_t>(columnCount()))
    ranks_.resize(static_cast<std::size_t>(columnCount()));
  Ranks& r = ranks_[static_cast<std::size_t>(column)];
  const auto n = static_cast<std::size_t>(fetched_);
  // Ranks are reused while the fetched row count is unchanged; any other length rebuilds them from
  // scratch.
  if (r.rank.size() == n) return r.rank;
  // Numbers compare as numbers (a null first), everything else as sort text.
  std::vector<double> numbers;
  numbers.reserve(n);
  bool numeric = true;
  // The loop stops at the first value that is neither null nor a number, and the whole column then
  // ranks as text.
  for (std::size_t i = 0; i < n && numeric; ++i) {
    const QVariant v = source_->value(static_cast<int>(i), column);
    // All nulls share one very low number, so they share the first rank.
    if (v.isNull())
      numbers.push_back(-1e300);
    else if (isNumber(v))
      numbers.push_back(v.toDouble());
    else
      numeric = false;
  }
  std::vector<int> byValue(n);
  std::iota(byValue.begin(), byValue.end(), 0);
  r.rank.assign(n, 0);
  r.count = 0;
  r.text = !numeric;
  // Walks the rows in sorted order and starts a new rank whenever a row differs from the one
  // before, so count ends as the number of distinct values. Example: values 5, 3, 5 sort to rows
  // 1, 0, 2 and get ranks 1, 0, 1 with count 2. An empty column keeps count 0.
  const auto assign = [&](auto&& equal) {
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0 && !equal(byValue[i - 1], byValue[i])) ++r.count;
      r.rank[static_cast<std::size_t>(byValue[i])] = r.count;
    }
    if (n > 0) ++r.count;
  };
  if (numeric) {
    const auto at = [&](int i) { return numbers[static_cast<std::size_t>(i)]; };
    // std::sort is not stable, but tied rows get the same rank, so their order here does not
    // matter.
    std::sort(byValue.begin(), byValue.end(), [&](int a, int b) { return at(a) < at(b); });
    assign([&](int a, int b) { return at(a) == at(b); });
  } else {
    // Views into the texts, side by side in memory.
    const std::vector<QString>& texts = foldedColumn(column);
    std::vector<QStringView> views(texts.begin(), texts.end());
    // Orders by UTF-16 unit value of the folded texts, the same order QString's operator< gives in
    // findPrefix's binary search.
    sortTexts(byValue.data(), static_cast<std::ptrdiff_t>(n), 0, views);
    assign([&](int a, int b) {
      return views[static_cast<std::size_t>(a)] == views[static_cast<std::size_t>(b)];
    });
  }
  return r.rank;
}

// Fetches every row first, so the order covers the whole result. Persistent indexes, such as the
// selection and current cell, are carried across by bookmark and stay on the same source rows.
void GridModel::sortBy(const QList<SortKey>& keys) {
  fetchAllRows();
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<int> beforeBookmarks;
  beforeBookmarks.reserve(static_cast<std::size_t>(before.size()));
  // Bookmarks are taken before order_ changes, because bookmark() reads the current order.
  for (const QModelIndex& i : before) beforeBookmarks.push_back(bookmark(i.row()));

  keys_ = keys;
  rowOf_.clear();
  primaryIsText_ = false;
  if (keys.isEmpty() || !source_) {
    order_.clear();
  } else {
    // Every column's order is made once (in the background, or here the
    // first time); a sort only arranges rows by their ranks, one stable
    // counting pass per key from the last key to the first.
    const auto n = static_cast<std::size_t>(fetched_);
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0);
    std::vector<int> next(n);
    std::vector<int> counts;
    // The last key goes first. Each pass is stable and keeps the earlier passes' order among equal
    // ranks, so the first key decides most.
    for (auto k = keys.size(); k-- > 0;) {
      const std::vector<int>& rank = ranksOf(keys[k].column);
      const int distinct = ranks_[static_cast<std::size_t>(keys[k].column)].count;
      const bool down = keys[k].descending;
      // Descending flips a rank within 0..distinct-1: with 3 distinct values, rank 0 goes to place
      // 2.
      const auto place = [&](int row) {
        const int r = rank[static_cast<std::size_t>(row)];
        return static_cast<std::size_t>(down ? distinct - 1 - r : r);
      };
      // Counting sort: counts[p+1] counts the rows at place p, and the running sum turns counts[p]
      // into the first slot for place p. Example: places 1, 0, 1 give counts 0,1,2 and sums 0,1,3,
      // so the rows land in slots 1, 0, 2.
      counts.assign(static_cast<std::size_t>(distinct) + 1, 0);
      for (int row : order_) ++counts[place(row) + 1];
      for (std::size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
      for (int row : order_) next[static_cast<std::size_t>(counts[place(row)]++)] = row;
      order_.swap(next);
    }
    // findPrefix's binary search depends on this flag, which is set only when the primary column
    // ranked as text.
    primaryIsText_ = ranks_[static_cast<std::size_t>(keys.front().column)].text;
  }
  QModelIndexList after;
  after.reserve(before.size());
  // Each saved bookmark is looked up in the new order, and the column is kept.
  for (qsizetype i = 0; i < before.size(); ++i)
    after.push_back(
        index(rowOfBookmark(beforeBookmarks[static_cast<std::size_t>(i)]), before[i].column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Searches only the rows fetched so far and compares folded texts, so case and Ё/Е are ignored as
// in sorting.
int GridModel::findPrefix(int column, const QString& prefix, int from) {
  if (!source_ || column < 0 || column >= columnCount() || prefix.isEmpty()) return -1;
  const auto& texts = foldedColumn(column);
  const QString folded = sortText(prefix);
  // Sorted ascending by this text column first: the matches are one run.
  if (primaryIsText_ && keys_.front().column == column && !keys_.front().descending && from == 0 &&
      !texts.empty()) {
    const auto less = [&](int row, const QString& p) {
      return texts[static_cast<std::size_t>(order_[static_cast<std::size_t>(row)])] < p;
    };
    // Lower-bound binary search over the shown rows for the first folded text not below the
    // prefix; any matches start there. Example: over "a", "ba", "bb", "c" with prefix "b", lo ends
    // at 1.
    int lo = 0, hi = fetched_;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (less(mid, folded))
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < fetched_ &&
        texts[static_cast<std::size_t>(order_[static_cast<std::size_t>(lo)])].startsWith(folded))
      return lo;
    return -1;
  }
  // Otherwise a linear scan in shown order starting at from; a negative from starts at row 0.
  for (int row = std::max(from, 0); row < fetched_; ++row)
    if (texts[static_cast<std::size_t>(bookmark(row))].startsWith(folded)) return row;
  return -1;
}

int GridModel::findText(int column, const QString& text, int from, bool caseSensitive,
                        bool wholeCell) {
  if (!source_ || text.isEmpty()) return -1;
  // Fetches every row so the search covers the whole result. It then compares shown texts, not
  // folded ones, so Ё and Е differ here even when case is ignored.
  fetchAllRows();
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Starts after from, so from = -1 searches from the top.
  for (int row = std::max(from + 1, 0); row < fetched_; ++row) {
    for (int c = 0; c < columnCount(); ++c) {
      if (column >= 0 && c != column) continue;
      const QString cell = this->text(row, c);
      if (wholeCell ? cell.compare(text, cs) == 0 : cell.contains(text, cs)) return row;
    }
  }
  return -1;
}

}  // namespace tw
