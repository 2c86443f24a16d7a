#include "undo_step.h"

#include <string>

namespace tw {

UndoStep::UndoStep(AutoRef application, std::string_view name) : app_(std::move(application)) {
  try {
    scopeId_ = app_.call("BeginUndoScope", {std::string(name)}).toInt();
    scopeOpen_ = true;
  } catch (const UnknownMember&) {
    // Without undo scopes the changes reach the Undo list one by one, as before.
  }
  try {
    holdScreen();
  } catch (...) {
    if (scopeOpen_) {
      scopeOpen_ = false;
      try {
        app_.call("EndUndoScope", {scopeId_, true});
      } catch (...) {
      }
    }
    throw;
  }
}

UndoStep::~UndoStep() {
  try {
    showScreen();
  } catch (...) {
  }
  if (scopeOpen_) {
    scopeOpen_ = false;
    try {
      app_.call("EndUndoScope", {scopeId_, true});
    } catch (...) {
    }
  }
}

void UndoStep::holdScreen() {
  if (screenHeld_) return;
  Variant was;
  try {
    was = app_.get("ScreenUpdating");
  } catch (const UnknownMember&) {
    return;
  }
  // Already off: someone else holds it, and it stays as they left it.
  if (!was.toBool()) return;
  app_.put("ScreenUpdating", false);
  screenWas_ = was;
  screenHeld_ = true;
}

void UndoStep::showScreen() {
  if (!screenHeld_) return;
  screenHeld_ = false;  // a failed restore is not tried again
  app_.put("ScreenUpdating", screenWas_);
}

void UndoStep::end() {
  showScreen();
  if (!scopeOpen_) return;
  scopeOpen_ = false;
  app_.call("EndUndoScope", {scopeId_, true});
}

}  // namespace tw
