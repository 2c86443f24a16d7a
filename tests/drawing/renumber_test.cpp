/*
 * Exercises RenumberEvents against a FakeApp installed as the global VisioApp, where shapes named
 * "Событие" or "Событие.N" take numbers and other shapes are left alone. Table cases check the
 * order of numbers, that a bad position fails before any write, and that a refused write stops the
 * run. Random pages compare every value, write count and error with test::LiteralRenumberEvents,
 * and a counting wrapper bounds the number of calls.
 */
#include "drawing/renumber.h"

#include <gtest/gtest.h>

#include <random>

#include "drawing/events.h"
#include "fake_page.h"
#include "literal_renumber.h"
#include "platform/automation/counting.h"

namespace tw {
namespace {

using test::FakeApp;

// Each test gets a fresh FakeApp as VisioApp, and TearDown resets it.
class Renumber : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_shared<FakeApp>();
    VisioApp = AutoRef(app);
  }
  void TearDown() override { VisioApp.reset(); }
  // Row 0's value, or "(none)" when it was never written; count() comes first so the lookup adds
  // no entry.
  std::string number(const std::shared_ptr<test::FakeShape>& s) {
    return s->values.count(0) ? s->values[0] : "(none)";
  }
  std::shared_ptr<FakeApp> app;
};

// The first run is on an empty page, the second with a rectangle and a connector whose positions
// are not numbers: neither run writes, and neither throws.
TEST_F(Renumber, EmptyPageOrNoEventsWritesNothing) {
  RenumberEvents();
  auto box = app->add("Rectangle", "1 mm", "1 mm");
  auto conn = app->add("Velmar Connector", "bad", "bad");
  RenumberEvents();
  EXPECT_EQ(box->writes + conn->writes, 0);
}

// Pins are (x, y). Columns go left to right by the whole part of x, and within a column the higher
// y comes first. For example, (10,50), (30,40), (10,20): column 10 gives P1 to y 50 and P2 to y
// 20, then column 30 gives P3. Units are not converted: 2.5 in counts as left of 10 mm.
TEST_F(Renumber, OrderByColumnThenTopFirst) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> pins;
    std::vector<std::string> numbers;
  } cases[] = {
      {"one event", {{"5 mm", "5 mm"}}, {"\"P1\""}},
      {"left to right, top first",
       {{"10 mm", "50 mm"}, {"30 mm", "40 mm"}, {"10 mm", "20 mm"}},
       {"\"P1\"", "\"P3\"", "\"P2\""}},
      {"same place shares the highest number",
       {{"7 mm", "7 mm"}, {"7 mm", "7 mm"}},
       {"\"P2\"", "\"P2\""}},
      {"one column by the whole part",
       {{"105.2 mm", "20 mm"}, {"105.9 mm", "50 mm"}},
       {"\"P2\"", "\"P1\""}},
      {"negative coordinates", {{"0 mm", "0 mm"}, {"-3 mm", "0 mm"}}, {"\"P2\"", "\"P1\""}},
      {"units are not compared", {{"2.5 in", "0 in"}, {"10 mm", "0 mm"}}, {"\"P1\"", "\"P2\""}},
  };
  for (const auto& c : cases) {
    // Calling SetUp again gives each case a new page.
    SetUp();
    std::vector<std::shared_ptr<test::FakeShape>> events;
    // A connector comes first, so the events never start the page.
    app->add("Velmar Connector", "0 mm", "0 mm");
    for (std::size_t i = 0; i < c.pins.size(); ++i)
      events.push_back(app->add(i % 2 ? "Событие." + std::to_string(i + 1) : "Событие",
                                c.pins[i].first, c.pins[i].second));
    RenumberEvents();
    for (std::size_t i = 0; i < events.size(); ++i)
      EXPECT_EQ(number(events[i]), c.numbers[i]) << c.what << " #" << i;
    // A second run writes the same numbers again.
    RenumberEvents();
    for (std::size_t i = 0; i < events.size(); ++i)
      EXPECT_EQ(number(events[i]), c.numbers[i]) << c.what;
    // One write per run: the second run writes again even though nothing changed.
    EXPECT_EQ(events[0]->writes, 2) << c.what;
  }
}

// The third event's y is "120" with no unit. The run throws and none of the three is written, not
// even the two good events before it.
TEST_F(Renumber, BadPositionAnywhereStopsBeforeAnyWrite) {
  auto a = app->add("Событие", "10 mm", "10 mm");
  auto b = app->add("Событие.2", "20 mm", "10 mm");
  auto c = app->add("Событие.3", "30 mm", "120");
  try {
    RenumberEvents();
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid integer value");
  }
  EXPECT_EQ(a->writes + b->writes + c->writes, 0);
}

