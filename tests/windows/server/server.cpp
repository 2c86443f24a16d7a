#include "server.h"

#include <oleauto.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "platform/drawapp/drawing_app.h"
#include "platform/error.h"
#include "platform/vsdx/package.h"

namespace twsrv {

// {6E9A3C10-5B2D-4C8E-9F41-2A7D0E5B1C01} and ...02: ours, for tests only.
const CLSID CLSID_LocalServer = {
    0x6e9a3c10, 0x5b2d, 0x4c8e, {0x9f, 0x41, 0x2a, 0x7d, 0x0e, 0x5b, 0x1c, 0x01}};
const CLSID CLSID_InprocServer = {
    0x6e9a3c10, 0x5b2d, 0x4c8e, {0x9f, 0x41, 0x2a, 0x7d, 0x0e, 0x5b, 0x1c, 0x02}};

namespace {

// Asks one of our objects for the seam object behind it.
const IID IID_Inner = {
    0x6e9a3c10, 0x5b2d, 0x4c8e, {0x9f, 0x41, 0x2a, 0x7d, 0x0e, 0x5b, 0x1c, 0x0f}};

LONG g_live = 0;
void (*g_onLastRelease)() = nullptr;

std::string narrow(const WCHAR* text, int length) {
  if (length == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

BSTR bstr(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), b, n);
  return b;
}

// Member names to DISPIDs, shared by every object: the application decides
// whether a member exists when it is called, as its own dispatch does.
class Names {
 public:
  DISPID id(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_);
    auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    const DISPID id = static_cast<DISPID>(1000 + names_.size());
    ids_.emplace(name, id);
    names_.push_back(name);
    return id;
  }
  bool name(DISPID id, std::string& out) {
    if (id == DISPID_VALUE) {
      out.clear();
      return true;
    }
    std::lock_guard<std::mutex> lock(m_);
    const auto index = static_cast<std::size_t>(id - 1000);
    if (id < 1000 || index >= names_.size()) return false;
    out = names_[index];
    return true;
  }

 private:
  std::mutex m_;
  std::map<std::string, DISPID> ids_;
  std::vector<std::string> names_;
};
Names g_names;

class Object final : public IDispatch {
 public:
  Object(tw::DispatchPtr inner, Session* session, void (*onQuit)())
      : inner_(std::move(inner)), session_(session), onQuit_(onQuit) {
    InterlockedIncrement(&g_live);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, IID_Inner)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&ref_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG r = InterlockedDecrement(&ref_);
    if (r == 0) {
      delete this;
      if (InterlockedDecrement(&g_live) == 0 && g_onLastRelease) g_onLastRelease();
    }
    return static_cast<ULONG>(r);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    for (UINT i = 0; i < count; ++i)
      ids[i] = g_names.id(narrow(names[i], static_cast<int>(lstrlenW(names[i]))));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT*) override {
    std::string member;
    if (!g_names.name(id, member)) return DISP_E_MEMBERNOTFOUND;
    tw::InvokeKind kind = tw::InvokeKind::Call;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
      kind = tw::InvokeKind::Put;
    else if (flags & DISPATCH_PROPERTYGET)
      kind = tw::InvokeKind::Get;

    std::vector<tw::Variant> args;
    const UINT positional = params->cArgs - params->cNamedArgs;
    for (UINT i = 0; i < positional; ++i) {
      HRESULT hr = S_OK;
      args.push_back(toOurs(params->rgvarg[params->cArgs - 1 - i], hr));
      if (FAILED(hr)) return hr;
    }
    if (kind == tw::InvokeKind::Put) {
      if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_PARAMNOTOPTIONAL;
      HRESULT hr = S_OK;
      args.push_back(toOurs(params->rgvarg[0], hr));
      if (FAILED(hr)) return hr;
    }

    try {
      tw::Variant value;
      if (onQuit_ && member == "Quit") {
        session_->save();
        onQuit_();
      } else {
        value = inner_->invoke(member, kind, args);
      }
      if (result) toTheirs(value, *result);
      return S_OK;
    } catch (const std::exception& e) {
      if (info) {
        *info = EXCEPINFO{};
        info->bstrSource = bstr("Visio.Application");
        info->bstrDescription = bstr(e.what());
        info->scode = E_FAIL;
      }
      return DISP_E_EXCEPTION;
    }
  }

