// The event editor driven by object names over the in-process drawing and
// the sample reference database.
#include <gmock/gmock.h>

#include <QDir>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>

#include "app/startup.h"
#include "../drawing/failing_app.h"
#include "drawing/undo_step.h"
#include "editor_fixture.h"

namespace tw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class EditorTest : public EditorFixture {};

// Formulas as other programs store them, bare or quoted with doubled quotes inside, are shown
// unquoted; on saving every row is written back quoted, so the bare 101 becomes "\"101\"".
TEST_F(EditorTest, ShowsStoredTextsOnTheFirstTabAndSavesAllEightRowsQuoted) {
  CurrentShape = dropEvent();
  // A second event, so the test can see that the save writes only the current shape.
  const AutoRef neighbour = dropEvent({"P9", "ОГМ", "7", "Соседнее"}, 6, 6);
  // Stored formulas as other programs leave them: quoted or bare, quotes doubled inside.
  const char* stored[] = {
      "\"P12\"", "\"Цех \"\"Север\"\"\"", "101",           "\"Сборка узла\"", "25",
      "\"\"",    "\"уточняется\"",        "\"01.02.2024\""};
  for (std::int32_t row = 0; row < EventRowCount; ++row)
    CurrentShape.getRef("CellsSRC", {visSectionProp, row, visCustPropsValue})
        .put("FormulaU", stored[row]);
  // Counted before editing: a save that marks no predecessor must add no connector.
  const std::size_t shapesBefore = pageShapes().size();

  // The unreachable set-up has no reference database to reach, yet the editor still opens on the
  // stored values.
  edit(settings("unreachable"), [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Редактор события");
    EXPECT_EQ(child<QTabWidget>(d, "RzPageControl1")->currentIndex(), 0);
    EXPECT_EQ(text(d, "edtNUMBER"), "P12");
    EXPECT_EQ(text(d, "edtISP"), "Цех \"Север\"");
    EXPECT_EQ(text(d, "edtKODKL"), "101");
    EXPECT_EQ(text(d, "edtNAIM"), "Сборка узла");
    EXPECT_EQ(text(d, "edtPROC"), "25");
    EXPECT_EQ(text(d, "edtDOPINFO"), "");
    EXPECT_EQ(text(d, "edtPLANDATE"), "уточняется") << "a text that is no date stays as it is";
    EXPECT_EQ(text(d, "edtFACTDATE"), "01.02.2024");
    click(d, "btnOK");
  });
  EXPECT_FALSE(stillOpen);
  EXPECT_THAT(formulas(CurrentShape),
              ElementsAre("\"P12\"", "\"Цех \"\"Север\"\"\"", "\"101\"", "\"Сборка узла\"",
                          "\"25\"", "\"\"", "\"уточняется\"", "\"01.02.2024\""));
  EXPECT_EQ(pageShapes().size(), shapesBefore) << "no connector without a changed mark";
  EXPECT_THAT(formulas(neighbour)[0], "\"P9\"");
}

TEST_F(EditorTest, TypedValuesAreSavedAsTheyAre) {
  CurrentShape = dropEvent({"P1", "ОГМ", "1", "Старое", "10", "", "", ""});
  edit(settings("unreachable"), [&](QDialog& d) {
    setText(d, "edtNUMBER", "P7");
    setText(d, "edtDOPINFO", "Срок \"жёсткий\"");
    setText(d, "edtPLANDATE", "31.12.2026");
    child<QLineEdit>(d, "edtPROC")->setFocus();
    child<QLineEdit>(d, "edtPROC")->selectAll();
    // The field is selected first so the typed text replaces "10"; the x is refused, which leaves
    // "50".
    QTest::keyClicks(child<QLineEdit>(d, "edtPROC"), "5x0");  // the letter is refused
    click(d, "btnOK");
  });
  EXPECT_THAT(formulas(CurrentShape),
              ElementsAre("\"P7\"", "\"ОГМ\"", "\"1\"", "\"Старое\"", "\"50\"",
                          "\"Срок \"\"жёсткий\"\"\"", "\"31.12.2026\"", "\"\""));
}

