#pragma once
// --check --dialog, what Visio's menu item "Проверить сеть..." runs: the
// page checked and its findings shown in the check's dialog.
#include "cli/command_line.h"
#include "platform/automation/backend.h"

namespace tw {

// Checks the page of `backend` and shows the findings; returns 0 when there
// were none, kExitFindings when there were, 1 when an error ended the run
// (reported as every start-up error is). Needs a display: without one it
// ends with that error before reading anything.
int RunNetworkCheckDialog(const CheckMode& mode, DrawingBackend& backend);

}  // namespace tw