 private:
  ~Object() = default;

  static tw::Variant toOurs(VARIANT& v, HRESULT& hr) {
    if (V_VT(&v) & VT_BYREF) {
      VARIANT direct;
      VariantInit(&direct);
      hr = VariantCopyInd(&direct, &v);
      if (FAILED(hr)) return {};
      tw::Variant r = toOurs(direct, hr);
      VariantClear(&direct);
      return r;
    }
    switch (V_VT(&v)) {
      case VT_EMPTY:
      case VT_ERROR:  // an optional argument left out
        return {};
      case VT_BOOL:
        return tw::Variant(V_BOOL(&v) != VARIANT_FALSE);
      case VT_I2:
        return tw::Variant(static_cast<std::int32_t>(V_I2(&v)));
      case VT_I4:
        return tw::Variant(static_cast<std::int32_t>(V_I4(&v)));
      case VT_R4:
        return tw::Variant(static_cast<double>(V_R4(&v)));
      case VT_R8:
        return tw::Variant(V_R8(&v));
      case VT_BSTR:
        return tw::Variant(narrow(V_BSTR(&v), static_cast<int>(SysStringLen(V_BSTR(&v)))));
      case VT_DISPATCH: {
        IDispatch* d = V_DISPATCH(&v);
        if (!d) return {};
        Object* ours = nullptr;
        if (FAILED(d->QueryInterface(IID_Inner, reinterpret_cast<void**>(&ours))) || !ours) {
          hr = DISP_E_TYPEMISMATCH;
          return {};
        }
        tw::DispatchPtr inner = ours->inner_;
        ours->Release();
        return tw::Variant(inner);
      }
      default:
        hr = DISP_E_TYPEMISMATCH;
        return {};
    }
  }

  void toTheirs(const tw::Variant& value, VARIANT& out) {
    VariantInit(&out);
    switch (value.type()) {
      case tw::Variant::Type::Empty:
        return;
      case tw::Variant::Type::Bool:
        V_VT(&out) = VT_BOOL;
        V_BOOL(&out) = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
      case tw::Variant::Type::Int:
        V_VT(&out) = VT_I4;
        V_I4(&out) = value.toInt();
        return;
      case tw::Variant::Type::Double:
        V_VT(&out) = VT_R8;
        V_R8(&out) = value.toDouble();
        return;
      case tw::Variant::Type::Text:
        V_VT(&out) = VT_BSTR;
        V_BSTR(&out) = bstr(value.toText());
        return;
      case tw::Variant::Type::Ref:
        V_VT(&out) = VT_DISPATCH;
        V_DISPATCH(&out) = new Object(value.ref(), session_, nullptr);
        return;
    }
  }

  LONG ref_ = 1;
  tw::DispatchPtr inner_;
  Session* session_;
  void (*onQuit_)();  // set on the application object only
};

class Factory final : public IClassFactory {
 public:
  Factory(Session* (*session)(), void (*onQuit)()) : session_(session), onQuit_(onQuit) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&ref_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG r = InterlockedDecrement(&ref_);
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Session* s = session_();
    if (!s) return E_FAIL;
    IDispatch* app = exposeApplication(*s, onQuit_);
    const HRESULT hr = app->QueryInterface(riid, out);
    app->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  ~Factory() = default;
  LONG ref_ = 1;
  Session* (*session_)();
  void (*onQuit_)();
};

}  // namespace

Session::Session(std::string path) : path_(std::move(path)) {
  package_ = std::make_unique<tw::vsdx::Package>(tw::vsdx::Package::load(path_));
  app_ = tw::drawapp::DrawingApp::load(*package_, path_);
}

Session::~Session() = default;

tw::DispatchPtr Session::application() const {
  return app_->application().ptr();
}

void Session::save() {
  if (!app_->changed()) return;
  app_->store(*package_);
  package_->save(path_);
}

IDispatch* exposeApplication(Session& session, void (*onQuit)()) {
  return new Object(session.application(), &session, onQuit);
}

long liveObjects() {
  return g_live;
}

void setOnLastRelease(void (*callback)()) {
  g_onLastRelease = callback;
}

IClassFactory* makeFactory(Session* (*session)(), void (*onQuit)()) {
  return new Factory(session, onQuit);
}

}  // namespace twsrv
