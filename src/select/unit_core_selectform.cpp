/*
 * Provides a modal pick list over one SQL query. TSelectDialog owns a TfrmCore_SelectForm, which
 * owns the query and the QueryGridSource that feeds the query's rows to the grid. A caller sets
 * the SQL text, the key and display fields and the titled columns, then calls Execute. Execute
 * opens the query if it is closed, shapes the columns, loads the stored placement and runs the
 * form. On OK, TakeResult reads the key and display fields of the chosen rows. On the clear
 * button, ClearResult empties the result. Each close passes through done, which stores the form's
 * placement.
 */
#include "unit_core_selectform.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "db/database.h"
#include "db/unit_dm.h"
#include "platform/error.h"
#include "ui/messages.h"
#include "ui/pick_list_look.h"
#include "ui/vclfont.h"
#include "ui_unit_core_selectform.h"

namespace tw {

namespace {

// Background of the columns that SetupColumns matched to an AddColumn field.
const QColor kTitledColumn = bgrColor(15788505);  // columns the caller titled
constexpr int kTitledMinWidth = 60;
constexpr int kTitledMaxWidth = 300;

// Used only when the dialog is given no database; throws instead of dereferencing a missing
// dmMAIN.
db::Database& dataModuleDatabase() {
  if (!dmMAIN) throw Error(errkind::kGeneral, "The data module is not created.");
  return dmMAIN->pFIBDatabase1;
}

}  // namespace

// --- the form -----------------------------------------------------------------

TfrmCore_SelectForm::TfrmCore_SelectForm(db::Database& database, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmCore_SelectForm>()) {
  ui_->setupUi(this);
  // The generated widgets are exposed under their form names, which the dialog and the callers
  // use.
  pnlBUTTONS = ui_->pnlBUTTONS;
  Panel1 = ui_->Panel1;
  btnCLEAR = ui_->btnCLEAR;
  btnOK = ui_->btnOK;
  btnCANCEL = ui_->btnCANCEL;
  grdSELECT = ui_->grdSELECT;
  // The query is made before the grid source, because the source keeps a reference to it.
  qSELECT = std::make_unique<db::Query>(database);
  dsSELECT = std::make_unique<QueryGridSource>(*qSELECT);

  // Only a title and a close button: no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(vclFont(QStringLiteral("MS Sans Serif"), 11));
  setSizeGripEnabled(true);
  QPalette pal = palette();
  // The window background takes the button colour.
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);

  connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnCANCEL, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // The clear button closes with mrAbort, which Execute counts as success and answers with
  // ClearResult.
  connect(btnCLEAR, &QPushButton::clicked, this, [this] { done(mrAbort); });
  for (QPushButton* b : {btnOK, btnCANCEL, btnCLEAR}) b->setDefault(false);

  // The grid, as the form description sets it up.
  TDBColorGridEh& g = *grdSELECT;
  g.setDataSetEditing([] { return false; });  // the query is only read
  ApplyPickListLook(g, font(), pal.color(QPalette::Button));
  // The grid reads its rows and field names through dsSELECT.
  g.gridModel()->setSource(dsSELECT.get());
  connect(&g, &TDBColorGridEh::gridDblClick, this, &TfrmCore_SelectForm::grdSELECTDblClick);

  FormStorageEx = new TFormStorageEx(this);
  // The placement is not handled on its own: Execute loads it before the form is shown, and done
  // stores it.
  FormStorageEx->Active = false;
  FormStorageEx->MinTrackSize = QSize(193, 293);
  FormStorageEx->MaxTrackSize = QSize(887, 584);
  // Only column widths and the row height come back with the placement.
  FormStorageEx->RestoreParams =
      GridRestoreParam::grpColWidthsEh | GridRestoreParam::grpRowHeightEh;
}

TfrmCore_SelectForm::~TfrmCore_SelectForm() {
  // The grid must let go of the rows before the query goes.
  grdSELECT->gridModel()->setSource(nullptr);
}

