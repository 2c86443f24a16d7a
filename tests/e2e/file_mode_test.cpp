// Runs the tarnwick executable on drawing files, as a planner would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/vsdx/package.h"
#include "zip_fixture.h"
#include "samples.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace tw::vsdx::testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using tw::test::kSamples;

// rc stays -1 when the process did not exit normally.
struct Outcome {
  int rc = -1;
  std::string out;
  std::string err;
};

// Wraps s in single quotes for the shell; each ' inside becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// Runs programs through the shell inside a temporary folder and collects their exit code and both
// output streams.
class FileMode : public ::testing::Test {
 protected:
  // Runs without a display; `env` adds to env's arguments ("NAME=value", or
  // "-u", "NAME"); a run longer than `timeout` seconds is killed (exit code 124).
  Outcome run(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env = {}, int timeout = 0) const {
    // env -u strips the display variables, so there is no display unless an `env` entry sets one
    // again.
    std::string cmd =
        "cd " + quote(dir_.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
    // These entries come after the -u options, so "QT_QPA_PLATFORM=minimal" sets the variable
    // back.
    for (const auto& e : env) cmd += " " + quote(e);
    // timeout sends TERM after the limit and KILL five seconds later; a run that times out exits
    // with 124.
    if (timeout > 0) cmd += " timeout -k 5 " + std::to_string(timeout);
    cmd += " " + quote(program);
    for (const auto& a : args) cmd += " " + quote(a);
    const std::string out = (dir_ / ".out").string();
    const std::string err = (dir_ / ".err").string();
    // Both streams go to files in the folder the command runs in.
    cmd += " >" + quote(out) + " 2>" + quote(err);
    Outcome r;
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status; a run ended by a signal gives -1.
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    // The output files are removed here, so the tests' folder listings see only what the program
    // left.
    fs::remove(out);
    fs::remove(err);
    return r;
  }
  // The tarnwick under test, with a 60-second limit.
  Outcome tarnwick(const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}) const {
    return run(TW_TARNWICK, args, env, 60);
  }
  // Names resolve in the temporary folder, where run also starts.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Builds the demo plan with the make-plan tool; a failure is reported, but the path is returned
  // anyway.
  std::string makePlan(const std::string& name) const {
    const Outcome r = run(TW_MAKEPLAN, {path(name)});
    EXPECT_EQ(r.rc, 0) << r.err;
    return path(name);
  }
  std::vector<std::string> listing() const { return tmp_.names(); }
  tw::test::TempFolder tmp_{"tw_e2e"};
  const fs::path& dir_ = tmp_.path();
};

// Tab-separated rows after the two heading lines. Every tab ends a cell, so "a\t\tb" gives {"a",
// "", "b"}, and a trailing tab gives an empty last cell.
std::vector<std::vector<std::string>> rowsOf(const std::string& listing) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(listing);
  std::string line;
  std::getline(in, line);  // heading: file and page
  std::getline(in, line);  // column titles
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      cells.push_back(line.substr(start, tab - start));
    // What follows the last tab, or the whole line when there is no tab.
    cells.push_back(line.substr(start));
    rows.push_back(cells);
  }
  return rows;
}

// Zip entries keyed by name, so two saves can be compared part by part.
std::map<std::string, std::string> entriesOf(const std::string& file) {
  std::map<std::string, std::string> m;
  for (auto& [n, b] : readZip(readFile(file))) m[n] = b;
  return m;
}

}  // namespace

