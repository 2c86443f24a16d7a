// The network check where the planner meets it: the findings dialog, the
// run that shows it, and the editor's warning on "Сохранить", over the
// in-process drawing.
#include <gmock/gmock.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QMessageBox>
#include <QSettings>
#include <QtTest/QTest>

#include "app/check_dialog.h"
#include "cli/check_lines.h"
#include "drawing/network.h"
#include "editor/fields.h"
#include "editor/network_check_dialog.h"
#include "editor_fixture.h"
#include "ui/formstorageex.h"

namespace tw::test {
namespace {

const Date kToday{2026, 3, 10};

class NetworkCheckDialogTest : public EditorFixture {
 protected:
  static AutoRef page() { return VisioApp.getRef("ActivePage"); }
  static std::vector<Finding> findings() { return CheckNetwork(ReadPageNetwork(page()), kToday); }
  // The IDs selected in the drawing's window.
  static std::vector<std::int32_t> selected() {
    const AutoRef sel = VisioApp.getRef("ActiveWindow").getRef("Selection");
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 1, n = sel.get("Count").toInt(); i <= n; ++i)
      ids.push_back(id(sel.getRef("Item", {i})));
    return ids;
  }
  // A loop of A and B, A and C numbered alike, a connector glued only at C.
  void smallPage() {
    a = dropEvent({"P1", "", "", "Проект"}, 1, 1);
    b = dropEvent({"P2", "", "", "Рабочий проект"}, 4, 1);
    c = dropEvent({"P1", "", "", "Закупка"}, 7, 1);
    DropConnector(VisioApp, a, b);
    DropConnector(VisioApp, b, a);
    loose = page().getRef(
        "Drop", {master(ConnectorMasterName).asVariant(), std::int32_t{5}, std::int32_t{5}});
    loose.getRef("Cells", {"EndX"})
        .call("GlueTo", {c.getRef("Cells", {"Connections.X2"}).asVariant()});
  }
  AutoRef a, b, c, loose;
};

// A drawing application already at hand, as the file backend gives one.
struct HeldBackend final : DrawingBackend {
  AutoRef attach() override { return VisioApp; }
  void finish(bool ok) override { finished = ok ? 1 : 2; }
  int finished = 0;
};

TEST_F(NetworkCheckDialogTest, FindingsAreListedSortedByATitleAndADoubleClickSelectsTheirShapes) {
  smallPage();
  const std::vector<Finding> found = findings();
  ASSERT_EQ(found.size(), 3u);
  TfrmNetworkCheck form(VisioApp, page(), found);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.windowTitle(), "Проверка сети — замечаний: 3");
  TDBColorGridEh& g = *form.grdCHECK;
  GridModel& m = *g.gridModel();
  auto column = [&](int col) {
    QStringList texts;
    for (int r = 0; r < m.rowCount(); ++r) texts << m.text(r, col);
    return texts;
  };
  EXPECT_EQ(column(1), (QStringList{"Петля", "Номер", "Соединитель"}));
  EXPECT_EQ(column(2),
            (QStringList{"P1 «Проект» → P2 «Рабочий проект»", "P1 «Проект»; P1 «Закупка»",
                         QStringLiteral("соединитель #%1; P1 «Закупка»").arg(id(loose))}));
  EXPECT_EQ(g.column(3).title, "Замечание");

  // A click on a title sorts by it, a second one the other way round.
  g.titleClick(1, false);
  EXPECT_EQ(column(1), (QStringList{"Номер", "Петля", "Соединитель"}));
  g.titleClick(1, false);
  EXPECT_EQ(column(1), (QStringList{"Соединитель", "Петля", "Номер"}));

  // A double-click on the loop selects its two events in the window.
  VisioApp.getRef("ActiveWindow").call("Select", {c.asVariant(), visSelect});
  const QModelIndex loopCell = m.index(1, 2);
  g.scrollTo(loopCell);
  QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(loopCell).center());
  ASSERT_EQ(form.currentFinding(), &form.Findings()[0]);
  EXPECT_EQ(selected(), (std::vector<std::int32_t>{id(a), id(b)}));
  // Ctrl+C copies the finding as the check's line.
  QTest::keyClick(&g, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), FindingLine(found[0]));
  // The connector row: the connector and the event it is glued to.
  g.setCurrentRow(0);
  form.btnSELECT->click();
  EXPECT_EQ(selected(), (std::vector<std::int32_t>{id(loose), id(c)}));
  // A shape deleted meanwhile is passed over; with none left the planner is told.
  loose.call("Delete");
  c.call("Delete");
  form.grdCHECKDblClick();
  EXPECT_TRUE(selected().empty());
  ASSERT_EQ(boxes.count(MsgIcon::Information), 1);
  EXPECT_EQ(boxes.shown.back().text, "Фигур этой строки больше нет на листе.");
  EXPECT_EQ(boxes.count(MsgIcon::Error), 0);

  // Closing keeps the window's placement and the grid's layout.
  const QString key = QStringLiteral("Software\\Vek\\Forms\\TfrmNetworkCheck");
  TFormStorageEx::openKey(key)->remove(QString());
  form.done(QDialog::Accepted);
  const auto stored = TFormStorageEx::openKey(key);
  EXPECT_TRUE(stored->childGroups().contains("TfrmNetworkCheck"))
      << stored->childGroups().join(",").toStdString();
  EXPECT_TRUE(stored->childGroups().contains("TfrmNetworkCheckgrdCHECK"));
}

