// The in-process application's batched members, as Visio's automation
// reference documents them: GetFormulasU and SetFormulas over cell streams,
// the Shapes enumerator, undo scopes and screen updating.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "drawing/events.h"
#include "fixture.h"

namespace tw::drawapp::testing {
namespace {

using ::testing::ElementsAre;

Variant stream(std::vector<std::int16_t> numbers) {
  return Variant(std::move(numbers));
}

std::vector<std::string> texts(const Variant& array) {
  std::vector<std::string> out;
  for (const Variant& v : array.array()) out.push_back(v.isEmpty() ? "(empty)" : v.toText());
  return out;
}

class Batched : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    a_ = event(1, 1);
    c_ = connector();
    b_ = event(3, 2);
    WritePropValue(a_, RowName, "Первое");
    WritePropValue(b_, RowName, "Второе");
  }
  static std::int16_t id(const AutoRef& s) {
    return static_cast<std::int16_t>(s.get("ID").toInt());
  }

  // Page.GetFormulasU: the formulas, or the error's text.
  std::vector<std::string> read(std::vector<std::int16_t> numbers) {
    Variant out = Variant::byRef(Variant(std::vector<Variant>{}));
    const std::string error = errorOf([&] {
      page().call("GetFormulasU", {stream(std::move(numbers)), out});
    });
    if (!error.empty()) return {"error: " + error};
    return texts(out.target());
  }
  std::string names() const {
    std::string out;
    for (const AutoRef& s : {a_, b_}) out += ReadPropFormula(s, RowName) + ";";
    return out;
  }

  AutoRef a_, c_, b_;
};

TEST_F(Batched, GetFormulasUReadsWhatFormulaUReadsAndRefusesAMissingCell) {
  const std::int16_t a = id(a_), b = id(b_), c = id(c_);
  const std::int16_t prop = visSectionProp, obj = visSectionObject, xform = visRowXFormOut;
  EXPECT_THAT(read({a, prop, RowName, 0, b, obj, xform, visXFormPinX, b, prop, RowName, 0}),
              ElementsAre("\"Первое\"", formula(b_, "PinX"), "\"Второе\""));
  // Entries marked to be skipped give Empty.
  EXPECT_THAT(read({-1, prop, RowName, 0, a, 255, 0, 0, a, prop, RowName, 0}),
              ElementsAre("(empty)", "(empty)", "\"Первое\""));
  // Visio does not say; here a cell that does not exist refuses the whole call.
  EXPECT_THAT(read({a, prop, RowName, 0, c, prop, 0, 0}),
              ElementsAre("error: Unexpected end of file."));
  EXPECT_THAT(read({999, prop, RowName, 0}), ElementsAre("error: Invalid sheet identifier."));
  EXPECT_THAT(read({a, prop, RowName}), ElementsAre("error: Invalid parameter."));

  // The shape's own: three numbers an entry.
  Variant out = Variant::byRef(Variant(std::vector<Variant>{}));
  a_.call("GetFormulasU", {stream({prop, RowName, 0, obj, xform, visXFormPinY}), out});
  EXPECT_THAT(texts(out.target()), ElementsAre("\"Первое\"", formula(a_, "PinY")));
  // The formulas come back through the caller's variable only.
  EXPECT_EQ(errorOf([&] {
              a_.call("GetFormulasU", {stream({prop, RowName, 0}), Variant()});
            }),
            "Invalid parameter.");
}

