/*
 * Builds and shows the warning the editor raises before a save that would leave errors in the
 * network. SaveWarningText writes one paragraph per loop and one per predecessor planned later
 * than the event, and names each event by its number and name. ConfirmSaveDespite puts that text
 * in a message box with a back button and a save-anyway button, and reports which one closed it.
 */
#include "save_warning.h"

#include <QPushButton>

namespace tw {

namespace {

QString fromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString named(const FindingShape& s) {
  // An event with no number is named by its id instead; for example, id 12 with no number gives
  // "#12 «name»".
  const QString number = s.number.empty() ? QStringLiteral("#%1").arg(s.id) : fromUtf8(s.number);
  return QStringLiteral("%1 «%2»").arg(number, fromUtf8(s.name));
}

}  // namespace

QString SaveWarningText(const SaveConcerns& concerns, const QString& number,
                        const QString& planned) {
  // With an empty number field, the text uses a phrase for this event in place of a number.
  const QString self = number.isEmpty() ? QStringLiteral("это событие") : number;
  QString text = QStringLiteral("После сохранения в сети будут ошибки.\n");
  for (const std::vector<FindingShape>& loop : concerns.loops) {
    // The path runs from this event to the predecessor just marked; the new
    // link closes it.
    QStringList path{self};
    // Index 0 is skipped and replaced by self, so the edited event shows its field value. The path
    // then ends at self again, so a loop [E, A, B] reads "self → A → B → self".
    for (std::size_t i = 1; i < loop.size(); ++i) path << named(loop[i]);
    path << self;
    text += QStringLiteral(
                "\nПетля: %1. Событие %2 отмечено как предшествующее, но само "
                "следует за событием %3.\n")
                .arg(path.join(QStringLiteral(" → ")), named(loop.back()), self);
  }
  for (const SaveConcerns::LaterPredecessor& p : concerns.later)
    text += QStringLiteral(
                "\nПлановая дата события %1 (%2) раньше плановой даты "
                "предшествующего события %3 (%4).\n")
                .arg(self, planned, named(p.predecessor), fromUtf8(p.plannedDate));
  return text + QStringLiteral("\nВернуться к редактированию или сохранить как есть?");
}

bool ConfirmSaveDespite(QWidget* parent, const SaveConcerns& concerns, const QString& number,
                        const QString& planned) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Предупреждение"),
                  SaveWarningText(concerns, number, planned), QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("SaveWarning"));
  QPushButton* back = box.addButton(QStringLiteral("Вернуться"), QMessageBox::RejectRole);
  back->setObjectName(QStringLiteral("btnBACK"));
  QPushButton* save = box.addButton(QStringLiteral("Сохранить как есть"), QMessageBox::AcceptRole);
  save->setObjectName(QStringLiteral("btnSAVEANYWAY"));
  box.setDefaultButton(back);
  box.setEscapeButton(back);
  box.exec();
  // Esc and the close box both count as the back button, so only a click on the save button
  // returns true.
  return box.clickedButton() == save;
}

}  // namespace tw