// The demo plan lists 12 events in rows of 11 cells: cell 2 is the number, cells 3 to 9 must stay
// as they were, and cell 10 lists predecessors by number.
TEST_F(FileMode, RenumberingTheDemoPlanChangesOnlyItsPage) {
  const std::string plan = makePlan("plan.vsdx");
  const Outcome before = tarnwick({"--drawing", plan, "--list"});
  ASSERT_EQ(before.rc, 0) << before.err;
  const auto rowsBefore = rowsOf(before.out);
  ASSERT_EQ(rowsBefore.size(), 12u) << before.out;
  for (const auto& r : rowsBefore) {
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[2], "");  // no numbers yet
  }
  EXPECT_EQ(rowsBefore[0][5], "Утверждение проекта");
  EXPECT_EQ(rowsBefore[2][7], "Поставщик: «Северсталь»");
  const auto entriesBefore = entriesOf(plan);

  // Command 2 renumbers the page.
  const Outcome renumber = tarnwick({"--drawing", plan, "2"});
  ASSERT_EQ(renumber.rc, 0) << renumber.err;
  const Outcome after = tarnwick({"--drawing", plan, "--list"});
  ASSERT_EQ(after.rc, 0) << after.err;
  const auto rowsAfter = rowsOf(after.out);
  ASSERT_EQ(rowsAfter.size(), 12u);
  // Columns left to right, top to bottom in each.
  for (std::size_t i = 0; i < 12; ++i) {
    // After renumbering, row i of the listing carries P(i+1).
    EXPECT_EQ(rowsAfter[i][2], "P" + std::to_string(i + 1));
    for (std::size_t c = 3; c < 10; ++c) EXPECT_EQ(rowsAfter[i][c], rowsBefore[i][c]);
  }
  EXPECT_EQ(rowsAfter[3][10], "P1,P2");  // "Подготовка площадки" follows the first two
  EXPECT_EQ(rowsAfter[11][10], "P10,P11");

  const auto entriesAfter = entriesOf(plan);
  ASSERT_EQ(entriesAfter.size(), entriesBefore.size());
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : entriesAfter)
    if (entriesBefore.at(name) != bytes) changed.push_back(name);
  // Only the page part changes; every other entry keeps its bytes.
  EXPECT_EQ(changed, std::vector<std::string>{"visio/pages/page1.xml"});

  // Renumbering again changes nothing, so nothing is written.
  const std::string saved = readFile(plan);
  // A second run writes nothing: the bytes are the same, and no stray file sits next to the plan.
  ASSERT_EQ(tarnwick({"--drawing", plan, "2"}).rc, 0);
  EXPECT_EQ(readFile(plan), saved);
  EXPECT_EQ(listing(), std::vector<std::string>{"plan.vsdx"});
}

// A command on a missing drawing creates it with one page and no events. Asking for page 2 then
// fails, and --list on a missing file fails without creating it.
TEST_F(FileMode, AMissingFileBecomesANewDrawingWithOnePage) {
  const Outcome r = tarnwick({"--drawing", "new.vsdx", "2"});
  ASSERT_EQ(r.rc, 0) << r.err;
  ASSERT_TRUE(fs::exists(path("new.vsdx")));
  const Outcome list = tarnwick({"--drawing", "new.vsdx", "--list"});
  EXPECT_EQ(list.rc, 0) << list.err;
  EXPECT_THAT(list.out, HasSubstr(": 0 events"));
  EXPECT_EQ(tarnwick({"--drawing", "new.vsdx", "--page", "2", "--list"}).rc, 1);
  // Listing never creates anything.
  EXPECT_EQ(tarnwick({"--drawing", "other.vsdx", "--list"}).rc, 1);
  EXPECT_FALSE(fs::exists(path("other.vsdx")));
}

// Each bad command line exits with 1, puts its message on standard error and prints nothing on
// standard output; the plan stays as it was and no file is made, not even fresh.vsdx.
TEST_F(FileMode, BadOptionsAreRefusedAndNothingIsWritten) {
  const std::string plan = makePlan("plan.vsdx");
  const std::string original = readFile(plan);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"--drawing", plan}, "command number is missing"},
      {{"--drawing", "fresh.vsdx"}, "command number is missing"},
      {{"--drawing", plan, "--verbose", "2"}, "\"--verbose\" is not an option"},
      {{"--drawing", plan, "--page", "2"}, "command number is missing"},
      {{"--drawing", plan, "--page", "--list"}, "--page needs a value"},
      {{"--drawing", plan, "--drawing", plan, "2"}, "given twice"},
      {{"--drawing", plan, "--list", "2"}, "With --list there is no command number"},
      {{"--drawing", plan, "--select", "1", "--list"}, "--select has no use with --list"},
      {{"--drawing", plan, "--page", "Нет такой", "2"}, "Нет такой"},
      {{"--drawing", plan, "--select", "9999", "2"}, "9999"},
      {{"--drawing", path("no/such/folder/x.vsdx"), "2"}, "folder does not exist"},
      {{"2"}, "--drawing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + " / " + c.message);
    const Outcome r = tarnwick(c.args);
    EXPECT_EQ(r.rc, 1);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(readFile(plan), original);
  EXPECT_EQ(listing(), std::vector<std::string>{"plan.vsdx"});
}

