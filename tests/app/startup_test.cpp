/*
 * Runs RunTarnwick from start to finish against a fake drawing application and a fake backend.
 * Each test passes its arguments through parseCommandLine and then checks what came out: the
 * routines that ran, the outcome passed to the backend's finish, the message boxes shown and the
 * exit code. App adds an active window to FakeApp, and that window's selection is served from the
 * `selected` list, with every read counted. Backend counts its attaches and can be told to fail
 * them. After every run, the global application and current-shape references must be empty again.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include "../drawing/fake_page.h"
#include "drawing/events.h"
#include "recording_boxes.h"
#include "ui/messages.h"

namespace tw {
namespace {

using test::RecordingBoxes;

// A drawing application with one page, an optional window and a selection.
struct App : test::FakeApp {
  // When false, ActiveWindow returns an empty Variant, which produces the "no active window"
  // failure.
  bool hasWindow = true;
  // Holds the selection in order: Count reports its size, and an indexed Selection read returns
  // the shape at that 1-based position.
  std::vector<std::shared_ptr<test::FakeShape>> selected;
  // Counts every call to the window's Selection member, both with and without an index.
  int selectionReads = 0;

  // Answers only Count. Any other member goes to test::unknownName.
  struct Selection : Dispatch {
    App* app;
    explicit Selection(App* a) : app(a) {}
    Variant invoke(std::string_view member, InvokeKind, const std::vector<Variant>&) override {
      if (member == "Count") return Variant(static_cast<std::int32_t>(app->selected.size()));
      test::unknownName();
    }
  };
  struct Window : Dispatch {
    App* app;
    explicit Window(App* a) : app(a) {}
    Variant invoke(std::string_view member, InvokeKind, const std::vector<Variant>& args) override {
      if (member != "Selection") test::unknownName();
      ++app->selectionReads;
      // With no argument this returns the collection. With one argument it returns an item,
      // converting the 1-based index to a vector index, so Selection(1) reads selected[0]; an
      // index past the end throws from at().
      if (args.empty()) return Variant(DispatchPtr(std::make_shared<Selection>(app)));
      return Variant(DispatchPtr(app->selected.at(static_cast<std::size_t>(args[0].toInt() - 1))));
    }
  };

  Variant invoke(std::string_view member, InvokeKind kind,
                 const std::vector<Variant>& args) override {
    // Each call builds a new Window over the same App, so reads from different windows share one
    // counter and one selection.
    if (member == "ActiveWindow")
      return hasWindow ? Variant(DispatchPtr(std::make_shared<Window>(this))) : Variant();
    return FakeApp::invoke(member, kind, args);
  }
};

// Stands in for the real backend. attach fails with an OLE-kind Error whenever attachError is set,
// and finish records every outcome it is given, so a test can check it was called exactly once and
// with which flag.
struct Backend : DrawingBackend {
  DispatchPtr app;
  std::string attachError;
  int attached = 0;
  std::vector<bool> finished;
  AutoRef attach() override {
    ++attached;
    if (!attachError.empty()) throw Error(errkind::kOle, attachError);
    return AutoRef(app);
  }
  void finish(bool ok) override { finished.push_back(ok); }
};

class Startup : public ::testing::Test {
 public:
  // Also called again by the failure test to get a fresh App. Each routine appends a tag to
  // `calls`; the edit routine reads the Name of the current shape at the moment it runs, and
  // writes "none" when there is no current shape.
  void SetUp() override {
    app = std::make_shared<App>();
    backend.app = app;
    // Boxes go to the recorder. TearDown removes it again, because the recorder is a member of the
    // fixture and is destroyed with it.
    setMessageBoxes(&boxes);
    routines.showAboutBox = [this] { calls.push_back("about"); };
    routines.editCurrentEvent = [this] {
      calls.push_back("edit:" + (CurrentShape.empty() ? std::string("none")
                                                      : CurrentShape.get("Name").toText()));
    };
    routines.dropNewEvent = [this] { calls.push_back("drop"); };
    routines.freeDataModule = [this] { calls.push_back("free"); };
  }
  void TearDown() override { setMessageBoxes(nullptr); }
  int run(std::vector<std::string> args) {
    // Puts the program path in front, as in argv. With no other arguments, that path is the last
    // argument, and it is what the startup tries to convert.
    args.insert(args.begin(), "/opt/tarnwick/tarnwick");
    return RunTarnwick(parseCommandLine(args), backend, routines);
  }

  std::shared_ptr<App> app;
  Backend backend;
  RecordingBoxes boxes;
  CommandRoutines routines;
  std::vector<std::string> calls;
};

// Only the last argument picks the command, so "6 7" runs command 7 only. Numbers outside the
// table (3, 0, -1) run nothing but the final free. "$6" is accepted and runs command 6. Every case
// attaches once, exits with 0 and calls finish(true) once.
TEST_F(Startup, DispatchesTheLastArgumentOnly) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> calls;
  } cases[] = {
      {{"1"}, {"about", "free"}},
      {{"6"}, {"edit:none", "free"}},
      {{"7"}, {"drop", "free"}},
      {{"6", "7"}, {"drop", "free"}},
      {{"--drawing", "x.vsdx", "6"}, {"edit:none", "free"}},
      {{"3"}, {"free"}},
      {{"0"}, {"free"}},
      {{"-1"}, {"free"}},
      {{"$6"}, {"edit:none", "free"}},
  };
  for (const auto& c : cases) {
    calls.clear();
    backend.finished.clear();
    EXPECT_EQ(run(c.args), 0) << c.args.back();
    EXPECT_EQ(calls, c.calls) << c.args.back();
    EXPECT_EQ(backend.finished, std::vector<bool>{true});
    EXPECT_TRUE(VisioApp.empty());
    EXPECT_TRUE(CurrentShape.empty());
  }
  EXPECT_TRUE(boxes.shown.empty());
  // Attached and read the selection for every command, the About box included.
  EXPECT_EQ(backend.attached, 9);
}

// The first shape in the selection becomes current, not the first by name or position: it is named
// Событие.3 and lies at 1 mm.
TEST_F(Startup, TheFirstSelectedShapeIsTheCurrentShape) {
  app->selected = {app->add("Событие.3", "1 mm", "1 mm"), app->add("Событие", "2 mm", "1 mm"),
                   app->add("Событие.2", "3 mm", "1 mm")};
  EXPECT_EQ(run({"6"}), 0);
  EXPECT_EQ(calls.front(), "edit:Событие.3");
}

// Only the last argument, 2, runs, and it renumbers events even with nothing selected. The numbers
// follow the first position value given to add, in ascending order: b at 10 mm becomes "P1" and a
// at 20 mm becomes "P2", whatever their names. Command 2 calls no routine, only free.
TEST_F(Startup, CommandTwoRenumbersWithNothingSelected) {
  auto a = app->add("Событие", "20 mm", "1 mm");
  auto b = app->add("Событие.2", "10 mm", "1 mm");
  EXPECT_EQ(run({"6", "2"}), 0);
  EXPECT_EQ(a->values[0], "\"P2\"");
  EXPECT_EQ(b->values[0], "\"P1\"");
  EXPECT_EQ(calls, std::vector<std::string>{"free"});
}

// Every failure must end the same way: exit code 1, one box captioned "Application Error" whose
// text is the error class and message, the same text on stderr, one attach and finish(false).
// Conversion errors also count one attach, so the attach happens before the command is converted.
// A position written without a unit fails the renumbering with a conversion error on an empty
// string.
TEST_F(Startup, FailuresAreReportedOnceAndEndWithExitCodeOne) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(Startup&)> arrange;
    std::string message;
  } cases[] = {
      {"no argument converts the executable's path",
       {},
       nullptr,
       "EConvertError: '/opt/tarnwick/tarnwick' is not a valid integer value"},
      {"not an integer", {"six"}, nullptr, "EConvertError: 'six' is not a valid integer value"},
      {"trailing blank", {"2 "}, nullptr, "EConvertError: '2 ' is not a valid integer value"},
      {"overflow",
       {"4294967302"},
       nullptr,
       "EConvertError: '4294967302' is not a valid integer value"},
      {"no drawing application",
       {"2"},
       [](Startup& t) { t.backend.attachError = "Visio is not available."; },
       "EOleException: Visio is not available."},
      {"no active window",
       {"2"},
       [](Startup& t) { t.app->hasWindow = false; },
       "EOleException: The drawing application has no active window."},
      {"bad position formula",
       {"2"},
       [](Startup& t) { t.app->add("Событие", "120", "1 mm"); },
       "EConvertError: '' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    // Gives each case a fresh App and resets the routines and message boxes. Backend{} also clears
    // the app pointer, so the next line points the backend at the new App again.
    SetUp();
    backend = Backend{};
    backend.app = app;
    boxes.shown.clear();
    calls.clear();
    if (c.arrange) c.arrange(*this);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(c.args), 1) << c.what;
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
    EXPECT_EQ(boxes.shown[0].caption, "Application Error") << c.what;
    EXPECT_EQ(boxes.shown[0].text.toStdString(), c.message) << c.what;
    // The same message must also appear in the captured stderr.
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(backend.attached, 1) << c.what;
    EXPECT_EQ(backend.finished, std::vector<bool>{false}) << c.what;
    EXPECT_TRUE(VisioApp.empty());
    EXPECT_TRUE(CurrentShape.empty());
  }
}

// Without a display, commands 1, 6 and 7 (the ones that show a dialog) fail with exit code 1
// before their routine runs, and only free is recorded. "0x7" is read as 7. A conversion error
// still takes precedence over the display check. Commands 2 and 4 succeed without a display, and 6
// and 7 run normally once a display is there.
TEST_F(Startup, WithoutADisplayACommandWithADialogChangesNothing) {
  struct Case {
    const char* command;
    bool display;
    int rc;
    std::vector<std::string> calls;
    std::string message;
  } cases[] = {
      {"1", false, 1, {"free"}, "Exception: no display: command 1 shows a dialog"},
      {"6", false, 1, {"free"}, "Exception: no display: command 6 shows a dialog"},
      {"0x7", false, 1, {"free"}, "Exception: no display: command 7 shows a dialog"},
      {"six", false, 1, {"free"}, "EConvertError: 'six' is not a valid integer value"},
      {"2", false, 0, {"free"}, ""},
      {"4", false, 0, {"free"}, ""},
      {"6", true, 0, {"edit:Событие", "free"}, ""},
      {"7", true, 0, {"drop", "free"}, ""},
  };
  auto event = app->add("Событие", "20 mm", "1 mm");
  app->selected = {event};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.display ? " with a display" : " without"));
    calls.clear();
    boxes.shown.clear();
    backend.finished.clear();
    // Captures the case by reference. This holds because the run finishes inside the same loop
    // iteration.
    routines.haveDisplay = [&c] { return c.display; };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({c.command}), c.rc);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(backend.finished, std::vector<bool>{c.rc == 0});
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text.toStdString(), c.message);
    }
  }
  EXPECT_EQ(event->values[0], "\"P1\"");  // renumbered by command 2 alone
}

// The current shape is read before the command number is looked up. So even 5, which runs no
// routine, reads the selection.
TEST_F(Startup, ANumberOutsideTheTableStillReadsTheSelection) {
  app->selected = {app->add("Событие", "1 mm", "1 mm")};
  EXPECT_EQ(run({"5"}), 0);
  EXPECT_EQ(app->selectionReads, 2);  // the count, then the first item
}

}  // namespace
}  // namespace tw
