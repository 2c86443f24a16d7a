// Renumbering on the in-process drawing application: what it writes, and
// that it matches the original algorithm there too.
#include <gtest/gtest.h>

#include <random>

#include "drawing/events.h"
#include "drawing/renumber.h"
#include "drawing/stencil.h"
#include "drawing/undo_step.h"
#include "edited_drawing.h"
#include "failing_app.h"
#include "literal_renumber.h"
#include "platform/automation/counting.h"
#include "platform/drawapp/drawing_app.h"

namespace tw {
namespace {

// A fresh in-process drawing with its application and active page. The fields are set in
// declaration order, so application comes from app and page from application; whoever replaces app
// must read both again, as makePage does.
struct Page {
  std::unique_ptr<drawapp::DrawingApp> app = drawapp::DrawingApp::createNew();
  AutoRef application = app->application();
  AutoRef page = application.getRef("ActivePage");

  AutoRef master(std::string_view name) const { return StencilMaster(application, name); }
  // Drops the named stencil master at x, y through the page's Drop call and turns the returned
  // variant into a shape reference.
  AutoRef drop(std::string_view masterName, double x, double y) const {
    return AutoRef::fromVariant(
        page.call("Drop", {master(masterName).asVariant(), Variant(x), Variant(y)}));
  }
  // Writes PinX and PinY as universal formulas, so a test can give positions with their units,
  // such as "105.9 mm".
  static void setPin(const AutoRef& shape, const std::string& x, const std::string& y) {
    shape.getRef("CellsSRC", {visSectionObject, visRowXFormOut, visXFormPinX})
        .put("FormulaU", Variant(x));
    shape.getRef("CellsSRC", {visSectionObject, visRowXFormOut, visXFormPinY})
        .put("FormulaU", Variant(y));
  }
};

// Worked case: a ends at x 10 mm and is alone in the leftmost column, so it gets P1. b and c share
// the column of whole part 105, where c (50 mm) is above b (20 mm), so c gets P2 and b gets P3.
// The connector keeps its master's name.
TEST(RenumberOnTheDrawingApplication, NumbersDroppedEventsAndLeavesOtherShapesAlone) {
  Page p;
  const AutoRef a = p.drop(EventMasterName, 1, 5);
  const AutoRef connector = p.drop(ConnectorMasterName, 5, 5);
  const AutoRef b = p.drop(EventMasterName, 1, 2);
  const AutoRef c = p.drop(EventMasterName, 3, 4);
  Page::setPin(c, "105.9 mm", "50 mm");
  Page::setPin(b, "105.2 mm", "20 mm");
  Page::setPin(a, "10 mm", "0 mm");
  // RenumberEvents works on the global VisioApp; it is reset afterwards so no later test reaches
  // this page.
  VisioApp = p.application;
  RenumberEvents();
  VisioApp.reset();
  EXPECT_EQ(ReadPropFormula(a, 0), "\"P1\"");
  EXPECT_EQ(ReadPropFormula(c, 0), "\"P2\"");
  EXPECT_EQ(ReadPropFormula(b, 0), "\"P3\"");
  EXPECT_EQ(connector.get("Name").toText(), ConnectorMasterName);
}

// Twenty random pages, each built twice from the same draws. One copy is numbered by
// RenumberEvents and its twin by the literal algorithm, and row 0 must match shape by shape.
TEST(RenumberOnTheDrawingApplication, MatchesTheOriginalAlgorithm) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 8), kind(0, 3);
  for (int round = 0; round < 20; ++round) {
    Page fast, literal;
    for (int i = 0; i < 12; ++i) {
      // Positions run from 0 to 4 in steps of 0.5, so shapes often share a place or a column;
      // about one shape in four is a connector.
      const double x = coord(rng) * 0.5, y = coord(rng) * 0.5;
      const bool connector = kind(rng) == 0;
      // The same draws go to both pages, which keeps them identical.
      for (Page* p : {&fast, &literal})
        p->drop(connector ? ConnectorMasterName : EventMasterName, x, y);
    }
    VisioApp = fast.application;
    RenumberEvents();
    VisioApp = literal.application;
    test::LiteralRenumberEvents();
    VisioApp.reset();
    const AutoRef fs = fast.page.getRef("Shapes"), ls = literal.page.getRef("Shapes");
    // Equal counts first, so the loop below can index both pages alike.
    ASSERT_EQ(fs.get("Count").toInt(), ls.get("Count").toInt());
    for (std::int32_t i = 1; i <= fs.get("Count").toInt(); ++i)
      EXPECT_EQ(ReadPropFormula(fs.getRef("Item", {i}), 0),
                ReadPropFormula(ls.getRef("Item", {i}), 0))
          << "round " << round << " shape " << i;
  }
}

