#include "command_line.h"

#include <algorithm>

#include "platform/error.h"

namespace tw {

const char* const Usage =
    "Usage:\n"
    "  tarnwick COMMAND\n"
    "      Runs COMMAND on the active page of the running drawing application\n"
    "      (Visio, on Windows), with the shape selected there as the current shape.\n"
    "  tarnwick --drawing FILE [--page PAGE] [--select SHAPE]... COMMAND\n"
    "      Runs COMMAND on a drawing file (.vsdx) and saves it when the command\n"
    "      changed it. A missing file becomes a new drawing with one page.\n"
    "  tarnwick --drawing FILE [--page PAGE] --list\n"
    "      Prints the page's events, one tab-separated line each; changes nothing.\n"
    "  tarnwick --help | --version\n"
    "  tarnwick --register | --unregister\n"
    "      Windows: adds the program's folder to Visio's add-on and stencil paths\n"
    "      of the current user, or takes it out again (the installer runs them).\n"
    "\n"
    "Commands (always the last argument):\n"
    "  1  show the About box\n"
    "  2  renumber the page's events by their position\n"
    "  6  edit the current event\n"
    "  7  place a new event on the page and edit it\n"
    "  Any other number does nothing.\n"
    "\n"
    "Options:\n"
    "  --drawing FILE  work on this drawing file instead of the drawing application\n"
    "  --page PAGE     the page, by name or by number from 1 (default: the first)\n"
    "  --select SHAPE  select a shape by ID or name before the command; may be\n"
    "                  given more than once, the first one is the current shape\n"
    "  --list          print the page's events instead of running a command\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the program's version and exit\n"
    "\n"
    "Commands 1, 6 and 7 show dialogs and need a display; command 2 does not.\n"
    "The settings file tarnwick.ini beside the program names the reference\n"
    "database (base, user, password).\n"
    "Exit code: 0 after a normal run, 1 when an error ends it.\n";

namespace {

[[noreturn]] void badOptions(const std::string& problem) {
  throw Error(errkind::kGeneral, problem + "\nUsage:\n" + FileModeUsage);
}

bool takesValue(const std::string& a) {
  return a == "--drawing" || a == "--page" || a == "--select";
}

// The file mode's options; `args` holds --drawing somewhere after the program.
FileMode parseFileMode(const std::vector<std::string>& args) {
  FileMode mode;
  bool haveDrawing = false;
  bool havePage = false;
  const std::size_t n = args.size();
  // Without --list, the last argument is the command number and no option's value.
  const bool list = std::find(args.begin() + 1, args.end(), "--list") != args.end();
  const std::size_t end = list ? n : n - 1;
  if (!list) {
    const bool lastIsValue = n >= 3 && takesValue(args[n - 2]);
    if (n < 2 || args[n - 1].rfind("--", 0) == 0 || lastIsValue)
      badOptions("The command number is missing: it is the last argument.");
  }
  std::size_t i = 1;
  auto value = [&](const std::string& option) -> const std::string& {
    const bool isOption = i + 1 < end && (takesValue(args[i + 1]) || args[i + 1] == "--list");
    if (i + 1 >= end || isOption) badOptions("The option " + option + " needs a value.");
    return args[++i];
  };
  for (; i < end; ++i) {
    const std::string& a = args[i];
    if (a == "--drawing") {
      if (haveDrawing) badOptions("The option --drawing is given twice.");
      mode.drawing = value(a);
      haveDrawing = true;
      if (mode.drawing.empty()) badOptions("The option --drawing needs a file name.");
    } else if (a == "--page") {
      if (havePage) badOptions("The option --page is given twice.");
      mode.page = value(a);
      havePage = true;
      if (mode.page.empty()) badOptions("The option --page needs a page name or number.");
    } else if (a == "--select") {
      mode.selects.push_back(value(a));
    } else if (a == "--list") {
      mode.list = true;
    } else if (list) {
      badOptions("With --list there is no command number; \"" + a + "\" is not an option.");
    } else {
      badOptions("\"" + a + "\" is not an option; only the last argument is the command number.");
    }
  }
  if (mode.list && !mode.selects.empty()) badOptions("The option --select has no use with --list.");
  return mode;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.size() < 2) {
    // With no argument the program's own path stands where the number should:
    // its conversion fails and names it.
    line.command = args.empty() ? std::string() : args.front();
    return line;
  }
  const auto given = [&](const char* option) {
    return std::find(args.begin() + 1, args.end(), option) != args.end();
  };
  line.help = given("--help") || given("-h");
  line.version = given("--version");
  if (line.help || line.version) return line;
  const bool reg = given("--register"), unreg = given("--unregister");
  if (reg || unreg) {
    if (args.size() != 2)
      throw Error(errkind::kGeneral,
                  std::string(reg ? "--register" : "--unregister") + " takes no other argument.");
    line.registration =
        reg ? CommandLine::Registration::Register : CommandLine::Registration::Unregister;
    return line;
  }
  if (given("--drawing")) {
    line.file = parseFileMode(args);
    if (line.file->list) return line;
  }
  line.command = args.back();
  return line;
}

}  // namespace tw
