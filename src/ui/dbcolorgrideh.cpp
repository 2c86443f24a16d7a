/*
 * Paints a QTableView over GridModel, where every data cell's colour and font come from
 * cellParams: first the column colour, then the OnGetCellParams hook, then GetHighlightParams,
 * which lays marked-row, current-row and current-cell colours on top once any colour or font
 * property has been assigned. Marks are stored as model bookmarks, not row numbers. Per-column
 * settings live in columns_, indexed by model column, while visibility and on-screen size live in
 * the header. The fitting_ flag separates resizes made by code from the user's, so only the user's
 * change a column's own width. A title press first goes through eventFilter, which records its
 * modifiers and may refuse it; only then does sectionClicked reach titleClick, and
 * applySortMarkers sorts the model.
 */
#include "dbcolorgrideh.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "ui/messages.h"

namespace tw {

namespace {

// Shown by eventFilter when a title press arrives while the data set reports that it is being
// edited.
const QString kSortWarning = QStringLiteral(
    "Для выполнения сортировки необходимо закончить редактирование текущей записи.     ");

// Paints every data cell with the colour and font the grid decides.
class ColorGridDelegate final : public QStyledItemDelegate {
 public:
  explicit ColorGridDelegate(TDBColorGridEh* grid) : QStyledItemDelegate(grid), grid_(grid) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QColor background;
    GridFont font;
    // index.column() is a model column, but cellParams takes the header's visual position, so
    // dataColumn converts it here and cellParams converts it back for the column colour.
    grid_->cellParams(grid_->dataColumn(index.column()), index.row(), background, font);
    // Saving and restoring the painter keeps this cell's pen and font from leaking into the next
    // cell.
    p->save();
    p->fillRect(option.rect, background);
    p->setFont(font.font);
    p->setPen(font.color);
    const QRect text = option.rect.adjusted(3, 1, -3, -1);
    // An unset TextAlignmentRole converts to 0, which means no alignment flags beyond single-line.
    const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    p->drawText(
        text, static_cast<int>(align | Qt::TextSingleLine),
        QFontMetrics(font.font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    p->restore();
  }

 private:
  TDBColorGridEh* grid_;
};

// Column titles: the column's title text, wrapped, with its sort marker and
// (when several columns sort) the marker's place in the order.
class TitleHeader final : public QHeaderView {
 public:
  explicit TitleHeader(TDBColorGridEh* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    setSectionsClickable(true);
    setHighlightSections(false);
  }

 protected:
  void paintSection(QPainter* p, const QRect& rect, int logical) const override {
    if (!rect.isValid()) return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    // With the text cleared, the style draws only the section frame and background; the title and
    // sort marker are drawn by hand below.
    opt.text.clear();
    opt.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
    const GridColumn& col = grid_->column(logical);
    // An empty title falls back to the model's field name for this column.
    const QString title = col.title.isEmpty() ? grid_->gridModel()->fieldName(logical) : col.title;
    QRect textRect = rect.adjusted(4, 2, -4, -2);
    if (col.sortMarker != SortMarker::None) {
      // The marker is a 10 px square ending 4 px inside the right edge and centred vertically; the
      // title's text rect stops 2 px left of it.
      const QRect mark(rect.right() - 14, rect.top() + rect.height() / 2 - 5, 10, 10);
      textRect.setRight(mark.left() - 2);
      p->save();
      p->setRenderHint(QPainter::Antialiasing);
      p->setPen(Qt::NoPen);
      p->setBrush(palette().color(QPalette::Dark));
      QPolygon tri;
      // Down marks the ascending order, Up the descending one.
      if (col.sortMarker == SortMarker::Down)
        tri << QPoint(mark.left(), mark.top() + 2) << QPoint(mark.right(), mark.top() + 2)
            << QPoint(mark.center().x(), mark.bottom() - 1);
      else
        tri << QPoint(mark.left(), mark.bottom() - 1) << QPoint(mark.right(), mark.bottom() - 1)
            << QPoint(mark.center().x(), mark.top() + 2);
      p->drawPolygon(tri);
      // Sorted columns are counted on every paint; the order number appears only when two or more
      // columns sort. It is drawn at three quarters of the header font size, in the band between
      // the section top and the marker.
      int sorted = 0;
      for (int c = 0; c < grid_->columnCountEh(); ++c)
        if (grid_->column(c).sortMarker != SortMarker::None) ++sorted;
      if (sorted > 1) {
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.75);
        p->setFont(small);
        p->setPen(palette().color(QPalette::Dark));
        p->drawText(QRect(mark.left() - 2, rect.top(), 14, mark.top() - rect.top()),
                    Qt::AlignCenter, QString::number(col.sortIndex));
      }
      p->restore();
    }
    p->save();
    p->setPen(palette().color(QPalette::ButtonText));
    // Only the horizontal part of titleAlignment is used; the title is always centred vertically
    // and wrapped by words.
    p->drawText(textRect,
                static_cast<int>((col.titleAlignment & Qt::AlignHorizontal_Mask) |
                                 Qt::AlignVCenter | Qt::TextWordWrap),
                title);
    p->restore();
  }