// Pages as planners' drawings have them, flawed in one way or another.
enum class Flaw {
  // Nine shapes, the fifth of them a connector.
  None,
  // An empty page: nothing to read or write.
  NoShapes,
  // Nine connectors and no events.
  ConnectorsOnly,
  BadPosition,  // an event's PinX that is no number: nothing is numbered
  NoData,       // a connector named as an event, in the middle: it cannot take a number
  BigIds,       // IDs past what the 16-bit cell stream holds
};

// A page's application, plus the reloaded one that reloadEdited gives when the saved shapes were
// edited; current() prefers the reloaded one when it exists.
struct Drawing {
  std::unique_ptr<drawapp::DrawingApp> app = drawapp::DrawingApp::createNew();
  test::EditedDrawing edited;
  drawapp::DrawingApp& current() { return edited.app ? *edited.app : *app; }
};

// Page makes its own new application, so it is replaced by d.app and application and page are read
// again; without that, the drops would go to the discarded application.
void makePage(Drawing& d, Flaw flaw) {
  Page p;
  p.app = std::move(d.app);
  p.application = p.app->application();
  p.page = p.application.getRef("ActivePage");
  if (flaw != Flaw::NoShapes) {
    for (int i = 0; i < 9; ++i) {
      // The fifth shape (i == 4) is a connector on every page, so events lie on both sides of it.
      const bool connector = flaw == Flaw::ConnectorsOnly || i == 4;
      const AutoRef s =
          p.drop(connector ? ConnectorMasterName : EventMasterName, (i * 7) % 4, (i * 5) % 3);
      if (flaw == Flaw::BadPosition && i == 6) Page::setPin(s, "Width*0.5", "1 in");
      // Numeric pins, so that once the connector is named as an event below, its position can be
      // read.
      if (flaw == Flaw::NoData && i == 4) Page::setPin(s, "7.5", "4.5");
    }
  }
  // The application goes back to d before any reload reads from it.
  d.app = std::move(p.app);
  // The saved shapes are edited as XML and loaded again: the fifth shape gets an event's name, and
  // d.edited holds the reloaded application that current() then returns.
  if (flaw == Flaw::NoData)
    d.edited = test::reloadEdited(*d.app, [](std::vector<pugi::xml_node>& shapes) {
      test::nameAsEvent(shapes.at(4), "Событие.77");
    });
  if (flaw == Flaw::BigIds)  // 65,536 + an ID that 16 bits would make of it
    d.edited = test::reloadEdited(*d.app, [](std::vector<pugi::xml_node>& shapes) {
      shapes.at(1).attribute("ID").set_value(65536 + 1);
      shapes.at(7).attribute("ID").set_value(65536 + 3);
    });
}

// What a run leaves: the error text (empty when there is none) and row 0 of each shape, compared
// whole with the defaulted ==.
struct Outcome {
  std::string error;
  std::vector<std::string> numbers;  // row 0 of every shape, in page order
  bool operator==(const Outcome&) const = default;
};

// Runs one algorithm with VisioApp set; olderServer hides the newer members behind test::without,
// so the code must do without them. Only Error is caught, and the numbers are read afterwards from
// the unwrapped application either way.
Outcome renumber(drawapp::DrawingApp& app, bool literal, bool olderServer) {
  Outcome out;
  VisioApp =
      olderServer ? test::without(app.application(), test::kNewerMembers) : app.application();
  try {
    if (literal)
      test::LiteralRenumberEvents();
    else
      RenumberEvents();
  } catch (const Error& e) {
    out.error = e.what();
  }
  // Reset before reading, so a failing run leaves no page installed.
  VisioApp.reset();
  const AutoRef shapes = app.application().getRef("ActivePage").getRef("Shapes");
  for (std::int32_t i = 1; i <= shapes.get("Count").toInt(); ++i)
    out.numbers.push_back(ReadPropFormula(shapes.getRef("Item", {i}), 0));
  return out;
}

