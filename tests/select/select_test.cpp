/*
 * Tests for the picker dialog TSelectDialog and its form TfrmCore_SelectForm, run against a
 * private copy of a sample database with a cleared settings folder. Each test builds a dialog,
 * then calls execute(), which starts the modal Execute and runs an action inside its event loop
 * once the form is visible. After Execute returns, the test checks ResultKeys, ResultText,
 * SelectedKeys and the position of the form's query. Other tests read back, through
 * TFormStorageEx, the placements and column layouts that each named picker stores, and check that
 * they are restored when the picker opens again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "db/database.h"
#include "select/unit_core_selectform.h"
#include "platform/error.h"
#include "../ui/qtapp.h"

namespace tw {
namespace {

// The application object is created once and shared by every test, because widgets need it. argc
// and argv are static because QApplication keeps references to them for its whole life.
QApplication& qtApp() {
  static int argc = 1;
  static char arg0[] = "tw_select_test";
  static char* argv[] = {arg0, nullptr};
  // Never destroyed: Qt's input devices (made by the test clicks) must not
  // outlive it at exit, and it stays reachable for leak checkers.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// ZNKOD is aliased to KOD so that it matches the key field set in subdivisions(). rowOfKey reads
// this key as the text of column 0.
const QString kSubdivisions = QStringLiteral("SELECT ZNKOD AS KOD, ZO1 FROM ZN");
// KODKLA is the key but is never passed to AddColumn, so the grid hides column 0 (checked in
// ColumnsTitledHiddenAndCapped).
const QString kClassifier = QStringLiteral("SELECT KODKLA, KODKL, NAMZAD FROM KLASSIF");

class SelectTest : public ::testing::Test {
 protected:
  // Order matters: the application must exist before any widget is made. Test mode redirects the
  // standard paths, so wiping configDir() clears only test settings, and each test starts with no
  // stored placement.
  void SetUp() override {
    qtApp();
    QStandardPaths::setTestModeEnabled(true);
    configDir().removeRecursively();
    ASSERT_TRUE(dir.isValid());
    dbPath = dir.filePath("sample.fdb");
    // The copy lets tests create tables and insert rows without changing the sample itself.
    ASSERT_TRUE(QFile::copy(TW_SAMPLE_DB, dbPath));
    // Makes the copy writable even if the source file was read-only.
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    database.setDatabaseName(dbPath);
    database.setUserName("SYSDBA");
    database.connect();
  }
  // Removes the placements this test stored, so the next test never sees them.
  void TearDown() override { configDir().removeRecursively(); }
  static QDir configDir() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Vek");
  }

  // The subdivision picker as the event editor sets it up.
  std::unique_ptr<TSelectDialog> subdivisions(const QString& sql = kSubdivisions) {
    // The name "PODR" becomes part of the storage key, "TfrmCore_SelectForm_PODR", which later
    // tests read.
    auto d = std::make_unique<TSelectDialog>("PODR", &database);
    d->setShowClearButton(true);
    d->setMultiSelect(false);
    d->setCaption(QStringLiteral("Выбор подразделения"));
    d->setKeyField("KOD");
    d->setDisplayField("ZO1");
    // The sql parameter lets the empty-result test append a WHERE clause to the usual query.
    d->setSQLText(sql);
    d->AddColumn("ZO1", QStringLiteral("Подразделения"));
    d->setAutoFit(true);
    return d;
  }
  std::unique_ptr<TSelectDialog> classifier() {
    // Three fields are selected but only two are registered, so column 0 stays hidden.
    auto d = std::make_unique<TSelectDialog>("KODKLA", &database);
    d->setShowClearButton(true);
    d->setMultiSelect(false);
    d->setCaption(QStringLiteral("Выбор события из классификатора"));
    d->setKeyField("KODKLA");
    d->setDisplayField("KODKL");
    d->setSQLText(kClassifier);
    d->AddColumn("KODKL", QStringLiteral("Код события"));
    d->AddColumn("NAMZAD", QStringLiteral("Наименование"));
    d->setAutoFit(true);
    return d;
  }

  // Runs Execute with `act` applied to the shown form; `shown` tells whether it was.
  bool execute(TSelectDialog& d, const std::function<void(TfrmCore_SelectForm&)>& act,
               bool* shown = nullptr) {
    // Execute runs a modal loop and returns only when the form closes, so the action must run from
    // inside that loop. A zero-delay timer fires once the loop spins, and it starts again every 10
    // ms until the form is visible.
    bool wasShown = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      TfrmCore_SelectForm* f = d.Form();
      if (!f->isVisible()) {
        timer.start(10);  // not shown yet: look again
        return;
      }
      wasShown = true;
      act(*f);
      // If the action left the form open, it is closed with mrCancel so that Execute returns false
      // instead of blocking forever.
      if (f->isVisible()) f->done(TfrmCore_SelectForm::mrCancel);  // never hang a test
    });
    timer.start(0);
    // Report's destructor copies wasShown into *shown on normal return and also during stack
    // unwinding. This is why FailedOpenShowsNothingAndIsTriedAgain can check shown after a throw.
    // Report is declared after wasShown, so it is destroyed first and its reference stays valid.
    struct Report {
      bool* to;
      const bool& from;
      ~Report() {
        if (to) *to = from;
      }
    } report{shown, wasShown};  // also when Execute throws
    // The timer is a local, so returning or throwing here also stops any poll still pending.
    return d.Execute();
  }
  // The model may load rows lazily, so every row is fetched before the search. Keys are compared
  // as cell text (for example "5"), and -1 means no such row.
  static int rowOfKey(TfrmCore_SelectForm& f, int column, const QString& key) {
    GridModel& m = *f.grdSELECT->gridModel();
    while (m.canFetchMore({})) m.fetchMore({});
    for (int r = 0; r < m.rowCount(); ++r)
      if (m.text(r, column) == key) return r;
    return -1;
  }
  // A real mouse click through QTest, so the button's clicked signal and the form's handling run
  // as they would for a user.
  static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  // Members are destroyed in reverse order, so database is torn down before dir deletes the copied
  // file.
  QTemporaryDir dir;
  QString dbPath;
  db::Database database;
};

TEST_F(SelectTest, OkTakesCurrentRowAndLeavesQueryOnIt) {
  auto d = subdivisions();
  bool shown = false;
  const bool ok = execute(
      *d,
      [&](TfrmCore_SelectForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Выбор подразделения"));
        EXPECT_TRUE(f.btnOK->isEnabled());
        EXPECT_TRUE(f.btnCLEAR->isVisible());
        // Makes the row whose key is 5 current before checking its colour and pressing OK.
        f.grdSELECT->setCurrentRow(rowOfKey(f, 0, "5"));
        // The form sets the grid's ten colours and fonts: the whole current row
        // (row selection) in the current cell's green.
        EXPECT_FALSE(f.grdSELECT->defaultPainting());
        QColor bg;
        GridFont font;
        // Reads the colour of column 1 (ZO1) on the current row, which must be the current-cell
        // green.
        f.grdSELECT->cellParams(f.grdSELECT->dataColumn(1), f.grdSELECT->currentRow(), bg, font);
        EXPECT_EQ(bg, QColor(164, 236, 189));
        click(f.btnOK);
      },
      &shown);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ok);
  // ResultKeys puts the chosen keys inside parentheses and separates them with commas; one choice
  // gives "(5)".
  EXPECT_EQ(d->ResultKeys(), "(5)");
  EXPECT_EQ(d->ResultText(), QStringLiteral("Отдел технического контроля"));
  EXPECT_EQ(d->SelectedKeys(), (std::vector<qint32>{5}));
  // After OK the form's query is left on the chosen record.
  EXPECT_EQ(d->Form()->qSELECT->asString("ZO1"), QStringLiteral("Отдел технического контроля"));

  // Cancel after an OK: false, keys emptied, the earlier choice kept.
  EXPECT_FALSE(execute(*d, [&](TfrmCore_SelectForm& f) { click(f.btnCANCEL); }));
  // Cancel empties SelectedKeys but leaves ResultKeys and ResultText as the last OK set them.
  EXPECT_TRUE(d->SelectedKeys().empty());
  EXPECT_EQ(d->ResultKeys(), "(5)");
  EXPECT_EQ(d->ResultText(), QStringLiteral("Отдел технического контроля"));

  // The close box: false as well.
  EXPECT_FALSE(execute(*d, [&](TfrmCore_SelectForm& f) { f.close(); }));
  EXPECT_EQ(d->ResultKeys(), "(5)");

  // Esc presses no button.
  EXPECT_TRUE(execute(*d, [&](TfrmCore_SelectForm& f) {
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    click(f.btnOK);
  }));

  // "Очистить": true, everything emptied, the query back on its first row.
  EXPECT_TRUE(execute(*d, [&](TfrmCore_SelectForm& f) { click(f.btnCLEAR); }));
  EXPECT_TRUE(d->ResultKeys().isEmpty());
  EXPECT_TRUE(d->ResultText().isEmpty());
  EXPECT_TRUE(d->SelectedKeys().empty());
  // Clear moves the query back to row 0.
  EXPECT_EQ(d->Form()->qSELECT->currentRow(), 0);
}

// If the double click did not close the form, execute would cancel and return false, so
// EXPECT_TRUE also proves that the dialog closed.
TEST_F(SelectTest, DoubleClickChoosesLikeOk) {
  auto d = subdivisions();
  EXPECT_TRUE(execute(*d, [&](TfrmCore_SelectForm& f) {
    const int row = rowOfKey(f, 0, "9");
    f.grdSELECT->setCurrentRow(row);
    const QRect cell = f.grdSELECT->visualRect(f.grdSELECT->gridModel()->index(row, 1));
    QTest::mouseDClick(f.grdSELECT->viewport(), Qt::LeftButton, {}, cell.center());
  }));
  EXPECT_EQ(d->ResultKeys(), "(9)");
  EXPECT_EQ(d->ResultText(), QStringLiteral("Конструкторское бюро «Ёлка»"));
}

TEST_F(SelectTest, MarkedRowsGiveListsOfKeysAndTexts) {
  // The rows are inserted out of key order; ORDER BY K puts them as 3, 5, 7 in rows 0 to 2.
  database.execute("CREATE TABLE PICK (K INTEGER, T VARCHAR(10))");
  database.execute("INSERT INTO PICK VALUES (7, 'B')");
  database.execute("INSERT INTO PICK VALUES (5, 'C')");
  database.execute("INSERT INTO PICK VALUES (3, 'A')");
  TSelectDialog d("PICK", &database);
  d.setMultiSelect(true);
  d.setKeyField("K");
  d.setDisplayField("T");
  d.setSQLText("SELECT K, T FROM PICK ORDER BY K");
  EXPECT_TRUE(execute(d, [&](TfrmCore_SelectForm& f) {
    for (int row : {rowOfKey(f, 0, "3"), rowOfKey(f, 0, "7")}) {
      const QRect cell = f.grdSELECT->visualRect(f.grdSELECT->gridModel()->index(row, 1));
      // A Ctrl-click on column 1 marks the row; the rows with keys 3 and 7 are marked.
      QTest::mouseClick(f.grdSELECT->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        cell.center());
    }
    // A double click with marking on chooses nothing.
    QTest::mouseDClick(f.grdSELECT->viewport(), Qt::LeftButton, Qt::ControlModifier,
                       f.grdSELECT->visualRect(f.grdSELECT->gridModel()->index(1, 1)).center());
    EXPECT_TRUE(f.isVisible());
    // Marking and then unmarking row 1 (key 5) leaves the marks on 3 and 7 only.
    f.grdSELECT->setMarked(1, true);
    f.grdSELECT->setMarked(1, false);
    click(f.btnOK);
  }));
  // Marked keys come out in row order, "(3,7)", and their texts are joined with ", ".
  EXPECT_EQ(d.ResultKeys(), "(3,7)");
  EXPECT_EQ(d.ResultText(), "A, B");
  EXPECT_EQ(d.SelectedKeys(), (std::vector<qint32>{3, 7}));
  EXPECT_EQ(d.Form()->qSELECT->asInteger("K"), 7);  // on the last marked row

  // Marking on but nothing marked: the current row is the choice.
  EXPECT_TRUE(execute(d, [&](TfrmCore_SelectForm& f) {
    // With marks cleared but marking still on, OK falls back to the current row.
    f.grdSELECT->clearMarks();
    f.grdSELECT->setCurrentRow(rowOfKey(f, 0, "5"));
    click(f.btnOK);
  }));
  EXPECT_EQ(d.ResultKeys(), "(5)");
  EXPECT_EQ(d.ResultText(), "C");
}

TEST_F(SelectTest, ColumnsTitledHiddenAndCapped) {
  auto d = classifier();
  // Calling AddColumn again for the same field replaces the title instead of adding a column.
  d->AddColumn("NAMZAD",
               QStringLiteral("Наименование события"));  // registered twice: the later title
  execute(*d, [&](TfrmCore_SelectForm& f) {
    TDBColorGridEh& g = *f.grdSELECT;
    // The grid has one column for every query field, three here, whether or not it was registered.
    ASSERT_EQ(g.columnCountEh(), 3);
    EXPECT_FALSE(g.columnVisible(0));  // KODKLA: not registered
    EXPECT_TRUE(g.columnVisible(1));
    EXPECT_EQ(g.column(1).title, QStringLiteral("Код события"));
    EXPECT_EQ(g.column(2).title, QStringLiteral("Наименование события"));
    EXPECT_TRUE(g.column(2).titleButton);
    // Registered columns get this colour and a minimum width of 60; unregistered ones keep 0, as
    // in WithoutAddColumnEveryColumnShowsByFieldName.
    EXPECT_EQ(g.column(2).color, QColor(217, 233, 240));
    EXPECT_EQ(g.column(2).minWidth, 60);
  });
  // Wider than 300 after the first build: 300 (fitting off, to see the widths
  // as built). Without registered columns nothing is capped: the name column
  // is built wider than that.
  TSelectDialog plain("UNCAPPED", &database);
  // No AddColumn calls, so no column is capped and the name column shows at its natural width,
  // over 300.
  plain.setSQLText(kClassifier);
  int built = 0;
  execute(plain, [&](TfrmCore_SelectForm& f) { built = f.grdSELECT->columnWidth(2); });
  EXPECT_GT(built, 300);
  auto wide = classifier();
  // With fitting off, the width seen is the one from the build, which registered columns cap at
  // 300.
  wide->setAutoFit(false);
  execute(*wide, [&](TfrmCore_SelectForm& f) { EXPECT_EQ(f.grdSELECT->columnWidth(2), 300); });
}

// With no user action, fitting and the stored layout agree: the columns get
// the same widths on every opening.
TEST_F(SelectTest, FittedWidthsStayTheSameOverOpenings) {
  // Each run makes a new dialog, which reads the layout stored by the previous cancel. All six
  // openings must give the same pair of widths for columns 1 and 2.
  std::vector<std::pair<int, int>> widths;
  for (int run = 0; run < 6; ++run) {
    auto d = classifier();
    execute(*d, [&](TfrmCore_SelectForm& f) {
      QCoreApplication::processEvents();  // the fitting waits for the event loop
      const QHeaderView* h = f.grdSELECT->horizontalHeader();
      widths.emplace_back(h->sectionSize(1), h->sectionSize(2));
      click(f.btnCANCEL);
    });
  }
  for (std::size_t i = 1; i < widths.size(); ++i) {
    EXPECT_EQ(widths[i], widths[0]) << "opening " << i + 1;
  }
}

// With no AddColumn call, every field is visible, titles are empty and the header falls back to
// the model's field name.
TEST_F(SelectTest, WithoutAddColumnEveryColumnShowsByFieldName) {
  TSelectDialog d("PLAIN", &database);
  d.setKeyField("KOD");
  d.setDisplayField("ZO1");
  d.setSQLText(kSubdivisions);
  execute(d, [&](TfrmCore_SelectForm& f) {
    TDBColorGridEh& g = *f.grdSELECT;
    ASSERT_EQ(g.columnCountEh(), 2);
    EXPECT_TRUE(g.columnVisible(0) && g.columnVisible(1));
    EXPECT_TRUE(g.column(0).title.isEmpty());
    EXPECT_EQ(g.gridModel()->fieldName(0), "KOD");
    EXPECT_EQ(g.column(1).minWidth, 0);
  });
  TSelectDialog lower("LOWER", &database);
  lower.setSQLText(kSubdivisions);
  // Once any column is registered, every field that matches no registered name is hidden, so here
  // both columns are.
  lower.AddColumn("zo1", "x");  // letter case differs: matches nothing
  execute(lower, [&](TfrmCore_SelectForm& f) {
    EXPECT_FALSE(f.grdSELECT->columnVisible(0));
    EXPECT_FALSE(f.grdSELECT->columnVisible(1));
  });
}

// The empty SQL text error comes out of Execute as an Error of kind "Exception". FAIL marks the
// case where nothing was thrown.
TEST_F(SelectTest, EmptySqlTextFailsBeforeAnything) {
  TSelectDialog d("EMPTY", &database);
  bool shown = true;
  try {
    execute(
        d, [](TfrmCore_SelectForm&) {}, &shown);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "SQLText is empty !");
    EXPECT_EQ(e.kind(), "Exception");
  }
  // The query was never opened and no override cursor was left set.
  EXPECT_FALSE(d.Form()->qSELECT->isOpen());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SelectTest, EmptyResultDisablesOkAndIgnoresDoubleClicks) {
  // No ZNKOD is negative, so the grid is empty.
  auto d = subdivisions(kSubdivisions + " WHERE ZNKOD < 0");
  EXPECT_FALSE(execute(*d, [&](TfrmCore_SelectForm& f) {
    EXPECT_FALSE(f.btnOK->isEnabled());
    // Both the direct handler call and a real double click must leave the form open when there is
    // no row.
    f.grdSELECTDblClick();
    QTest::mouseDClick(f.grdSELECT->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(f.isVisible());
    f.close();
  }));
  EXPECT_TRUE(d->ResultKeys().isEmpty());
}

// Table LATER does not exist yet, so opening the query throws before the form is shown.
TEST_F(SelectTest, FailedOpenShowsNothingAndIsTriedAgain) {
  TSelectDialog d("LATER", &database);
  d.setKeyField("K");
  d.setDisplayField("T");
  d.setSQLText("SELECT K, T FROM LATER");
  bool shown = true;
  EXPECT_THROW(execute(
                   d, [](TfrmCore_SelectForm&) {}, &shown),
               Error);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(d.Form()->isVisible());
  EXPECT_FALSE(d.Form()->qSELECT->isOpen());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // After the table is created the same dialog opens on its next Execute, so a failed open is not
  // kept.
  database.execute("CREATE TABLE LATER (K INTEGER, T VARCHAR(10))");
  database.execute("INSERT INTO LATER VALUES (1, 'one')");
  EXPECT_TRUE(execute(d, [&](TfrmCore_SelectForm& f) { click(f.btnOK); }));
  EXPECT_EQ(d.ResultText(), "one");
}

TEST_F(SelectTest, OpenQueryIsReusedUntilSqlTextChanges) {
  auto d = subdivisions();
  execute(*d, [&](TfrmCore_SelectForm& f) { click(f.btnCANCEL); });
  // The row is inserted while the query from the first opening is still open.
  database.execute(QStringLiteral("INSERT INTO ZN VALUES (100, 'Новый отдел')"));
  int rows = 0;
  execute(*d, [&](TfrmCore_SelectForm& f) {
    // The second opening reuses the open, already fetched query, so row 100 is absent.
    rows = f.grdSELECT->gridModel()->rowCount();
    EXPECT_EQ(rowOfKey(f, 0, "100"), -1);  // fetched the first time
  });
  // Setting identical text keeps the query open; different text closes it, and the next Execute
  // reopens it and sees the new row.
  d->setSQLText(kSubdivisions);  // the same text: nothing changes
  EXPECT_TRUE(d->Form()->qSELECT->isOpen());
  d->setSQLText(kSubdivisions + " ORDER BY ZNKOD");
  EXPECT_FALSE(d->Form()->qSELECT->isOpen());
  execute(*d, [&](TfrmCore_SelectForm& f) {
    EXPECT_EQ(f.grdSELECT->gridModel()->rowCount(), rows + 1);
    EXPECT_NE(rowOfKey(f, 0, "100"), -1);
  });
}

TEST_F(SelectTest, PickersKeepSeparatePlacementsAndLayouts) {
  QRect podrFrame, kodklaFrame;
  {
    auto podr = subdivisions();
    podr->setAutoFit(false);
    execute(*podr, [&](TfrmCore_SelectForm& f) {
      f.move(40, 50);
      f.resize(500, 350);
      f.grdSELECT->setColumnWidthEh(1, 333);                // above the cap: stored as it stands
      // Dragging one row edge changes the default row height, so row 3 is 28 as well.
      f.grdSELECT->verticalHeader()->resizeSection(0, 28);  // a row edge dragged
      EXPECT_EQ(f.grdSELECT->rowHeight(3), 28);
      podrFrame = f.frameGeometry();
      click(f.btnCANCEL);
    });
    auto kodkla = classifier();
    execute(*kodkla, [&](TfrmCore_SelectForm& f) {
      f.move(70, 80);
      f.resize(700, 450);
      kodklaFrame = f.frameGeometry();
      click(f.btnCANCEL);
    });
  }
  // The registry-style path names the storage of the picker called "PODR"; "KODKLA" gets its own.
  const auto podrKey = TFormStorageEx::openKey("Software\\Vek\\Forms\\TfrmCore_SelectForm_PODR");
  // Stored form is left,top,right,bottom, with right = left+width. For example, a 510x380 frame at
  // 40,50 gives "40,50,550,430".
  const auto normPos = [](const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.left() + r.width())
        .arg(r.top() + r.height());
  };
  EXPECT_EQ(podrKey->value("TfrmCore_SelectForm/NormPos").toString(), normPos(podrFrame));
  // The stored grid default begins with the row height, 28.
  EXPECT_EQ(podrKey->value("TfrmCore_SelectFormgrdSELECT/Default").toString(), "28,0");
  // The second comma field of a column entry is its width, stored uncapped as 333.
  EXPECT_EQ(
      podrKey->value("TfrmCore_SelectFormgrdSELECT/grdSELECT.ZO1").toString().section(',', 1, 1),
      "333");
  // The hidden key column KOD is stored too.
  EXPECT_TRUE(podrKey->contains("TfrmCore_SelectFormgrdSELECT/grdSELECT.KOD"));
  const auto kodklaKey =
      TFormStorageEx::openKey("Software\\Vek\\Forms\\TfrmCore_SelectForm_KODKLA");
  EXPECT_EQ(kodklaKey->value("TfrmCore_SelectForm/NormPos").toString(), normPos(kodklaFrame));
  EXPECT_NE(podrFrame, kodklaFrame);

  auto podr = subdivisions();
  podr->setAutoFit(false);
  execute(*podr, [&](TfrmCore_SelectForm& f) {
    EXPECT_EQ(f.frameGeometry(), podrFrame);
    // On reopening, 333 is restored and then capped to 300.
    EXPECT_EQ(f.grdSELECT->columnWidth(1), 300);  // restored, then capped
    EXPECT_EQ(f.grdSELECT->verticalHeader()->defaultSectionSize(), 28);
  });
  auto kodkla = classifier();
  execute(*kodkla, [&](TfrmCore_SelectForm& f) { EXPECT_EQ(f.frameGeometry(), kodklaFrame); });
}

// Title presses by mouse, as a planner sorts: the record that was current
// stays current and in view through every sort, and OK takes it.
TEST_F(SelectTest, SortingKeepsTheCurrentRecordAndOkTakesIt) {
  struct Click {
    int column;
    Qt::KeyboardModifiers modifiers;
  };
  // In the third case, a Ctrl press on the name title adds it as a later sort key after the code.
  const std::vector<std::vector<Click>> cases = {
      {{2, {}}},                                     // by name
      {{2, {}}, {2, {}}},                            // by name, descending
      {{1, {}}, {1, {}}, {2, Qt::ControlModifier}},  // code descending, then name
  };
  for (const auto& clicks : cases) {
    auto d = classifier();
    QString picked;
    EXPECT_TRUE(execute(*d, [&](TfrmCore_SelectForm& f) {
      TDBColorGridEh& g = *f.grdSELECT;
      // The record must exist and must not be in the first row.
      const int row = rowOfKey(f, 1, "01.01.005");
      ASSERT_GT(row, 0);
      const QRect cell = g.visualRect(g.gridModel()->index(row, 2));
      QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
      ASSERT_EQ(g.currentRow(), row);
      QHeaderView* h = g.horizontalHeader();
      for (const Click& c : clicks) {
        // Aims at the middle of the title section, in the header viewport's coordinates.
        const QPoint title(h->sectionViewportPosition(c.column) + h->sectionSize(c.column) / 2,
                           h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, c.modifiers, title);
        // After every title press, the current row still holds the same code and stays inside the
        // viewport.
        EXPECT_EQ(g.gridModel()->text(g.currentRow(), 1), "01.01.005");
        EXPECT_TRUE(g.viewport()->rect().intersects(g.visualRect(g.currentIndex())));
      }
      EXPECT_NE(g.gridModel()->sortKeys().size(), 0);
      picked = g.gridModel()->text(g.currentRow(), 2);
      click(f.btnOK);
    }));
    // ResultText is the display field KODKL, and the query lands on the same record whose name was
    // current.
    EXPECT_EQ(d->ResultText(), "01.01.005");
    EXPECT_EQ(d->Form()->qSELECT->asString("NAMZAD"), picked);
  }
}

// Opening and closing without touching the window keeps the stored
// placement exactly; nonsense stored placements give the default one.
TEST_F(SelectTest, UntouchedPlacementStaysAndNonsenseIsIgnored) {
  const auto key = [] {
    return TFormStorageEx::openKey("Software\\Vek\\Forms\\TfrmCore_SelectForm_PODR");
  };
  QRect fresh;
  QStringList stored;
  for (int run = 0; run < 3; ++run) {
    auto d = subdivisions();
    execute(*d, [&](TfrmCore_SelectForm& f) {
      // Run 0 starts with no stored placement, so it records the default frame; runs 1 and 2 must
      // restore exactly that.
      if (run == 0) fresh = f.frameGeometry();
      EXPECT_EQ(f.frameGeometry(), fresh) << "run " << run;
      click(f.btnCANCEL);
    });
    stored << key()->value("TfrmCore_SelectForm/NormPos").toString();
  }
  // All three stored NormPos strings must equal the first.
  EXPECT_EQ(stored.count(stored.front()), 3) << stored.join(" | ").toStdString();

  // PixelsPerInch is carried over so that only NormPos differs from a real stored placement.
  const QString pixels = key()->value("TfrmCore_SelectForm/PixelsPerInch").toString();
  // A rectangle 1 pixel wide and high, one far off any screen, and one far larger than a screen.
  const QString nonsense[] = {"381,251,382,252", "-9000,-9000,-8300,-8500",
                              "100,100,100000,100300"};
  for (const QString& norm : nonsense) {
    SCOPED_TRACE(norm.toStdString());
    configDir().removeRecursively();
    {
      auto k = key();
      k->setValue("TfrmCore_SelectForm/PixelsPerInch", pixels);
      k->setValue("TfrmCore_SelectForm/NormPos", norm);
    }
    auto d = subdivisions();
    execute(*d, [&](TfrmCore_SelectForm& f) {
      EXPECT_GE(f.width(), f.minimumWidth());
      EXPECT_GE(f.height(), f.minimumHeight());
      EXPECT_TRUE(f.screen()->availableGeometry().intersects(f.frameGeometry()));
      // The first two must give the default frame; the huge one only has to fit on screen with its
      // buttons visible.
      if (norm.startsWith("381") || norm.startsWith("-")) {
        EXPECT_EQ(f.frameGeometry(), fresh);
      }
      EXPECT_TRUE(f.btnCANCEL->isVisible());
      // The button's geometry is in its parent's coordinates, so it is moved into the form's
      // coordinates before the check.
      EXPECT_TRUE(f.rect().contains(f.btnCANCEL->geometry().translated(
          f.btnCANCEL->parentWidget()->mapTo(&f, QPoint(0, 0)))));
      click(f.btnCANCEL);
    });
  }
}

// A settings folder that cannot be written: the failure is reported once and
// the dialog still closes as asked, with its result.
TEST_F(SelectTest, PlacementThatCannotBeStoredStillCloses) {
  struct Case {
    const char* name;
    std::function<void(QPushButton*, QPushButton*, QPushButton*, TfrmCore_SelectForm&)> act;
    bool result;
    QString keys;
  };
  const Case cases[] = {
      {"OK", [](QPushButton* ok, QPushButton*, QPushButton*, auto&) { click(ok); }, true, "(1)"},
      {"Cancel", [](QPushButton*, QPushButton* cancel, QPushButton*, auto&) { click(cancel); },
       false, ""},
      {"close box", [](QPushButton*, QPushButton*, QPushButton*, auto& f) { f.close(); }, false,
       ""},
      {"clear", [](QPushButton*, QPushButton*, QPushButton* clear, auto&) { click(clear); }, true,
       ""},
  };
  // Message boxes are recorded instead of shown until setMessageBoxes(nullptr) at the end.
  test::RecordingBoxes boxes;
  setMessageBoxes(&boxes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown.clear();
    configDir().removeRecursively();
    // The folder read-only, and the file's place taken: root writes anyway.
    const QString ini =
        TFormStorageEx::iniPathFor("Software\\Vek\\Forms\\TfrmCore_SelectForm_PODR");
    // A directory is made where the settings file would go, so writing fails even for root. Its
    // parent folder is then made read-only.
    ASSERT_TRUE(QDir().mkpath(ini));
    QFile::setPermissions(QFileInfo(ini).path(), QFile::ReadOwner | QFile::ExeOwner);
    auto d = subdivisions();
    bool shown = false;
    const bool result = execute(
        *d,
        [&](TfrmCore_SelectForm& f) {
          f.grdSELECT->setCurrentRow(rowOfKey(f, 0, "1"));
          c.act(f.btnOK, f.btnCANCEL, f.btnCLEAR, f);
          // The form must be closed even though storing the placement failed.
          EXPECT_FALSE(f.isVisible());
        },
        &shown);
    // Write permission is given back so that TearDown and the next case can remove the folder.
    QFile::setPermissions(QFileInfo(ini).path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(d->ResultKeys(), c.keys);
    // Exactly one message box, naming the storage key that could not be written.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains("TfrmCore_SelectForm_PODR"))
        << boxes.shown[0].text.toStdString();
  }
  setMessageBoxes(nullptr);
}

TEST_F(SelectTest, TitleClickSortsAndScreenshots) {
  QDir().mkpath(TW_SCREENSHOT_DIR);
  auto podr = subdivisions();
  execute(*podr, [&](TfrmCore_SelectForm& f) {
    TDBColorGridEh& g = *f.grdSELECT;
    // A title click on column 1 sorts ascending by ZO1; the check compares neighbouring rows
    // case-folded.
    g.titleClick(1, false);
    const GridModel& m = *g.gridModel();
    for (int r = 1; r < m.rowCount(); ++r)
      EXPECT_LE(m.text(r - 1, 1).toCaseFolded().compare(m.text(r, 1).toCaseFolded()), 0);
    g.setCurrentRow(2);
    // The two string literals join into the screenshot's file path.
    EXPECT_TRUE(f.grab().save(TW_SCREENSHOT_DIR "/picker_podr.png"));
  });
  auto kodkla = classifier();
  execute(*kodkla, [&](TfrmCore_SelectForm& f) {
    f.grdSELECT->titleClick(2, false);
    // A second click on the same title reverses the order to descending.
    f.grdSELECT->titleClick(2, false);  // descending
    f.grdSELECT->setCurrentRow(3);
    EXPECT_TRUE(f.grab().save(TW_SCREENSHOT_DIR "/picker_kodkla.png"));
  });
}

}  // namespace
}  // namespace tw
