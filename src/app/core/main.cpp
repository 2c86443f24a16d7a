// tarnwick without dialogs (the MinGW build): one command per run on live
// Visio over COM, or on a drawing file with --drawing. Command 2 works; 1, 6
// and 7 need the full program.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/backends.h"
#include "app/command_line.h"
#include "app/report.h"
#include "app/startup.h"
#include "platform/com/console.h"
#include "platform/error.h"
#include "platform/process/termination.h"
#include "platform/version/verinfo.h"

namespace {

[[noreturn]] void noDialogs(int command) {
  throw tw::Error(tw::errkind::kGeneral, "This build has no dialogs: command " +
                                             std::to_string(command) + " needs the full program.");
}

}  // namespace

int main() {
  const std::vector<std::string> args = tw::com::startUtf8Console();
  // Ctrl+C while a drawing file is saved waits for the save to finish.
  tw::process::installTerminationHandlers();

  tw::CommandLine line;
  try {
    line = tw::parseCommandLine(args);
  } catch (const std::exception& e) {
    tw::reportError(e);
    return 1;
  }
  if (line.help) {
    std::fwrite(tw::Usage, 1, std::strlen(tw::Usage), stdout);
    std::fputc('\n', stdout);
    return 0;
  }
  if (line.version) {
    const std::string v = tw::GetExeVersion() + "\n";
    std::fwrite(v.data(), 1, v.size(), stdout);
    return 0;
  }
  if (line.file && line.file->list) return tw::ListEvents(*line.file, std::cout, std::cerr);

  std::unique_ptr<tw::DrawingBackend> backend;
  try {
    backend = tw::chooseBackend(line);
  } catch (const std::exception& e) {
    tw::reportError(e);
    return 1;
  }
  tw::CommandRoutines routines;
  routines.showAboutBox = [] { noDialogs(1); };
  routines.editCurrentEvent = [] { noDialogs(6); };
  routines.dropNewEvent = [] { noDialogs(7); };
  return tw::RunTarnwick(line, *backend, routines);
}
