#pragma once
// One step in the drawing application's Undo list for what one command
// changes, with the screen held still while the changes are made. An
// external program's changes otherwise reach Visio's Undo list one call at a
// time (and Visio keeps only the last 20 units), and every change redraws.
#include <cstdint>
#include <string_view>

#include "platform/automation/automation.h"

namespace tw {

// The names the planner sees in Visio's Undo menu.
inline constexpr std::string_view RenumberStepName = "Перенумерация событий";
inline constexpr std::string_view EditStepName = "Изменение события";
inline constexpr std::string_view NewEventStepName = "Новое событие";

// Opens an undo scope (BeginUndoScope) and turns screen updating off; end()
// turns it back to what it was and ends the scope, committed. On an error's
// way out the destructor does the same: the changes made before the error
// stay and form the one step, and a failure of these closing calls gives way
// to the error that is already on its way. An application that does not know
// the members is served without them. Steps nest: a step opened inside
// another becomes part of it in the Undo list.
class UndoStep {
 public:
  UndoStep(AutoRef application, std::string_view name);
  ~UndoStep();
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

  // Screen updating back to what it was, while the scope stays open: before
  // a dialog is shown in the middle of the step.
  void showScreen();
  // Hides the screen again after showScreen().
  void holdScreen();
  // Screen updating back, then the scope ended and committed; raises what fails.
  void end();

 private:
  void endScope();
  // On the way out of an error: the first error is the one to report.
  void endQuietly() noexcept;

  AutoRef app_;
  bool scopeOpen_ = false;
  std::int32_t scopeId_ = 0;
  bool screenHeld_ = false;
  Variant screenWas_;
};

}  // namespace tw