 private:
  TDBColorGridEh* grid_;
};

// The row indicator: a marker beside the current row.
class IndicatorHeader final : public QHeaderView {
 public:
  explicit IndicatorHeader(TDBColorGridEh* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid) {
    setSectionsClickable(false);
    // A fixed 12 px strip is wide enough for the row triangle and nothing else.
    setFixedWidth(12);
    setSectionResizeMode(QHeaderView::Fixed);
  }

 protected:
  void paintSection(QPainter* p, const QRect& rect, int logical) const override {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.text.clear();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
    // Every section gets the styled background, but only the current row's section also gets the
    // marker.
    if (logical != grid_->currentRow()) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(palette().color(QPalette::ButtonText));
    const QPoint c = rect.center();
    // The marker is a right-pointing triangle, 5 px wide and 8 px tall, around the section centre.
    p->drawPolygon(QPolygon(
        {QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() - 2, c.y() + 4), QPoint(c.x() + 3, c.y())}));
    p->restore();
  }

 private:
  TDBColorGridEh* grid_;
};

}  // namespace

TDBColorGridEh::TDBColorGridEh(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
  setHorizontalHeader(new TitleHeader(this));
  setVerticalHeader(new IndicatorHeader(this));
  // A title press selects the column in a plain table view, which makes the
  // top visible row current: the planner's row would be lost by sorting.
  disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
  // Dragging across titles with the button held selects through sectionEntered, so that connection
  // is dropped as well.
  disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
  setModel(model_);
  setItemDelegate(new ColorGridDelegate(this));
  // Marking and highlighting are the grid's own; Qt's selection stays unused.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Sections can always be dragged; onSectionMoved puts them back unless ColumnMoving is on.
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The filter on the header viewport sees each press before the header does; see eventFilter.
  horizontalHeader()->viewport()->installEventFilter(this);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
    // sectionClicked fires on release, so Ctrl is read from the modifiers eventFilter recorded at
    // the press, not from the keyboard state now.
    titleClick(logical, (titlePressModifiers_ & Qt::ControlModifier) != 0);
  });
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TDBColorGridEh::onSectionMoved);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          &TDBColorGridEh::onSectionResized);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // A reset with an unchanged number of fields keeps the columns' titles, widths and sort
    // markers; only a different count rebuilds them and re-measures the widths.
    if (static_cast<int>(columns_.size()) == model_->columnCount()) return;
    rebuildColumns();
    sizeColumnsToContent();
  });
  // Height 0 and 0 lines gives the font's text height plus 6 px.
  setRowHeightEh(0, 0);
  const GridFont plain{QFont(), QColor(0, 0, 0)};
  // Until applyDesignDefaults or a setter runs, the five fonts are the default font in black, and
  // the five colours are black as well.
  selectedRowFont_ = markedSelectedRowFont_ = markedSelectedCellFont_ = selectedCellFont_ =
      markedFont_ = plain;
}

