// Dropping a new event and finding the stencil it comes from.
#include <gmock/gmock.h>

#include "drawing/new_event.h"
#include "drawing/stencil.h"
#include "drawing_fixture.h"
#include "fake_stencil_app.h"

namespace tw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::string kVss(StencilName), kVssx(StencilFileName), kEvent(EventMasterName),
    kConnector(ConnectorMasterName);

// The stencil is looked up by its legacy name first and by the shipped file's
// name second; the drop happens only once the master is found.
TEST(NewEventDrop, FindsTheStencilByEitherNameAndDropsOnlyWhenTheMasterIsThere) {
  // Each row is one scenario: the stencil documents and masters the fake application holds,
  // whether it has stopped answering, the exact calls expected in order, and the expected error
  // text.
  struct Case {
    const char* what;
    std::vector<std::string> documents, masters;
    bool gone;
    std::vector<std::string> calls;
    const char* error;  // nullptr: one shape dropped at (2, 9)
  };
  // These are the call strings the fake records: the stencil looked up under each name, then the
  // master looked up by its universal name.
  const std::string itemVss = "documents.Item(" + kVss + ")",
                    itemVssx = "documents.Item(" + kVssx + ")",
                    itemU = "masters.ItemU(" + kEvent + ")";
  const std::vector<std::string> drop = {"app.ActiveWindow", "window.Page", "page.Drop"};
  // then() appends the three drop calls to the lookup calls when a drop is expected, so the first
  // case expects seven calls ending in page.Drop.
  auto then = [&](std::vector<std::string> head, bool dropped) {
    if (dropped) head.insert(head.end(), drop.begin(), drop.end());
    return head;
  };
  // Each error text is the not-found message followed by the looked-up name; with neither stencil
  // open, the reported failure names the legacy stencil, not the shipped file.
  const std::string legacyMissing = std::string(visio_error::kObjectNameNotFound) + " " + kVss;
  const std::string masterMissing = std::string(visio_error::kObjectNameNotFound) + " " + kEvent;
  // The c_str() pointers in the table stay valid because legacyMissing and masterMissing live
  // until the loop ends.
  const Case cases[] = {
      {"legacy name open",
       {kVss},
       {kEvent},
       false,
       then({"app.Documents", itemVss, "document.Masters", itemU}, true),
       nullptr},
      {"shipped file open: one more lookup",
       {kVssx},
       {kEvent},
       false,
       then({"app.Documents", itemVss, itemVssx, "document.Masters", itemU}, true),
       nullptr},
      {"both open: the legacy one wins",
       {kVssx, kVss},
       {kEvent},
       false,
       then({"app.Documents", itemVss, "document.Masters", itemU}, true),
       nullptr},
      {"neither open: the legacy name's failure",
       {"Other.vssx"},
       {kEvent},
       false,
       {"app.Documents", itemVss, itemVssx},
       legacyMissing.c_str()},
      {"master missing",
       {kVssx},
       {kConnector},
       false,
       {"app.Documents", itemVss, itemVssx, "document.Masters", itemU},
       masterMissing.c_str()},
      {"application gone: no second try",
       {kVssx},
       {kEvent},
       true,
       {"app.Documents"},
       "The drawing application stopped answering."},
  };
  for (const Case& c : cases) {
    // A fresh world for each case keeps one case's calls and drops out of the next.
    auto world = std::make_shared<StencilWorld>();
    world->documents = c.documents;
    world->masters = c.masters;
    world->gone = c.gone;
    const AutoRef app = FakeStencilObject::application(world);
    // An error case must throw and drop nothing; any other case must return a non-empty shape and
    // record exactly one drop whose last two arguments are the new event's position.
    if (c.error) {
      try {
        DropEventMaster(app);
        ADD_FAILURE() << c.what << ": no error";
      } catch (const Error& e) {
        EXPECT_STREQ(e.what(), c.error) << c.what;
      }
      EXPECT_TRUE(world->drops.empty()) << c.what << ": nothing dropped";
    } else {
      EXPECT_FALSE(DropEventMaster(app).empty()) << c.what;
      ASSERT_EQ(world->drops.size(), 1u) << c.what;
      EXPECT_THAT(world->drops[0],
                  ElementsAre(::testing::_, Variant(NewEventX), Variant(NewEventY)))
          << c.what;
    }
    // The call sequence is checked in both branches, so an extra lookup after the application
    // stopped answering fails here.
    EXPECT_THAT(world->calls, ElementsAreArray(c.calls)) << c.what;
  }
}

TEST(NewEventDrop, AMissingConnectorMasterDropsNothing) {
  auto world = std::make_shared<StencilWorld>();
  world->documents = {kVssx};
  world->masters = {kEvent};
  // The world holds the event master but no connector master, so DropConnector must throw before
  // any drop is recorded.
  EXPECT_THROW(DropConnector(FakeStencilObject::application(world), {}, {}), Error);
  EXPECT_TRUE(world->drops.empty());
}

class NewEventOnTheDrawing : public DrawingFixture {};

TEST_F(NewEventOnTheDrawing, LandsAtTwoNineAndEndsAsTheOnlySelectedShape) {
  // Selecting an existing shape first shows that the fresh event replaces the selection rather
  // than joining it.
  const AutoRef old = dropEvent({"P1"}, 5, 5);
  app_->select(std::to_string(id(old)));
  const AutoRef fresh = DropEventMaster(VisioApp);
  ASSERT_EQ(pageShapes().size(), 2u);
  // The newest shape comes last in page order.
  EXPECT_EQ(pageShapes().back().text(), fresh.text());
  // pin reads a shape-transform cell's result in internal units.
  auto pin = [&](std::int32_t cell) {
    return fresh.getRef("CellsSRC", {visSectionObject, visRowXFormOut, cell})
        .get("ResultIU")
        .toDouble();
  };
  EXPECT_DOUBLE_EQ(pin(visXFormPinX), 2.0);
  EXPECT_DOUBLE_EQ(pin(visXFormPinY), 9.0);

  // After SelectOnly the selection must hold exactly one shape, the fresh one.
  SelectOnly(VisioApp, fresh);
  const AutoRef window = VisioApp.getRef("ActiveWindow");
  ASSERT_EQ(window.getRef("Selection").get("Count").toInt(), 1);
  EXPECT_EQ(window.getRef("Selection", {std::int32_t{1}}).text(), fresh.text());
}

}  // namespace
}  // namespace tw::test
