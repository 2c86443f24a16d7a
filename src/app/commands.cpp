/*
 * Binds each command routine of this build to its About box, editor or data-module function, and
 * display detection to haveDisplay, for RunTarnwick to call.
 */
#include "startup.h"

#include "db/unit_dm.h"
#include "editor/procedure_edit.h"
#include "ui/messages.h"
#include "ui/unit_splash.h"

namespace tw {

CommandRoutines defaultCommandRoutines() {
  CommandRoutines r;
  r.showAboutBox = [] { ShowAboutBox(); };
  r.editCurrentEvent = [] { EditCurrentEvent(); };
  r.dropNewEvent = [] { DropNewEvent(); };
  r.freeDataModule = [] { FreeDataModule(); };
  r.haveDisplay = [] { return haveDisplay(); };
  return r;
}

}  // namespace tw