TEST_F(NetworkCheckDialogTest, TheRunShowsTheFindingsOrSaysThePageIsInOrder) {
  const AutoRef e = dropEvent({"P1", "", "", "Проект", "0", "", "01.04.2026"});
  HeldBackend backend;
  CheckMode mode;
  mode.today = kToday;
  drive([&] { EXPECT_EQ(RunNetworkCheckDialog(mode, backend), 0); },
        [](QDialog&) { ADD_FAILURE() << "a dialog for a page in order"; });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Information);
  EXPECT_EQ(boxes.shown[0].caption, "Проверка сети");
  EXPECT_EQ(boxes.shown[0].text, kCleanNetworkMessage);
  EXPECT_EQ(backend.finished, 1);

  // Late by the day given.
  mode.today = Date{2026, 4, 2};
  drive([&] { EXPECT_EQ(RunNetworkCheckDialog(mode, backend), kExitFindings); },
        [&](QDialog& d) {
          auto* form = qobject_cast<TfrmNetworkCheck*>(&d);
          ASSERT_NE(form, nullptr);
          ASSERT_EQ(form->Findings().size(), 1u);
          EXPECT_EQ(form->Findings()[0].kind, FindingKind::Late);
          form->btnCLOSE->click();
        });
  EXPECT_TRUE(shown);
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// What the editor's date field writes is what the check reads as a date.
TEST_F(NetworkCheckDialogTest, TheEditorsCalendarWritesDatesTheCheckReads) {
  QWidget window;
  DateEdit edit(&window);
  window.show();
  for (const QDate day : {QDate(2026, 1, 9), QDate(2024, 2, 29), QDate(2027, 12, 31)}) {
    edit.showCalendar();
    edit.calendar()->setSelectedDate(day);
    emit edit.calendar()->clicked(day);
    EXPECT_EQ(ParseEditorDate(edit.text().toStdString()),
              (Date{day.year(), day.month(), day.day()}))
        << edit.text().toStdString();
  }
}

// The editor's warning: going back writes nothing and keeps what the planner
// did in the dialog; saving anyway saves it all.
TEST_F(NetworkCheckDialogTest, TheEditorWarnsBeforeASaveThatMakesALoopOrDatesOutOfOrder) {
  const AutoRef e = dropEvent({"P3", "", "", "Испытания", "", "", "15.04.2026"}, 6, 1);
  CurrentShape = dropEvent({"P1", "", "", "Проект", "", "", "10.01.2026"}, 1, 1);
  DropConnector(VisioApp, CurrentShape, e);
  const auto before = formulas(CurrentShape);
  QString warning;
  auto answer = [&](const char* button) {
    QTimer::singleShot(0, [&warning, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->objectName(), "SaveWarning");
      EXPECT_EQ(box->windowTitle(), "Предупреждение");
      warning = box->text();
      box->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
    });
  };
  edit(settings("unreachable"), [&](QDialog& d) {
    setText(d, "edtNUMBER", "P1а");
    // E follows this event: marked as its predecessor it closes a loop, and
    // its planned date is later.
    child<QListWidget>(d, "clPRED")->item(0)->setCheckState(Qt::Checked);
    answer("btnBACK");
    click(d, "btnOK");
    EXPECT_TRUE(d.isVisible()) << "back in the dialog";
    EXPECT_EQ(text(d, "edtNUMBER"), "P1а");
    EXPECT_EQ(child<QListWidget>(d, "clPRED")->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(formulas(CurrentShape), before) << "nothing written";
    EXPECT_EQ(connectors().size(), 1u);
    answer("btnSAVEANYWAY");
    click(d, "btnOK");
  });
  EXPECT_EQ(warning,
            "После сохранения в сети будут ошибки.\n"
            "\nПетля: P1а → P3 «Испытания» → P1а. Событие P3 «Испытания» отмечено как "
            "предшествующее, но само следует за событием P1а.\n"
            "\nПлановая дата события P1а (10.01.2026) раньше плановой даты предшествующего "
            "события P3 «Испытания» (15.04.2026).\n"
            "\nВернуться к редактированию или сохранить как есть?");
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(formulas(CurrentShape)[0], "\"P1а\"");
  EXPECT_EQ(connectors().size(), 2u);
  EXPECT_EQ(boxes.count(MsgIcon::Warning), 0) << "no link was skipped";
}

}  // namespace
}  // namespace tw::test