TDBColorGridEh::~TDBColorGridEh() = default;

// defaultPainting_ is not touched here, so these defaults matter only once a setter turns it off.
void TDBColorGridEh::applyDesignDefaults() {
  supressSelColor_ = false;
  SortInEditMode = false;
  ColumnMoving = false;
  const QPalette pal = palette();
  selectedCellColor_ = pal.color(QPalette::Highlight);
  // Base with Text makes the current row, away from the current cell, look like any other row.
  selectedRowColor_ = pal.color(QPalette::Base);
  markedColor_ = markedSelectedCellColor_ = markedSelectedRowColor_ =
      pal.color(QPalette::Highlight);
  selectedCellFont_ = GridFont{font(), pal.color(QPalette::HighlightedText)};
  selectedRowFont_ = GridFont{font(), pal.color(QPalette::Text)};
  markedFont_ = markedSelectedCellFont_ = markedSelectedRowFont_ = selectedCellFont_;
  viewport()->update();
}

void TDBColorGridEh::changed() {
  // Once any of the ten setters has run, GetHighlightParams applies the grid's own colours instead
  // of stopping at the base decision.
  defaultPainting_ = false;
  viewport()->update();
}

void TDBColorGridEh::setSelectedCellColor(const QColor& c) {
  selectedCellColor_ = c;
  changed();
}
void TDBColorGridEh::setSelectedRowColor(const QColor& c) {
  selectedRowColor_ = c;
  changed();
}
void TDBColorGridEh::setMarkedColor(const QColor& c) {
  markedColor_ = c;
  changed();
}
void TDBColorGridEh::setMarkedSelectedCellColor(const QColor& c) {
  markedSelectedCellColor_ = c;
  changed();
}
void TDBColorGridEh::setMarkedSelectedRowColor(const QColor& c) {
  markedSelectedRowColor_ = c;
  changed();
}
void TDBColorGridEh::setSelectedRowFont(const GridFont& f) {
  selectedRowFont_ = f;
  changed();
}
void TDBColorGridEh::setMarkedSelectedRowFont(const GridFont& f) {
  markedSelectedRowFont_ = f;
  changed();
}
void TDBColorGridEh::setMarkedSelectedCellFont(const GridFont& f) {
  markedSelectedCellFont_ = f;
  changed();
}
void TDBColorGridEh::setSelectedCellFont(const GridFont& f) {
  selectedCellFont_ = f;
  changed();
}
void TDBColorGridEh::setMarkedFont(const GridFont& f) {
  markedFont_ = f;
  changed();
}

// This only repaints; unlike the colour and font setters, it leaves default painting as it is.
void TDBColorGridEh::setSupressSelColor(bool on) {
  supressSelColor_ = on;
  viewport()->update();
}

void TDBColorGridEh::rebuildColumns() {
  // Every column goes back to GridColumn defaults, which drops titles, title buttons and sort
  // markers.
  columns_.assign(static_cast<std::size_t>(model_->columnCount()), GridColumn{});
  QHeaderView* h = horizontalHeader();
  for (int c = 0; c < model_->columnCount(); ++c) {
    h->showSection(c);
    const int visual = h->visualIndex(c);
    // Once positions 0..c-1 are in place, moving section c to visual position c leaves the visual
    // order equal to the model order.
    if (visual != c) h->moveSection(visual, c);
    columns_[static_cast<std::size_t>(c)].width = h->sectionSize(c);
  }
  h->viewport()->update();
}

