#pragma once
// The data layer's warnings, recorded instead of shown. An error is kept as
// the application's report would word it: "<kind>: <message>".
#include <QString>
#include <vector>

#include "db/warnings.h"
#include "platform/error.h"

namespace tw::test {

class RecordingWarnings : public Warnings {
 public:
  enum class Kind { Plain, Information, Warning, Error };
  struct Entry {
    Kind kind;
    QString caption, text;
  };
  std::vector<Entry> shown;

  void warn(WarningLevel level, const QString& caption, const QString& text) override {
    const Kind kind = level == WarningLevel::Warning       ? Kind::Warning
                      : level == WarningLevel::Information ? Kind::Information
                                                           : Kind::Plain;
    shown.push_back({kind, caption, text});
  }
  void error(const std::exception& e) override {
    shown.push_back({Kind::Error, QString(),
                     QString::fromStdString(errorKind(e)) + QStringLiteral(": ") +
                         QString::fromUtf8(e.what())});
  }
};

}  // namespace tw::test
