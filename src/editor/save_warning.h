#pragma once
// The editor's warning on "Сохранить" when the save would make the network
// wrong (a loop closed by a predecessor just marked, a predecessor planned
// later than the event): it names the events and lets the planner go back to
// the dialog, with nothing written, or save anyway.
#include <QMessageBox>
#include <QString>

#include "drawing/save_check.h"

namespace tw {

// The warning's text; `number` and `planned` are the event's fields.
QString SaveWarningText(const SaveConcerns& concerns, const QString& number,
                        const QString& planned);

// Asks the planner; true to save anyway. The box is "SaveWarning", its
// buttons "btnBACK" (the default, also Esc and the close box) and
// "btnSAVEANYWAY".
bool ConfirmSaveDespite(QWidget* parent, const SaveConcerns& concerns, const QString& number,
                        const QString& planned);

}  // namespace tw
