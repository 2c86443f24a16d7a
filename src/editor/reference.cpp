/*
 * Sets up what the event editor takes from the reference database.
 * LoadRightsAndChooseSubdivisionList reloads the rights record Zam and turns its Z23 into an index
 * that CreateSubdivisionDialog uses to pick its query. Both Create functions hand back a dialog
 * that the caller must free with FreeSelectDialog. The Execute functions fill their out arguments
 * only when a row is confirmed, and return false otherwise.
 */
#include "reference.h"

#include <memory>

#include "db/unit_dm.h"
#include "editor/caption.h"
#include "db/zam.h"
#include "select/unit_core_selectform.h"
#include "ui/messages.h"

namespace tw {

bool DatabaseConnected() {
  return dmMAIN && dmMAIN->pFIBDatabase1.connected();
}

int LoadRightsAndChooseSubdivisionList() {
  // Any earlier rights record is freed first, so repeated calls do not pile up records.
  delete Zam;
  Zam = new TZam();
  Zam->Load();
  // Values up to 1 are returned as they are; larger ones are reported and fall back to list 0.
  if (Zam->Z23 <= 1) return Zam->Z23;
  messageBoxes().show(
      MsgIcon::Warning, EditorCaption,
      QStringLiteral("В записи прав пользователя поле Z23 имеет недопустимое значение %1 "
                     "(ожидается 0 или 1). Подразделения будут выбираться из таблицы ZN.")
          .arg(Zam->Z23));
  return 0;
}

TSelectDialog* CreateSubdivisionDialog(int subdivisionList) {
  auto d = std::make_unique<TSelectDialog>(QStringLiteral("PODR"));
  d->setShowClearButton(false);
  d->setMultiSelect(false);
  d->setCaption(QStringLiteral("Укажите подразделение"));
  d->setKeyField(QStringLiteral("KOD"));
  d->setDisplayField(QStringLiteral("ZO1"));
  // Only 1 picks the second query and any other value picks the first, so the index always stays
  // inside the two-entry array.
  d->setSQLText(QString::fromLatin1(SubdivisionSQL[subdivisionList == 1 ? 1 : 0]));
  d->AddColumn(QStringLiteral("ZO1"), QStringLiteral("Подразделения"));
  d->setAutoFit(true);
  // release hands ownership to the caller; the unique_ptr frees the dialog only if a setter throws
  // before this point.
  return d.release();
}

TSelectDialog* CreateClassifierDialog() {
  auto d = std::make_unique<TSelectDialog>(QStringLiteral("KODKLA"));
  d->setShowClearButton(false);
  d->setMultiSelect(false);
  d->setCaption(QStringLiteral("Укажите событие из классификатора событий"));
  d->setKeyField(QStringLiteral("KODKLA"));
  d->setDisplayField(QStringLiteral("KODKL"));
  d->setSQLText(QStringLiteral("SELECT KODKLA, KODKL, NAMZAD FROM KLASSIF"));
  d->AddColumn(QStringLiteral("KODKL"), QStringLiteral("Код события"));
  d->AddColumn(QStringLiteral("NAMZAD"), QStringLiteral("Наименование"));
  d->setAutoFit(true);
  return d.release();
}

void FreeSelectDialog(TSelectDialog*& dialog) {
  delete dialog;
  dialog = nullptr;
}

bool ExecuteSubdivision(TSelectDialog& dialog, QString& name) {
  if (!dialog.Execute()) return false;
  name = dialog.ResultText();
  return true;
}

bool ExecuteClassifier(TSelectDialog& dialog, QString& code, QString& name) {
  if (!dialog.Execute()) return false;
  code = dialog.ResultText();
  // The name comes from the NAMZAD column of the selection form's query, which the SQL text
  // includes beside the displayed code.
  name = dialog.Form()->qSELECT->asString(QStringLiteral("NAMZAD"));
  return true;
}

}  // namespace tw