TEST_F(Batched, SetFormulasSetsInOrderAndStopsAtTheFirstRefusal) {
  const std::int16_t a = id(a_), b = id(b_), c = id(c_);
  const std::int16_t prop = visSectionProp;
  auto set = [&](std::vector<std::int16_t> numbers, std::vector<Variant> formulas) {
    Variant count;
    const std::string error = errorOf([&] {
      count = page().call("SetFormulas", {stream(std::move(numbers)), Variant(std::move(formulas)),
                                          visSetUniversalSyntax});
    });
    return error.empty() ? count.toText() : "error: " + error;
  };
  EXPECT_EQ(set({a, prop, RowName, 0, b, prop, RowName, 0}, {"\"A\"", "\"B\""}), "2");
  EXPECT_EQ(names(), "\"A\";\"B\";");
  // The connector has no Shape Data: the entry before it is set, the one after is not.
  EXPECT_EQ(set({a, prop, RowName, 0, c, prop, RowName, 0, b, prop, RowName, 0},
                {"\"A2\"", "\"C\"", "\"B2\""}),
            "error: Unexpected end of file.");
  EXPECT_EQ(names(), "\"A2\";\"B\";");
  // A formula the application cannot take stops it the same way.
  EXPECT_EQ(set({a, prop, RowName, 0, b, prop, RowName, 0}, {"\"A3\"", "\"B3"}),
            "error: Unexpected end of file.");
  EXPECT_EQ(names(), "\"A3\";\"B\";");
  // Empty repeats the formula before it; fewer formulas than cells repeat the last.
  EXPECT_EQ(set({a, prop, RowName, 0, b, prop, RowName, 0}, {"\"X\"", Variant()}), "2");
  EXPECT_EQ(names(), "\"X\";\"X\";");
  EXPECT_EQ(set({a, prop, RowName, 0, b, prop, RowName, 0}, {"\"Y\""}), "2");
  EXPECT_EQ(names(), "\"Y\";\"Y\";");
  // An Empty first formula leaves its cell as it is; a skipped entry is passed over.
  EXPECT_EQ(
      set({a, prop, RowName, 0, -1, prop, RowName, 0, b, prop, RowName, 0}, {Variant(), "\"Z\""}),
      "3");
  EXPECT_EQ(names(), "\"Y\";\"Z\";");
  // On the shape itself.
  b_.call("SetFormulas", {stream({prop, RowName, 0, prop, RowCode, 0}),
                          Variant(std::vector<Variant>{"\"N\"", "\"7\""}), visSetUniversalSyntax});
  EXPECT_EQ(ReadPropFormula(b_, RowCode), "\"7\"");
  EXPECT_EQ(names(), "\"Y\";\"N\";");
}

TEST_F(Batched, TheEnumeratorGivesTheShapesInBlocksInTheirOrder) {
  const AutoRef e = shapes().getRef("_NewEnum");
  c_.call("Delete");  // after the enumerator was made: passed over
  const Variant first = e.call("Next", {1});
  ASSERT_EQ(first.array().size(), 1u);
  EXPECT_EQ(AutoRef::fromVariant(first.array()[0]).text(), a_.text());
  const Variant rest = e.call("Next", {5});
  ASSERT_EQ(rest.array().size(), 1u);
  EXPECT_EQ(AutoRef::fromVariant(rest.array()[0]).text(), b_.text());
  EXPECT_TRUE(e.call("Next", {5}).array().empty());
}

TEST_F(Batched, UndoScopesBalanceAndScreenUpdatingIsRecorded) {
  EXPECT_EQ(vis_.get("ScreenUpdating").toInt(), -1);
  const std::int32_t outer = vis_.call("BeginUndoScope", {"Новое событие"}).toInt();
  vis_.put("ScreenUpdating", false);
  EXPECT_FALSE(vis_.get("ScreenUpdating").toBool());
  const std::int32_t inner = vis_.call("BeginUndoScope", {"Изменение события"}).toInt();
  EXPECT_NE(inner, outer);
  // Only the innermost scope can end.
  EXPECT_EQ(errorOf([&] { vis_.call("EndUndoScope", {outer, true}); }), "Invalid parameter.");
  vis_.call("EndUndoScope", {inner, true});
  vis_.put("ScreenUpdating", -1);
  vis_.call("EndUndoScope", {outer, false});
  EXPECT_EQ(errorOf([&] { vis_.call("EndUndoScope", {outer, true}); }), "Invalid parameter.");
  EXPECT_THAT(app_->undoLog(),
              ElementsAre("begin Новое событие", "screen off", "begin Изменение события",
                          "end Изменение события", "screen on", "end Новое событие cancelled"));
  EXPECT_EQ(app_->openUndoScopes(), 0u);
}

TEST_F(Batched, AnUnknownMemberIsToldApart) {
  try {
    page().call("GetFormulas", {stream({1, 1, 1, 0}), Variant::byRef()});
    FAIL();
  } catch (const UnknownMember& e) {
    EXPECT_STREQ(e.what(), "Unknown name 'GetFormulas': Page has no such member.");
    EXPECT_EQ(e.kind(), "EOleException");
  }
}

}  // namespace
}  // namespace tw::drawapp::testing
