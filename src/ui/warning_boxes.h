#pragma once
// The data layer's warnings shown as message boxes: a warning or information
// box with the caption and text given, an error through the default error report.
#include "db/warnings.h"

namespace tw {

class WarningBoxes final : public Warnings {
 public:
  void warn(WarningLevel level, const QString& caption, const QString& text) override;
  void error(const std::exception& e) override;
};

// Makes the data layer's warnings message boxes for the rest of the run.
void installWarningBoxes();

}  // namespace tw
