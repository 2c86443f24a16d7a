/*
 * Tests parseCommandLine, which turns an argument vector (program path first) into a single
 * CommandLine. That structure holds the help and version flags, an optional FileMode for a drawing
 * file, an optional check, a registration step and the command text. Three modes appear in the
 * cases: the live application, where the last argument is taken as the command without
 * interpretation; --drawing file mode with its own options; and --check on either a file or the
 * live application. Refused lines throw an Error whose text gives the reason, and in file mode the
 * usage text follows it.
 */
#include "cli/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/error.h"

namespace tw {
namespace {

using ::testing::HasSubstr;

// Puts the executable path in front, as argv[0], so the parser sees the layout of a real start.
std::vector<std::string> withProgram(const std::vector<std::string>& args) {
  std::vector<std::string> line{"/opt/tarnwick/tarnwick"};
  line.insert(line.end(), args.begin(), args.end());
  return line;
}

// In live mode the last argument is taken as it is, even "--list", or the program path when
// nothing follows it. An argument vector with no entries at all gives an empty command. Help and
// version win wherever they appear and clear the command. In file mode the options can come in any
// order: --select values collect in the order given, and --page names or numbers one page.
TEST(CommandLine, IsReadIntoOneStructure) {
  struct Case {
    std::vector<std::string> args;
    bool help;
    bool version;
    std::optional<FileMode> file;
    std::string command;
  };
  // The fields of FileMode are drawing, page, selects and list, as the comparisons below read
  // them. This one is x.vsdx with no page, no selects and list set.
  const FileMode listX{"x.vsdx", "", {}, true};
  const std::vector<Case> cases = {
      // The live drawing application: only the last argument counts.
      {{}, false, false, std::nullopt, "/opt/tarnwick/tarnwick"},
      {{"6"}, false, false, std::nullopt, "6"},
      {{"6", "2"}, false, false, std::nullopt, "2"},
      {{"--page", "2", "x"}, false, false, std::nullopt, "x"},
      {{"--list"}, false, false, std::nullopt, "--list"},
      // Questions win wherever they stand, even over options that make no sense.
      {{"--help"}, true, false, std::nullopt, ""},
      {{"-h"}, true, false, std::nullopt, ""},
      {{"6", "--help"}, true, false, std::nullopt, ""},
      {{"--drawing", "--help"}, true, false, std::nullopt, ""},
      {{"--version"}, false, true, std::nullopt, ""},
      {{"--help", "--version"}, true, true, std::nullopt, ""},
      // A drawing file.
      {{"--drawing", "x.vsdx", "2"}, false, false, FileMode{"x.vsdx", "", {}, false}, "2"},
      {{"--select", "1", "--page", "Лист 2", "--drawing", "x.vsdx", "--select", "Событие.2", "7"},
       false,
       false,
       FileMode{"x.vsdx", "Лист 2", {"1", "Событие.2"}, false},
       "7"},
      {{"--drawing", "x.vsdx", "--list"}, false, false, listX, ""},
      {{"--list", "--page", "3", "--drawing", "x.vsdx"},
       false,
       false,
       FileMode{"x.vsdx", "3", {}, true},
       ""},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    const CommandLine line = parseCommandLine(withProgram(c.args));
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.command, c.command);
    ASSERT_EQ(line.file.has_value(), c.file.has_value());
    // Fields are compared only when a file is expected. The assertion above already makes sure
    // both sides agree on whether one is present.
    if (!c.file) continue;
    EXPECT_EQ(line.file->drawing, c.file->drawing);
    EXPECT_EQ(line.file->page, c.file->page);
    EXPECT_EQ(line.file->selects, c.file->selects);
    EXPECT_EQ(line.file->list, c.file->list);
  }
  // A program started with no arguments at all, not even its own path.
  EXPECT_EQ(parseCommandLine({}).command, "");
}

// --register and --unregister must stand alone. Combined with a command, with file mode or with
// each other, they throw; only --help still overrides them.
TEST(CommandLine, TheInstallersStepsStandAlone) {
  using R = CommandLine::Registration;
  EXPECT_EQ(parseCommandLine(withProgram({"--register"})).registration, R::Register);
  EXPECT_EQ(parseCommandLine(withProgram({"--unregister"})).registration, R::Unregister);
  EXPECT_EQ(parseCommandLine(withProgram({"2"})).registration, R::None);
  EXPECT_TRUE(parseCommandLine(withProgram({"--register", "--help"})).help) << "help still wins";
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--register", "2"},
                                             {"--drawing", "x.vsdx", "--unregister"},
                                             {"--register", "--unregister"}})
    EXPECT_THROW(parseCommandLine(withProgram(args)), Error) << args.front() << " " << args.back();
}

