#include "counting.h"

namespace tw {

namespace {

class InterceptingDispatch final : public Dispatch {
 public:
  InterceptingDispatch(DispatchPtr inner, std::shared_ptr<const CallHook> hook)
      : inner_(std::move(inner)), hook_(std::move(hook)) {}

  Variant invoke(std::string_view member, InvokeKind kind,
                 const std::vector<Variant>& args) override {
    (*hook_)(member);
    std::vector<Variant> plain;
    plain.reserve(args.size());
    for (const auto& a : args) plain.push_back(unwrap(a));
    Variant result = inner_->invoke(member, kind, plain);
    if (result.type() == Variant::Type::Ref)
      return Variant(DispatchPtr(std::make_shared<InterceptingDispatch>(result.ref(), hook_)));
    return result;
  }

  static Variant unwrap(const Variant& v) {
    if (v.type() != Variant::Type::Ref) return v;
    if (auto* w = dynamic_cast<InterceptingDispatch*>(v.ref().get())) return Variant(w->inner_);
    return v;
  }

 private:
  DispatchPtr inner_;
  std::shared_ptr<const CallHook> hook_;
};

}  // namespace

DispatchPtr interceptCalls(DispatchPtr inner, std::shared_ptr<const CallHook> hook) {
  if (!inner) return inner;
  return std::make_shared<InterceptingDispatch>(std::move(inner), std::move(hook));
}

DispatchPtr countCalls(DispatchPtr inner, std::shared_ptr<CallCounter> counter) {
  return interceptCalls(std::move(inner), std::make_shared<const CallHook>(
                                              [counter = std::move(counter)](std::string_view) {
                                                ++counter->calls;
                                              }));
}

}  // namespace tw
