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
    endQuietly();
    throw;
  }
}

UndoStep::~UndoStep() {
  try {
    showScreen();
  } catch (...) {
  }
  endQuietly();
}

void UndoStep::endQuietly() noexcept {
  try {
    endScope();
  } catch (...) {
  }
}

void UndoStep::endScope() {
  if (!scopeOpen_) return;
  scopeOpen_ = false;  // a failed end is not tried again
  app_.call("EndUndoScope", {scopeId_, true});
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
  endScope();
}

}  // namespace tw