// Runs after the base show, so each showing re-fits the columns and picks a row again.
void TfrmCore_SelectForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmCore_SelectForm::keyPressEvent(QKeyEvent* event) {
  // No button is the cancel button: Esc closes nothing.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

void TfrmCore_SelectForm::done(int result) {
  // Keeping the placement is a convenience: a folder that cannot be written
  // is reported, and the dialog still closes as asked, with its result.
  try {
    FormClose();
  } catch (const std::exception& e) {
    reportError(e);
  }
  QDialog::done(result);
}

void TfrmCore_SelectForm::FormShow() {
  // Execute always turns auto-fit on before showing, so a dialog with AutoFit off has it switched
  // back off here.
  if (Dialog && !Dialog->AutoFit())
    grdSELECT->setAutoFitColWidths(false);
  else if (grdSELECT->autoFitColWidths())
    grdSELECT->fitColumns();
  // OK works only when there are rows: a query that returns nothing leaves only Cancel and the
  // clear button.
  const bool rows = qSELECT->isOpen() && !qSELECT->isEmpty();
  btnOK->setEnabled(rows);
  // Starting on the first row gives TakeResult a current row to read.
  if (rows && grdSELECT->currentRow() < 0) grdSELECT->setCurrentRow(0);
  grdSELECT->setFocus();
}

void TfrmCore_SelectForm::FormClose() {
  FormStorageEx->StoreFormPlacement();
}

void TfrmCore_SelectForm::grdSELECTDblClick() {
  // With marking on, a double click does not close the form, so several rows can be marked.
  if (!grdSELECT->multiSelect() && qSELECT->isOpen() && !qSELECT->isEmpty()) done(mrOk);
}

// --- the dialog ---------------------------------------------------------------

TSelectDialog::TSelectDialog(const QString& StorageName, db::Database* database)
    : form_(std::make_unique<TfrmCore_SelectForm>(database ? *database : dataModuleDatabase())) {
  // Each StorageName gets its own stored placement and column widths.
  form_->FormStorageEx->IniFileName =
      TFormStorageEx::FormKey(QStringLiteral("TfrmCore_SelectForm_") + StorageName);
  // FormShow reads AutoFit through this pointer.
  form_->Dialog = this;
}

TSelectDialog::~TSelectDialog() {
  auto form = std::move(form_);  // the reference is emptied first
  form.reset();
}

void TSelectDialog::AddColumn(const QString& FieldName, const QString& Title) {
  // Fields and titles are paired by index. A field added twice keeps the later title, because
  // SetupColumns applies every match in turn.
  columnFields_.push_back(FieldName);
  columnTitles_.push_back(Title);
}

void TSelectDialog::setSQLText(const QString& text) {
  if (text == sqlText_) return;
  sqlText_ = text;
  form_->qSELECT->close();
  // The reload shows no rows while the query is closed; the new text is used by the next Execute.
  form_->grdSELECT->gridModel()->reload();
}

QString TSelectDialog::Caption() const {
  return form_->windowTitle();
}

void TSelectDialog::setCaption(const QString& caption) {
  if (caption != form_->windowTitle()) form_->setWindowTitle(caption);
}

void TSelectDialog::setShowClearButton(bool show) {
  form_->btnCLEAR->setVisible(show);
}

bool TSelectDialog::MultiSelect() const {
  return form_->grdSELECT->multiSelect();
}

void TSelectDialog::setMultiSelect(bool on) {
  if (on != MultiSelect()) form_->grdSELECT->setMultiSelect(on);
}

// FormShow reads autoFit_ each time the form is shown; the grid setting made here is overridden by
// Execute.
void TSelectDialog::setAutoFit(bool on) {
  if (on == autoFit_) return;
  form_->grdSELECT->setAutoFitColWidths(on);
  autoFit_ = on;
}

bool TSelectDialog::Execute() {
  // Checked before anything opens, so an empty text leaves the query and the cursor untouched.
  if (sqlText_.isEmpty()) throw Error(errkind::kGeneral, "SQLText is empty !");
  TfrmCore_SelectForm& f = *form_;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // An open query is reused, so a repeated Execute with the same text shows the rows and the
    // position it had last time.
    if (!f.qSELECT->isOpen()) {
      f.qSELECT->setSql(sqlText_);
      f.qSELECT->open();
      f.grdSELECT->gridModel()->reload();
    }
  } catch (...) {
    QGuiApplication::restoreOverrideCursor();
    f.grdSELECT->gridModel()->reload();  // the query stays closed: no rows
    throw;
  }
  QGuiApplication::restoreOverrideCursor();
  f.grdSELECT->setAutoFitColWidths(true);
  // Columns are built before the placement is loaded, so that the stored
  // widths land on the columns that are shown.
  if (!columnTitles_.isEmpty() && f.grdSELECT->columnCountEh() > 0 && !f.ColumnsBuilt) {
    f.grdSELECT->rebuildColumns();
    f.ColumnsBuilt = true;
  }
  f.FormStorageEx->LoadFormPlacement();
  SetupColumns();
  const int modal = f.exec();
  // Cancel, Esc being ignored, and the close button all give false.
  const bool result = modal == TfrmCore_SelectForm::mrOk || modal == TfrmCore_SelectForm::mrAbort;
  // Only selectedKeys_ is emptied on every close; after Cancel, ResultKeys and ResultText keep
  // their earlier values.
  selectedKeys_.clear();
  if (modal == TfrmCore_SelectForm::mrOk)
    TakeResult();
  else if (modal == TfrmCore_SelectForm::mrAbort)
    ClearResult();
  return result;
}

