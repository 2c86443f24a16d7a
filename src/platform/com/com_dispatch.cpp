#include "com_dispatch.h"

#include <oleauto.h>

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "utf16.h"

namespace tw::com {

namespace {

const wchar_t* wide(const std::u16string& s) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t expected on Windows");
  return reinterpret_cast<const wchar_t*>(s.c_str());
}

[[noreturn]] void throwUnknownName(std::string_view member) {
  throw UnknownMember(kOleSysError, "Unknown name '" + std::string(member) + "'.");
}

// The arguments of one Invoke, in COM's reverse order, with what they own.
// Arrays go by reference (VT_BYREF | VT_ARRAY), as Visual Basic passes them
// and as Visio declares its stream and formula arrays (SAFEARRAY pointers).
// A by-reference value of ours goes as a reference to a variable (an array
// variable when it holds an array, as for an out parameter), and what the
// callee leaves there is read back into it after the call.
class CallArgs {
 public:
  explicit CallArgs(const std::vector<Variant>& args) : argv_(args.size()) {
    for (auto& a : argv_) VariantInit(&a);
    try {
      for (std::size_t i = 0; i < args.size(); ++i) set(args[i], argv_[args.size() - 1 - i]);
    } catch (...) {
      clear();
      throw;
    }
  }
  ~CallArgs() { clear(); }
  CallArgs(const CallArgs&) = delete;
  CallArgs& operator=(const CallArgs&) = delete;

  VARIANTARG* data() { return argv_.empty() ? nullptr : argv_.data(); }
  UINT size() const { return static_cast<UINT>(argv_.size()); }

  void readBack() {
    for (const auto& slot : slots_) {
      if (!slot->caller) continue;
      slot->caller->target() =
          slot->isArray ? fromSafeArray(slot->array) : fromVariant(slot->value);
    }
  }

 private:
  // What a by-reference argument points at.
  struct Slot {
    SAFEARRAY* array = nullptr;
    VARIANT value;
    bool isArray = false;
    const Variant* caller = nullptr;  // the caller's variable, for an out parameter
    Slot() { VariantInit(&value); }
  };

  static bool isArray(const Variant& v) {
    return v.type() == Variant::Type::Array || v.type() == Variant::Type::Int16Array;
  }

  void set(const Variant& arg, VARIANTARG& out) {
    if (!isArray(arg) && arg.type() != Variant::Type::ByRef) return toVariant(arg, out);
    slots_.push_back(std::make_unique<Slot>());
    Slot& slot = *slots_.back();
    const Variant& value = arg.value();
    if (arg.type() == Variant::Type::ByRef) slot.caller = &arg;
    if (isArray(value)) {
      slot.isArray = true;
      VARTYPE element = VT_VARIANT;
      // An empty array variable holds no array at all, as in Visual Basic.
      const bool empty =
          value.type() == Variant::Type::Array ? value.array().empty() : value.int16Array().empty();
      if (value.type() == Variant::Type::Int16Array) element = VT_I2;
      if (!empty || !slot.caller) slot.array = toSafeArray(value, element);
      V_VT(&out) = static_cast<VARTYPE>(VT_BYREF | VT_ARRAY | element);
      V_ARRAYREF(&out) = &slot.array;
      return;
    }
    toVariant(value, slot.value);
    V_VT(&out) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&out) = &slot.value;
  }

  void clear() {
    // A by-reference VARIANTARG owns nothing; its slot does.
    for (auto& a : argv_) VariantClear(&a);
    for (const auto& slot : slots_) {
      if (slot->array) SafeArrayDestroy(slot->array);
      VariantClear(&slot->value);
    }
    slots_.clear();
  }

  std::vector<VARIANTARG> argv_;
  std::vector<std::unique_ptr<Slot>> slots_;
};

// Member names to DISPIDs.
using DispIds = std::unordered_map<std::string, DISPID>;

class ComDispatch final : public Dispatch {
 public:
  // `sibling` is the table of objects of the same kind, when there is one.
  explicit ComDispatch(IDispatch* p, std::shared_ptr<DispIds> sibling = {})
      : p_(p), sibling_(std::move(sibling)) {
    p_->AddRef();
  }
  ~ComDispatch() override { p_->Release(); }
  ComDispatch(const ComDispatch&) = delete;
  ComDispatch& operator=(const ComDispatch&) = delete;

  IDispatch* raw() const { return p_; }

