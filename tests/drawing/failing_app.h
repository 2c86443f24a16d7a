#pragma once
// A wrapper around a drawing application that refuses one chosen call once
// (the n-th call of a member, counted from when it is made) and lets every
// other call through, as a drawing that changes or a glue that Visio refuses
// would. Objects reached through it are wrapped with the same plan.
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/text/text.h"

namespace tw::test {

inline constexpr const char* kRefused = "Refused on purpose.";

struct FailOnce {
  std::string member;  // the member whose call fails
  int nth = 1;         // which of its calls
  int seen = 0;
  bool fired = false;
};

class FailingDispatch final : public Dispatch {
 public:
  FailingDispatch(DispatchPtr inner, std::shared_ptr<FailOnce> plan)
      : inner_(std::move(inner)), plan_(std::move(plan)) {}

  static AutoRef wrap(const AutoRef& ref, const std::shared_ptr<FailOnce>& plan) {
    return AutoRef(DispatchPtr(std::make_shared<FailingDispatch>(ref.ptr(), plan)));
  }

  Variant invoke(std::string_view member, InvokeKind kind,
                 const std::vector<Variant>& args) override {
    if (!plan_->fired && equalsIgnoreCase(member, plan_->member) && ++plan_->seen == plan_->nth) {
      plan_->fired = true;
      throw Error(errkind::kOle, kRefused);
    }
    std::vector<Variant> plain;
    plain.reserve(args.size());
    for (const auto& a : args) plain.push_back(unwrap(a));
    Variant result = inner_->invoke(member, kind, plain);
    if (result.type() == Variant::Type::Ref)
      return Variant(DispatchPtr(std::make_shared<FailingDispatch>(result.ref(), plan_)));
    return result;
  }

 private:
  static Variant unwrap(const Variant& v) {
    if (v.type() != Variant::Type::Ref) return v;
    if (auto* w = dynamic_cast<FailingDispatch*>(v.ref().get())) return Variant(w->inner_);
    return v;
  }

  DispatchPtr inner_;
  std::shared_ptr<FailOnce> plan_;
};

}  // namespace tw::test