// The numbers and the error of the original algorithm, batched or not; one
// undo step with the screen held, only when something is written, and
// closed on every path.
TEST(RenumberOnTheDrawingApplication, SameAsTheOriginalWithOneUndoStepWhenItWrites) {
  // The undo log of a writing run: one named step is opened, the screen is turned off and then on
  // again, and the step is closed.
  const std::vector<std::string> step = {"begin " + std::string(RenumberStepName), "screen off",
                                         "screen on", "end " + std::string(RenumberStepName)};
  struct Case {
    const char* what;
    Flaw flaw;
    const char* error;
    bool writes;
  };
  const Case cases[] = {
      {"a page of events", Flaw::None, "", true},
      {"no shapes", Flaw::NoShapes, "", false},
      {"connectors only", Flaw::ConnectorsOnly, "", false},
      {"a bad position", Flaw::BadPosition, "'Width*0' is not a valid integer value", false},
      {"an event without Shape Data", Flaw::NoData, "Unexpected end of file.", true},
      {"IDs past 32,767", Flaw::BigIds, "", true},
  };
  for (const Case& c : cases) {
    // Every case runs twice: with the full application and with the newer members hidden.
    for (const bool older : {false, true}) {
      Drawing fast, literal;
      makePage(fast, c.flaw);
      makePage(literal, c.flaw);
      const Outcome got = renumber(fast.current(), false, older);
      const std::string what = std::string(c.what) + (older ? ", older server" : "");
      // The literal result always comes from the full application, so both variants of the fast
      // run must give its numbers and error.
      EXPECT_EQ(got, renumber(literal.current(), true, false)) << what;
      EXPECT_EQ(got.error, c.error) << what;
      // The log is empty when the newer members are hidden or nothing is written. The NoData case
      // writes and still fails, so its step must be both opened and ended.
      EXPECT_EQ(fast.current().undoLog(), older || !c.writes ? std::vector<std::string>{} : step)
          << what;
      // Whatever happened, no undo scope stays open and screen updating is back on.
      EXPECT_EQ(fast.current().openUndoScopes(), 0u) << what;
      EXPECT_TRUE(fast.current().screenUpdating()) << what;
    }
  }
}

// A page of N shapes of which E are events takes at most N + E + 30 calls.
TEST(RenumberOnTheDrawingApplication, CallsStayWithinShapesPlusEventsPlus30) {
  // Events sit on a grid 40 wide, with a connector after every odd one, so 300 events make 450
  // shapes and allow at most 780 calls.
  for (const int events : {1, 300, 2500}) {
    Page p;
    for (int i = 0; i < events; ++i) {
      p.drop(EventMasterName, i % 40, i / 40);
      if (i % 2) p.drop(ConnectorMasterName, 1, 1);
    }
    const int shapes = events + events / 2;
    auto counter = std::make_shared<CallCounter>();
    // The application is wrapped so that every automation call made through VisioApp raises
    // counter->calls.
    VisioApp = AutoRef(countCalls(p.application.ptr(), counter));
    RenumberEvents();
    VisioApp.reset();
    // The x = 0 column holds events 0, 40, 80 and so on, (events + 39) / 40 of them: for example,
    // 8 for 300. Numbering goes top first, so the lowest of them, event 0, takes the last number
    // of that column.
    EXPECT_LE(counter->calls, static_cast<std::uint64_t>(shapes + events + 30)) << events;
    // The first event is the lowest of the leftmost column.
    EXPECT_EQ(ReadPropFormula(p.page.getRef("Shapes").getRef("Item", {1}), 0),
              "\"P" + std::to_string((events + 39) / 40) + "\"");
  }
}

}  // namespace
}  // namespace tw
