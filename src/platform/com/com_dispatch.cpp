#include "com_dispatch.h"

#include <oleauto.h>

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "utf16.h"

namespace tw::com {

namespace {

const wchar_t* wide(const std::u16string& s) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t expected on Windows");
  return reinterpret_cast<const wchar_t*>(s.c_str());
}

// Frees what a VARIANT holds when it leaves scope.
struct VariantGuard {
  VARIANT v;
  VariantGuard() { VariantInit(&v); }
  ~VariantGuard() { VariantClear(&v); }
  VariantGuard(const VariantGuard&) = delete;
  VariantGuard& operator=(const VariantGuard&) = delete;
};

class ComDispatch final : public Dispatch {
 public:
  explicit ComDispatch(IDispatch* p) : p_(p) { p_->AddRef(); }
  ~ComDispatch() override { p_->Release(); }
  ComDispatch(const ComDispatch&) = delete;
  ComDispatch& operator=(const ComDispatch&) = delete;

  IDispatch* raw() const { return p_; }

  Variant invoke(std::string_view member, InvokeKind kind,
                 const std::vector<Variant>& args) override {
    const DISPID id = member.empty() ? DISPID_VALUE : dispid(member);

    // Arguments go in reverse order; each is cleared when the call is over.
    std::vector<VARIANTARG> argv(args.size());
    for (auto& a : argv) VariantInit(&a);
    struct Clear {
      std::vector<VARIANTARG>& v;
      ~Clear() {
        for (auto& a : v) VariantClear(&a);
      }
    } clear{argv};
    for (std::size_t i = 0; i < args.size(); ++i) toVariant(args[i], argv[args.size() - 1 - i]);

    DISPPARAMS params{};
    params.cArgs = static_cast<UINT>(argv.size());
    params.rgvarg = argv.empty() ? nullptr : argv.data();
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
    const HRESULT hr = p_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                  kind == InvokeKind::Put ? nullptr : &result.v, &info, &argError);
    if (hr == DISP_E_EXCEPTION) throwException(info, member);
    if (FAILED(hr)) throwComError(hr, "'" + std::string(member) + "'");
    return fromVariant(result.v);
  }

 private:
  DISPID dispid(std::string_view member) {
    const std::string key(member);
    if (const auto it = ids_.find(key); it != ids_.end()) return it->second;
    std::u16string name = utf8ToUtf16(member);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(wide(name))};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = p_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND)
      throw Error(kOleSysError, "Unknown name '" + key + "'.");
    if (FAILED(hr)) throwComError(hr, "'" + key + "'");
    ids_.emplace(key, id);
    return id;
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
  std::unordered_map<std::string, DISPID> ids_;
};

[[noreturn]] void refuse(VARTYPE vt) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(vt));
  throw Error("EVariantTypeCastError", std::string("Could not convert variant of type (") + buf +
                                           ") from the drawing " +
                                           "application into a value the program reads");
}

Variant changedTo(const VARIANT& value, VARTYPE to) {
  VariantGuard v;
  if (FAILED(VariantChangeType(&v.v, const_cast<VARIANT*>(&value), 0, to))) refuse(V_VT(&value));
  return fromVariant(v.v);
}

}  // namespace

DispatchPtr wrap(IDispatch* object) {
  if (!object) return {};
  return std::make_shared<ComDispatch>(object);
}

IDispatch* unwrap(const DispatchPtr& object) {
  auto* com = dynamic_cast<ComDispatch*>(object.get());
  return com ? com->raw() : nullptr;
}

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
      V_BSTR(&out) = toBstr(value.toText());
      V_VT(&out) = VT_BSTR;
      return;
    case Variant::Type::Ref: {
      IDispatch* p = unwrap(value.ref());
      if (!p)
        throw Error(errkind::kInvalidVariantOp,
                    "Only objects of the drawing application can be passed to it.");
      p->AddRef();
      V_VT(&out) = VT_DISPATCH;
      V_DISPATCH(&out) = p;
      return;
    }
  }
}

Variant fromVariant(const VARIANT& value) {
  const VARTYPE vt = V_VT(&value);
  if (vt & VT_BYREF) {
    VariantGuard direct;
    if (FAILED(VariantCopyInd(&direct.v, const_cast<VARIANT*>(&value)))) refuse(vt);
    return fromVariant(direct.v);
  }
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
      if (!u) return {};
      IDispatch* d = nullptr;
      if (FAILED(u->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d) refuse(vt);
      DispatchPtr p = wrap(d);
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
      if (SUCCEEDED(VariantChangeType(&v.v, const_cast<VARIANT*>(&value), 0, VT_I4)))
        return fromVariant(v.v);
      return changedTo(value, VT_R8);
    }
    case VT_CY:
    case VT_DECIMAL:
    case VT_DATE:
      return changedTo(value, VT_R8);
    default:
      refuse(vt);
  }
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
