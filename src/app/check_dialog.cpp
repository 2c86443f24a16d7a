/*
 * Runs the network check on the active page of the attached drawing and shows the findings in a
 * dialog. The backend is finished after the dialog closes, or with false on any error; a failure
 * of that finish is reported as well.
 */
#include "check_dialog.h"

#include "cli/check_lines.h"
#include "drawing/network.h"
#include "editor/network_check_dialog.h"
#include "platform/error.h"
#include "ui/messages.h"

namespace tw {

int RunNetworkCheckDialog(const CheckMode& mode, DrawingBackend& backend) {
  try {
    // A modal dialog with nobody to see it would wait for ever.
    if (!haveDisplay()) throw Error(errkind::kGeneral, "no display: --dialog shows a dialog");
    const AutoRef app = backend.attach();
    const AutoRef page = app.getRef("ActivePage");
    std::vector<Finding> findings = CheckNetwork(ReadPageNetwork(page), CheckDay(mode));
    const bool found = !findings.empty();
    ShowNetworkCheck(app, page, std::move(findings));
    backend.finish(true);
    return found ? kExitFindings : 0;
  } catch (const std::exception& e) {
    reportError(e);
    try {
      backend.finish(false);
    } catch (const std::exception& again) {
      reportError(again);
    }
    return 1;
  }
}

}  // namespace tw
