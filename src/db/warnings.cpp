#include "warnings.h"

#include <cstdio>

#include "platform/error.h"

namespace tw {

namespace {

// Without an application to show them, nothing the user must read is lost.
class StderrWarnings final : public Warnings {
 public:
  void warn(WarningLevel, const QString& caption, const QString& text) override {
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
  }
  void error(const std::exception& e) override { printErrorLine(e); }
};

StderrWarnings stderrWarnings;
Warnings* current = nullptr;

}  // namespace

Warnings& warnings() {
  return current ? *current : stderrWarnings;
}

void setWarnings(Warnings* w) {
  current = w;
}

}  // namespace tw