TEST_F(EditorTest, ClearButtonsEmptyTheirFieldsAndThePercentBecomesZero) {
  CurrentShape =
      dropEvent({"P1", "ОГМ", "101", "Сборка", "40", "Инфо", "01.01.2025", "02.02.2025"});
  // Forgets the drop's changes, so changed() below reflects the dialog alone.
  forgetChanges();
  edit(settings("unreachable"), [&](QDialog& d) {
    struct Case {
      const char* button;
      const char* field;
      const char* after;
    };
    // Each clear button empties its own field; only the percent field becomes "0" instead of
    // empty.
    const Case cases[] = {
        {"RzRapidFireButton1", "edtPROC", "0"},    {"RzRapidFireButton2", "edtPLANDATE", ""},
        {"RzRapidFireButton3", "edtFACTDATE", ""}, {"RzRapidFireButton4", "edtDOPINFO", ""},
        {"RzRapidFireButton5", "edtNAIM", ""},     {"RzRapidFireButton6", "edtISP", ""},
    };
    for (const Case& c : cases) {
      click(d, c.button);
      EXPECT_EQ(text(d, c.field), c.after) << c.button;
    }
    EXPECT_EQ(text(d, "edtKODKL"), "101") << "clearing the name keeps the code";
    EXPECT_FALSE(app_->changed()) << "clear buttons change only the controls";
    click(d, "btnOK");
  });
  // Rows 1 and 3 (performer and name) and the dates and extra info are empty, the percent "0", the
  // number and code unchanged.
  EXPECT_THAT(formulas(CurrentShape),
              ElementsAre("\"P1\"", "\"\"", "\"101\"", "\"\"", "\"0\"", "\"\"", "\"\"", "\"\""));
}

TEST_F(EditorTest, CancelAndCloseBoxLeaveTheDrawingUntouched) {
  // Each pass sets up and tears down its own drawing, so the close-box pass starts from the same
  // state as the Cancel pass.
  for (bool viaCloseBox : {false, true}) {
    SetUp();
    const AutoRef pred = dropEvent({"P1"}, 1, 1);
    CurrentShape = dropEvent({"P2", "ОГМ", "5", "Имя", "", "", "01.01.2025", "02.02.2025"}, 4, 1);
    // The link makes pred's row in the predecessor list checked, so unchecking it below is a
    // change that must not be written.
    DropConnector(VisioApp, pred, CurrentShape);
    forgetChanges();
    edit(settings("unreachable"), [&](QDialog& d) {
      setText(d, "edtNAIM", "Другое");
      click(d, "RzRapidFireButton2");
      click(d, "RzRapidFireButton3");
      child<QListWidget>(d, "clPRED")->item(0)->setCheckState(Qt::Unchecked);
      if (viaCloseBox)
        d.close();
      else
        click(d, "btnCancel");
    });
    EXPECT_FALSE(stillOpen);
    EXPECT_FALSE(app_->changed()) << (viaCloseBox ? "close box" : "Отмена");
    // The connector that was unchecked is still there after Cancel or the close box.
    EXPECT_EQ(connectors().size(), 1u);
    TearDown();
  }
}

