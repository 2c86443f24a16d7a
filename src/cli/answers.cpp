#include "answers.h"

#include <ostream>
#include <string>

#include "cli/backends.h"
#include "cli/check_lines.h"
#include "platform/version/verinfo.h"

namespace tw {

namespace {

int printVersion(std::ostream& out, std::ostream& err) {
  const std::string version = GetExeVersion();
  if (version.empty()) {
    err << "tarnwick: the program's version block cannot be read.\n";
    return 1;
  }
  out << "tarnwick " << version << "\n" << std::flush;
  return out ? 0 : 1;
}

}  // namespace

std::optional<int> answerWithoutCommand(const CommandLine& line, std::ostream& out,
                                        std::ostream& err) {
  if (line.help) {
    out << Usage << std::flush;
    return out ? 0 : 1;
  }
  if (line.version) return printVersion(out, err);
  // The listing only reads the drawing: no command, no dialogs.
  if (line.file && line.file->list) return ListEvents(*line.file, out, err);
  // Nor does the check when it prints its findings.
  if (line.check && !line.check->dialog)
    return PrintNetworkCheck(*line.check, *chooseBackend(line), out, err);
  return std::nullopt;
}

}  // namespace tw
