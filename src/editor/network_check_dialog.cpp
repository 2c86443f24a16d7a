/*
 * Shows the network check's findings in a read-only grid. Each row is built from one finding, and
 * the grid's bookmark for the current row is the index into findings_ that currentFinding uses, so
 * sorting by a title click still reaches the right finding. A double-click or the Select button
 * selects that finding's shapes on the checked page, and Ctrl+C copies its line. Closing stores
 * the window's placement, and ShowNetworkCheck loads it before running the dialog modally.
 */
#include "network_check_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

#include "drawing/window_selection.h"
#include "ui/messages.h"
#include "ui/pick_list_look.h"
#include "ui/vclfont.h"
#include "ui_network_check.h"

namespace tw {

const char* const kCleanNetworkMessage = "Сеть проверена: замечаний нет.";

namespace {

const QString kTitle = QStringLiteral("Проверка сети");

QString fromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

QString NetworkCheckCaption(std::size_t findings) {
  return kTitle + QStringLiteral(" — замечаний: %1").arg(findings);
}

QString FindingKindTitle(FindingKind kind) {
  switch (kind) {
    case FindingKind::Loop:
      return QStringLiteral("Петля");
    case FindingKind::Order:
      return QStringLiteral("Порядок дат");
    case FindingKind::Late:
      return QStringLiteral("Просрочено");
    case FindingKind::Number:
      return QStringLiteral("Номер");
    case FindingKind::Connector:
      return QStringLiteral("Соединитель");
    case FindingKind::Unreadable:
      return QStringLiteral("Значение");
  }
  return {};
}

QString FindingShapesText(const Finding& finding) {
  QStringList parts;
  for (const FindingShape& s : finding.shapes) {
    if (!s.event) {
      parts << QStringLiteral("соединитель #%1").arg(s.id);
      continue;
    }
    // An event with no number is shown by its ID: number "3", name "A" gives 3 «A»; without a
    // number it gives #12 «A».
    const QString number = s.number.empty() ? QStringLiteral("#%1").arg(s.id) : fromUtf8(s.number);
    parts << QStringLiteral("%1 «%2»").arg(number, fromUtf8(s.name));
  }
  // A loop reads round: each event precedes the next.
  return parts.join(finding.kind == FindingKind::Loop ? QStringLiteral(" → ")
                                                      : QStringLiteral("; "));
}

TfrmNetworkCheck::TfrmNetworkCheck(AutoRef application, AutoRef page, std::vector<Finding> findings,
                                   QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TfrmNetworkCheck>()),
      application_(std::move(application)),
      page_(std::move(page)),
      findings_(std::move(findings)) {
  ui_->setupUi(this);
  grdCHECK = ui_->grdCHECK;
  lbHINT = ui_->lbHINT;
  btnSELECT = ui_->btnSELECT;
  btnCLOSE = ui_->btnCLOSE;
  setWindowTitle(NetworkCheckCaption(findings_.size()));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(vclFont(QStringLiteral("MS Sans Serif"), 11));
  setSizeGripEnabled(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);

  // The rows: the findings in the check's order, which the first column keeps.
  std::vector<std::vector<QVariant>> rows;
  for (std::size_t i = 0; i < findings_.size(); ++i) {
    const Finding& f = findings_[i];
    // The first column holds the finding's position from 1, so sorting on it brings back the
    // check's order.
    rows.push_back({static_cast<int>(i + 1), FindingKindTitle(f.kind), FindingShapesText(f),
                    fromUtf8(f.message)});
  }
  // The dialog owns the rows; the destructor detaches them from the grid before they go.
  rows_ = std::make_unique<MemoryGridSource>(
      QStringList{QStringLiteral("N"), QStringLiteral("KIND"), QStringLiteral("SHAPES"),
                  QStringLiteral("MESSAGE")},
      std::move(rows));
  TDBColorGridEh& g = *grdCHECK;
  g.setDataSetEditing([] { return false; });  // nothing here is edited
  ApplyPickListLook(g, font(), pal.color(QPalette::Button));
  g.gridModel()->setSource(rows_.get());
  g.rebuildColumns();
  // Widths in proportion to what the columns hold; fitting scales them to the window.
  const QString titles[] = {QStringLiteral("№"), QStringLiteral("Вид"), QStringLiteral("События"),
                            QStringLiteral("Замечание")};
  // Four titles and four widths, one for each column of the rows.
  const int widths[] = {36, 96, 270, 480};
  g.beginColumnsUpdate();
  for (int c = 0; c < g.columnCountEh(); ++c) {
    GridColumn& col = g.column(c);
    col.title = titles[c];
    col.titleButton = true;
    col.titleAlignment = Qt::AlignHCenter;
    col.minWidth = c == 0 ? 30 : 60;
    g.setColumnWidthEh(c, widths[c]);
  }
  g.endColumnsUpdate();
  g.setAutoFitColWidths(true);
  connect(&g, &TDBColorGridEh::gridDblClick, this, &TfrmNetworkCheck::grdCHECKDblClick);
  g.installEventFilter(this);  // Ctrl+C: the finding, not one cell of it
  connect(btnSELECT, &QPushButton::clicked, this, &TfrmNetworkCheck::grdCHECKDblClick);
  connect(btnCLOSE, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

  FormStorageEx = new TFormStorageEx(this);
  FormStorageEx->Active = false;
  FormStorageEx->MinTrackSize = QSize(360, 200);
  FormStorageEx->RestoreParams =
      GridRestoreParam::grpColWidthsEh | GridRestoreParam::grpRowHeightEh;
}

TfrmNetworkCheck::~TfrmNetworkCheck() {
  // rows_ is destroyed before the grid, which the base class deletes later as a child widget, so
  // the grid must stop reading it here.
  grdCHECK->gridModel()->setSource(nullptr);
}

const Finding* TfrmNetworkCheck::currentFinding() const {
  const int bookmark = grdCHECK->gridModel()->bookmark(grdCHECK->currentRow());
  // A row with no bookmark, or one beyond the findings, gives no finding.
  if (bookmark < 0 || static_cast<std::size_t>(bookmark) >= findings_.size()) return nullptr;
  return &findings_[static_cast<std::size_t>(bookmark)];
}

void TfrmNetworkCheck::grdCHECKDblClick() {
  const Finding* f = currentFinding();
  if (!f) return;
  std::vector<std::int32_t> ids;
  for (const FindingShape& s : f->shapes) ids.push_back(s.id);
  // An error of the drawing application is shown, and the list stays.
  try {
    // Zero means every shape of the row has gone from the page since the check.
    if (SelectShapes(application_, page_, ids) == 0)
      messageBoxes().show(MsgIcon::Information, kTitle,
                          QStringLiteral("Фигур этой строки больше нет на листе."));
  } catch (const std::exception& e) {
    reportError(e);
  }
}

void TfrmNetworkCheck::copyFinding() const {
  if (const Finding* f = currentFinding())
    QGuiApplication::clipboard()->setText(QString::fromStdString(FindingLine(*f)));
}

bool TfrmNetworkCheck::eventFilter(QObject* watched, QEvent* event) {
  // Caught on the grid itself, before its own copy of one cell.
  if (watched == grdCHECK && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    copyFinding();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmNetworkCheck::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmNetworkCheck::FormShow() {
  if (grdCHECK->autoFitColWidths()) grdCHECK->fitColumns();
  // Opens on the first finding when the grid has no current row yet.
  if (!findings_.empty() && grdCHECK->currentRow() < 0) grdCHECK->setCurrentRow(0);
  grdCHECK->setFocus();
}

void TfrmNetworkCheck::FormClose() {
  FormStorageEx->StoreFormPlacement();
}

void TfrmNetworkCheck::done(int result) {
  // As in the selection dialog: a placement that cannot be kept is reported,
  // and the dialog still closes.
  try {
    FormClose();
  } catch (const std::exception& e) {
    reportError(e);
  }
  QDialog::done(result);
}

void ShowNetworkCheck(const AutoRef& application, const AutoRef& page,
                      std::vector<Finding> findings) {
  if (findings.empty()) {
    messageBoxes().show(MsgIcon::Information, kTitle, QString::fromUtf8(kCleanNetworkMessage));
    return;
  }
  TfrmNetworkCheck form(application, page, std::move(findings));
  form.FormStorageEx->LoadFormPlacement();
  form.exec();
}

}  // namespace tw