void TDBColorGridEh::sizeColumnsToContent(int sampleRows) {
  const QFontMetrics fm(font());
  const int rows = std::min(sampleRows, model_->rowCount());
  for (int c = 0; c < model_->columnCount(); ++c) {
    // With a 60 px field name and a widest sampled cell of 100 px, the width is max(84, 108) =
    // 108, and MinAutoFitWidth keeps it at 20 px or more.
    int w = fm.horizontalAdvance(model_->fieldName(c)) + 24;  // room for the sort marker
    for (int r = 0; r < rows; ++r) w = std::max(w, fm.horizontalAdvance(model_->text(r, c)) + 8);
    setColumnWidthEh(c, std::max(w, MinAutoFitWidth));
  }
}

GridColumn& TDBColorGridEh::column(int modelColumn) {
  if (modelColumn < 0 || modelColumn >= static_cast<int>(columns_.size())) {
    // Writes to the scratch column are lost: it is reset on each out-of-range call, and the next
    // such call overwrites it.
    scratch_ = GridColumn{};  // out of range: a scratch column, never shown
    return scratch_;
  }
  return columns_[static_cast<std::size_t>(modelColumn)];
}

void TDBColorGridEh::beginColumnsUpdate() {
  // Calls nest: only the outermost begin turns updates off, and only the matching end turns them
  // back on. An end without a begin is ignored because of the bulk_ > 0 check.
  if (bulk_++ == 0) setUpdatesEnabled(false);
}

void TDBColorGridEh::endColumnsUpdate() {
  if (bulk_ > 0 && --bulk_ == 0) {
    setUpdatesEnabled(true);
    horizontalHeader()->viewport()->update();
    viewport()->update();
  }
}

void TDBColorGridEh::setColumnVisible(int modelColumn, bool visible) {
  if (modelColumn < 0 || modelColumn >= columnCountEh() || visible == columnVisible(modelColumn))
    return;
  // The previous value is restored rather than plain false, so a call made during a fit leaves the
  // fit's flag set.
  const bool wasFitting = std::exchange(fitting_, true);  // not the user's resizing
  if (!visible) {
    horizontalHeader()->hideSection(modelColumn);
  } else {
    horizontalHeader()->showSection(modelColumn);
    // A shown column gets back its stored own width, not whatever size the header last held for
    // it.
    horizontalHeader()->resizeSection(modelColumn, column(modelColumn).width);
  }
  fitting_ = wasFitting;
  if (autoFit_) scheduleFit();
}

void TDBColorGridEh::onSectionResized(int logical, int /*oldSize*/, int newSize) {
  // Resizes made by code (fitting_), hidden sections and non-positive sizes never change a
  // column's own width.
  if (fitting_ || logical < 0 || logical >= columnCountEh() || newSize <= 0 ||
      horizontalHeader()->isSectionHidden(logical))
    return;
  if (!autoFit_) {
    column(logical).width = newSize;
    return;
  }
  // A width changed by hand while fitting is on: the widths on screen
  // become the columns' own, so the user's proportions are kept.
  for (int c = 0; c < columnCountEh(); ++c)
    if (columnVisible(c)) column(c).width = horizontalHeader()->sectionSize(c);
  // Fitting then runs again from the new own widths.
  scheduleFit();
}

bool TDBColorGridEh::columnVisible(int modelColumn) const {
  // Visibility lives only in the header's hidden state; GridColumn holds no such flag.
  return !horizontalHeader()->isSectionHidden(modelColumn);
}

int TDBColorGridEh::columnWidth(int modelColumn) const {
  if (modelColumn < 0 || modelColumn >= columnCountEh()) return 0;
  return columns_[static_cast<std::size_t>(modelColumn)].width;
}

void TDBColorGridEh::setColumnWidthEh(int modelColumn, int width) {
  if (modelColumn < 0 || modelColumn >= columnCountEh()) return;
  column(modelColumn).width = width;
  // A hidden column stores the new width and shows it when it becomes visible again.
  if (!columnVisible(modelColumn)) return;
  const bool wasFitting = std::exchange(fitting_, true);  // not the user's resizing
  horizontalHeader()->resizeSection(modelColumn, width);
  fitting_ = wasFitting;
  if (autoFit_) scheduleFit();
}

