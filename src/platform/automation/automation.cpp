/*
 * Implements Variant's conversions and AutoRef's member access across the automation seam. Each
 * to* method switches on the held alternative and follows a by-reference value to its shared
 * target. A dispatch reference converts by reading its default member "" and converting that
 * result, and arrays never convert. AutoRef's get, call and put first check for an empty
 * reference, then pass the member name, kind and arguments to Dispatch::invoke.
 */
#include "automation.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "strtoint.h"

namespace tw {

namespace {

[[noreturn]] void throwTypeMismatch() {
  throw Error("EVariantTypeCastError", "Could not convert variant");
}

std::string formatDouble(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

}  // namespace

void throwInvalidVariantOperation() {
  throw Error(errkind::kInvalidVariantOp, "Invalid variant operation");
}

Variant::Variant(DispatchPtr p) {
  // An empty pointer leaves v_ as monostate, so the variant reads as Empty rather than as a null
  // Ref.
  if (p) v_ = std::move(p);
}

Variant Variant::byRef(Variant initial) {
  Variant v;
  // The variable lives behind a shared_ptr, so every copy of the returned variant reaches the same
  // target.
  v.v_ = std::make_shared<Variant>(std::move(initial));
  return v;
}

// It can hand out a mutable reference from a const method because the target sits behind the
// shared_ptr, which is what lets a callee assign to it.
Variant& Variant::target() const {
  if (type() != Type::ByRef) throwTypeMismatch();
  return *std::get<std::shared_ptr<Variant>>(v_);
}

const Variant& Variant::value() const {
  return type() == Type::ByRef ? target() : *this;
}

const std::vector<Variant>& Variant::array() const {
  // A by-reference value is followed to its target, and again if that target is itself
  // by-reference.
  if (type() == Type::ByRef) return target().array();
  if (type() != Type::Array) throwTypeMismatch();
  return std::get<std::vector<Variant>>(v_);
}

const std::vector<std::int16_t>& Variant::int16Array() const {
  if (type() == Type::ByRef) return target().int16Array();
  if (type() != Type::Int16Array) throwTypeMismatch();
  return std::get<std::vector<std::int16_t>>(v_);
}

bool Variant::toBool() const {
  switch (type()) {
    case Type::Bool:
      return std::get<bool>(v_);
    case Type::Int:
      return std::get<std::int32_t>(v_) != 0;
    case Type::Double:
      return std::get<double>(v_) != 0.0;
    case Type::Empty:
      return false;
    case Type::Text: {
      const auto& s = std::get<std::string>(v_);
      if (s == "True" || s == "true") return true;
      if (s == "False" || s == "false") return false;
      // Any other text converts as an integer, so "0" gives false and "5" gives true, while
      // non-numeric text raises toInt's type mismatch.
      return toInt() != 0;
    }
    case Type::Ref:
      // The value read from the default member "" is converted in turn, so a reference is true or
      // false as its default value is.
      return Variant(AutoRef(std::get<DispatchPtr>(v_)).get("")).toBool();
    case Type::ByRef:
      return target().toBool();
    case Type::Array:
    case Type::Int16Array:
      break;
  }
  // Arrays reach here through the switch's break and always fail.
  throwTypeMismatch();
}

std::int32_t Variant::toInt() const {
  switch (type()) {
    case Type::Empty:
      return 0;
    case Type::Bool:
      return std::get<bool>(v_) ? -1 : 0;
    case Type::Int:
      return std::get<std::int32_t>(v_);
    case Type::Double: {
      // nearbyint uses the current rounding mode, by default round to nearest with ties to even,
      // so 2.5 gives 2 and 3.5 gives 4. The negated range test also rejects NaN, because every
      // comparison with NaN is false.
      const double d = std::nearbyint(std::get<double>(v_));
      if (!(d >= std::numeric_limits<std::int32_t>::min() &&
            d <= std::numeric_limits<std::int32_t>::max()))
        throw Error("EVariantOverflowError", "Overflow while converting variant");
      return static_cast<std::int32_t>(d);
    }
    case Type::Text:
      // When the text is not an integer, control falls into throwTypeMismatch, which never
      // returns, so it never reaches the next case.
      if (auto v = tryStrToInt(std::get<std::string>(v_))) return *v;
      throwTypeMismatch();
    case Type::Ref:
      return AutoRef(std::get<DispatchPtr>(v_)).get("").toInt();
    case Type::ByRef:
      return target().toInt();
    case Type::Array:
    case Type::Int16Array:
      break;
  }
  throwTypeMismatch();
}

double Variant::toDouble() const {
  switch (type()) {
    case Type::Empty:
      return 0.0;
    case Type::Bool:
      return std::get<bool>(v_) ? -1.0 : 0.0;
    case Type::Int:
      return std::get<std::int32_t>(v_);
    case Type::Double:
      return std::get<double>(v_);
    case Type::Text: {
      const auto& s = std::get<std::string>(v_);
      char* end = nullptr;
      const double d = std::strtod(s.c_str(), &end);
      // The whole text must parse, so "" and "1.5x" both fail; strtod still accepts leading
      // whitespace.
      if (s.empty() || *end != '\0') throwTypeMismatch();
      return d;
    }
    case Type::Ref:
      return AutoRef(std::get<DispatchPtr>(v_)).get("").toDouble();
    case Type::ByRef:
      return target().toDouble();
    case Type::Array:
    case Type::Int16Array:
      break;
  }
  throwTypeMismatch();
}

std::string Variant::toText() const {
  switch (type()) {
    case Type::Empty:
      return {};
    case Type::Bool:
      return std::get<bool>(v_) ? "True" : "False";
    case Type::Int:
      return std::to_string(std::get<std::int32_t>(v_));
    case Type::Double:
      return formatDouble(std::get<double>(v_));
    case Type::Text:
      return std::get<std::string>(v_);
    case Type::Ref:
      return AutoRef(std::get<DispatchPtr>(v_)).text();
    case Type::ByRef:
      return target().toText();
    case Type::Array:
    case Type::Int16Array:
      break;
  }
  throwTypeMismatch();
}

const DispatchPtr& Variant::ref() const {
  if (type() == Type::ByRef) return target().ref();
  // A value that is not a reference raises the invalid-operation error here, the same error a call
  // on an empty AutoRef raises, rather than a type mismatch.
  if (type() != Type::Ref) throwInvalidVariantOperation();
  return std::get<DispatchPtr>(v_);
}

AutoRef AutoRef::fromVariant(const Variant& v) {
  // Only Empty maps to an empty AutoRef; any other value that is not a reference fails in ref().
  if (v.isEmpty()) return {};
  return AutoRef(v.ref());
}

Variant AutoRef::get(std::string_view member, const std::vector<Variant>& args) const {
  if (!p_) throwInvalidVariantOperation();
  return p_->invoke(member, InvokeKind::Get, args);
}

AutoRef AutoRef::getRef(std::string_view member, const std::vector<Variant>& args) const {
  return fromVariant(get(member, args));
}

Variant AutoRef::call(std::string_view member, const std::vector<Variant>& args) const {
  if (!p_) throwInvalidVariantOperation();
  return p_->invoke(member, InvokeKind::Call, args);
}

void AutoRef::put(std::string_view member, const Variant& value,
                  const std::vector<Variant>& args) const {
  if (!p_) throwInvalidVariantOperation();
  // The value is appended after the index arguments because InvokeKind::Put takes it as the last
  // argument.
  std::vector<Variant> all = args;
  all.push_back(value);
  p_->invoke(member, InvokeKind::Put, all);
}

std::string AutoRef::text() const {
  return get("").toText();
}

}  // namespace tw
