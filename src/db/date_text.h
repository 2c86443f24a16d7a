#pragma once
// How a date from the reference database reads, wherever it is shown (the
// query's text of a value, the pickers' grid): day, month and year as the old
// program wrote them, and the time only when it is not midnight.
#include <QDateTime>
#include <QString>

namespace tw {

inline QString dateText(const QDate& date) {
  return date.toString(QStringLiteral("dd.MM.yyyy"));
}

inline QString dateText(const QDateTime& dt) {
  return dt.time() == QTime(0, 0) ? dateText(dt.date())
                                  : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

}  // namespace tw