// Shows only the grid columns whose field name matches an AddColumn field and hides all the
// others. With no AddColumn calls, or no columns, every column is left as it is.
void TSelectDialog::SetupColumns() {
  TDBColorGridEh& g = *form_->grdSELECT;
  if (columnTitles_.isEmpty() || g.columnCountEh() == 0) return;
  if (!form_->ColumnsBuilt) {
    g.rebuildColumns();
    form_->ColumnsBuilt = true;
  }
  g.beginColumnsUpdate();
  for (int c = 0; c < g.columnCountEh(); ++c) {
    const QString field = g.gridModel()->fieldName(c);
    bool matched = false;
    for (qsizetype i = 0; i < columnFields_.size(); ++i) {
      if (field != columnFields_[i]) continue;  // letter case counts
      matched = true;
      GridColumn& col = g.column(c);
      col.title = columnTitles_.value(i);
      col.titleButton = true;
      col.color = kTitledColumn;
      col.titleAlignment = Qt::AlignHCenter;
      col.minWidth = kTitledMinWidth;
      // Wide columns are narrowed to 300, but narrow ones are not widened.
      if (g.columnWidth(c) > kTitledMaxWidth) g.setColumnWidthEh(c, kTitledMaxWidth);
    }
    g.setColumnVisible(c, matched);
  }
  g.endColumnsUpdate();
}

// Reads the key and display fields from the query after moving it to each chosen row, so the query
// ends on the last row read. For example, marked rows with keys 4 and 9 and names A and B give
// ResultKeys "(4,9)" and ResultText "A, B".
void TSelectDialog::TakeResult() {
  TfrmCore_SelectForm& f = *form_;
  db::Query& q = *f.qSELECT;
  resultKeys_.clear();
  resultText_.clear();
  const std::vector<int> marked =
      f.grdSELECT->multiSelect() ? f.grdSELECT->markedBookmarks() : std::vector<int>();
  if (marked.empty()) {
    // One row: the current one (also when marking is on but nothing is marked).
    const int bookmark = f.grdSELECT->gridModel()->bookmark(f.grdSELECT->currentRow());
    // A row the model cannot bookmark leaves the query on its current record.
    if (bookmark >= 0) q.goToBookmark(bookmark);
    const auto k = static_cast<qint32>(q.asInteger(keyField_));
    selectedKeys_.push_back(k);
    // A single key is still bracketed, as "(17)", so it reads the same way as a list of keys.
    resultKeys_ = QStringLiteral("(%1)").arg(k);
    resultText_ = q.asString(displayField_);
    return;
  }
  resultKeys_ = QStringLiteral("(");
  for (int bookmark : marked) {
    q.goToBookmark(bookmark);
    const auto k = static_cast<qint32>(q.asInteger(keyField_));
    selectedKeys_.push_back(k);
    resultKeys_ += QString::number(k) + QLatin1Char(',');
    resultText_ += q.asString(displayField_) + QStringLiteral(", ");
  }
  // Removes the last comma; marked is not empty here, so there is always one to remove.
  resultKeys_.chop(1);
  resultText_.chop(2);
  resultKeys_ += QLatin1Char(')');
}

void TSelectDialog::ClearResult() {
  selectedKeys_.clear();
  resultKeys_.clear();
  resultText_.clear();
  // Clears the marks and puts both the query and the grid back on the first row, so the next
  // Execute starts from the top.
  form_->grdSELECT->clearMarks();
  if (form_->qSELECT->isOpen()) {
    form_->qSELECT->first();
    form_->grdSELECT->setCurrentRow(0);
  }
}

}  // namespace tw
