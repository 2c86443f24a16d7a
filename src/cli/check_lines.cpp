// The network check's lines for scripts and planners without Visio.
#include "check_lines.h"

#include <ctime>
#include <ostream>

#include "drawing/network.h"
#include "platform/error.h"

namespace tw {

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The reentrant variants fill `local` without touching a shared static buffer; tm_year counts
  // from 1900 and tm_mon from 0, hence the offsets in the result.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Date CheckDay(const CheckMode& mode) {
  return mode.today ? *mode.today : Today();
}

int PrintNetworkCheck(const CheckMode& mode, DrawingBackend& backend, std::ostream& out,
                      std::ostream& err) {
  try {
    const AutoRef app = backend.attach();
    const std::vector<Finding> findings =
        CheckNetwork(ReadPageNetwork(app.getRef("ActivePage")), CheckDay(mode));
    // The backend is finished before anything is printed, so a failing output stream below still
    // ends in exit code 1 through the catch, after finish has run.
    backend.finish(true);
    for (const Finding& f : findings) out << FindingLine(f) << '\n';
    out.flush();
    if (!out) throw Error(errkind::kFile, "The findings could not be written.");
    // Any finding at all, of whatever kind, gives kExitFindings.
    return findings.empty() ? 0 : kExitFindings;
  } catch (const std::exception& e) {
    err << errorLine(e);
    return 1;
  }
}

}  // namespace tw
