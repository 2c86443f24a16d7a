#pragma once
// The event editor's caption: its window's title and that of the boxes it shows.
#include <QString>

namespace tw {

inline const QString EditorCaption = QStringLiteral("Редактор события");

}  // namespace tw
