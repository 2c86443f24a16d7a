#include "warning_boxes.h"

#include "ui/messages.h"

namespace tw {

void WarningBoxes::warn(WarningLevel level, const QString& caption, const QString& text) {
  MsgIcon icon = MsgIcon::Information;
  switch (level) {
    case WarningLevel::Plain:
      icon = MsgIcon::None;
      break;
    case WarningLevel::Information:
      icon = MsgIcon::Information;
      break;
    case WarningLevel::Warning:
      icon = MsgIcon::Warning;
      break;
  }
  messageBoxes().show(icon, caption, text);
}

void WarningBoxes::error(const std::exception& e) {
  reportError(e);
}

void installWarningBoxes() {
  static WarningBoxes boxes;
  setWarnings(&boxes);
}

}  // namespace tw