// Saving is one step in the Undo list, with the screen held while it writes
// and given back before any box; cancelling opens none.
TEST_F(EditorTest, SavingIsOneUndoStepAndCancellingNone) {
  const std::string name(EditStepName);
  // The undo log of one save: the step opens, the screen is held and given back, then the step
  // ends.
  const std::vector<std::string> step = {"begin " + name, "screen off", "screen on", "end " + name};
  struct Case {
    const char* what;
    const char* button;
    bool deleteFirst;  // the event is deleted in the drawing meanwhile: the save fails
    std::vector<std::string> log;
    bool mark = true;  // a predecessor marked: the save first reads the network
  };
  // Deleting the current shape before the click makes the save fail. Unmarked, the failure comes
  // inside the step, so the log is complete; marked, the network read fails first and no step
  // opens.
  const Case cases[] = {
      {"saved", "btnOK", false, step},
      {"cancelled", "btnCancel", false, {}},
      {"refused", "btnOK", true, step, false},
      // The network is read before the step opens: its failure writes nothing.
      {"refused while the network is read", "btnOK", true, {}},
  };
  // Boxes that note the undo log and screen updating as each one is shown.
  struct Boxes : RecordingBoxes {
    drawapp::DrawingApp* app = nullptr;
    std::vector<std::string> log;
    bool screen = false;
    // Takes the undo log and screen state at the moment the box appears, before it is recorded.
    void show(MsgIcon icon, const QString& caption, const QString& text) override {
      log = app->undoLog();
      screen = app->screenUpdating();
      RecordingBoxes::show(icon, caption, text);
    }
  };
  for (const Case& c : cases) {
    SetUp();
    const AutoRef pred = dropEvent({"P1"}, 1, 1);
    CurrentShape = dropEvent({"P2", "ОГМ"}, 4, 1);
    Boxes noting;
    noting.app = app_.get();
    edit(settings("unreachable"), [&](QDialog& d) {
      setText(d, "edtISP", "КБ");
      if (c.mark) child<QListWidget>(d, "clPRED")->item(0)->setCheckState(Qt::Checked);
      if (c.deleteFirst) CurrentShape.call("Delete");
      // The noting boxes are installed only around the click, so only boxes shown by the save are
      // noted.
      setMessageBoxes(&noting);
      click(d, c.button);
      setMessageBoxes(&boxes);
    });
    // Whatever the case, no undo scope is left open and the screen is updating again.
    EXPECT_EQ(app_->undoLog(), c.log) << c.what;
    EXPECT_EQ(app_->openUndoScopes(), 0u) << c.what;
    EXPECT_TRUE(app_->screenUpdating()) << c.what;
    if (c.deleteFirst) {
      EXPECT_TRUE(stillOpen) << c.what;
      ASSERT_EQ(noting.count(MsgIcon::Error), 1) << c.what;
      // The full step in the log when the error box shows means the step had closed before the
      // box.
      EXPECT_EQ(noting.log, c.log) << c.what << ": closed before the error is shown";
      EXPECT_TRUE(noting.screen) << c.what;
    }
    TearDown();
  }
}

