#include "qt_platform.h"

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>

namespace tw {

namespace {

QtMessageHandler qtHandler = nullptr;

// Only that one notice: every other message, the runtime folder's real
// problems (wrong owner, cannot be made) included, goes on as before.
void filterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const bool defaultCategory =
      context.category == nullptr || std::strcmp(context.category, "default") == 0;
  if (type == QtWarningMsg && defaultCategory &&
      message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  if (qtHandler) qtHandler(type, context, message);
}

}  // namespace

void prepareQtPlatform() {
#ifndef _WIN32
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    // An X display that cannot be reached (a server gone, a session without
    // forwarding) would make Qt abort; falling back to the minimal platform
    // lets the run end as it would without a display, Qt's reason printed.
    setenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") == nullptr ? "minimal" : "xcb;minimal", 1);
  }
#endif
  static bool installed = false;
  if (installed) return;
  installed = true;
  qtHandler = qInstallMessageHandler(filterQtMessages);
}

}  // namespace tw