// --check prints one tab-separated line per finding (kind, shape, message) and exits with 2 when
// there is any and 0 when there is none; --today sets the day dates are judged against.
TEST_F(FileMode, TheCheckPrintsAFindingALineAndTellsByItsExitCode) {
  const std::string plan = makePlan("plan.vsdx");
  const std::string original = readFile(plan);
  // The demo's events carry no numbers yet.
  Outcome r = tarnwick({"--drawing", plan, "--check", "--today", "2027-01-01"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, HasSubstr("number\t#1 «Утверждение проекта»\tУ события нет номера\n"));
  // Twelve lines for twelve events without numbers, and the check leaves the plan's bytes alone.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 12);
  EXPECT_EQ(readFile(plan), original) << "the check changes nothing";

  // After renumbering, nothing is found on that day.
  ASSERT_EQ(tarnwick({"--drawing", plan, "2"}).rc, 0);
  r = tarnwick({"--drawing", plan, "--check", "--today", "2027-01-01"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // Options come in any order; on a later day, the two events whose planned dates have passed
  // without an actual date are reported as late.
  r = tarnwick({"--check", "--today", "2027-03-01", "--drawing", plan, "--page", "1"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out,
            "late\t#3 P3 «Заказ металлоконструкций»\tПлановая дата 01.02.2027 прошла, "
            "фактической даты нет\n"
            "late\t#4 P4 «Подготовка площадки»\tПлановая дата 15.02.2027 прошла, фактической "
            "даты нет\n");

  // Errors end with 1: a file that is not there is not made; the dialog needs a display.
  r = tarnwick({"--drawing", path("missing.vsdx"), "--check"});
  // A missing file is an error with exit code 1, named on standard error, and it is not created.
  EXPECT_EQ(r.rc, 1);
  EXPECT_THAT(r.err, HasSubstr("missing.vsdx"));
  // --dialog needs a display, and the minimal platform does not count as one.
  r = tarnwick({"--drawing", plan, "--check", "--dialog"}, {"QT_QPA_PLATFORM=minimal"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "tarnwick: Exception: no display: --dialog shows a dialog\n");
  EXPECT_EQ(listing(), std::vector<std::string>{"plan.vsdx"});
}

TEST_F(FileMode, HelpAndVersionAnswerWithoutADisplayOrADrawing) {
  const std::string plan = makePlan("plan.vsdx");
  const std::string original = readFile(plan);
  const std::vector<std::string> noRuntimeDir = {"-u", "XDG_RUNTIME_DIR"};
  // "--help" wins wherever it stands, even after a command number or in the place of --drawing's
  // value.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"-h"},
                                               {"6", "--help"},
                                               {"--drawing", plan, "--help"},
                                               {"--drawing", "--help"}}) {
    SCOPED_TRACE(args.front() + " ... " + args.back());
    const Outcome r = tarnwick(args, noRuntimeDir);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err, "");
    // Each help text shows all three forms of the command line and mentions --version.
    for (const char* usage : {"tarnwick COMMAND\n",
                              "tarnwick --drawing FILE [--page PAGE] [--select SHAPE]... COMMAND\n",
                              "tarnwick --drawing FILE [--page PAGE] --list\n", "--version"})
      EXPECT_THAT(r.out, HasSubstr(usage));
  }
  // --version prints only the name and the build's version, even when the drawing is missing.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"--drawing", "missing.vsdx", "--version"}}) {
    const Outcome r = tarnwick(args, noRuntimeDir);
    EXPECT_EQ(r.rc, 0);
    // TW_VERSION is a string literal pasted next to "tarnwick ".
    EXPECT_EQ(r.out, "tarnwick " TW_VERSION "\n");
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(readFile(plan), original);
  EXPECT_EQ(listing(), std::vector<std::string>{"plan.vsdx"});
}

// Without a display, commands that show a dialog end at once with exit code 1 and a fixed message,
// leaving the plan and the folder as they were.
TEST_F(FileMode, CommandsWithADialogEndAtOnceWithoutADisplay) {
  const std::string plan = makePlan("plan.vsdx");
  const std::string original = readFile(plan);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int rc;
    std::string err;
  };
  // The minimal platform is no display either.
  const std::vector<std::string> minimal = {"QT_QPA_PLATFORM=minimal"};
  // "$7" is taken as command 7, as its message shows; "six" fails to convert before any display
  // check; commands 3 and -1 need no dialog and finish with 0.
  const std::vector<Case> cases = {
      {{"--drawing", plan, "--select", "2", "6"},
       {},
       1,
       "tarnwick: Exception: no display: command 6 shows a dialog\n"},
      {{"--drawing", plan, "--select", "2", "6"},
       minimal,
       1,
       "tarnwick: Exception: no display: command 6 shows a dialog\n"},
      {{"--drawing", plan, "1"},
       {},
       1,
       "tarnwick: Exception: no display: command 1 shows a dialog\n"},
      {{"--drawing", plan, "7"},
       minimal,
       1,
       "tarnwick: Exception: no display: command 7 shows a dialog\n"},
      {{"--drawing", plan, "$7"},
       {},
       1,
       "tarnwick: Exception: no display: command 7 shows a dialog\n"},
      // A command that would create the drawing creates nothing.
      {{"--drawing", "fresh.vsdx", "7"},
       {},
       1,
       "tarnwick: Exception: no display: command 7 shows a dialog\n"},
      // The command number is read first: its error wins.
      {{"--drawing", plan, "six"},
       {},
       1,
       "tarnwick: EConvertError: 'six' is not a valid integer value\n"},
      // Nothing to show: these run headless.
      {{"--drawing", plan, "3"}, {}, 0, ""},
      {{"--drawing", plan, "-1"}, minimal, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + (c.env.empty() ? "" : " " + c.env.front()));
    // A 20-second limit, so a command that waits on a dialog ends with 124 instead of stalling the
    // suite.
    const Outcome r = run(TW_TARNWICK, c.args, c.env, 20);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // Every case leaves the plan's bytes and the folder's contents unchanged.
    EXPECT_EQ(readFile(plan), original);
    EXPECT_EQ(listing(), std::vector<std::string>{"plan.vsdx"});
  }
}

// Without XDG_RUNTIME_DIR, with and without the offscreen platform, commands 3 and 2 must still
// leave standard error empty.
TEST_F(FileMode, QtsRuntimeFolderNoticeStaysOffStandardError) {
  const std::string plan = makePlan("plan.vsdx");
  for (const std::vector<std::string>& env :
       {std::vector<std::string>{"-u", "XDG_RUNTIME_DIR"},
        {"-u", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM=offscreen"}}) {
    SCOPED_TRACE(env.back());
    for (const char* command : {"3", "2"}) {
      const Outcome r = tarnwick({"--drawing", plan, command}, env);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.err, "") << command;
    }
  }
  // The run did its work: the events are numbered.
  EXPECT_THAT(tarnwick({"--drawing", plan, "--list"}).out, HasSubstr("\tP12\t"));
}

// A sample drawing with the last bytes of one of its parts cut off.
std::string cutShort(const std::string& part) {
  // Reads the connectors sample, drops the last ten bytes of the named part and zips the entries
  // again.
  Entries entries = readZip(readFile(kSamples + "/dh__test4_connectors.vsdx"));
  for (auto& [name, bytes] : entries)
    if (name == part) bytes.resize(bytes.size() - 10);
  return makeZip(entries);
}

// Files that cannot be opened as drawings. For both a command and --list, each exits with 1, names
// the file and the reason or the broken part, and leaves the bytes as they were; once a file is
// removed, the folder must be empty.
TEST_F(FileMode, RefusedFilesAreNamedAndLeftAlone) {
  struct Case {
    std::string name;
    std::string bytes;
    const char* message;
  };
  // A stencil is refused whether it is named .vsdx or .vssx.
  const std::vector<Case> cases = {
      {"notes.vsdx", "just some text", "not a zip"},
      {"old.vsdx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(1024, '\0'),
       "old binary format"},
      {"cycle.vsdx", readFile(kSamples + "/lv__recursion-cycle.vsdx"), "[Content_Types].xml"},
      {"boxes.vsdx", readFile(kSamples + "/ibm__Boxes.vssx"), "stencil"},
      {"Tarnwick.vssx", readFile(TW_STENCIL_FILE), "stencil"},
      {"document.vsdx", cutShort("visio/document.xml"), "visio/document.xml"},
      {"windows.vsdx", cutShort("visio/windows.xml"), "visio/windows.xml"},
      {"app.vsdx", cutShort("docProps/app.xml"), "docProps/app.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path(c.name), c.bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--drawing", c.name, "2"},
          std::vector<std::string>{"--drawing", c.name, "--list"}}) {
      const Outcome r = tarnwick(args);
      EXPECT_EQ(r.rc, 1);
      // The message names the file as given on the command line.
      EXPECT_THAT(r.err, HasSubstr(c.name));
      EXPECT_THAT(r.err, HasSubstr(c.message));
    }
    EXPECT_EQ(readFile(path(c.name)), c.bytes);
    fs::remove(path(c.name));
    EXPECT_EQ(listing(), std::vector<std::string>{});
  }
}