QColor TDBColorGridEh::columnColor(int modelColumn) const {
  if (modelColumn >= 0 && modelColumn < columnCountEh()) {
    const QColor c = columns_[static_cast<std::size_t>(modelColumn)].color;
    if (c.isValid()) return c;
  }
  // A column with no valid colour of its own falls back to the palette's Base colour.
  return palette().color(QPalette::Base);
}

int TDBColorGridEh::dataColumn(int modelColumn) const {
  // Moving a title changes this position while the model column stays the same.
  return horizontalHeader()->visualIndex(modelColumn);
}
int TDBColorGridEh::modelColumn(int dataCol) const {
  return horizontalHeader()->logicalIndex(dataCol);
}

// --- highlight --------------------------------------------------------------

bool TDBColorGridEh::baseHighlight(int row, bool selected, QColor& background,
                                   GridFont& font) const {
  // Marking counts only with multi-select on and a source behind the model.
  const bool marked = multiSelect_ && model_->source() && marks_.contains(model_->bookmark(row));
  if (!selected && !marked) return false;
  background = palette().color(QPalette::Highlight);
  font.color = palette().color(QPalette::HighlightedText);
  return true;
}

bool TDBColorGridEh::GetHighlightParams(int dataCol, int row, bool selected, QColor& background,
                                        GridFont& font) const {
  const bool result = baseHighlight(row, selected, background, font);
  // This compares after the base step and the OnGetCellParams handler, so a background either of
  // them changed counts as already coloured.
  const bool alreadyColoured = background != columnColor(modelColumn(dataCol));
  // With default painting on, the cell keeps the base highlight: Highlight and HighlightedText for
  // a selected or marked cell.
  if (defaultPainting_) return result;
  const bool marked =
      multiSelect_ && model_->source() != nullptr && marks_.contains(model_->bookmark(row));
  if (marked) {
    background = markedColor_;
    font = markedFont_;
  }
  // Everything below applies only to the current row; other marked rows stop at the marked colour
  // and font.
  if (row != currentRow()) return result;
  // With SupressSelColor, a background that is already coloured survives on the current row, but
  // the fonts are still replaced. On the current cell of an unmarked row, keep is not consulted.
  // Example: a marked, current, selected cell without suppression ends with
  // markedSelectedCellColor_ and markedSelectedCellFont_.
  const bool keep = supressSelColor_ && alreadyColoured;
  if (!keep) background = marked ? markedSelectedRowColor_ : selectedRowColor_;
  font = marked ? markedSelectedRowFont_ : selectedRowFont_;
  if (selected) {
    if (marked) {
      if (!keep) background = markedSelectedCellColor_;
      font = markedSelectedCellFont_;
    } else {
      background = selectedCellColor_;
      font = selectedCellFont_;
    }
  }
  return result;
}

void TDBColorGridEh::cellParams(int dataCol, int row, QColor& background, GridFont& font) const {
  background = columnColor(modelColumn(dataCol));
  // The order matters: plain column look, then the handler, then the highlight, so the highlight
  // overrides the handler unless SupressSelColor keeps its background.
  font = GridFont{this->font(), palette().color(QPalette::Text)};
  if (OnGetCellParams) OnGetCellParams(dataCol, row, background, font);
  const bool selected =
      row == currentRow() && (rowSelect_ || modelColumn(dataCol) == currentIndex().column());
  GetHighlightParams(dataCol, row, selected, background, font);
}

// --- marking and the current row ------------------------------------------------

void TDBColorGridEh::setMultiSelect(bool on) {
  if (on == multiSelect_) return;
  multiSelect_ = on;
  // Turning multi-select off drops every mark, so turning it back on starts empty.
  if (!on) marks_.clear();
  viewport()->update();
}

