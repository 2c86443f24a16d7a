/*
 * Turns the argument list into one CommandLine, trying each reading in order: --help or --version
 * anywhere, then --register or --unregister standing alone, then the file mode when --drawing is
 * present, then the live check when --check is among the blank-split words, and otherwise the last
 * argument as the command. The file-mode scan shares its index with a `value` lambda that consumes
 * an option's value by advancing that index. The check's options are gathered in CheckOptions
 * during the scan and validated only afterwards, so their order on the line does not matter. Every
 * misuse throws Error through badOptions.
 */
#include "command_line.h"

#include <algorithm>

#include "platform/error.h"

namespace tw {

// Printed unchanged by --help; the exit codes at its end are the 1 returned on errors and
// kExitFindings for a check that found something.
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
    "  tarnwick [--drawing FILE [--page PAGE]] --check [--today YYYY-MM-DD] [--dialog]\n"
    "      Checks the page's network (without --drawing the active page of the\n"
    "      drawing application) and prints one line per finding: loops, dates\n"
    "      out of order, late events, repeated or missing numbers, loose\n"
    "      connectors, values the editor cannot read. Changes nothing.\n"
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
    "  --check         check the page's network instead of running a command\n"
    "  --today DATE    the day that decides which events are late (YYYY-MM-DD;\n"
    "                  default: the computer's date)\n"
    "  --dialog        show the findings in a dialog, where a double-click selects\n"
    "                  a finding's shapes in the drawing (Visio's menu item does this)\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the program's version and exit\n"
    "\n"
    "Commands 1, 6 and 7 show dialogs and need a display; command 2 does not.\n"
    "The settings file tarnwick.ini beside the program names the reference\n"
    "database (base, user, password).\n"
    "Exit code: 0 after a normal run, 1 when an error ends it; --check ends\n"
    "with 2 when it found something (0 when the network is in order).\n";

namespace {

// Being [[noreturn]], it can end any branch. Every message gets FileModeUsage appended, including
// the errors of the live check.
[[noreturn]] void badOptions(const std::string& problem) {
  throw Error(errkind::kGeneral, problem + "\nUsage:\n" + FileModeUsage);
}

// These four options consume the following argument. The same list serves `value`, which refuses
// to take one of them as another option's value.
bool takesValue(const std::string& a) {
  return a == "--drawing" || a == "--page" || a == "--select" || a == "--today";
}

// These options take no value. Together with takesValue they form the set of words that `value`
// will not accept as a value.
bool isFlag(const std::string& a) {
  return a == "--list" || a == "--check" || a == "--dialog";
}

// The check's options as they were found on the line; checked once all are read.
struct CheckOptions {
  bool check = false;
  bool dialog = false;
  bool haveToday = false;
  std::string today;

  // Takes `a` (and its value from `value`) when it is one of the check's options.
  template <class Value>
  bool take(const std::string& a, Value&& value) {
    // `value` is a callable that returns the option's value and advances the caller's index. Only
    // --today calls it, so --check and --dialog consume nothing.
    if (a == "--check") {
      check = true;
    } else if (a == "--dialog") {
      dialog = true;
    } else if (a == "--today") {
      // A second --today is refused at once. A repeated --check or --dialog just sets its flag
      // again.
      if (haveToday) badOptions("The option --today is given twice.");
      today = value(a);
      haveToday = true;
    } else {
      return false;
    }
    return true;
  }

