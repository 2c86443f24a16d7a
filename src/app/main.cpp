// tarnwick: one command per run on the drawing application's active page.
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/backends.h"
#include "app/check_dialog.h"
#include "app/check_lines.h"
#include "app/command_line.h"
#include "app/qt_platform.h"
#include "app/registration.h"
#include "app/startup.h"
#ifdef _WIN32
#include "platform/com/console.h"
#endif
#include "platform/process/termination.h"
#include "platform/version/verinfo.h"
#include "ui/application.h"
#include "ui/messages.h"
#include "ui/warning_boxes.h"

namespace {

// --help and --version answer without a display or a drawing.
int printVersion() {
  const std::string version = tw::GetExeVersion();
  if (version.empty()) {
    std::cerr << "tarnwick: the program's version block cannot be read.\n";
    return 1;
  }
  std::cout << "tarnwick " << version << "\n" << std::flush;
  return std::cout ? 0 : 1;
}

int printUsage() {
  std::cout << tw::Usage << std::flush;
  return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  tw::process::installTerminationHandlers();
#ifdef _WIN32
  const std::vector<std::string> args = tw::com::startUtf8Console();
#else
  const std::vector<std::string> args(argv, argv + argc);
#endif
  tw::CommandLine line;
  std::exception_ptr badLine;
  try {
    line = tw::parseCommandLine(args);
  } catch (const std::exception&) {
    // Reported below like every other start-up error.
    badLine = std::current_exception();
  }
  if (!badLine) {
    if (line.help) return printUsage();
    if (line.version) return printVersion();
    if (line.registration == tw::CommandLine::Registration::Register)
      return tw::RegisterWithVisio();
    if (line.registration == tw::CommandLine::Registration::Unregister)
      return tw::UnregisterFromVisio();
    // The listing only reads the drawing: no command, no dialogs, no Qt.
    if (line.file && line.file->list) return tw::ListEvents(*line.file, std::cout, std::cerr);
    // Nor does the check when it prints its findings.
    if (line.check && !line.check->dialog)
      return tw::PrintNetworkCheck(*line.check, *tw::chooseBackend(line), std::cout, std::cerr);
  }

  tw::prepareQtPlatform();
  tw::Application app(argc, argv);
  // The data layer's warnings reach the user as message boxes.
  tw::installWarningBoxes();
  if (badLine) {
    try {
      std::rethrow_exception(badLine);
    } catch (const std::exception& e) {
      tw::reportError(e);
    }
    return 1;
  }
  const std::unique_ptr<tw::DrawingBackend> backend = tw::chooseBackend(line);
  if (line.check) return tw::RunNetworkCheckDialog(*line.check, *backend);
  return tw::RunTarnwick(line, *backend, tw::defaultCommandRoutines());
}