  Variant invoke(std::string_view member, InvokeKind kind,
                 const std::vector<Variant>& args) override {
    // The enumerator has the DISPID that OLE Automation reserves for it.
    const bool newEnum = member == kNewEnum;
    bool borrowed = false;
    DISPID id = member.empty() ? DISPID_VALUE : newEnum ? DISPID_NEWENUM : dispid(member, borrowed);

    CallArgs argv(args);
    DISPPARAMS params{};
    params.cArgs = argv.size();
    params.rgvarg = argv.data();
    DISPID namedPut = DISPID_PROPERTYPUT;
    WORD flags = DISPATCH_METHOD;
    if (kind == InvokeKind::Get) flags = DISPATCH_PROPERTYGET | DISPATCH_METHOD;
    if (kind == InvokeKind::Put) {
      flags = DISPATCH_PROPERTYPUT;
      params.cNamedArgs = 1;
      params.rgdispidNamedArgs = &namedPut;
    }

    VariantGuard result;
    EXCEPINFO info{};
    UINT argError = 0;
    auto call = [&] {
      return p_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                        kind == InvokeKind::Put ? nullptr : &result.v, &info, &argError);
    };
    HRESULT hr = call();
    // An object that is not of its siblings' kind after all: its own look-up.
    if (hr == DISP_E_MEMBERNOTFOUND && borrowed) {
      const DISPID own = lookUp(member);
      if (own != id) {
        id = own;
        hr = call();
      }
    }
    if (hr == DISP_E_EXCEPTION) throwException(info, member);
    if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME) throwUnknownName(member);
    if (FAILED(hr)) throwComError(hr, "'" + std::string(member) + "'");
    argv.readBack();
    if (newEnum) return enumerator(result.v);
    return fromVariant(result.v);
  }

 private:
  // A member's DISPID: known to this object, else to its siblings
  // (`borrowed`), else looked up, a round trip of its own.
  DISPID dispid(std::string_view member, bool& borrowed) {
    const std::string key(member);
    if (const auto it = ids_.find(key); it != ids_.end()) return it->second;
    if (sibling_) {
      if (const auto it = sibling_->find(key); it != sibling_->end()) {
        borrowed = true;
        return it->second;
      }
    }
    const DISPID id = lookUp(member);
    if (sibling_) sibling_->emplace(key, id);
    return id;
  }

  DISPID lookUp(std::string_view member) {
    std::u16string name = utf8ToUtf16(member);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(wide(name))};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = p_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND) throwUnknownName(member);
    if (FAILED(hr)) throwComError(hr, "'" + std::string(member) + "'");
    ids_[std::string(member)] = id;
    return id;
  }

  // _NewEnum gives an IUnknown (or IDispatch) that is an IEnumVARIANT.
  static Variant enumerator(const VARIANT& v) {
    IUnknown* u = nullptr;
    if (V_VT(&v) == VT_UNKNOWN) u = V_UNKNOWN(&v);
    if (V_VT(&v) == VT_DISPATCH) u = V_DISPATCH(&v);
    IEnumVARIANT* e = nullptr;
    if (!u || FAILED(u->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e))) || !e)
      throw Error("EVariantTypeCastError",
                  "The drawing application gave no enumerator for '" + std::string(kNewEnum) + "'");
    DispatchPtr p = wrapEnumerator(e);
    e->Release();
    return Variant(p);
  }

  // The server's own failure: its description is the message.
  [[noreturn]] static void throwException(EXCEPINFO& info, std::string_view member) {
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    std::string description = info.bstrDescription ? fromBstr(info.bstrDescription) : "";
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    const HRESULT code = info.scode != 0 ? info.scode : static_cast<HRESULT>(info.wCode);
    if (description.empty()) {
      if (serverGone(code)) throwComError(code, "'" + std::string(member) + "'");
      description = systemMessage(code);
    }
    throw Error(errkind::kOle, description);
  }

  IDispatch* p_;
  DispIds ids_;
  std::shared_ptr<DispIds> sibling_;
};

