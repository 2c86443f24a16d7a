#pragma once
// The command line, read once for the whole run: the drawing file and its
// options, the command number as written, or a question (--help, --version)
// that needs neither a drawing nor a display.
#include <optional>
#include <string>
#include <vector>

#include "drawing/network_check.h"

namespace tw {

// The file mode's options, all before the command number.
struct FileMode {
  std::string drawing;  // --drawing FILE
  std::string page;     // --page PAGE: a name or a 1-based index; "" for the first page
  std::vector<std::string> selects;  // --select SHAPE...: an ID or a shape name, in order
  bool list = false;                 // --list: print the page's events; no command number
};

// The network check's options.
struct CheckMode {
  std::optional<Date> today;  // --today YYYY-MM-DD; without it the computer's date
  bool dialog = false;        // --dialog: the findings in a dialog instead of lines
};

struct CommandLine {
  bool help = false;     // --help or -h: print Usage and run nothing
  bool version = false;  // --version: print the program's file version and run nothing
  // --register / --unregister (the Windows installer's steps): the program's
  // folder into Visio's search paths, or out of them; no command.
  enum class Registration { None, Register, Unregister };
  Registration registration = Registration::None;
  // --drawing FILE and its options; without it the live drawing application is used.
  std::optional<FileMode> file;
  // --check: the network check of the page instead of a command (the live
  // drawing application's active page without --drawing).
  std::optional<CheckMode> check;
  // The command number as written: the last argument, or the program's own
  // path when there is none. Start-up converts it after attaching, so that a
  // bad number is reported where it always was. Empty with --list and --check.
  std::string command;
};

// Quoted in the errors about the file mode's options.
inline constexpr const char* FileModeUsage =
    "tarnwick --drawing FILE [--page PAGE] [--select SHAPE]... COMMAND\n"
    "tarnwick --drawing FILE [--page PAGE] --list\n"
    "tarnwick [--drawing FILE [--page PAGE]] --check [--today YYYY-MM-DD] [--dialog]";

// What --help prints.
extern const char* const Usage;

// `args[0]` is the program. --help and --version win wherever they stand,
// then --register and --unregister (which take nothing else);
// otherwise, without --drawing only the last argument counts. Raises Error
// for file-mode options that make no sense.
CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace tw
