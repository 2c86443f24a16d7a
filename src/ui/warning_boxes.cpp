/*
 * Implements the data layer's Warnings: warnings go to the current message boxes, errors to
 * reportError.
 */
#include "warning_boxes.h"

#include "ui/messages.h"

namespace tw {

void WarningBoxes::warn(WarningLevel level, const QString& caption, const QString& text) {
  // Every level other than Warning shows an information icon.
  messageBoxes().show(level == WarningLevel::Warning ? MsgIcon::Warning : MsgIcon::Information,
                      caption, text);
}

void WarningBoxes::error(const std::exception& e) {
  reportError(e);
}

void installWarningBoxes() {
  static WarningBoxes boxes;
  setWarnings(&boxes);
}

}  // namespace tw
