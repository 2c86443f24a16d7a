// What the editor's save would do wrong to the network, on the in-process
// drawing application.
#include <gmock/gmock.h>

#include "drawing/save_check.h"
#include "drawing_fixture.h"
#include "failing_app.h"
#include "platform/automation/counting.h"

namespace tw::test {
namespace {

class SaveCheckTest : public DrawingFixture {
 protected:
  // The list of `event` with `marked` (IDs) marked on top of what it shows.
  static std::vector<PredecessorItem> marking(const AutoRef& event,
                                              const std::vector<AutoRef>& marked,
                                              std::vector<bool>& initial) {
    std::vector<PredecessorItem> items = LoadPredecessors(VisioApp, event);
    initial.clear();
    for (PredecessorItem& item : items) {
      initial.push_back(item.checked);
      for (const AutoRef& m : marked)
        if (item.id == id(m)) item.checked = true;
    }
    return items;
  }
  static std::vector<std::int32_t> ids(const std::vector<FindingShape>& shapes) {
    std::vector<std::int32_t> out;
    for (const FindingShape& s : shapes) out.push_back(s.id);
    return out;
  }
};

TEST_F(SaveCheckTest, ANewMarkThatClosesALoopIsNamedWithItsWay) {
  const AutoRef e = dropEvent({"P1"}), x = dropEvent({"P2"}), p = dropEvent({"P3"}),
                q = dropEvent({"P4"});
  DropConnector(VisioApp, e, x);
  DropConnector(VisioApp, x, p);
  std::vector<bool> initial;
  // p follows e through x: marking it as e's predecessor closes a loop; q does not.
  auto items = marking(e, {p, q}, initial);
  const SaveConcerns c = CheckEditorSave(VisioApp, e, items, initial, "");
  ASSERT_EQ(c.loops.size(), 1u);
  EXPECT_THAT(ids(c.loops[0]), ::testing::ElementsAre(id(e), id(x), id(p)));
  EXPECT_EQ(c.loops[0][2].number, "P3");
  EXPECT_TRUE(c.later.empty());
  // Unmarked again: nothing to say.
  items = marking(e, {q}, initial);
  EXPECT_TRUE(CheckEditorSave(VisioApp, e, items, initial, "").empty());
}

// The way is followed from the edited event on, two calls for each event it
// reaches, whatever else the page holds; an older application (no
// ConnectedShapes) reads the page's links and finds the same.
TEST_F(SaveCheckTest, TheWayIsFollowedFromTheEventOrReadWithThePageOnAnOlderApplication) {
  const AutoRef e = dropEvent({"P1"}), p = dropEvent({"P9"});
  AutoRef last = e;
  for (int i = 0; i < 4; ++i) {
    const AutoRef x = dropEvent({"X" + std::to_string(i)});
    DropConnector(VisioApp, last, x);
    last = x;
  }
  DropConnector(VisioApp, last, p);
  for (int i = 0; i < 30; ++i) {  // elsewhere on the page
    const AutoRef a = dropEvent({"A"}), b = dropEvent({"B"});
    DropConnector(VisioApp, a, b);
  }
  std::vector<bool> initial;
  const auto items = marking(e, {p}, initial);
  auto counter = std::make_shared<CallCounter>();
  const AutoRef app(countCalls(VisioApp.ptr(), counter));
  const SaveConcerns c = CheckEditorSave(app, e, items, initial, "");
  ASSERT_EQ(c.loops.size(), 1u);
  EXPECT_EQ(c.loops[0].size(), 6u);
  EXPECT_EQ(c.loops[0].back().number, "P9");
  // ActivePage, Shapes; for the four between, ItemFromID and ConnectedShapes
  // (e's ID and ConnectedShapes are read on e itself, not counted here);
  // then Shapes, ItemFromID for the six and one read of their values.
  EXPECT_EQ(counter->calls, 2u + 4u * 2u + 1u + 6u + 1u);

  const SaveConcerns older =
      CheckEditorSave(without(VisioApp, kNewerMembers), e, items, initial, "");
  ASSERT_EQ(older.loops.size(), 1u);
  EXPECT_EQ(older.loops[0], c.loops[0]);
}

TEST_F(SaveCheckTest, MarkedPredecessorsPlannedLaterThanTheEventsField) {
  const AutoRef e = dropEvent({"P1"}), a = dropEvent({"P2", "", "", "А", "", "", "20.04.2026"}),
                b = dropEvent({"P3", "", "", "Б", "", "", "15.04.2026"}),
                u = dropEvent({"P4", "", "", "В", "", "", "весной"});
  DropConnector(VisioApp, a, e);
  DropConnector(VisioApp, b, e);
  DropConnector(VisioApp, u, e);
  std::vector<bool> initial;
  const auto items = marking(e, {}, initial);
  struct Case {
    const char* planned;
    std::vector<std::int32_t> later;
  };
  const Case cases[] = {
      {"16.04.2026", {id(a)}},
      {"15.04.2026", {id(a)}},  // an equal date is in order
      {"01.04.2026", {id(a), id(b)}},
      {"01.05.2026", {}},
      {"", {}},          // no date: nothing to compare
      {"1.4.2026", {}},  // not the editor's form: nothing to compare
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planned);
    // Marks that were there before read only the marked events' dates.
    auto counter = std::make_shared<CallCounter>();
    const AutoRef app(countCalls(VisioApp.ptr(), counter));
    const SaveConcerns got = CheckEditorSave(app, e, items, initial, c.planned);
    std::vector<std::int32_t> later;
    for (const auto& l : got.later) later.push_back(l.predecessor.id);
    EXPECT_EQ(later, c.later);
    EXPECT_TRUE(got.loops.empty());
    EXPECT_EQ(counter->calls, 2u + 3u + 1u) << "ActivePage, Shapes, ItemFromID each, one read";
  }
  ASSERT_EQ(CheckEditorSave(VisioApp, e, items, initial, "01.04.2026").later.at(0).plannedDate,
            "20.04.2026");
}

TEST_F(SaveCheckTest, NothingMarkedReadsNothingAndAGonePredecessorIsPassedOver) {
  const AutoRef e = dropEvent({"P1", "", "", "", "", "", "01.04.2026"}),
                a = dropEvent({"P2", "", "", "", "", "", "20.04.2026"}),
                b = dropEvent({"P3", "", "", "", "", "", "20.04.2026"});
  std::vector<bool> initial;
  auto items = marking(e, {}, initial);
  auto counter = std::make_shared<CallCounter>();
  const AutoRef app(countCalls(VisioApp.ptr(), counter));
  EXPECT_TRUE(CheckEditorSave(app, e, items, initial, "01.04.2026").empty());
  EXPECT_EQ(counter->calls, 0u);

  // Marked while the editor was open, then deleted from the page.
  items = marking(e, {a, b}, initial);
  a.call("Delete");
  const SaveConcerns c = CheckEditorSave(VisioApp, e, items, initial, "01.04.2026");
  ASSERT_EQ(c.later.size(), 1u);
  EXPECT_EQ(c.later[0].predecessor.id, id(b));
  DropConnector(VisioApp, b, e);
  items = marking(e, {}, initial);
  b.call("Delete");
  EXPECT_TRUE(CheckEditorSave(VisioApp, e, items, initial, "01.04.2026").empty());
}

}  // namespace
}  // namespace tw::test