TEST_F(EditorTest, WithoutReferenceDataThePickersAreDisabledAndSavingWorks) {
  for (const char* setup : {"unreachable", "none"}) {
    SetUp();
    CurrentShape = dropEvent({"P3", "ОГМ"});
    edit(settings(setup), [&](QDialog& d) {
      // Without reference data both pickers are disabled, while the clear buttons stay enabled.
      EXPECT_FALSE(child<QToolButton>(d, "editLOAD")->isEnabled()) << setup;
      EXPECT_FALSE(child<QToolButton>(d, "edtLOAD_EVENT")->isEnabled()) << setup;
      EXPECT_TRUE(child<QToolButton>(d, "RzRapidFireButton6")->isEnabled());
      EXPECT_EQ(text(d, "edtISP"), "ОГМ");
      setText(d, "edtISP", "КБ");
      click(d, "btnOK");
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(formulas(CurrentShape)[1], "\"КБ\"") << setup;
    // The editor's form is gone once it is closed.
    EXPECT_EQ(frmProcedureEdit, nullptr);
    TearDown();
  }
}

TEST_F(EditorTest, MarkingOnTheSecondTabDropsAConnectorThatTheNextOpeningShows) {
  const AutoRef a = dropEvent({"P1", "ОГМ", "1", "Первое"}, 1, 1);
  const AutoRef b = dropEvent({"P2", "КБ", "2", "Второе"}, 1, 4);
  CurrentShape = dropEvent({"P3"}, 4, 1);
  edit(settings("unreachable"), [&](QDialog& d) {
    QListWidget* list = child<QListWidget>(d, "clPRED");
    ASSERT_EQ(list->count(), 2);
    // Each row reads performer, dash, code, three spaces and name, in the order the events were
    // dropped.
    EXPECT_EQ(list->item(0)->text(), "ОГМ-1   Первое");
    EXPECT_EQ(list->item(1)->text(), "КБ-2   Второе");
    list->item(1)->setCheckState(Qt::Checked);
    click(d, "btnOK");
  });
  ASSERT_EQ(connectors().size(), 1u);
  // The new connector's first target is b, the row that was checked.
  EXPECT_EQ(connectionTargets(connectors()[0]).front(), id(b));

  edit(settings("unreachable"), [&](QDialog& d) {
    QListWidget* list = child<QListWidget>(d, "clPRED");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    click(d, "btnCancel");
  });
  // The checks the editor held for the open dialog are emptied when it closes.
  EXPECT_TRUE(InitialChecks.empty()) << "emptied when the editor closes";
}

// A keyboard user must see whether the current row is marked: the mark is as
// dark on the highlighted row as on the others.
TEST_F(EditorTest, TheMarkOnTheCurrentRowIsAsReadableAsOnTheOthers) {
  const AutoRef a = dropEvent({"P1", "ОГМ", "1", "Первое"}, 1, 1);
  const AutoRef b = dropEvent({"P2", "КБ", "2", "Второе"}, 1, 4);
  CurrentShape = dropEvent({"P3"}, 4, 1);
  edit(settings("unreachable"), [&](QDialog& d) {
    child<QTabWidget>(d, "RzPageControl1")->setCurrentIndex(1);
    QListWidget* list = child<QListWidget>(d, "clPRED");
    ASSERT_EQ(list->count(), 2);
    // Both rows checked and row 0 made current with the list focused, so row 0 is drawn
    // highlighted.
    for (int i = 0; i < 2; ++i) list->item(i)->setCheckState(Qt::Checked);
    list->setFocus();
    list->setCurrentRow(0);
    const QImage shot = list->viewport()->grab().toImage();
    // The grabbed image is kept on disk for a person to look at.
    QDir().mkpath(TW_EDITOR_SHOTS_DIR);
    shot.save(QStringLiteral(TW_EDITOR_SHOTS_DIR "/clpred_current_marked.png"));
    // The darkest pixel inside each row's check box.
    auto darkest = [&](int row) {
      QStyleOptionViewItem opt;
      opt.initFrom(list);
      opt.rect = list->visualItemRect(list->item(row));
      opt.features |= QStyleOptionViewItem::HasCheckIndicator;
      // The check box rectangle as the list's style places it on that row, shrunk by 3 pixels on
      // every side to leave out its frame.
      const QRect box = list->style()
                            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list)
                            .adjusted(3, 3, -3, -3);
      // Starts at 255, the lightest grey qGray returns, and keeps the least found.
      int least = 255;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
          least = std::min(least, qGray(shot.pixel(x, y)));
      return least;
    };
    const int current = darkest(0), other = darkest(1);
    // Below 100 counts as a dark mark; the current row must meet the same bound as the other.
    EXPECT_LT(other, 100);
    EXPECT_LT(current, 100) << "the mark on the current row, darkest grey " << current;
    click(d, "btnCancel");
  });
}

TEST_F(EditorTest, SkippedLinksAreReportedAfterTheValuesAreSaved) {
  const AutoRef gone = dropEvent({"P1", "ОГМ", "1", "Удалённое"}, 1, 1);
  CurrentShape = dropEvent({"P2"}, 4, 1);
  edit(settings("unreachable"), [&](QDialog& d) {
    child<QListWidget>(d, "clPRED")->item(0)->setCheckState(Qt::Checked);
    // The marked predecessor vanishes before the save: the values are written, the link is skipped
    // and one warning names the skipped row.
    gone.call("Delete");  // someone deletes it in the drawing meanwhile
    setText(d, "edtNUMBER", "P5");
    boxes.shown.clear();
    click(d, "btnOK");
  });
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(formulas(CurrentShape)[0], "\"P5\"");
  EXPECT_TRUE(connectors().empty());
  ASSERT_EQ(boxes.count(MsgIcon::Warning), 1);
  EXPECT_TRUE(boxes.shown.back().text.contains("ОГМ-1   Удалённое"));
}

TEST_F(EditorTest, AnErrorWhileSavingIsReportedAndTheDialogStaysOpen) {
  CurrentShape = dropEvent({"P1"});
  edit(settings("unreachable"), [&](QDialog& d) {
    // With the current shape gone the save fails; the error box is captioned "Application Error"
    // and the dialog stays open for another try.
    CurrentShape.call("Delete");
    boxes.shown.clear();
    click(d, "btnOK");
    EXPECT_TRUE(d.isVisible());
  });
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(boxes.count(MsgIcon::Error), 1);
  EXPECT_EQ(boxes.shown.back().caption, "Application Error");
}

// A save refused part-way through the links is reported and keeps the dialog
// open with the first link made; saving again makes only the missing one.
TEST_F(EditorTest, ASaveRefusedPartWayIsReportedAndARetryDoesOnlyTheRest) {
  const AutoRef a = dropEvent({"P1", "ОГМ", "1", "Первое"}, 1, 1);
  const AutoRef b = dropEvent({"P2", "КБ", "2", "Второе"}, 1, 4);
  CurrentShape = dropEvent({"P3"}, 4, 1);
  // The tests expect this plan to let the first Drop through and refuse the second, so of two
  // marked links only the first connector gets made.
  auto plan = std::make_shared<FailOnce>(FailOnce{"Drop", 2});
  VisioApp = refusing(VisioApp, plan);
  // The shape is wrapped as well as the application, so a drop reached through either counts
  // against the same plan.
  CurrentShape = refusing(CurrentShape, plan);
  edit(settings("unreachable"), [&](QDialog& d) {
    QListWidget* list = child<QListWidget>(d, "clPRED");
    list->item(0)->setCheckState(Qt::Checked);
    list->item(1)->setCheckState(Qt::Checked);
    setText(d, "edtNUMBER", "P9");
    boxes.shown.clear();
    click(d, "btnOK");
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(boxes.count(MsgIcon::Error), 1);
    EXPECT_EQ(boxes.shown.back().caption, "Application Error");
    EXPECT_TRUE(boxes.shown.back().text.contains(QString::fromUtf8(kRefused)));
    ASSERT_EQ(connectors().size(), 1u) << "the first link stays";
    EXPECT_EQ(connectionTargets(connectors()[0]).front(), id(a));
    EXPECT_EQ(formulas(CurrentShape)[0], "\"P9\"") << "the values were written first";
    click(d, "btnOK");
  });
  EXPECT_FALSE(stillOpen);
  // Still the one earlier error: the second click made the missing link without a new box.
  EXPECT_EQ(boxes.count(MsgIcon::Error), 1) << "the retry went through";
  std::vector<std::int32_t> linked;
  for (const AutoRef& c : connectors()) linked.push_back(connectionTargets(c).front());
  // Sorted, as the order of connectors on the page is not what is checked.
  std::sort(linked.begin(), linked.end());
  EXPECT_THAT(linked, ElementsAre(id(a), id(b)));
}

TEST_F(EditorTest, AnErrorWhileOpeningReachesTheCallerAfterCleanUp) {
  dropEvent({"P1"});
  // With no current shape, opening fails before any dialog; the error reaches the caller after the
  // editor has cleaned up.
  CurrentShape.reset();  // nothing was selected
  forgetChanges();
  try {
    edit(settings("unreachable"), [](QDialog&) {});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Invalid variant operation");
  }
  EXPECT_FALSE(shown);
  EXPECT_EQ(frmProcedureEdit, nullptr);
  // The editor leaves the data module in place; freeing it is start-up's part.
  EXPECT_NE(dmMAIN, nullptr) << "start-up frees the data module, not the editor";
  EXPECT_FALSE(app_->changed());
}

// Start-up over the in-process application: the editor opens on the first
// shape of the selection.
class AppBackend : public DrawingBackend {
 public:
  // A backend whose attach hands back the in-process application, so start-up runs against the
  // test drawing.
  explicit AppBackend(AutoRef app) : app_(std::move(app)) {}
  AutoRef attach() override { return app_; }

 private:
  AutoRef app_;
};

TEST_F(EditorTest, CommandSixOpensOnTheFirstOfThreeSelectedShapes) {
  const AutoRef a = dropEvent({"P1"}, 1, 1);
  const AutoRef b = dropEvent({"P2"}, 3, 1);
  const AutoRef c = dropEvent({"P3"}, 5, 1);
  // Selected in the order b, a, c: the editor must open on b, the first of the selection, whose
  // number is P2.
  for (const AutoRef& s : {b, a, c}) app_->select(std::to_string(id(s)));
  AppBackend backend(VisioApp);
  QString number;
  int rc = -1;
  drive(
      [&] {
        rc = RunTarnwick(parseCommandLine({"tarnwick", "6"}), backend, defaultCommandRoutines());
      },
      [&](QDialog& d) {
        number = text(d, "edtNUMBER");
        click(d, "btnCancel");
      });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(number, "P2");
}

// Command 7 without its stencil or its master: the error ends the run, no
// editor opens and nothing is dropped.
TEST_F(EditorTest, CommandSevenWithoutItsMasterDropsNothing) {
  struct Case {
    const char* what;
    FailOnce refuse;
  };
  // Each case refuses one lookup that command 7 needs before it can drop the event.
  const Case cases[] = {
      {"stencil open under neither name", {"Item", 1, 2}},
      {"master missing", {"ItemU", 1, 1}},
  };
  for (const Case& c : cases) {
    SetUp();
    dropEvent({"P1"}, 5, 5);
    forgetChanges();
    boxes.shown.clear();
    auto plan = std::make_shared<FailOnce>(c.refuse);
    AppBackend backend(refusing(VisioApp, plan));
    int rc = -1;
    drive(
        [&] {
          rc = RunTarnwick(parseCommandLine({"tarnwick", "7"}), backend, defaultCommandRoutines());
        },
        [](QDialog&) {});
    // The refused lookup ends the run with code 1, after a single error box that carries the
    // refusal text.
    EXPECT_EQ(rc, 1) << c.what;
    EXPECT_FALSE(shown) << c.what;
    // Confirms the refusal was actually reached, so the other checks are not passing for another
    // reason.
    EXPECT_TRUE(plan->fired) << c.what;
    ASSERT_EQ(boxes.count(MsgIcon::Error), 1) << c.what;
    EXPECT_TRUE(boxes.shown.back().text.contains(QString::fromUtf8(kRefused))) << c.what;
    EXPECT_FALSE(app_->changed()) << c.what;
    // Nothing was written, so no undo step was opened either.
    EXPECT_TRUE(app_->undoLog().empty()) << c.what << ": no undo step for nothing";
    TearDown();
  }
}

// Command 7 with and without a selection, cancelled and saved.
TEST_F(EditorTest, CommandSevenDropsEditsAndSelectsTheNewEvent) {
  struct Case {
    bool selectionBefore;
    bool save;
  };
  // Every pairing of a selection beforehand with saving or cancelling.
  for (const Case c :
       {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SetUp();
    const AutoRef old = dropEvent({"P1", "ОГМ"}, 5, 5);
    if (c.selectionBefore) {
      app_->select(std::to_string(id(old)));
      CurrentShape = old;
    }
    QString openedOn;
    bool screenWhileShown = false;
    std::size_t scopesWhileShown = 0;
    drive([&] { DropNewEvent(); },
          [&](QDialog& d) {
            screenWhileShown = app_->screenUpdating();
            scopesWhileShown = app_->openUndoScopes();
            openedOn = text(d, "edtISP");
            setText(d, "edtISP", "Новое");
            click(d, c.save ? "btnOK" : "btnCancel");
          });
    const std::string what = std::string(c.selectionBefore ? "selected" : "nothing selected") +
                             (c.save ? ", saved" : ", cancelled");
    // The new event starts with an empty performer, unlike the selected old one with "ОГМ".
    EXPECT_EQ(openedOn, "") << what << ": the editor opens on the new event, not the selected one";
    // Only the old event and the new one; the new one is last on the page.
    ASSERT_EQ(pageShapes().size(), 2u) << what;
    const AutoRef fresh = pageShapes().back();
    EXPECT_EQ(CurrentShape.text(), fresh.text()) << what;
    auto pin = [&](std::int32_t cell) {
      return FormulaToInt(fresh.getRef("CellsSRC", {visSectionObject, visRowXFormOut, cell})
                              .get("FormulaU")
                              .toText() +
                          " ");
    };
    // The new event is dropped with its pin at (2, 9).
    EXPECT_EQ(pin(visXFormPinX), 2) << what;
    EXPECT_EQ(pin(visXFormPinY), 9) << what;
    const std::string isp = formulas(fresh)[1];
    if (c.save) {
      EXPECT_EQ(isp, "\"Новое\"") << what;
    } else {
      EXPECT_NE(isp, "\"Новое\"") << what << ": cancelled, the master's value stays";
    }
    // One step from the drop to the end, the save's own inside it; the screen
    // held only while something is written, never while the editor shows.
    const std::string drop(NewEventStepName), edit(EditStepName);
    // The drop's own step encloses everything; the save's step appears inside it only when the
    // dialog was saved.
    std::vector<std::string> log = {"begin " + drop, "screen off", "screen on"};
    if (c.save) log.insert(log.end(), {"begin " + edit, "screen off", "screen on", "end " + edit});
    log.push_back("end " + drop);
    EXPECT_EQ(app_->undoLog(), log) << what;
    EXPECT_TRUE(screenWhileShown) << what;
    // While the editor shows, the drop's step alone is open and the screen is updating.
    EXPECT_EQ(scopesWhileShown, 1u) << what;
    const AutoRef selection = VisioApp.getRef("ActiveWindow").getRef("Selection");
    // Afterwards the new event is the only shape selected, whatever was selected before.
    ASSERT_EQ(selection.get("Count").toInt(), 1) << what;
    EXPECT_EQ(VisioApp.getRef("ActiveWindow").getRef("Selection", {std::int32_t{1}}).text(),
              fresh.text())
        << what;
    TearDown();
  }
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// The form as laid out: places, sizes, hints and the tab order of the fields.
TEST_F(EditorTest, ControlsSitWhereTheFormPutsThemWithTheirHints) {
  CurrentShape = dropEvent({"P1"});
  edit(settings("unreachable"), [&](QDialog& d) {
    EXPECT_EQ(d.size(), QSize(707, 329));
    struct Case {
      const char* name;
      QRect geometry;
      const char* hint;
    };
    // The expected geometry and tooltip of each control; the pick and clear buttons sit just right
    // of their fields.
    const Case cases[] = {
        {"edtNUMBER", {8, 32, 121, 21}, ""},
        {"edtISP", {8, 72, 281, 21}, ""},
        {"editLOAD", {296, 72, 23, 22}, "Выбрать подразделение из БД"},
        {"RzRapidFireButton6", {322, 72, 23, 22}, "Очистить значение"},
        {"edtKODKL", {8, 112, 49, 21}, ""},
        {"edtNAIM", {64, 112, 489, 21}, ""},
        {"edtLOAD_EVENT", {560, 112, 23, 22}, "Выбрать событие из БД"},
        {"RzRapidFireButton5", {586, 112, 23, 22}, "Очистить значение"},
        {"edtDOPINFO", {8, 152, 545, 21}, ""},
        {"RzRapidFireButton4", {560, 151, 23, 22}, "Очистить значение"},
        {"edtPLANDATE", {8, 192, 97, 21}, ""},
        {"RzRapidFireButton2", {112, 191, 23, 22}, "Очистить значение"},
        {"edtFACTDATE", {248, 192, 97, 21}, ""},
        {"RzRapidFireButton3", {352, 191, 23, 22}, "Очистить значение"},
        {"edtPROC", {8, 233, 97, 21}, ""},
        {"RzRapidFireButton1", {112, 232, 23, 22}, "Очистить значение"},
        {"clPRED", {8, 40, 657, 217}, ""},
        {"RzPageControl1", {0, 0, 707, 293}, ""},
    };
    for (const Case& c : cases) {
      QWidget* w = child<QWidget>(d, c.name);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->geometry(), c.geometry) << c.name;
      EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.hint)) << c.name;
    }
    auto* tabs = child<QTabWidget>(d, "RzPageControl1");
    EXPECT_EQ(tabs->tabText(0), "Параметры события");
    EXPECT_EQ(tabs->tabText(1), "Список предшествующих событий");
    EXPECT_EQ(child<QPushButton>(d, "btnOK")->text(), "Сохранить");
    EXPECT_EQ(child<QPushButton>(d, "btnCancel")->text(), "Отмена");

    // Tab from the number through the fields in the form's order.
    QStringList order;
    QWidget* w = child<QWidget>(d, "edtNUMBER");
    // Walks the focus chain from the number field, skipping anything that is not a named,
    // tab-focusable line edit, until eight names are collected.
    for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
      while (!(w->focusPolicy() & Qt::TabFocus) || !qobject_cast<QLineEdit*>(w) ||
             w->objectName().isEmpty())
        w = w->nextInFocusChain();
      order << w->objectName();
    }
    // edtKODKL comes last in the tab order although it sits left of edtNAIM on the form.
    EXPECT_EQ(order.join(' '),
              "edtNUMBER edtISP edtNAIM edtDOPINFO edtPLANDATE edtFACTDATE edtPROC edtKODKL");
    click(d, "btnCancel");
  });
}