  std::optional<CheckMode> mode() const {
    // --today and --dialog given without --check are refused before nullopt can mean "no check".
    // So a stray --dialog is an error, not something silently ignored.
    for (const auto& [given, option] : {std::pair{haveToday, "--today"}, {dialog, "--dialog"}})
      if (given && !check)
        badOptions(std::string("The option ") + option + " is only for --check.");
    if (!check) return std::nullopt;
    CheckMode m;
    m.dialog = dialog;
    if (haveToday) {
      // A value that ParseIsoDate cannot read is refused here, quoted as it was given.
      m.today = ParseIsoDate(today);
      if (!m.today)
        badOptions("The option --today needs a date as YYYY-MM-DD, not \"" + today + "\".");
    }
    return m;
  }
};

// The file mode's options; `args` holds --drawing somewhere after the program.
FileMode parseFileMode(const std::vector<std::string>& args, std::optional<CheckMode>& check) {
  FileMode mode;
  CheckOptions checkOptions;
  bool haveDrawing = false;
  bool havePage = false;
  const std::size_t n = args.size();
  // Without --list or --check, the last argument is the command number and no option's value.
  const bool list = std::find(args.begin() + 1, args.end(), "--list") != args.end();
  // Both are searched over the whole line before the scan, because together they decide whether
  // the last argument is the command number or an option.
  const bool checking = std::find(args.begin() + 1, args.end(), "--check") != args.end();
  if (list && checking) badOptions("The options --list and --check cannot be given together.");
  const bool noCommand = list || checking;
  // `end` leaves the command number out of the scan. For example, {prog, --drawing, a.vsdx, 2}
  // gives n=4 and end=3, so the loop reads indices 1 and 2, and parseCommandLine later takes "2"
  // with args.back().
  const std::size_t end = noCommand ? n : n - 1;
  if (!noCommand) {
    // The last argument cannot be the command when it starts with "--" or is the value of a value
    // option. For example, {prog, --drawing, 7} gives n=3 with args[1] being --drawing, so the
    // error reports the missing command number, not a missing file.
    const bool lastIsValue = n >= 3 && takesValue(args[n - 2]);
    if (n < 2 || args[n - 1].rfind("--", 0) == 0 || lastIsValue)
      badOptions("The command number is missing: it is the last argument.");
  }
  std::size_t i = 1;
  // This lambda shares `i` with the loop. It refuses when the next index reaches `end` or holds
  // one of the options, and otherwise steps `i` onto the value. For example, with {prog,
  // --drawing, --list} and end=3, at i=1 isFlag("--list") triggers "needs a value".
  auto value = [&](const std::string& option) -> const std::string& {
    const bool isOption = i + 1 < end && (takesValue(args[i + 1]) || isFlag(args[i + 1]));
    if (i + 1 >= end || isOption) badOptions("The option " + option + " needs a value.");
    return args[++i];
  };
  for (; i < end; ++i) {
    const std::string& a = args[i];
    if (a == "--drawing") {
      if (haveDrawing) badOptions("The option --drawing is given twice.");
      mode.drawing = value(a);
      haveDrawing = true;
      // The empty test comes after the value is taken, so --drawing "" gets its own message rather
      // than "needs a value".
      if (mode.drawing.empty()) badOptions("The option --drawing needs a file name.");
    } else if (a == "--page") {
      if (havePage) badOptions("The option --page is given twice.");
      mode.page = value(a);
      havePage = true;
      if (mode.page.empty()) badOptions("The option --page needs a page name or number.");
    } else if (a == "--select") {
      // --select may repeat; the values are kept in the order given.
      mode.selects.push_back(value(a));
    } else if (a == "--list") {
      // The search above already decided list mode; this only records the flag on the returned
      // mode.
      mode.list = true;
    } else if (checkOptions.take(a, value)) {
      // one of the check's options, checked once all are read
    } else if (noCommand) {
      // In list or check mode, no argument may be left unclaimed, since there is no command number
      // to absorb it.
      badOptions(std::string("With ") + (list ? "--list" : "--check") +
                 " there is no command number; \"" + a + "\" is not an option.");
    } else {
      badOptions("\"" + a + "\" is not an option; only the last argument is the command number.");
    }
  }
  // These are tested after the loop because --select and --list or --check may stand in any order.
  if (mode.list && !mode.selects.empty()) badOptions("The option --select has no use with --list.");
  check = checkOptions.mode();
  if (check && !mode.selects.empty()) badOptions("The option --select has no use with --check.");
  return mode;
}

// The arguments after the program split at blanks: a menu item's arguments
// ("--check --dialog") may reach the program as one.
std::vector<std::string> words(const std::vector<std::string>& args) {
  // The program's path is copied first, unsplit.
  std::vector<std::string> out(args.begin(), args.begin() + 1);
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::size_t start = 0;
    // Splits at single blanks. Because of `blank > start`, runs of blanks make no empty words:
    // "--check  --dialog" yields "--check" (blank at 7), skips the blank at 8, and the rest
    // "--dialog" is added below.
    for (std::size_t blank; (blank = a.find(' ', start)) != std::string::npos; start = blank + 1)
      if (blank > start) out.push_back(a.substr(start, blank - start));
    // The piece after the last blank is kept when non-empty, and an empty argument stays as one
    // empty word. "a " therefore yields only "a".
    if (start < a.size() || a.empty()) out.push_back(a.substr(start));
  }
  return out;
}

// The check on the live drawing application: the check's options wherever
// they stand; arguments that are no options of ours are the drawing
// application's own (as before a command number) and are passed over.
CheckMode parseLiveCheck(const std::vector<std::string>& args) {
  CheckOptions options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // The lambda is rebuilt on each pass, capturing the loop's `i`, so stepping onto the value
    // makes the loop's ++i skip it.
    auto value = [&](const std::string& option) -> const std::string& {
      if (i + 1 >= args.size() || takesValue(args[i + 1]) || isFlag(args[i + 1]))
        badOptions("The option " + option + " needs a value.");
      return args[++i];
    };
    const std::string& a = args[i];
    if (options.take(a, value)) continue;
    // Words without "--" pass silently, but an unknown "--" option is refused.
    if (a.rfind("--", 0) == 0)
      badOptions("\"" + a + "\" is not an option of --check without --drawing.");
  }
  // mode() returns a value here because parseCommandLine calls this only when --check is among the
  // words, and take has set `check`.
  return *options.mode();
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
  // These are searched among the unsplit arguments and win over everything else on the line.
  line.help = given("--help") || given("-h");
  line.version = given("--version");
  if (line.help || line.version) return line;
  const bool reg = given("--register"), unreg = given("--unregister");
  if (reg || unreg) {
    // Exactly the program and the one option are allowed.
    if (args.size() != 2)
      throw Error(errkind::kGeneral,
                  std::string(reg ? "--register" : "--unregister") + " takes no other argument.");
    line.registration =
        reg ? CommandLine::Registration::Register : CommandLine::Registration::Unregister;
    return line;
  }
  // --drawing is looked for only in the unsplit arguments; the blank splitting serves only the
  // live check.
  if (given("--drawing")) {
    line.file = parseFileMode(args, line.check);
    // A file-mode command falls through, so its number is taken as the last argument below.
    if (line.file->list || line.check) return line;
  } else if (const auto live = words(args);
             std::find(live.begin() + 1, live.end(), "--check") != live.end()) {
    line.check = parseLiveCheck(live);
    return line;
  }
  // Kept as written even when it is no number; it is converted only after attaching.
  line.command = args.back();
  return line;
}

}  // namespace tw