// Each refusal is a kGeneral Error whose text has the reason, then "\nUsage:\n" and FileModeUsage.
// "--select 2" takes the 2 as the select value, so the command is then missing. An option is never
// taken as a value, which is why "--select --page" is refused. A second bare argument such as "6
// 2" is rejected as not an option.
TEST(CommandLine, FileOptionsThatMakeNoSenseAreRefusedWithTheUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"--drawing", "x.vsdx"}, "The command number is missing"},
      {{"--drawing", "x.vsdx", "--select"}, "The command number is missing"},
      {{"--drawing", "x.vsdx", "--select", "2"}, "The command number is missing"},
      {{"--drawing", "x.vsdx", "--select", "--page", "1", "2"}, "--select needs a value"},
      {{"--drawing", "", "2"}, "--drawing needs a file name"},
      {{"--drawing", "x.vsdx", "--page", "", "2"}, "--page needs a page name or number"},
      {{"--drawing", "x.vsdx", "--page", "1", "--page", "2", "6"}, "--page is given twice"},
      {{"--drawing", "x.vsdx", "6", "2"}, "\"6\" is not an option"},
      {{"--drawing", "x.vsdx", "--list", "2"}, "With --list there is no command number"},
      {{"--drawing", "x.vsdx", "--select", "1", "--list"}, "--select has no use with --list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      parseCommandLine(withProgram(c.args));
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), errkind::kGeneral);
      EXPECT_THAT(e.what(), HasSubstr(c.message));
      EXPECT_THAT(e.what(), HasSubstr(std::string("\nUsage:\n") + FileModeUsage));
    }
  }
}

// --check runs no command. It works either on a file given with --drawing, or on the live
// application, where leading arguments that start with a slash are passed over. In the live case
// the check options may also arrive joined in one space-separated argument. --today is parsed into
// a Date and --dialog sets a flag.
TEST(CommandLine, TheCheckTakesItsOptionsOnAFileOrOnTheLiveApplication) {
  struct Case {
    std::vector<std::string> args;
    bool file;
    std::optional<Date> today;
    bool dialog;
  };
  // The Date that the --today text in these cases must parse to.
  const Date day{2026, 3, 10};
  const std::vector<Case> cases = {
      {{"--drawing", "x.vsdx", "--check"}, true, std::nullopt, false},
      {{"--check", "--page", "2", "--drawing", "x.vsdx", "--today", "2026-03-10"},
       true,
       day,
       false},
      {{"--drawing", "x.vsdx", "--dialog", "--check"}, true, std::nullopt, true},
      // Visio's menu item: its own arguments first, ours after them.
      {{"/visio=0x1234", "/doc=1", "/page=1", "--check", "--dialog"}, false, std::nullopt, true},
      {{"--today", "2026-03-10", "--check"}, false, day, false},
      // ...or the menu item's arguments as one.
      {{"/visio=0x1234", "--check --dialog"}, false, std::nullopt, true},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    const CommandLine line = parseCommandLine(withProgram(c.args));
    ASSERT_TRUE(line.check.has_value());
    EXPECT_EQ(line.check->today, c.today);
    EXPECT_EQ(line.check->dialog, c.dialog);
    EXPECT_EQ(line.file.has_value(), c.file);
    EXPECT_EQ(line.command, "") << "no command runs";
  }
  // Without --check the options mean nothing on the live application, as before.
  EXPECT_EQ(parseCommandLine(withProgram({"--dialog", "2"})).command, "2");

  // These refusals cover a command or --list next to --check, options that only belong to --check
  // used without it, a --today that is missing, badly formatted or names a day that cannot exist,
  // and file options given to the live check.
  const std::vector<std::pair<std::vector<std::string>, const char*>> refused = {
      {{"--drawing", "x.vsdx", "--check", "2"}, "With --check there is no command number"},
      {{"--drawing", "x.vsdx", "--check", "--list"}, "--list and --check cannot be given together"},
      {{"--drawing", "x.vsdx", "--select", "1", "--check"}, "--select has no use with --check"},
      {{"--drawing", "x.vsdx", "--dialog", "2"}, "--dialog is only for --check"},
      {{"--drawing", "x.vsdx", "--today", "2026-03-10", "6"}, "--today is only for --check"},
      {{"--drawing", "x.vsdx", "--check", "--today", "10.03.2026"},
       "YYYY-MM-DD, not \"10.03.2026\""},
      {{"--drawing", "x.vsdx", "--check", "--today"}, "--today needs a value"},
      {{"--check", "--today", "2026-02-30"}, "YYYY-MM-DD"},
      {{"--check", "--today"}, "--today needs a value"},
      {{"--check", "--page", "2"}, "\"--page\" is not an option of --check without --drawing"},
  };
  // Only the reason is checked here, not the error kind or the usage text.
  for (const auto& [args, message] : refused) {
    SCOPED_TRACE(message);
    try {
      parseCommandLine(withProgram(args));
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), HasSubstr(message));
    }
  }
}

}  // namespace
}  // namespace tw
