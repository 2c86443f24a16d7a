#pragma once
// The process entry without the process: attach, read the selection, convert
// the command number, dispatch, shut down; returns the exit code.
#include <cstdint>
#include <functional>

#include "cli/command_line.h"
#include "platform/automation/backend.h"

namespace tw {

// The entry routines of the commands that live outside the drawing core.
struct CommandRoutines {
  std::function<void()> showAboutBox;      // 1
  std::function<void()> editCurrentEvent;  // 6
  std::function<void()> dropNewEvent;      // 7
  std::function<void()> freeDataModule;    // shutdown: frees dmMAIN if one was made
  // Whether a dialog can be shown; without it a command that shows one ends
  // with an error before it changes anything. Unset: always.
  std::function<bool()> haveDisplay;
};

// The routines of this build (the About box, the editor, the data module).
CommandRoutines defaultCommandRoutines();

// Commands 1, 6 and 7 show a dialog.
bool ShowsDialog(std::int32_t command);

// Runs `line.command` on the drawing of `backend`. Errors are reported
// through the default error report and give exit code 1.
int RunTarnwick(const CommandLine& line, DrawingBackend& backend, const CommandRoutines& routines);

}  // namespace tw