// Page 2 is listed by number; its name is cut from the listing's heading and listed again by name,
// which must give the same output.
TEST_F(FileMode, PagesAreChosenByNameOrNumber) {
  const std::string file = path("test1.vsdx");
  fs::copy_file(kSamples + "/dh__test4_connectors.vsdx", file);
  const std::string original = readFile(file);
  const Outcome first = tarnwick({"--drawing", file, "--list"});
  const Outcome second = tarnwick({"--drawing", file, "--page", "2", "--list"});
  ASSERT_EQ(first.rc, 0) << first.err;
  ASSERT_EQ(second.rc, 0) << second.err;
  // The two headings differ, so page 2 is not simply the first page again.
  EXPECT_NE(first.out.substr(0, first.out.find('\n')), second.out.substr(0, second.out.find('\n')));
  const std::string heading = second.out.substr(0, second.out.find('\n'));
  // Skips the 6 characters of `page "`; the name runs to the last quote in the heading.
  const auto open = heading.find("page \"") + 6;
  const std::string name = heading.substr(open, heading.rfind('"') - open);
  const Outcome byName = tarnwick({"--drawing", file, "--page", name, "--list"});
  EXPECT_EQ(byName.out, second.out);
  // A drawing with no events: renumbering changes nothing and nothing is saved.
  EXPECT_EQ(tarnwick({"--drawing", file, "--page", name, "2"}).rc, 0);
  // Renumbering a page with no events leaves the file's bytes untouched.
  EXPECT_EQ(readFile(file), original);
}

