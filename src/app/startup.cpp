#include "startup.h"

#include "drawing/events.h"
#include "drawing/renumber.h"
#include "platform/automation/strtoint.h"
#include "ui/messages.h"

namespace tw {

namespace {

void call(const std::function<void()>& f) {
  if (f) f();
}

void ReadSelection() {
  const AutoRef window = VisioApp.getRef("ActiveWindow");
  // A drawing application without a window has no selection to read.
  if (window.empty()) throw Error(errkind::kOle, "The drawing application has no active window.");
  if (window.getRef("Selection").get("Count").toInt() > 0)
    CurrentShape = window.getRef("Selection", {std::int32_t{1}});
}

}  // namespace

bool ShowsDialog(std::int32_t command) {
  return command == 1 || command == 6 || command == 7;
}

int RunTarnwick(const CommandLine& line, DrawingBackend& backend, const CommandRoutines& routines) {
  try {
    VisioApp = backend.attach();
    ReadSelection();
    const std::int32_t command = strToInt(line.command);
    // A modal dialog with nobody to see it would wait for ever.
    if (ShowsDialog(command) && routines.haveDisplay && !routines.haveDisplay())
      throw Error(errkind::kGeneral,
                  "no display: command " + std::to_string(command) + " shows a dialog");
    switch (command) {
      case 1:
        call(routines.showAboutBox);
        break;
      case 2:
        RenumberEvents();
        break;
      case 6:
        call(routines.editCurrentEvent);
        break;
      case 7:
        call(routines.dropNewEvent);
        break;
      default:
        // Any other number names no command: nothing runs and the run ends
        // normally, as the old program's did (the usage says so too).
        break;
    }
    call(routines.freeDataModule);
    VisioApp.reset();
    backend.finish(true);
    CurrentShape.reset();
    return 0;
  } catch (const std::exception& e) {
    reportError(e);
    // What the command changed stays, as in the drawing application itself.
    try {
      call(routines.freeDataModule);
      VisioApp.reset();
      CurrentShape.reset();
      backend.finish(false);
    } catch (const std::exception& again) {
      reportError(again);
    }
    return 1;
  }
}

}  // namespace tw