void TDBColorGridEh::setRowSelect(bool on) {
  rowSelect_ = on;
  viewport()->update();
}

std::vector<int> TDBColorGridEh::markedBookmarks() const {
  std::vector<int> out(marks_.begin(), marks_.end());
  // QSet iterates in no particular order, so the list is sorted to give bookmark order.
  std::sort(out.begin(), out.end());
  return out;
}

bool TDBColorGridEh::isMarked(int row) const {
  return marks_.contains(model_->bookmark(row));
}

void TDBColorGridEh::setMarked(int row, bool marked) {
  const int b = model_->bookmark(row);
  // A row without a bookmark (negative) and any call while multi-select is off are ignored.
  if (b < 0 || !multiSelect_) return;
  if (marked)
    marks_.insert(b);
  else
    marks_.remove(b);
  viewport()->update();
}

void TDBColorGridEh::clearMarks() {
  marks_.clear();
  viewport()->update();
}

int TDBColorGridEh::currentRow() const {
  return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TDBColorGridEh::setCurrentRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  // The current column is kept; if there is none, or it is hidden, the first visible column in
  // visual order is used instead.
  int col = currentIndex().isValid() ? currentIndex().column() : modelColumn(0);
  if (col < 0 || horizontalHeader()->isSectionHidden(col)) {
    for (int v = 0; v < model_->columnCount(); ++v)
      if (!horizontalHeader()->isSectionHidden(modelColumn(v))) {
        col = modelColumn(v);
        break;
      }
  }
  // If no visible column was found, col can still be -1, so max clamps it to column 0.
  setCurrentIndex(model_->index(row, std::max(col, 0)));
  scrollTo(currentIndex());
}

void TDBColorGridEh::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Any move of the current row but the search's own starts a new search.
  if (!searchMoving_ && current.row() != previous.row()) endSearch();
  // The current row's colours cover the whole row, and the indicator moves.
  viewport()->update();
  verticalHeader()->viewport()->update();
}

void TDBColorGridEh::mousePressEvent(QMouseEvent* event) {
  endSearch();  // a click, even on the current row, starts a new search
  QTableView::mousePressEvent(event);
  const QModelIndex at = indexAt(event->position().toPoint());
  // The base handler has already moved the current index; marking only follows for a left press on
  // a cell with multi-select on.
  if (!at.isValid() || !multiSelect_ || event->button() != Qt::LeftButton) return;
  const int row = at.row();
  if (event->modifiers() & Qt::ControlModifier) {
    setMarked(row, !isMarked(row));
    anchorRow_ = row;
  } else if ((event->modifiers() & Qt::ShiftModifier) && anchorRow_ >= 0) {
    // Shift marks the anchor through the clicked row, inclusive, and keeps earlier marks: anchor
    // 3, click 7 marks 3 to 7. The anchor stays where it was.
    for (int r = std::min(anchorRow_, row); r <= std::max(anchorRow_, row); ++r) setMarked(r, true);
  } else {
    clearMarks();
    anchorRow_ = row;
  }
}

void TDBColorGridEh::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  // A double click on the empty area below the rows emits nothing.
  if (indexAt(event->position().toPoint()).isValid()) emit gridDblClick();
}

void TDBColorGridEh::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Find)) {
    // Checked before everything else, so the Find shortcut is never typed into the incremental
    // search.
    showFindDialog();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
      // A modifier alone (Shift for a capital) is part of typing.
      QTableView::keyPressEvent(event);
      return;
    default:
      break;
  }
  // The search gets the first chance at each remaining key; a key it takes is not passed on to
  // move the current cell.
  if (searchKey(*event)) return;
  endSearch();
  if (multiSelect_ && event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
    setMarked(currentRow(), !isMarked(currentRow()));
    return;
  }
  const int before = currentRow();
  QTableView::keyPressEvent(event);
  // A Shift move marks every row from the old current row to the new one, inclusive: from row 2
  // down to 5 marks 2, 3, 4 and 5.
  if (multiSelect_ && (event->modifiers() & Qt::ShiftModifier) && before >= 0 &&
      currentRow() != before) {
    for (int r = std::min(before, currentRow()); r <= std::max(before, currentRow()); ++r)
      setMarked(r, true);
  }
}

