#pragma once
// A drawing application that refuses a chosen call (the n-th call of a
// member, counted from when the wrapper is made, and optionally the next few
// of it) and lets every other call through, as a drawing that changes or a
// glue that Visio refuses would. Objects reached through it refuse by the
// same plan.
#include <memory>
#include <set>
#include <string>

#include "platform/automation/counting.h"
#include "platform/text/text.h"

namespace tw::test {

inline constexpr const char* kRefused = "Refused on purpose.";

struct FailOnce {
  std::string member;  // the member whose call fails
  int nth = 1;         // which of its calls fails first
  int times = 1;       // how many of its calls fail from there
  int seen = 0;
  bool fired = false;  // whether one has failed
};

// `ref` seen through the plan.
inline AutoRef refusing(const AutoRef& ref, const std::shared_ptr<FailOnce>& plan) {
  auto hook = [plan](std::string_view member) {
    if (!equalsIgnoreCase(member, plan->member)) return;
    ++plan->seen;
    if (plan->seen < plan->nth || plan->seen >= plan->nth + plan->times) return;
    plan->fired = true;
    throw Error(errkind::kOle, kRefused);
  };
  return AutoRef(interceptCalls(ref.ptr(), std::make_shared<const CallHook>(hook)));
}

// The members an older automation server does not know: the batched reads
// and writes, the enumerator, undo scopes, screen updating, GluedShapes and
// ConnectedShapes.
inline const std::set<std::string, std::less<>> kNewerMembers = {
    "_NewEnum",     "GetFormulasU",   "SetFormulas", "BeginUndoScope",
    "EndUndoScope", "ScreenUpdating", "GluedShapes", "ConnectedShapes"};

// `ref` as such a server: calls of `members` fail as unknown names.
inline AutoRef without(const AutoRef& ref, std::set<std::string, std::less<>> members) {
  auto hook = [members = std::move(members)](std::string_view member) {
    if (members.count(member))
      throw UnknownMember(errkind::kOle, "Unknown name '" + std::string(member) + "'.");
  };
  return AutoRef(interceptCalls(ref.ptr(), std::make_shared<const CallHook>(hook)));
}

}  // namespace tw::test
