// Our variants as COM's VARIANTs and back, texts as BSTRs, arrays as
// SAFEARRAYs.
#include "com_dispatch.h"

#include <oleauto.h>

#include <cstdio>
#include <cstring>

#include "utf16.h"

namespace tw::com {

namespace {

// The pointer reads the UTF-16 string's own buffer, so it is valid only while `s` lives and is
// unchanged; toBstr copies from it at once.
const wchar_t* wide(const std::u16string& s) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t expected on Windows");
  return reinterpret_cast<const wchar_t*>(s.c_str());
}

// The message carries the VARTYPE in hex, flags included: refuse(VT_ARRAY) gives "0x2000", and an
// array of VT_I8 gives "0x2014".
[[noreturn]] void refuse(VARTYPE vt) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(vt));
  throw Error("EVariantTypeCastError", std::string("Could not convert variant of type (") + buf +
                                           ") from the drawing " +
                                           "application into a value the program reads");
}

// Converts a copy, leaving `value` untouched; the guard clears the copy once fromVariant has built
// our own Variant from it. On failure the error names the source's type, not the target's.
Variant changedTo(const VARIANT& value, VARTYPE to) {
  VariantGuard v;
  if (FAILED(VariantChangeType(&v.v, const_cast<VARIANT*>(&value), 0, to))) refuse(V_VT(&value));
  return fromVariant(v.v);
}

// Locks a SAFEARRAY's data while it is read or filled.
class Access {
 public:
  // Throws when the lock fails, so as<T>() is never reached without a lock; the destructor
  // unlocks, and pointers from as<T>() are valid only while this object lives.
  explicit Access(SAFEARRAY* a) : a_(a) {
    if (FAILED(SafeArrayAccessData(a_, &data_)))
      throw Error(kOleSysError, "An array of the drawing application cannot be read.");
  }
  ~Access() { SafeArrayUnaccessData(a_); }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;
  template <class T>
  T* as() const {
    return static_cast<T*>(data_);
  }

 private:
  SAFEARRAY* a_;
  void* data_ = nullptr;
};

}  // namespace

BSTR toBstr(std::string_view text) {
  const std::u16string w = utf8ToUtf16(text);
  BSTR b = SysAllocStringLen(wide(w), static_cast<UINT>(w.size()));
  if (!b) throw Error(kOleSysError, "Out of memory for a text of the drawing application.");
  return b;
}

std::string fromBstr(BSTR text) {
  if (!text) return {};
  return utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(text), SysStringLen(text)));
}

// Both kinds give a zero-based vector, so index i of ours is element i of COM's. An empty array is
// created with no elements and never locked.
SAFEARRAY* toSafeArray(const Variant& array, VARTYPE& elementType) {
  const Variant& v = array.value();
  if (v.type() == Variant::Type::Int16Array) {
    const std::vector<std::int16_t>& items = v.int16Array();
    elementType = VT_I2;
    SAFEARRAY* a = SafeArrayCreateVector(VT_I2, 0, static_cast<ULONG>(items.size()));
    if (!a) throw Error(kOleSysError, "Out of memory for an array of the drawing application.");
    if (!items.empty()) {
      Access data(a);
      // int16_t and SHORT are both 16 bits, so the items are copied as raw bytes.
      std::memcpy(data.as<SHORT>(), items.data(), items.size() * sizeof(SHORT));
    }
    return a;
  }
  const std::vector<Variant>& items = v.array();
  elementType = VT_VARIANT;
  SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size()));
  if (!a) throw Error(kOleSysError, "Out of memory for an array of the drawing application.");
  // Access is scoped inside the try, so the array is unlocked again before the catch destroys it;
  // destroying a locked array fails. Destroying also clears the elements already converted.
  try {
    if (!items.empty()) {
      Access data(a);
      for (std::size_t i = 0; i < items.size(); ++i) toVariant(items[i], data.as<VARIANT>()[i]);
    }
  } catch (...) {
    SafeArrayDestroy(a);
    throw;
  }
  return a;
}

// A null pointer gives an empty array, which is what an array variable left with no array reads
// back as.
Variant fromSafeArray(const SAFEARRAY* array) {
  if (!array) return Variant(std::vector<Variant>{});
  auto* a = const_cast<SAFEARRAY*>(array);
  VARTYPE vt = VT_EMPTY;
  if (SafeArrayGetDim(a) != 1 || FAILED(SafeArrayGetVartype(a, &vt))) refuse(VT_ARRAY);
  // These defaults give a count of zero if either bound cannot be read.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(a, 1, &lower);
  SafeArrayGetUBound(a, 1, &upper);
  // For bounds 1 to 3 this gives 3 items; an upper bound below the lower gives 0.
  const auto n = static_cast<std::size_t>(upper >= lower ? upper - lower + 1 : 0);
  if (vt == VT_I2) {
    std::vector<std::int16_t> items(n);
    // The temporary Access lives to the end of the full expression, so the data stays locked for
    // the whole copy.
    if (n) std::memcpy(items.data(), Access(a).as<SHORT>(), n * sizeof(SHORT));
    return Variant(std::move(items));
  }
  if (vt == VT_I4) {
    // Shape IDs, as GluedShapes gives them (Long()).
    std::vector<Variant> items;
    items.reserve(n);
    if (n) {
      Access data(a);
      for (std::size_t i = 0; i < n; ++i) items.emplace_back(std::int32_t{data.as<LONG>()[i]});
    }
    return Variant(std::move(items));
  }
  // The error names the whole array type, e.g. an array of VT_I8 is reported as 0x2014.
  if (vt != VT_VARIANT && vt != VT_BSTR) refuse(static_cast<VARTYPE>(VT_ARRAY | vt));
  std::vector<Variant> items;
  items.reserve(n);
  if (n) {
    Access data(a);
    for (std::size_t i = 0; i < n; ++i)
      items.push_back(vt == VT_BSTR ? Variant(fromBstr(data.as<BSTR>()[i]))
                                    : fromVariant(data.as<VARIANT>()[i]));
  }
  return Variant(std::move(items));
}