// Skipped when vsd2xhtml is not installed (command -v fails); otherwise the renumbered demo plan
// must convert to XHTML with svg drawings.
TEST_F(FileMode, LibvisioReadsTheSavedDrawing) {
  if (std::system("command -v vsd2xhtml >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "vsd2xhtml (libvisio-tools) missing";
  const std::string plan = makePlan("plan.vsdx");
  ASSERT_EQ(tarnwick({"--drawing", plan, "2"}).rc, 0);
  const Outcome r = run("vsd2xhtml", {plan});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("<svg:svg"));
  // libvisio draws from cached values: every connector as a path with its arrow.
  auto count = [&](const std::string& what) {
    // Counts every occurrence, searching again from one past the last match.
    std::size_t n = 0;
    for (auto at = r.out.find(what); at != std::string::npos; at = r.out.find(what, at + 1)) ++n;
    return n;
  };
  // Thirteen arrow ends, one for each connector of the plan.
  EXPECT_EQ(count("marker-end: url(#endMarker"), 13u);
  // The events show their numbers.
  for (int i = 1; i <= 12; ++i)
    EXPECT_EQ(count(">\nP" + std::to_string(i) + "</svg:tspan>"), 1u) << i;

  // The stencil file draws both its masters.
  const Outcome stencil = run("vss2xhtml", {TW_STENCIL_FILE});
  EXPECT_EQ(stencil.rc, 0) << stencil.err;
  // One svg element per master, two in all.
  std::size_t masters = 0;
  for (auto at = stencil.out.find("<svg:svg"); at != std::string::npos;
       at = stencil.out.find("<svg:svg", at + 1))
    ++masters;
  EXPECT_EQ(masters, 2u);
}

// Skipped without soffice; otherwise the renumbered plan is converted to PDF in the temporary
// folder.
TEST_F(FileMode, LibreOfficeConvertsTheSavedDrawing) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "soffice (LibreOffice Draw) missing";
  const std::string plan = makePlan("plan.vsdx");
  ASSERT_EQ(tarnwick({"--drawing", plan, "2"}).rc, 0);
  // A private profile: a shared one may be locked by another run.
  const Outcome r =
      run("soffice", {"-env:UserInstallation=file://" + path("lo-profile"), "--headless",
                      "--convert-to", "pdf", "--outdir", dir_.string(), plan});
  EXPECT_EQ(r.rc, 0) << r.err;
  // soffice exits 0 even when it could not convert: the PDF is the proof.
  ASSERT_TRUE(fs::exists(path("plan.pdf"))) << r.out << r.err;
  // More than 1000 bytes, so it is not an empty file.
  EXPECT_GT(fs::file_size(path("plan.pdf")), 1000u);
  // Kept for a look: build/<preset>/e2e-demo.pdf (and .png when pdftoppm is there).
  fs::copy_file(path("plan.pdf"), std::string(TW_BINARY_DIR) + "/e2e-demo.pdf",
                fs::copy_options::overwrite_existing);
  // A PNG of the page at 60 dpi is made only when pdftoppm is installed.
  if (std::system("command -v pdftoppm >/dev/null 2>&1") == 0)
    run("pdftoppm", {"-png", "-r", "60", "-singlefile", path("plan.pdf"),
                     std::string(TW_BINARY_DIR) + "/e2e-demo"});
}