// b has no Shape Data row, so writing its number fails: a keeps its P1, and c, which follows b,
// gets nothing.
TEST_F(Renumber, RefusedWriteKeepsEarlierNumbersOnly) {
  auto a = app->add("Событие", "10 mm", "10 mm");
  auto b = app->add("Событие.2", "20 mm", "10 mm");
  auto c = app->add("Событие.3", "30 mm", "10 mm");
  b->propRows = 0;
  EXPECT_THROW(RenumberEvents(), Error);
  EXPECT_EQ(number(a), "\"P1\"");
  EXPECT_EQ(number(c), "(none)");
}

// Pages whose positions collide in every way the numbering distinguishes.
void fillRandomPage(FakeApp& app, std::mt19937& rng, int events, bool withBadFormula) {
  // Coordinates from -6 to 6, a fraction from 0 to 99, and a kind from 0 to 9 that picks shapes
  // and units.
  std::uniform_int_distribution<int> coord(-6, 6), frac(0, 99), kind(0, 9);
  const char* units[] = {" mm", " in", " cm", ""};
  // Kinds 0 to 5 give a decimal whose unit is mm, in or cm by k % 3: k = 4, coordinate 3, fraction
  // 7 gives "3.7 in". Kinds 6 to 9 give a whole number in mm, such as "-2 mm".
  auto formula = [&](bool mayBeBad) {
    const int k = kind(rng);
    if (mayBeBad && k == 0) return std::string("120");  // no blank, no period
    std::string f = std::to_string(coord(rng));
    if (k < 6) f += "." + std::to_string(frac(rng));
    const char* unit = units[k % 3];
    if (k >= 6) unit = " mm";  // a whole number needs its unit
    return f + unit;
  };
  (void)units[3];
  // The bad index is drawn only when one is asked for, so both pages built from one seed consume
  // the same draws.
  const int badAt = withBadFormula ? std::uniform_int_distribution<int>(0, events - 1)(rng) : -1;
  for (int i = 0; i < events; ++i) {
    // Two kinds in ten put a connector with non-numeric pins before the event.
    if (kind(rng) < 2) app.add("Velmar Connector." + std::to_string(i), "x", "y");
    std::string x = formula(false), y = formula(false);
    // One event gets a reference to another shape's cell, in x or in y.
    if (i == badAt) (kind(rng) < 5 ? x : y) = "Sheet.1!PinX";
    app.add(i == 0 ? "Событие" : "Событие." + std::to_string(i + 1), x, y);
  }
}

// 300 rounds of 1 to 25 events, with a bad formula in 43 of them (every seventh round from round
// 3). Both pages come from generators with the same seed, so they are identical, and the error,
// values and write counts must match shape by shape.
TEST(RenumberOracle, MatchesTheOriginalAlgorithmOnRandomPages) {
  std::mt19937 rng(20261211);
  int failedRounds = 0;
  for (int round = 0; round < 300; ++round) {
    const int events = 1 + round % 25;
    const bool bad = round % 7 == 3;
    const auto seed = rng();
    std::mt19937 r1(seed), r2(seed);
    auto fast = std::make_shared<FakeApp>();
    auto literal = std::make_shared<FakeApp>();
    fillRandomPage(*fast, r1, events, bad);
    fillRandomPage(*literal, r2, events, bad);

    std::string fastError, literalError;
    VisioApp = AutoRef(fast);
    try {
      RenumberEvents();
    } catch (const Error& e) {
      fastError = e.what();
    }
    VisioApp = AutoRef(literal);
    try {
      test::LiteralRenumberEvents();
    } catch (const Error& e) {
      literalError = e.what();
    }
    VisioApp.reset();

    ASSERT_EQ(fastError, literalError) << "round " << round;
    if (!fastError.empty()) ++failedRounds;
    ASSERT_EQ(fast->shapes.size(), literal->shapes.size());
    for (std::size_t i = 0; i < fast->shapes.size(); ++i) {
      ASSERT_EQ(fast->shapes[i]->values, literal->shapes[i]->values)
          << "round " << round << " shape " << i;
      ASSERT_EQ(fast->shapes[i]->writes, literal->shapes[i]->writes)
          << "round " << round << " shape " << i;
    }
  }
  // Both the failing and the numbering paths were compared.
  EXPECT_GT(failedRounds, 20);
  EXPECT_LT(failedRounds, 280);
}

// The fake knows none of the batched members: each event is read and written
// one call at a time, and also asked for its ID.
TEST(RenumberCalls, GrowLinearlyWithTheEvents) {
  // Pins spread over 17 columns and 5 heights; n events must take at most 9n + 20 calls, for
  // example 9,020 for 1000 events.
  for (int n : {10, 100, 1000}) {
    auto app = std::make_shared<FakeApp>();
    for (int i = 0; i < n; ++i)
      app->add("Событие." + std::to_string(i), std::to_string(i % 17) + " mm",
               std::to_string(i % 5) + ".5 mm");
    auto counter = std::make_shared<CallCounter>();
    VisioApp = AutoRef(countCalls(app, counter));
    RenumberEvents();
    VisioApp.reset();
    EXPECT_LE(counter->calls, 9u * static_cast<unsigned>(n) + 20u) << n;
  }
}

}  // namespace
}  // namespace tw
