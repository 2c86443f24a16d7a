/*
 * Tests the automation layer through a recording Dispatch. AutoRef forwards get, put and call to a
 * Dispatch with the matching InvokeKind, and rejects every operation when it holds nothing.
 * Variant converts between texts, numbers, arrays and by-reference variables whose copies share
 * one value. countCalls wraps a Dispatch so that calls through it, or through objects it hands
 * back directly, in arrays or in the caller's variable, add to one CallCounter. Objects passed
 * back into the application reach it unwrapped. Echo stands in for the application, recording the
 * last member, kind and arguments and answering a few names specially.
 */
#include "platform/automation/automation.h"

#include <gtest/gtest.h>

#include "platform/automation/counting.h"

namespace tw {
namespace {

// Records what reaches it and answers with its arguments.
struct Echo : Dispatch {
  std::string lastMember;
  InvokeKind lastKind = InvokeKind::Get;
  std::vector<Variant> lastArgs;
  // Created on first use by Child, Next or Fill and kept afterwards, so every answer refers to
  // this one object, which tests compare against.
  std::shared_ptr<Echo> child;
  // Records the request before answering, so even a call that throws, as Fail does, leaves its
  // member, kind and arguments visible to the test.
  Variant invoke(std::string_view member, InvokeKind kind,
                 const std::vector<Variant>& args) override {
    lastMember = std::string(member);
    lastKind = kind;
    lastArgs = args;
    if (member == "Child") {
      if (!child) child = std::make_shared<Echo>();
      return Variant(DispatchPtr(child));
    }
    // Hands its first argument straight back, letting tests see what the application actually
    // received after any wrapping was undone.
    if (member == "Same") return args.at(0);
    // An enumerator's block: this object's child twice.
    if (member == "Next") {
      if (!child) child = std::make_shared<Echo>();
      return Variant(
          std::vector<Variant>{Variant(DispatchPtr(child)), Variant(DispatchPtr(child))});
    }
    // Fills the caller's variable with the child.
    if (member == "Fill") {
      if (!child) child = std::make_shared<Echo>();
      // Writes through the by-reference argument; because copies of a byRef Variant share one
      // variable, the caller's own Variant sees the child afterwards.
      args.at(0).target() = Variant(DispatchPtr(child));
      return {};
    }
    // An application error whose text and kind the tests expect AutoRef to pass on unchanged.
    if (member == "Fail") throw Error(errkind::kOle, "Inexistent cell row.");
    // The empty member name answers "echo"; AutoRef::text and Variant::toText of an object are
    // expected to read their text from here.
    if (member.empty()) return Variant("echo");
    return {};
  }
};

TEST(AutoRef, EveryCallOnAnEmptyReferenceFails) {
  AutoRef none;
  // ADD_FAILURE records a missing throw without stopping the test, so each of the six cases below
  // is still checked.
  auto expectInvalid = [](auto&& f) {
    try {
      f();
      ADD_FAILURE();
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Invalid variant operation");
      EXPECT_EQ(e.kind(), errkind::kInvalidVariantOp);
    }
  };
  expectInvalid([&] { none.get("Name"); });
  expectInvalid([&] { none.call("Delete"); });
  expectInvalid([&] { none.put("FormulaU", Variant("1")); });
  expectInvalid([&] { none.text(); });
  // Asking a non-object Variant for its object fails with the same error as an empty reference.
  expectInvalid([&] { Variant(std::int32_t{1}).ref(); });
  expectInvalid([&] { AutoRef::fromVariant(Variant("x")); });
}

TEST(AutoRef, PassesKindsArgumentsAndPutValueLast) {
  auto echo = std::make_shared<Echo>();
  AutoRef r(echo);
  // All three index arguments arrive as given, in order, with the Get kind.
  r.get("CellsSRC", {std::int32_t{243}, std::int32_t{0}, std::int32_t{0}});
  EXPECT_EQ(echo->lastMember, "CellsSRC");
  EXPECT_EQ(echo->lastKind, InvokeKind::Get);
  EXPECT_EQ(echo->lastArgs.size(), 3u);
  // For a put, the new value reaches invoke as the only argument, with kind Put.
  r.put("FormulaU", Variant("\"x\""));
  EXPECT_EQ(echo->lastKind, InvokeKind::Put);
  ASSERT_EQ(echo->lastArgs.size(), 1u);
  EXPECT_EQ(echo->lastArgs[0].toText(), "\"x\"");
  r.call("Delete");
  EXPECT_EQ(echo->lastKind, InvokeKind::Call);
  EXPECT_EQ(r.text(), "echo");
}

TEST(AutoRef, ApplicationErrorsPassThroughWithTheirDescription) {
  AutoRef r(std::make_shared<Echo>());
  try {
    r.get("Fail");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Inexistent cell row.");
    EXPECT_EQ(e.kind(), errkind::kOle);
  }
}

TEST(AutoRef, CopiesShareAndResetReleases) {
  auto echo = std::make_shared<Echo>();
  AutoRef a(echo);
  {
    AutoRef b = a;
    // Three owners: the local echo, a and the copy b, which shares a's object instead of cloning
    // it.
    EXPECT_EQ(echo.use_count(), 3);
  }
  a.reset();
  EXPECT_TRUE(a.empty());
  // Once b has left its scope and a is reset, only the local echo still holds the object.
  EXPECT_EQ(echo.use_count(), 1);
}

TEST(Variant, Conversions) {
  EXPECT_EQ(Variant(std::int32_t{5}).toText(), "5");
  EXPECT_EQ(Variant("12").toInt(), 12);
  // Conversion to an integer rounds rather than truncates: 2.6 gives 3.
  EXPECT_EQ(Variant(2.6).toInt(), 3);
  // A true Boolean reads as -1, the automation convention for true.
  EXPECT_EQ(Variant(true).toInt(), -1);
  EXPECT_EQ(Variant().toText(), "");
  EXPECT_DOUBLE_EQ(Variant("1.25").toDouble(), 1.25);
  EXPECT_THROW(Variant("abc").toInt(), Error);
  // A null object pointer makes an Empty Variant, not an object Variant.
  EXPECT_TRUE(Variant(DispatchPtr()).isEmpty());
  EXPECT_EQ(Variant(DispatchPtr(std::make_shared<Echo>())).toText(), "echo");
}

TEST(Variant, ArraysAndVariablesPassedByReference) {
  const Variant texts(std::vector<Variant>{"a", std::int32_t{2}});
  EXPECT_EQ(texts.type(), Variant::Type::Array);
  EXPECT_EQ(texts.array().at(1).toInt(), 2);
  EXPECT_EQ(Variant(std::vector<std::int16_t>{1, -1}).int16Array().at(1), -1);
  // An array has no text form, and a text has no array form; both refuse instead of guessing.
  EXPECT_THROW(texts.toText(), Error);
  EXPECT_THROW(Variant("x").array(), Error);

  // Copies of a by-reference value share its variable; it reads as its value.
  const Variant var = Variant::byRef(Variant(std::int32_t{5}));
  // The copy shares the variable with var, so writing "17" through it changes what var reads;
  // var.toInt converts that text to 17.
  const Variant copy = var;
  copy.target() = Variant("17");
  EXPECT_EQ(var.toInt(), 17);
  EXPECT_EQ(var.value(), Variant("17"));
  // Only a by-reference Variant has a target; asking a plain one throws.
  EXPECT_THROW(Variant("x").target(), Error);
}

TEST(CountCalls, CountsThroughReturnedObjectsAndUnwrapsArguments) {
  auto echo = std::make_shared<Echo>();
  auto counter = std::make_shared<CallCounter>();
  AutoRef counted(countCalls(echo, counter));
  // The child comes back wrapped too, so calls on it add to the same counter.
  AutoRef child = counted.getRef("Child");
  child.get("Name");
  child.text();
  // Three calls: getRef of Child, get of Name, and text, which is itself one call.
  EXPECT_EQ(counter->calls, 3u);
  // A wrapped object handed back reaches the application as its own object.
  counted.get("Same", {child.asVariant()});
  // Echo receives its own raw child, not the wrapper that the test passed in.
  EXPECT_EQ(echo->lastArgs.at(0).ref(), DispatchPtr(echo->child));
  EXPECT_EQ(counter->calls, 4u);
  // Wrapping nothing gives nothing, so a null object stays null.
  EXPECT_EQ(countCalls(nullptr, counter), nullptr);
}

// Objects in an enumerator's block, and put into the caller's variable, are
// seen through the wrapper too, so that calls on them count.
TEST(CountCalls, CountsThroughObjectsInArraysAndVariables) {
  auto echo = std::make_shared<Echo>();
  auto counter = std::make_shared<CallCounter>();
  AutoRef counted(countCalls(echo, counter));
  // One call returning two wrapped objects in an array.
  const Variant block = counted.call("Next", {std::int32_t{2}});
  for (const Variant& item : block.array()) AutoRef::fromVariant(item).get("Name");
  // Next counts once and each of the two Name reads counts once: 1 + 2 = 3.
  EXPECT_EQ(counter->calls, 3u);
  const Variant var = Variant::byRef();
  counted.call("Fill", {var});
  AutoRef::fromVariant(var.target()).get("Name");
  // Fill is the fourth call and Name on the object it put into var is the fifth.
  EXPECT_EQ(counter->calls, 5u);
  // Passed back inside an array, a wrapped object reaches the application as its own.
  counted.get("Same", {block});
  // The wrapper is removed from objects nested inside an array argument as well.
  EXPECT_EQ(echo->lastArgs.at(0).array().at(0).ref(), DispatchPtr(echo->child));
}

}  // namespace
}  // namespace tw