// `out` starts as VT_EMPTY, so Empty needs no more, and a throw below leaves nothing for the
// caller to free.
void toVariant(const Variant& value, VARIANT& out) {
  VariantInit(&out);
  switch (value.type()) {
    case Variant::Type::Empty:
      return;
    case Variant::Type::Bool:
      V_VT(&out) = VT_BOOL;
      V_BOOL(&out) = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case Variant::Type::Int:
      V_VT(&out) = VT_I4;
      V_I4(&out) = value.toInt();
      return;
    case Variant::Type::Double:
      V_VT(&out) = VT_R8;
      V_R8(&out) = value.toDouble();
      return;
    case Variant::Type::Text:
      // The BSTR is stored before the type is set, so if toBstr throws, `out` is still VT_EMPTY
      // and clearing it frees nothing.
      V_BSTR(&out) = toBstr(value.toText());
      V_VT(&out) = VT_BSTR;
      return;
    case Variant::Type::Ref: {
      IDispatch* p = unwrap(value.ref());
      if (!p)
        throw Error(errkind::kInvalidVariantOp,
                    "Only objects of the drawing application can be passed to it.");
      // `out` takes a reference of its own, which the caller's VariantClear releases; the seam
      // object keeps its own.
      p->AddRef();
      V_VT(&out) = VT_DISPATCH;
      V_DISPATCH(&out) = p;
      return;
    }
    case Variant::Type::Array:
    case Variant::Type::Int16Array: {
      VARTYPE element = VT_EMPTY;
      V_ARRAY(&out) = toSafeArray(value, element);
      V_VT(&out) = static_cast<VARTYPE>(VT_ARRAY | element);
      return;
    }
    // A by-reference value is unpacked by the dispatch's argument handling, so reaching here is a
    // caller's error.
    case Variant::Type::ByRef:
      break;
  }
  throw Error(errkind::kInvalidVariantOp, "Only an argument can be passed by reference.");
}

Variant fromVariant(const VARIANT& value) {
  const VARTYPE vt = V_VT(&value);
  if (vt & VT_BYREF) {
    VariantGuard direct;
    // The copy holds the pointed-at value directly and the guard frees it, so the caller's VARIANT
    // is not changed.
    if (FAILED(VariantCopyInd(&direct.v, const_cast<VARIANT*>(&value)))) refuse(vt);
    return fromVariant(direct.v);
  }
  // Every array goes by its own element type, which fromSafeArray reads from the array itself.
  if (vt & VT_ARRAY) return fromSafeArray(V_ARRAY(&value));
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
      return {};
    case VT_BOOL:
      return Variant(V_BOOL(&value) != VARIANT_FALSE);
    case VT_I2:
      return Variant(static_cast<std::int32_t>(V_I2(&value)));
    case VT_I4:
      return Variant(static_cast<std::int32_t>(V_I4(&value)));
    case VT_R4:
      return Variant(static_cast<double>(V_R4(&value)));
    case VT_R8:
      return Variant(V_R8(&value));
    case VT_BSTR:
      return Variant(fromBstr(V_BSTR(&value)));
    case VT_DISPATCH:
      return Variant(wrap(V_DISPATCH(&value)));
    case VT_UNKNOWN: {
      IUnknown* u = V_UNKNOWN(&value);
      // A null IUnknown reads as Empty, like VT_EMPTY.
      if (!u) return {};
      IDispatch* d = nullptr;
      if (FAILED(u->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d) refuse(vt);
      DispatchPtr p = wrap(d);
      // QueryInterface gave one reference and wrap took its own, so ours is released here.
      d->Release();
      return Variant(p);
    }
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT: {
      // Small integers stay integers; larger ones become doubles, as
      // Delphi's variants widen them.
      VariantGuard v;
      // A VT_UI1 of 200 stays the integer 200; a VT_UI4 of 3000000000 does not fit VT_I4 and falls
      // through to become the double 3e9.
      if (SUCCEEDED(VariantChangeType(&v.v, const_cast<VARIANT*>(&value), 0, VT_I4)))
        return fromVariant(v.v);
      return changedTo(value, VT_R8);
    }
    case VT_CY:
    case VT_DECIMAL:
    case VT_DATE:
      // Currency, decimal and date values all arrive as doubles; a date gives its OLE day number.
      return changedTo(value, VT_R8);
    default:
      // refuse never returns, so this case needs no value of its own.
      refuse(vt);
  }
}

}  // namespace tw::com
