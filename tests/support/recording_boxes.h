#pragma once
// Message boxes that are recorded instead of shown; a test installs them with
// setMessageBoxes and restores the real ones when it ends.
#include <QString>
#include <vector>

#include "ui/messages.h"

namespace tw::test {

class RecordingBoxes : public MessageBoxes {
 public:
  struct Box {
    MsgIcon icon;
    QString caption, text;
  };
  std::vector<Box> shown;

  void show(MsgIcon icon, const QString& caption, const QString& text) override {
    shown.push_back({icon, caption, text});
  }
  int count(MsgIcon icon) const {
    int n = 0;
    for (const auto& b : shown) n += b.icon == icon;
    return n;
  }
};

}  // namespace tw::test
