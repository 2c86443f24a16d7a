/*
 * Exercises the colour grid and its model over an in-memory source of five rows whose keys, in
 * source order, are 3, 1, 7, 5 and 2, so each row's bookmark is its position in that list. The
 * fixture builds a fresh grid for every test and sends message boxes to a recorder, so warnings
 * are counted and read instead of shown. The tests check which colours and fonts a cell gets,
 * sorting by title presses, marks, the guard against sorting during an edit, column moves,
 * incremental and dialog search, and width fitting. A final pair checks how the model fetches a
 * source that delivers its rows in chunks.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "qtapp.h"
#include "platform/error.h"
#include "ui/dbcolorgrideh.h"
#include "ui/grid_find_dialog.h"

namespace tw {
namespace {

using test::RecordingBoxes;

// Types text key by key (QTest's own typing knows only Latin letters).
void typeText(QWidget* w, const QString& text) {
  // Each character is sent as its own KeyPress with key code 0 and the character as the event
  // text, so the grid sees only the text; no key release is sent.
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
  }
}

// Every cell starts from this column background; the five selection colours below are distinct
// dummy values, so each case is told apart by equality alone.
const QColor kColumn(217, 233, 240);
const QColor kSelCell(1, 1, 1), kSelRow(2, 2, 2), kMarked(3, 3, 3), kMarkSelCell(4, 4, 4),
    kMarkSelRow(5, 5, 5);
// The fonts differ only in the red part of their colour, so fontOf(13) has colour (13, 100, 100),
// and comparing font colours tells the cases apart.
GridFont fontOf(int r) {
  return GridFont{QFont(), QColor(r, 100, 100)};
}
const GridFont kFSelCell = fontOf(11), kFSelRow = fontOf(12), kFMarked = fontOf(13),
               kFMarkSelCell = fontOf(14), kFMarkSelRow = fontOf(15);

class GridTest : public ::testing::Test {
 protected:
  // The application has to exist before any widget is made, and the recorder is installed before
  // anything can warn.
  void SetUp() override {
    test::qtApp();
    setMessageBoxes(&boxes);
    // Keys 3, 1, 7, 5, 2 in source order; NAME and CODE give the sort and search tests their
    // texts, and CODE has ties ("a", "b") for the multi-key sort.
    source = std::make_unique<MemoryGridSource>(
        QStringList{"KOD", "NAME", "CODE"},
        std::vector<std::vector<QVariant>>{{3, QStringLiteral("Отдел сбыта"), QStringLiteral("b")},
                                           {1, QStringLiteral("Бухгалтерия"), QStringLiteral("a")},
                                           {7, QStringLiteral("Архив"), QStringLiteral("b")},
                                           {5, QStringLiteral("Отдел кадров"), QStringLiteral("a")},
                                           {2, QStringLiteral("Склад"), QStringLiteral("c")}});
    grid = std::make_unique<TDBColorGridEh>();
    grid->setObjectName("grdTEST");
    grid->resize(400, 200);
    // The grid keeps a plain pointer to the source; members are destroyed in reverse order, so the
    // grid goes before the source it points to.
    grid->gridModel()->setSource(source.get());
    // All three columns get the common background and a title that acts as a button, which title
    // presses need before they sort.
    for (int c = 0; c < 3; ++c) {
      grid->column(c).color = kColumn;
      grid->column(c).titleButton = true;
    }
  }
  // The recorder dies with the fixture, so later tests must not write into it.
  void TearDown() override { setMessageBoxes(nullptr); }

  // Tests that check the grid's default painting leave this out, because setting any of these
  // colours turns it off.
  void setColours() {
    grid->setSelectedCellColor(kSelCell);
    grid->setSelectedRowColor(kSelRow);
    grid->setMarkedColor(kMarked);
    grid->setMarkedSelectedCellColor(kMarkSelCell);
    grid->setMarkedSelectedRowColor(kMarkSelRow);
    grid->setSelectedCellFont(kFSelCell);
    grid->setSelectedRowFont(kFSelRow);
    grid->setMarkedFont(kFMarked);
    grid->setMarkedSelectedCellFont(kFMarkSelCell);
    grid->setMarkedSelectedRowFont(kFMarkSelRow);
  }
  // Reads KOD from column 0 of each shown row, so an unsorted grid gives {3, 1, 7, 5, 2}.
  std::vector<int> shownKeys() const {
    std::vector<int> keys;
    for (int r = 0; r < grid->gridModel()->rowCount(); ++r)
      keys.push_back(grid->gridModel()->text(r, 0).toInt());
    return keys;
  }
  // The viewport position follows horizontal scrolling, so the point lands on the section's middle
  // wherever it is shown.
  QPoint titleCentre(int column) const {
    const QHeaderView* h = grid->horizontalHeader();
    return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
  }

  RecordingBoxes boxes;
  std::unique_ptr<MemoryGridSource> source;
  std::unique_ptr<TDBColorGridEh> grid;
};

// Row 1 is current, and rows 1 and 3 are marked; each case says which colour and font wins for
// that combination.
TEST_F(GridTest, HighlightPrecedence) {
  setColours();
  grid->setMultiSelect(true);
  grid->setCurrentRow(1);
  grid->setMarked(1, true);
  grid->setMarked(3, true);
  struct Case {
    const char* what;
    int row;
    bool selected;
    QColor background;
    GridFont font;
  };
  // GetHighlightParams changes bg and f in place, so both start from what a plain cell has.
  const GridFont base{QFont(), QColor(0, 0, 0)};
  const Case cases[] = {
      {"plain cell", 0, false, kColumn, base},
      {"marked, other row", 3, false, kMarked, kFMarked},
      {"current row, marked, not selected", 1, false, kMarkSelRow, kFMarkSelRow},
      {"current row, marked, selected", 1, true, kMarkSelCell, kFMarkSelCell},
  };
  for (const Case& c : cases) {
    QColor bg = kColumn;
    GridFont f = base;
    grid->GetHighlightParams(0, c.row, c.selected, bg, f);
    EXPECT_EQ(bg, c.background) << c.what;
    EXPECT_EQ(f.color, c.font.color) << c.what;
  }
  // With row 1 unmarked, the same row shows the plain current-row and current-cell colours.
  grid->setMarked(1, false);
  for (const Case& c : {Case{"current row, not marked, not selected", 1, false, kSelRow, kFSelRow},
                        Case{"current row, not marked, selected", 1, true, kSelCell, kFSelCell}}) {
    QColor bg = kColumn;
    GridFont f = base;
    grid->GetHighlightParams(0, c.row, c.selected, bg, f);
    EXPECT_EQ(bg, c.background) << c.what;
    EXPECT_EQ(f.color, c.font.color) << c.what;
  }
}

// Without row select, a cell of the current row outside the current column gets the selected-row
// colour; with row select, every cell of that row gets the selected-cell colour and font.
TEST_F(GridTest, RowSelectMakesWholeCurrentRowSelected) {
  setColours();
  grid->setCurrentRow(2);
  QColor bg;
  GridFont f;
  grid->cellParams(2, 2, bg, f);  // not the current column
  EXPECT_EQ(bg, kSelRow);
  grid->setRowSelect(true);
  grid->cellParams(2, 2, bg, f);
  EXPECT_EQ(bg, kSelCell);
  EXPECT_EQ(f, kFSelCell);
}

// With suppression on, the handler's red stays on the current row except on its current cell,
// while the fonts still follow selection; on a marked row the marked colour wins everywhere, but
// the fonts are still the marked-selected ones.
TEST_F(GridTest, SupressSelColorKeepsEarlierColourExceptOnUnmarkedCurrentCell) {
  setColours();
  grid->setMultiSelect(true);
  grid->setSupressSelColor(true);
  grid->setRowSelect(false);
  const QColor red(255, 0, 0);
  // Only row 2 is painted, so row 0 shows that rows the handler skips keep the column colour.
  grid->OnGetCellParams = [&](int, int row, QColor& bg, GridFont&) {
    if (row == 2) bg = red;
  };
  // Row 2 becomes the current row and column 1 the current cell, which cellParams(1, 2, ...) then
  // addresses as column, row.
  grid->setCurrentIndex(grid->gridModel()->index(2, 1));
  QColor bg;
  GridFont f;
  grid->cellParams(0, 2, bg, f);  // current row, unmarked, not the current cell
  EXPECT_EQ(bg, red);
  EXPECT_EQ(f, kFSelRow);
  grid->cellParams(1, 2, bg, f);  // the current cell of an unmarked row
  EXPECT_EQ(bg, kSelCell);
  EXPECT_EQ(f, kFSelCell);
  // Marked: the marked colour stands; the current row's colours are suppressed.
  grid->setMarked(2, true);
  grid->cellParams(0, 2, bg, f);
  EXPECT_EQ(bg, kMarked);
  EXPECT_EQ(f, kFMarkSelRow);
  grid->cellParams(1, 2, bg, f);
  EXPECT_EQ(bg, kMarked);
  EXPECT_EQ(f, kFMarkSelCell);
  grid->cellParams(1, 0, bg, f);  // a row the handler left alone
  EXPECT_EQ(bg, kColumn);
}

// A grid made in code paints like the base view: only the current cell takes the palette's
// highlight, until a selection property is set and defaultPainting turns false.
TEST_F(GridTest, CodeCreatedGridPaintsLikeBaseUntilAPropertyIsSet) {
  grid->applyDesignDefaults();  // design defaults alone keep default painting
  EXPECT_TRUE(grid->defaultPainting());
  grid->setCurrentRow(1);
  QColor bg;
  GridFont f;
  grid->cellParams(0, 1, bg, f);
  EXPECT_EQ(bg,
            grid->palette().color(QPalette::Highlight));  // the current cell, as the base paints it
  grid->cellParams(1, 1, bg, f);
  EXPECT_EQ(bg, kColumn);  // the rest of the current row is not the grid's business yet
  grid->setSelectedRowColor(kSelRow);
  EXPECT_FALSE(grid->defaultPainting());
  grid->cellParams(1, 1, bg, f);
  EXPECT_EQ(bg, kSelRow);
}

// The first press sorts ascending and shows the Down marker; a second press on the same title
// reverses.
TEST_F(GridTest, TitlePressesSortReverseAndAddColumns) {
  grid->show();
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(0));
  EXPECT_EQ(shownKeys(), (std::vector<int>{1, 2, 3, 5, 7}));
  EXPECT_EQ(grid->column(0).sortMarker, SortMarker::Down);
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(0));
  EXPECT_EQ(shownKeys(), (std::vector<int>{7, 5, 3, 2, 1}));
  // Sort by CODE; Ctrl+click adds KOD, ascending first.
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(2));
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    titleCentre(0));
  EXPECT_EQ(shownKeys(), (std::vector<int>{1, 5, 3, 7, 2}));
  EXPECT_EQ(grid->column(2).sortIndex, 1);
  EXPECT_EQ(grid->column(0).sortIndex, 2);
  // A second Ctrl press reverses only KOD within each CODE group: a gives 5, 1, b gives 7, 3, so
  // {5, 1, 7, 3, 2}.
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    titleCentre(0));
  EXPECT_EQ(shownKeys(), (std::vector<int>{5, 1, 7, 3, 2}));
  EXPECT_EQ(grid->column(2).sortMarker, SortMarker::Down);  // the first key stays
  // A column whose title is not a button does not sort.
  grid->column(1).titleButton = false;
  // Called directly with no mouse, the press is still ignored, and the order from the last sort
  // stays.
  grid->titleClick(1, false);
  EXPECT_EQ(shownKeys(), (std::vector<int>{5, 1, 7, 3, 2}));
}

// Russian titles sort as a reader expects (Ё beside Е, letter case aside),
// long shared beginnings and equal texts included; equal texts keep their
// order both ways; numbers sort as numbers, an empty one first.
TEST_F(GridTest, TextsSortInRussianOrderAndTiesKeepTheirOrder) {
  // The shared prefix is long enough that the texts differ only near their ends.
  const QString prefix = QStringLiteral("Разработка технического задания: ");
  // Bookmarks follow this list: Ель is 0, яблоко 1, Ёлка 2, еда 3, ёж 4, the three prefixed texts
  // 5 to 7, ЕДА 8, Жук 9 with an empty number, Zeta 10, alpha 11.
  MemoryGridSource words({"N", "T"}, {{1, QStringLiteral("Ель")},
                                      {2, QStringLiteral("яблоко")},
                                      {3, QStringLiteral("Ёлка")},
                                      {4, QStringLiteral("еда")},
                                      {5, QStringLiteral("ёж")},
                                      {6, prefix + "щит"},
                                      {7, prefix + "блок"},
                                      {8, prefix + "блок (этап 2)"},
                                      {9, QStringLiteral("ЕДА")},
                                      {QVariant(), QStringLiteral("Жук")},
                                      {10, QStringLiteral("Zeta")},
                                      {11, QStringLiteral("alpha")}});
  // The grid is a fixture member and outlives this local source, which is why the source is
  // detached at the end.
  grid->gridModel()->setSource(&words);
  const auto order = [&] {
    std::vector<int> rows;
    for (int r = 0; r < grid->gridModel()->rowCount(); ++r)
      rows.push_back(grid->gridModel()->bookmark(r));
    return rows;
  };
  // Ascending by T: Latin first, then Cyrillic with Ё read as Е, so ёж (ж) comes before Ёлка (л),
  // and Ёлка before Ель since л comes before ь; еда (3) and ЕДА (8) tie and keep source order.
  grid->gridModel()->sortBy({SortKey{1, false}});
  // alpha, Zeta, еда, ЕДА, ёж, Ёлка, Ель, Жук, Разработка...блок, ...блок (этап 2), ...щит, яблоко
  EXPECT_EQ(order(), (std::vector<int>{11, 10, 3, 8, 4, 2, 0, 9, 6, 7, 5, 1}));
  // SortKey's flag set to true gives the reverse order, yet еда (3) still comes before ЕДА (8):
  // equal texts keep their source order both ways.
  grid->gridModel()->sortBy({SortKey{1, true}});
  EXPECT_EQ(order(), (std::vector<int>{1, 5, 7, 6, 9, 0, 2, 4, 3, 8, 10, 11}));
  // By N, the row with no number (bookmark 9) comes first, then the numbers 1 to 11 in order.
  grid->gridModel()->sortBy({SortKey{0, false}});
  EXPECT_EQ(order(), (std::vector<int>{9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}));
  // Typing searches the same way: "е" finds Ё as well, and in capitals.
  grid->show();
  grid->setFocus();
  grid->column(1).titleButton = true;
  // A press on T sorts it ascending; "Е" then "Л" lands on Ёлка, the first text beginning with
  // "ел" in this order, ahead of Ель.
  grid->titleClick(1, false);
  grid->setCurrentRow(0);
  typeText(grid.get(), QStringLiteral("ЕЛ"));
  EXPECT_EQ(grid->gridModel()->text(grid->currentRow(), 1), QStringLiteral("Ёлка"));
  grid->gridModel()->setSource(nullptr);
}

// Row 0 holds key 3 (bookmark 0) and row 2 holds key 7 (bookmark 2); sorting by KOD gives {1, 2,
// 3, 5, 7}, so the marks must show at rows 2 and 4 while the bookmarks stay {0, 2}.
TEST_F(GridTest, MarksFollowTheirRowsThroughSorting) {
  grid->setMultiSelect(true);
  grid->setMarked(0, true);  // key 3
  grid->setMarked(2, true);  // key 7
  grid->titleClick(0, false);
  EXPECT_EQ(grid->markedBookmarks(), (std::vector<int>{0, 2}));
  EXPECT_TRUE(grid->isMarked(2));  // key 3 now third
  EXPECT_TRUE(grid->isMarked(4));  // key 7 last
  EXPECT_FALSE(grid->isMarked(0));
}

// The grid is unsorted, so display rows and bookmarks coincide here.
TEST_F(GridTest, ClicksMarkRowsWithCtrlAndShift) {
  grid->setMultiSelect(true);
  grid->show();
  auto rowPoint = [&](int row) {
    return grid->visualRect(grid->gridModel()->index(row, 0)).center();
  };
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(3));
  EXPECT_EQ(grid->markedBookmarks(), (std::vector<int>{1, 3}));
  // Shift extends from the last Ctrl-clicked row 3 through 4, and the earlier mark on row 1 stays.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(4));
  EXPECT_EQ(grid->markedBookmarks(), (std::vector<int>{1, 3, 4}));
  // A plain click clears every mark; with multi-select off, Ctrl does not mark at all.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowPoint(0));
  EXPECT_TRUE(grid->markedBookmarks().empty());
  grid->setMultiSelect(false);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(1));
  EXPECT_TRUE(grid->markedBookmarks().empty());
}

// While the editing callback returns true, a title press shows one warning and leaves the order
// and markers alone, unless SortInEditMode allows it.
TEST_F(GridTest, SortingGuardWhileEditing) {
  grid->show();
  bool editing = true;
  grid->setDataSetEditing([&] { return editing; });
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(1));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Warning);
  EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Предупреждение"));
  EXPECT_EQ(
      boxes.shown[0].text,
      QStringLiteral(
          "Для выполнения сортировки необходимо закончить редактирование текущей записи.     "));
  EXPECT_EQ(grid->column(1).sortMarker, SortMarker::None);
  // Still source order: the refused press did not sort.
  EXPECT_EQ(shownKeys(), (std::vector<int>{3, 1, 7, 5, 2}));

  // A press on a data cell reaches the grid.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->gridModel()->index(3, 1)).center());
  EXPECT_EQ(grid->currentRow(), 3);
  EXPECT_EQ(boxes.shown.size(), 1u);

  // Past the last title the band ends: nothing to warn about.
  grid->horizontalHeader()->resizeSection(2, 40);
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(grid->horizontalHeader()->viewport()->width() - 2, 5));
  EXPECT_EQ(boxes.shown.size(), 1u);

  // Sorting is allowed during the edit, with no new warning; NAME sorts ascending.
  grid->SortInEditMode = true;
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(1));
  EXPECT_EQ(grid->column(1).sortMarker, SortMarker::Down);
  EXPECT_EQ(boxes.shown.size(), 1u);

  grid->SortInEditMode = false;
  editing = false;
  // The edit is over, so the press goes through and reverses NAME.
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(1));
  EXPECT_EQ(grid->column(1).sortMarker, SortMarker::Up);
  grid->setDataSetEditing(nullptr);  // no data set: presses go through
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(1));
  EXPECT_EQ(grid->column(1).sortMarker, SortMarker::Down);
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// With ColumnMoving off, a dragged section goes back: logical order and widths stay, and
// OnColumnMoved is not called; with it on, the move stays and is reported once as (0, 2).
TEST_F(GridTest, ColumnMovingOffKeepsOrderAndWidthsOnReportsDataIndexes) {
  QHeaderView* h = grid->horizontalHeader();
  h->resizeSection(0, 50);
  h->resizeSection(1, 120);
  std::vector<std::pair<int, int>> moves;
  grid->OnColumnMoved = [&](TDBColorGridEh* sender, int from, int to) {
    EXPECT_EQ(sender, grid.get());
    moves.emplace_back(from, to);
  };
  h->moveSection(0, 2);
  EXPECT_EQ(h->logicalIndex(0), 0);
  EXPECT_EQ(h->logicalIndex(2), 2);
  // Section sizes belong to logical sections, so widths 50 and 120 stay with their columns.
  EXPECT_EQ(h->sectionSize(0), 50);
  EXPECT_EQ(h->sectionSize(1), 120);
  EXPECT_TRUE(moves.empty());

  grid->ColumnMoving = true;
  h->moveSection(0, 2);
  EXPECT_EQ(h->logicalIndex(2), 0);
  EXPECT_EQ(grid->dataColumn(0), 2);
  EXPECT_EQ(h->sectionSize(0), 50);
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}}));
}

// By NAME ascending: Архив, Бухгалтерия, Отдел кадров, Отдел сбыта, Склад; "от" stops at the first
// row beginning with it, and "дел с" extends the text to "отдел с".
TEST_F(GridTest, IncrementalSearchInSortedColumn) {
  grid->show();
  grid->setFocus();
  grid->titleClick(1, false);  // by NAME
  grid->setCurrentRow(0);
  typeText(grid.get(), QStringLiteral("от"));
  EXPECT_EQ(grid->gridModel()->text(grid->currentRow(), 1), QStringLiteral("Отдел кадров"));
  typeText(grid.get(), QStringLiteral("дел с"));
  EXPECT_EQ(grid->gridModel()->text(grid->currentRow(), 1), QStringLiteral("Отдел сбыта"));
  // A keystroke that matches nothing keeps the row; the text shows what was typed.
  typeText(grid.get(), QStringLiteral("я"));
  EXPECT_EQ(grid->searchText(), QStringLiteral("отдел ся"));
  EXPECT_FALSE(grid->searchFound());
  EXPECT_EQ(grid->gridModel()->text(grid->currentRow(), 1), QStringLiteral("Отдел сбыта"));
  // Navigation starts a new search.
  QTest::keyClick(grid.get(), Qt::Key_Up);
  EXPECT_TRUE(grid->searchText().isEmpty());
  // The second press sorts descending, where the search finds Бухгалтерия by scanning.
  grid->titleClick(1, false);  // descending: matched by scanning
  typeText(grid.get(), QStringLiteral("Б"));
  EXPECT_EQ(grid->gridModel()->text(grid->currentRow(), 1), QStringLiteral("Бухгалтерия"));
}

// After a miss, a pause or a move of the current row starts a new search; a
// modifier pressed alone is part of typing; the text is shown while it lasts.
TEST_F(GridTest, IncrementalSearchRecoversAfterAMiss) {
  // The global interval is shortened to 300 ms so that the 400 ms wait below counts as a pause,
  // and it is put back at the end.
  const int interval = QApplication::keyboardInputInterval();
  QApplication::setKeyboardInputInterval(300);
  grid->show();
  grid->setFocus();
  grid->titleClick(1, false);  // by NAME
  grid->setCurrentRow(0);
  const auto shownName = [&] { return grid->gridModel()->text(grid->currentRow(), 1); };
  const auto label = [&] { return grid->findChild<QLabel*>("lbSEARCH"); };

  typeText(grid.get(), QStringLiteral("Ом"));  // nothing begins with "Ом"
  EXPECT_FALSE(grid->searchFound());
  ASSERT_NE(label(), nullptr);
  EXPECT_TRUE(label()->isVisible());
  EXPECT_EQ(label()->text(), QStringLiteral("Ом"));
  // The screenshot is saved for a reader to look at; nothing checks it.
  QDir().mkpath(TW_SCREENSHOT_DIR);
  grid->grab().save(TW_SCREENSHOT_DIR "/grid_search_miss.png");

  struct Restart {
    const char* how;
    std::function<void()> act;
  };
  // Each way ends the missed search, so "Скл" starts a new one rather than extending "Омм"; the
  // click lands on row 4.
  const Restart restarts[] = {
      {"pause", [] { QTest::qWait(400); }},
      {"click",
       [&] {
         const QRect cell = grid->visualRect(grid->gridModel()->index(4, 1));
         QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
       }},
      {"arrow", [&] { QTest::keyClick(grid.get(), Qt::Key_Down); }},
  };
  for (const Restart& r : restarts) {
    SCOPED_TRACE(r.how);
    // Each restart begins from the same row, so the finds compare like with like.
    grid->setCurrentRow(0);
    typeText(grid.get(), QStringLiteral("Омм"));
    EXPECT_FALSE(grid->searchFound());
    r.act();
    typeText(grid.get(), QStringLiteral("Скл"));
    EXPECT_TRUE(grid->searchFound());
    EXPECT_EQ(shownName(), QStringLiteral("Склад"));
    EXPECT_EQ(label()->text(), QStringLiteral("Скл"));
    // The label goes with the pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label()->isVisible(); }, 5000));
  }

  // Capitals typed with Shift: the Shift press alone keeps what was typed.
  grid->setCurrentRow(0);
  // A lone Shift press comes before each capital, yet the text ends as "ОТД": the press alone did
  // not restart the search.
  for (const QString& ch : {QStringLiteral("О"), QStringLiteral("Т"), QStringLiteral("Д")}) {
    QTest::keyPress(grid.get(), Qt::Key_Shift);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::ShiftModifier, ch);
    QApplication::sendEvent(grid.get(), &press);
    QTest::keyRelease(grid.get(), Qt::Key_Shift);
  }
  EXPECT_EQ(grid->searchText(), QStringLiteral("ОТД"));
  EXPECT_EQ(shownName(), QStringLiteral("Отдел кадров"));
  QApplication::setKeyboardInputInterval(interval);
}

// Row 0 holds Отдел сбыта, so the first Find Next moving to row 3 (Отдел кадров) shows the search
// starts below the current row; the second finds row 0 again after the end.
TEST_F(GridTest, FindDialogFindsNextAndWraps) {
  grid->show();
  grid->setCurrentRow(0);
  QTest::keyClick(grid.get(), Qt::Key_F, Qt::ControlModifier);
  QWidget* dlg = grid->findDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  dlg->findChild<QLineEdit*>("edtFIND")->setText(QStringLiteral("отдел"));
  QDir().mkpath(TW_SCREENSHOT_DIR);
  dlg->grab().save(TW_SCREENSHOT_DIR "/grid_find.png");
  auto* next = dlg->findChild<QPushButton*>("btnFINDNEXT");
  next->click();
  EXPECT_EQ(grid->currentRow(), 3);
  next->click();
  EXPECT_EQ(grid->currentRow(), 0);  // wrapped to the top
  // A text found nowhere leaves the row where it was and shows one box captioned "Поиск".
  dlg->findChild<QLineEdit*>("edtFIND")->setText(QStringLiteral("нет такого"));
  next->click();
  EXPECT_EQ(grid->currentRow(), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Поиск"));
}

// Widths 100, 300 and 1 with the last minimum at 0: the fitted widths fill the viewport,
// overshooting by at most MinAutoFitWidth, lift the last column to at least 20, and keep NAME
// wider than KOD.
TEST_F(GridTest, AutoFitFillsWidthWithSmallestWidth) {
  QHeaderView* h = grid->horizontalHeader();
  h->resizeSection(0, 100);
  h->resizeSection(1, 300);
  h->resizeSection(2, 1);
  grid->column(2).minWidth = 0;
  grid->setAutoFitColWidths(true);
  // The fit is only checked after the event loop has run once.
  QCoreApplication::processEvents();
  const int total = h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2);
  EXPECT_GE(total, grid->viewport()->width());
  EXPECT_LE(total, grid->viewport()->width() + grid->MinAutoFitWidth);
  EXPECT_GE(h->sectionSize(2), 20);
  EXPECT_GT(h->sectionSize(1), h->sectionSize(0));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// A source that hands out its rows a chunk at a time, like an open query.
class LazySource : public GridSource {
 public:
  // failAt below zero never fails; otherwise fetchMore throws once at least failAt rows have
  // arrived.
  explicit LazySource(int total, int failAt = -1) : total_(total), failAt_(failAt) {}
  int rowCount() const override { return fetched_; }
  int columnCount() const override { return 1; }
  QString fieldName(int) const override { return "N"; }
  QVariant value(int row, int) const override {
    // Source row r holds total - r, so values fall from total down to 1, and rows not yet fetched
    // are empty.
    return row < fetched_ ? QVariant(total_ - row) : QVariant();
  }
  bool canFetchMore() const override { return fetched_ < total_; }
  int fetchMore(int count) override {
    if (failAt_ >= 0 && fetched_ >= failAt_) throw Error(errkind::kDatabase, "connection lost");
    // Clamped to what is left, so the last chunk can be shorter than asked and a finished source
    // adds 0.
    const int n = std::min(count, total_ - fetched_);
    fetched_ += n;
    return n;
  }

 private:
  int total_, failAt_, fetched_ = 0;
};

// With 5000 rows failing from 600, the model keeps the 600 or more that came before the throw,
// stops asking, and shows the error once, even after a sort.
TEST(GridModelFetching, AFetchErrorIsReportedOnceAndKeepsTheRowsThatArrived) {
  test::qtApp();
  RecordingBoxes boxes;
  setMessageBoxes(&boxes);
  LazySource failing(5000, 600);
  GridModel model;
  model.setSource(&failing);
  // Background loading goes on over up to 100 passes of the event loop, and stops early once
  // loading ends.
  for (int i = 0; i < 100 && model.loading(); ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(model.loading());
  EXPECT_GE(model.rowCount(), 600);
  EXPECT_LT(model.rowCount(), 5000);
  EXPECT_FALSE(model.canFetchMore({}));
  model.sortBy({SortKey{0, false}});  // sorting what there is, without asking again
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Application Error"));
  EXPECT_TRUE(boxes.shown[0].text.contains("connection lost"));
  setMessageBoxes(nullptr);
}

// setSource brings the first screen of rows at once and the rest in the background; a sort brings
// every remaining row first.
TEST(GridModelFetching, FirstScreenAtOnceRestInBackgroundAllBeforeSorting) {
  test::qtApp();
  LazySource lazy(5000);
  GridModel model;
  model.setSource(&lazy);
  EXPECT_GT(model.rowCount(), 0);
  EXPECT_LT(model.rowCount(), 5000);
  for (int i = 0; i < 100 && model.rowCount() < 5000; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(model.rowCount(), 5000);

  LazySource again(5000);
  model.setSource(&again);
  model.sortBy({SortKey{0, false}});  // every row takes part, fetched or not
  EXPECT_EQ(model.rowCount(), 5000);
  // Values run from 5000 at source row 0 down to 1 at row 4999, so ascending puts bookmark 4999 at
  // display row 0, and rowOfBookmark maps it back.
  EXPECT_EQ(model.text(0, 0), "1");
  EXPECT_EQ(model.bookmark(0), 4999);
  EXPECT_EQ(model.rowOfBookmark(4999), 0);
}

}  // namespace
}  // namespace tw
