// The file backend under start-up: what reaches the disk after a command,
// after a failed one, and when the save itself fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/backends.h"
#include "app/startup.h"
#include "drawing/events.h"
#include "platform/drawapp/drawing_app.h"
#include "platform/error.h"
#include "platform/vsdx/package.h"
#include "tools/plan.h"
#include "ui/messages.h"
#include "zip_fixture.h"
#include "temp_folder.h"
#include "recording_boxes.h"
#include "file_size_limit.h"

namespace fs = std::filesystem;
using namespace tw::vsdx::testing;
using ::testing::HasSubstr;

namespace {

using tw::test::RecordingBoxes;

// Each test gets a saved two-event plan in a temporary folder, with its original bytes kept for
// comparison, and message boxes that are recorded instead of shown; TearDown unhooks the recorder.
class FileBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::setMessageBoxes(&boxes_);
    plan_ = (dir_ / "plan.vsdx").string();
    // Two events, at x 1 and x 4, and the one pair {0, 1} passed to build.
    std::vector<tw::plan::PlanEvent> events(2);
    events[0].x = 1;
    events[1].x = 4;
    auto app = tw::drawapp::DrawingApp::createNew("plan.vsdx");
    tw::plan::build(app->application(), events, {{0, 1}});
    tw::vsdx::Package pkg;
    app->store(pkg);
    // The plan is stored into a package and saved as plan.vsdx, whose bytes are kept in original_.
    pkg.save(plan_);
    original_ = readFile(plan_);
  }
  void TearDown() override { tw::setMessageBoxes(nullptr); }

  // Runs start-up on the plan with command 6 doing `edit`.
  int runEdit(const std::function<void()>& edit, const std::vector<std::string>& extra = {}) {
    // Extra options go before the command number 6, which runs `edit` as editCurrentEvent; the
    // result is start-up's exit code.
    std::vector<std::string> args = {"tarnwick", "--drawing", plan_};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("6");
    const tw::CommandLine line = tw::parseCommandLine(args);
    auto backend = tw::chooseBackend(line);
    tw::CommandRoutines routines;
    routines.editCurrentEvent = edit;
    return tw::RunTarnwick(line, *backend, routines);
  }

  // Loads the saved file again and reads the name row of the page's second shape, without its
  // quotes.
  std::string nameOfFirstEvent() const {
    const tw::vsdx::Package pkg = tw::vsdx::Package::load(plan_);
    auto app = tw::drawapp::DrawingApp::load(pkg, plan_);
    const tw::AutoRef shape =
        app->application().getRef("ActivePage").getRef("Shapes").getRef("Item", {std::int32_t{2}});
    return tw::StripQuotes(tw::ReadPropFormula(shape, tw::RowName));
  }

  tw::test::TempFolder tmp_{"tw_backend"};
  // dir_ binds to tmp_'s path, so tmp_ must be declared before it.
  const fs::path& dir_ = tmp_.path();
  std::string plan_;
  std::string original_;
  RecordingBoxes boxes_;
};

}  // namespace

TEST_F(FileBackend, ChangesBeforeAnErrorAreSavedWhole) {
  // The connector was sent to the back: the first event is shape 2.
  const int rc = runEdit(
      [] {
        // Quotes, an ampersand, angle brackets and a newline must all survive the save exactly.
        tw::WritePropValue(tw::CurrentShape, tw::RowName, "Монтаж \"опор\" & <линии>\nэтап 2");
        throw tw::Error(tw::errkind::kOle, "the drawing application refused");
      },
      {"--select", "1"});
  // The error gives exit code 1 and one message box, yet the name written before it is in the file
  // and the file still loads.
  EXPECT_EQ(rc, 1);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_THAT(boxes_.shown[0].text.toStdString(), HasSubstr("refused"));
  EXPECT_EQ(nameOfFirstEvent(), "Монтаж \"опор\" & <линии>\nэтап 2");
  EXPECT_NO_THROW(tw::vsdx::Package::load(plan_));
}

TEST_F(FileBackend, AFailedCommandThatChangedNothingWritesNothing) {
  // A failed command that wrote nothing leaves the file byte for byte, and for a drawing not yet
  // on disk no file is made.
  EXPECT_EQ(runEdit([] { throw tw::Error(tw::errkind::kOle, "nothing done"); }), 1);
  EXPECT_EQ(readFile(plan_), original_);
  const std::string fresh = (dir_ / "fresh.vsdx").string();
  const tw::CommandLine line = tw::parseCommandLine({"tarnwick", "--drawing", fresh, "6"});
  auto backend = tw::chooseBackend(line);
  tw::CommandRoutines routines;
  routines.editCurrentEvent = [] { throw tw::Error(tw::errkind::kOle, "nothing done"); };
  EXPECT_EQ(tw::RunTarnwick(line, *backend, routines), 1);
  EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(FileBackend, AFailedSaveIsReportedOnceAndKeepsTheOldFile) {
  int rc = 0;
  {
    // Writes are capped at 200 bytes within this scope only, so the save fails while the checks
    // below run without the limit.
    const tw::test::FileSizeLimit diskFull(200);
    rc = runEdit([] { tw::WritePropValue(tw::CurrentShape, tw::RowName, "новое имя"); },
                 {"--select", "Событие"});
  }
  EXPECT_EQ(rc, 1);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  // One message names the file and says it was not saved; the old bytes remain, and the folder
  // holds only the plan, with nothing left over.
  EXPECT_THAT(boxes_.shown[0].text.toStdString(), HasSubstr(plan_));
  EXPECT_THAT(boxes_.shown[0].text.toStdString(), HasSubstr("not saved"));
  EXPECT_EQ(readFile(plan_), original_);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}