// --- titles: the sorting guard, sorting, moving ----------------------------------

bool TDBColorGridEh::titleBandPress(const QPoint& pos) const {
  const QHeaderView* h = horizontalHeader();
  int first = -1, last = -1;
  // Sections are walked in visual order, so first and last are the leftmost and rightmost visible
  // titles, even though they are stored as logical indexes.
  for (int v = 0; v < h->count(); ++v) {
    const int logical = h->logicalIndex(v);
    if (h->isSectionHidden(logical)) continue;
    if (first < 0) first = logical;
    last = logical;
  }
  if (first < 0) return false;
  const int left = h->sectionViewportPosition(first);
  int right = h->sectionViewportPosition(last) + h->sectionSize(last);
  if (right > h->viewport()->width()) right = h->viewport()->width();  // out of view: to the edge
  // A press in the empty header area to the right of the last title does not count as a title
  // press.
  return pos.x() >= left && pos.x() < right && pos.y() >= 0 && pos.y() < h->viewport()->height();
}

bool TDBColorGridEh::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress)
    titlePressModifiers_ = static_cast<QMouseEvent*>(event)->modifiers();  // Ctrl adds to the sort
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress &&
      !SortInEditMode) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Returning true swallows the press, so the header sees no click and no sort follows. An empty
    // dataSetEditing_ means no data set, which is never blocked.
    if (titleBandPress(mouse->position().toPoint()) && dataSetEditing_ && dataSetEditing_()) {
      messageBoxes().show(MsgIcon::Warning, QStringLiteral("Предупреждение"), kSortWarning);
      return true;
    }
  }
  return QTableView::eventFilter(watched, event);
}

void TDBColorGridEh::titleClick(int logical, bool add) {
  // Columns without titleButton ignore title clicks entirely.
  if (logical < 0 || logical >= columnCountEh() || !column(logical).titleButton) return;
  GridColumn& col = column(logical);
  // Down is the ascending order: the first press sorts ascending.
  const SortMarker next = col.sortMarker == SortMarker::Down ? SortMarker::Up : SortMarker::Down;
  // A plain click makes this column the only sort key, with index 1; its direction flips from its
  // own previous marker, and None becomes Down.
  if (!add) {
    for (GridColumn& other : columns_) {
      other.sortMarker = SortMarker::None;
      other.sortIndex = 0;
    }
    col.sortMarker = next;
    col.sortIndex = 1;
  } else if (col.sortMarker == SortMarker::None) {
    int count = 0;
    for (const GridColumn& other : columns_)
      if (other.sortMarker != SortMarker::None) ++count;
    col.sortMarker = SortMarker::Down;
    // With two columns already sorted, a Ctrl click on a third gives it index 3, ascending.
    col.sortIndex = count + 1;
  } else {
    // A Ctrl click on a column that already sorts only reverses it; its place in the order is
    // unchanged.
    col.sortMarker = next;
  }
  applySortMarkers();
}

void TDBColorGridEh::applySortMarkers() {
  std::vector<std::pair<int, int>> sorted;  // sort index, column
  for (int c = 0; c < columnCountEh(); ++c)
    if (columns_[static_cast<std::size_t>(c)].sortMarker != SortMarker::None)
      sorted.emplace_back(columns_[static_cast<std::size_t>(c)].sortIndex, c);
  // Pairs compare by sort index first and then by column, so the keys follow the numbers shown on
  // the titles.
  std::stable_sort(sorted.begin(), sorted.end());
  QList<SortKey> keys;
  for (const auto& [index, c] : sorted)
    keys.push_back(SortKey{c, columns_[static_cast<std::size_t>(c)].sortMarker == SortMarker::Up});
  // The wait cursor is pushed and popped in pairs around the model's sort.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  model_->sortBy(keys);
  QGuiApplication::restoreOverrideCursor();
  endSearch();
  horizontalHeader()->viewport()->update();
  if (currentIndex().isValid()) scrollTo(currentIndex());
}

