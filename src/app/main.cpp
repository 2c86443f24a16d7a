// tarnwick: one command per run on the drawing application's active page.
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/answers.h"
#include "cli/backends.h"
#include "cli/command_line.h"
#include "app/check_dialog.h"
#include "app/qt_platform.h"
#include "app/registration.h"
#include "app/startup.h"
#ifdef _WIN32
#include "platform/com/console.h"
#endif
#include "platform/process/termination.h"
#include "ui/application.h"
#include "ui/messages.h"
#include "ui/warning_boxes.h"

int main(int argc, char** argv) {
  // Installed first, before any argument is read or any drawing is touched.
  tw::process::installTerminationHandlers();
#ifdef _WIN32
  const std::vector<std::string> args = tw::com::startUtf8Console();
#else
  const std::vector<std::string> args(argv, argv + argc);
#endif
  tw::CommandLine line;
  // A bad line is held here rather than reported at once, so that its report comes after the Qt
  // application and the warning boxes exist.
  std::exception_ptr badLine;
  try {
    line = tw::parseCommandLine(args);
  } catch (const std::exception&) {
    // Reported below like every other start-up error.
    badLine = std::current_exception();
  }
  if (!badLine) {
    // Lines answered without a command, and registration, end the run here before Qt or any
    // backend is made, so they need no display.
    if (const std::optional<int> code = tw::answerWithoutCommand(line, std::cout, std::cerr))
      return *code;
    if (line.registration == tw::CommandLine::Registration::Register)
      return tw::RegisterWithVisio();
    if (line.registration == tw::CommandLine::Registration::Unregister)
      return tw::UnregisterFromVisio();
  }

  // Must come before the Application below, because it sets the platform variable and the message
  // handler that Qt reads as it starts.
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
  // --check runs the dialog check in place of a numbered command.
  if (line.check) return tw::RunNetworkCheckDialog(*line.check, *backend);
  return tw::RunTarnwick(line, *backend, tw::defaultCommandRoutines());
}