// IEnumVARIANT as the seam's enumerator: Next(n) in one round trip.
//
// Each member name is looked up once for all the items it gives, not once
// per item: looking a name up is a round trip of its own, as long as the
// call itself, and a walk over a page calls one or two members on every
// shape. A collection's items are objects of one kind (a Shapes
// collection holds Shape objects, which answer with the DISPIDs of one
// dispatch interface); an item that answers a borrowed DISPID with "member
// not found" looks the name up itself.
class ComEnumerator final : public Dispatch {
 public:
  explicit ComEnumerator(IEnumVARIANT* e) : e_(e) { e_->AddRef(); }
  ~ComEnumerator() override { e_->Release(); }
  ComEnumerator(const ComEnumerator&) = delete;
  ComEnumerator& operator=(const ComEnumerator&) = delete;

  Variant invoke(std::string_view member, InvokeKind, const std::vector<Variant>& args) override {
    if (member != kEnumNext) throwUnknownName(member);
    const std::int32_t wanted = args.empty() ? 1 : args[0].toInt();
    if (wanted < 0) throw Error(errkind::kInvalidVariantOp, "A negative count of items.");
    std::vector<VARIANT> got(static_cast<std::size_t>(wanted));
    for (auto& v : got) VariantInit(&v);
    ULONG fetched = 0;
    const HRESULT hr =
        wanted == 0 ? S_OK : e_->Next(static_cast<ULONG>(wanted), got.data(), &fetched);
    struct Clear {
      std::vector<VARIANT>& v;
      ~Clear() {
        for (auto& a : v) VariantClear(&a);
      }
    } clear{got};
    if (FAILED(hr)) throwComError(hr, "'" + std::string(kEnumNext) + "'");
    std::vector<Variant> items;
    items.reserve(fetched);
    for (ULONG i = 0; i < fetched && i < got.size(); ++i) {
      if (V_VT(&got[i]) == VT_DISPATCH && V_DISPATCH(&got[i]))
        items.emplace_back(DispatchPtr(std::make_shared<ComDispatch>(V_DISPATCH(&got[i]), ids_)));
      else
        items.push_back(fromVariant(got[i]));
    }
    return Variant(std::move(items));
  }

 private:
  IEnumVARIANT* e_;
  std::shared_ptr<DispIds> ids_ = std::make_shared<DispIds>();
};

}  // namespace

DispatchPtr wrap(IDispatch* object) {
  if (!object) return {};
  return std::make_shared<ComDispatch>(object);
}

DispatchPtr wrapEnumerator(IEnumVARIANT* enumerator) {
  if (!enumerator) return {};
  return std::make_shared<ComEnumerator>(enumerator);
}

IDispatch* unwrap(const DispatchPtr& object) {
  auto* com = dynamic_cast<ComDispatch*>(object.get());
  return com ? com->raw() : nullptr;
}

std::string systemMessage(HRESULT hr) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (n > 0 && text) {
    message = utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), n));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
      message.pop_back();
  }
  if (text) LocalFree(text);
  char number[32];
  std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(hr));
  return message.empty() ? std::string("OLE error ") + number : message + " (" + number + ")";
}

bool serverGone(HRESULT hr) {
  switch (static_cast<unsigned long>(hr)) {
    case 0x80010108UL:  // RPC_E_DISCONNECTED
    case 0x800706BAUL:  // RPC_S_SERVER_UNAVAILABLE
    case 0x800706BEUL:  // RPC_S_CALL_FAILED
    case 0x800706BFUL:  // RPC_S_CALL_FAILED_DNE
    case 0x80010105UL:  // RPC_E_SERVERFAULT
    case 0x80010007UL:  // RPC_E_SERVER_DIED
    case 0x80010012UL:  // RPC_E_SERVER_DIED_DNE
    case 0x800401FDUL:  // CO_E_OBJNOTCONNECTED
    case 0x80010114UL:  // RPC_E_INVALID_OBJECT
      return true;
    default:
      return false;
  }
}

void throwComError(HRESULT hr, const std::string& what) {
  // Visio refuses calls while it shows a modal dialog of its own.
  if (static_cast<unsigned long>(hr) == 0x80010001UL ||  // RPC_E_CALL_REJECTED
      static_cast<unsigned long>(hr) == 0x8001010AUL)    // RPC_E_SERVERCALL_RETRYLATER
    throw Error(kOleSysError, "The drawing application is busy and refused the call of " + what +
                                  " (" + systemMessage(hr) +
                                  "); close the dialog open in it and try again.");
  if (serverGone(hr))
    throw Error(kOleSysError, "The drawing application stopped answering: the call of " + what +
                                  " failed (" + systemMessage(hr) + ").");
  throw Error(kOleSysError, systemMessage(hr) + " [" + what + "]");
}

}  // namespace tw::com