void TDBColorGridEh::onSectionMoved(int /*logical*/, int oldVisual, int newVisual) {
  // Moving a section back emits sectionMoved again; movingBack_ stops that from being undone a
  // second time.
  if (movingBack_) return;
  if (!ColumnMoving) {
    movingBack_ = true;
    horizontalHeader()->moveSection(newVisual, oldVisual);
    movingBack_ = false;
    return;
  }
  // The handler receives visual indexes, and the header already shows the new order when it runs.
  if (OnColumnMoved) OnColumnMoved(this, oldVisual, newVisual);
}

// --- geometry and layout ---------------------------------------------------------

void TDBColorGridEh::setRowHeightEh(int height, int lines) {
  rowHeight_ = height;
  rowLines_ = lines;
  const int text = fontMetrics().height();
  // Height 4 with 2 lines of 16 px text gives 36 px; a result of zero or less falls back to the
  // text height plus 6.
  int h = std::max(height, 0) + std::max(lines, 0) * text;
  if (h <= 0) h = text + 6;
  // The minimum section size is capped at 8 px so that it never exceeds the default size.
  verticalHeader()->setMinimumSectionSize(std::min(h, 8));
  verticalHeader()->setDefaultSectionSize(h);
}

void TDBColorGridEh::setAutoFitColWidths(bool on) {
  autoFit_ = on;
  // Switching fitting off leaves the fitted widths on screen; a fit already scheduled checks
  // autoFit_ when it runs.
  if (on) scheduleFit();
}

// Fitting waits for the event loop, so that a form switching it off again
// while it is being shown sees its widths untouched.
void TDBColorGridEh::scheduleFit() {
  // Several requests in one pass of the event loop lead to a single fit.
  if (fitPending_) return;
  fitPending_ = true;
  QTimer::singleShot(0, this, [this] {
    fitPending_ = false;
    if (autoFit_) fitColumns();
  });
}

void TDBColorGridEh::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (autoFit_) scheduleFit();
}

void TDBColorGridEh::fitColumns() {
  // resizeSection below triggers onSectionResized; fitting_ makes those calls return and also
  // stops a nested fit.
  if (fitting_ || columnCountEh() == 0) return;
  fitting_ = true;
  std::vector<int> shown;
  int total = 0;
  for (int v = 0; v < columnCountEh(); ++v) {
    const int c = modelColumn(v);
    if (!columnVisible(c)) continue;
    shown.push_back(c);
    // Each own width counts as at least 1, so total is never zero when a column is shown.
    total += std::max(column(c).width, 1);
  }
  const int avail = viewport()->width();
  if (!shown.empty() && avail > 0) {
    int used = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const int c = shown[i];
      const int least = std::max(MinAutoFitWidth, column(c).minWidth);
      // Widths are shared in proportion, and the last column takes what is left, so they add up to
      // the viewport width. For example, own widths 100 and 300 in an 800 px viewport get 200 and
      // 600. The multiplication is done in long long so width times avail cannot overflow int.
      int w = i + 1 == shown.size()
                  ? avail - used
                  : static_cast<int>(static_cast<long long>(std::max(column(c).width, 1)) * avail /
                                     total);
      // Minimum widths can push the sum past the viewport, and then the view scrolls horizontally.
      w = std::max(w, least);
      horizontalHeader()->resizeSection(c, w);
      used += w;
    }
  }
  fitting_ = false;
}

}  // namespace tw