TEST_F(EditorTest, PickAndClearButtonsShowGlyphsOfTheirOwnInBothStates) {
  CurrentShape = dropEvent({"P1"});
  edit(settings("unreachable"), [&](QDialog& d) {
    auto image = [&](const char* name, QIcon::Mode mode) {
      return child<QToolButton>(d, name)->icon().pixmap(QSize(16, 16), mode).toImage();
    };
    // In both modes the two pick buttons share one glyph and the six clear buttons another, and
    // the two glyphs differ.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
      const QImage pick = image("editLOAD", mode);
      const QImage clear = image("RzRapidFireButton1", mode);
      ASSERT_FALSE(pick.isNull());
      ASSERT_FALSE(clear.isNull());
      EXPECT_NE(pick, clear) << "mode " << mode;
      EXPECT_EQ(image("edtLOAD_EVENT", mode), pick);
      for (const char* b : {"RzRapidFireButton2", "RzRapidFireButton3", "RzRapidFireButton4",
                            "RzRapidFireButton5", "RzRapidFireButton6"})
        EXPECT_EQ(image(b, mode), clear) << b;
    }
    // The disabled glyph must differ from the normal one.
    EXPECT_NE(image("RzRapidFireButton1", QIcon::Normal),
              image("RzRapidFireButton1", QIcon::Disabled))
        << "a disabled button looks disabled";
    click(d, "btnCancel");
  });
}

}  // namespace
}  // namespace tw::test
