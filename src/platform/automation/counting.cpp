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
    // What the callee put into the caller's variables is seen through us too.
    for (const auto& a : args)
      if (a.type() == Variant::Type::ByRef) a.target() = wrap(a.target());
    return wrap(result);
  }

 private:
  // Objects inside arrays (an enumerator's items) are wrapped and unwrapped
  // like any other: calls on them are seen, and they reach the application
  // as its own. A by-reference argument is passed on as the same variable.
  Variant wrap(const Variant& v) const {
    if (v.type() == Variant::Type::Ref)
      return Variant(DispatchPtr(std::make_shared<InterceptingDispatch>(v.ref(), hook_)));
    if (v.type() != Variant::Type::Array) return v;
    std::vector<Variant> items;
    items.reserve(v.array().size());
    for (const auto& item : v.array()) items.push_back(wrap(item));
    return Variant(std::move(items));
  }

  static Variant unwrap(const Variant& v) {
    if (v.type() == Variant::Type::Array) {
      std::vector<Variant> items;
      items.reserve(v.array().size());
      for (const auto& item : v.array()) items.push_back(unwrap(item));
      return Variant(std::move(items));
    }
    if (v.type() != Variant::Type::Ref) return v;
    if (auto* w = dynamic_cast<InterceptingDispatch*>(v.ref().get())) return Variant(w->inner_);
    return v;
  }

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
