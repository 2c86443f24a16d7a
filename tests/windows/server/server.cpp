/*
 * Serves the drawing application's dispatch objects to COM clients. Each Object wraps one
 * tw::DispatchPtr. GetIDsOfNames hands out DISPIDs from the process-wide name table, and Invoke
 * turns the DISPID back into a name, converts the arguments, calls inner_->invoke and converts the
 * result, wrapping every object it returns in a new Object. Objects and Enumerators count
 * themselves in g_live; when the last one goes, the callback set by setOnLastRelease runs. Session
 * owns the package and the loaded application and saves on Quit, and Factory builds a fresh
 * application object over the Session for each CreateInstance.
 */
#include "server.h"

#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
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

// Counts the Object and Enumerator instances alive; factories are not counted.
LONG g_live = 0;
// Set by setOnLastRelease; while null, releasing the last object does nothing more.
void (*g_onLastRelease)() = nullptr;

// Two passes: a size query, then the conversion into a string of that size. A zero length returns
// early because the size query would give 0.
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
  // A null source allocates n uninitialised characters plus the terminator, which the second
  // conversion fills. Empty text gives an empty BSTR.
  BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), b, n);
  return b;
}

// Members the server plays not to know (TW_SERVER_UNKNOWN, names separated
// by commas): an older automation server, which answers them as unknown
// names.
const std::set<std::string>& unknownMembers() {
  // Read once, on the first call; later changes to the variable are ignored. Empty items are
  // skipped, so "A,,B" gives {A, B} and an unset variable gives no names.
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    const char* list = std::getenv("TW_SERVER_UNKNOWN");
    std::string item;
    for (const char* c = list ? list : "";; ++c) {
      if (*c == ',' || *c == '\0') {
        if (!item.empty()) out.insert(item);
        item.clear();
        if (*c == '\0') break;
      } else {
        item += *c;
      }
    }
    return out;
  }();
  return names;
}

// Member names to DISPIDs, shared by every object: the application decides
// whether a member exists when it is called, as its own dispatch does.
class Names {
 public:
  // Ids start at 1000 in the order names are first asked for. One name always maps to one id, so
  // an id from one object works on any other. The table is shared by all objects, so it is used
  // only under m_.
  DISPID id(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_);
    auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    const DISPID id = static_cast<DISPID>(1000 + names_.size());
    ids_.emplace(name, id);
    names_.push_back(name);
    return id;
  }
  // DISPID_VALUE (the default member, an empty name) and DISPID_NEWENUM are answered without the
  // table.
  bool name(DISPID id, std::string& out) {
    if (id == DISPID_VALUE) {
      out.clear();
      return true;
    }
    if (id == DISPID_NEWENUM) {
      out = "_NewEnum";
      return true;
    }
    std::lock_guard<std::mutex> lock(m_);
    const auto index = static_cast<std::size_t>(id - 1000);
    // A negative id wraps to a huge index, but the id < 1000 test rejects it first.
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

// After the last reference of an object handed out to clients is gone: the
// last object of all may end the server.
void servedObjectGone() {
  // Runs after the object is deleted; the callback fires only on the step from 1 to 0.
  if (InterlockedDecrement(&g_live) == 0 && g_onLastRelease) g_onLastRelease();
}

// Our array as a SAFEARRAY (of VARIANT, or of VT_I2), the server's own way.
SAFEARRAY* safeArray(const tw::Variant& v, VARTYPE& element);
tw::Variant ourArray(SAFEARRAY* a, HRESULT& hr);

// One COM face for one application object. Invoke is where all client calls arrive; session_ and
// onQuit_ serve the Quit of the application object only.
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
      servedObjectGone();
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
    // Stops at the first name the server plays not to know: that entry gets DISPID_UNKNOWN and the
    // rest stay unfilled. Any other name gets an id even when the application lacks the member;
    // whether it exists is found out in Invoke.
    for (UINT i = 0; i < count; ++i) {
      const std::string name = narrow(names[i], static_cast<int>(lstrlenW(names[i])));
      if (unknownMembers().count(name)) {
        ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
      }
      ids[i] = g_names.id(name);
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT*) override {
    std::string member;
    // An id the table never issued, or a name now listed as unknown, is reported as a missing
    // member.
    if (!g_names.name(id, member) || unknownMembers().count(member)) return DISP_E_MEMBERNOTFOUND;
    tw::InvokeKind kind = tw::InvokeKind::Call;
    // A put flag wins. DISPATCH_METHOD|DISPATCH_PROPERTYGET, as script clients send, becomes Get.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
      kind = tw::InvokeKind::Put;
    else if (flags & DISPATCH_PROPERTYGET)
      kind = tw::InvokeKind::Get;

    std::vector<tw::Variant> args;
    // Variables passed by reference, to be written back after the call.
    std::vector<std::pair<VARIANT*, tw::Variant>> byRef;
    // rgvarg holds the arguments in reverse, with the last at index 0. For a put, the single named
    // argument is rgvarg[0] and is appended after the positional ones.
    const UINT positional = params->cArgs - params->cNamedArgs;
    for (UINT i = 0; i < positional; ++i) {
      HRESULT hr = S_OK;
      VARIANT& v = params->rgvarg[params->cArgs - 1 - i];
      const VARTYPE vt = V_VT(&v);
      // Only by-reference VARIANTs and arrays count as variables to write back. Other by-reference
      // types are read by value through toOurs.
      if (vt == (VT_BYREF | VT_VARIANT) || ((vt & VT_BYREF) && (vt & VT_ARRAY))) {
        tw::Variant ref = tw::Variant::byRef(toOurs(v, hr));
        byRef.emplace_back(&v, ref);
        args.push_back(ref);
      } else {
        args.push_back(toOurs(v, hr));
      }
      if (FAILED(hr)) return hr;
    }
    if (kind == tw::InvokeKind::Put) {
      // A put must carry exactly the one named argument DISPID_PROPERTYPUT.
      if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_PARAMNOTOPTIONAL;
      HRESULT hr = S_OK;
      args.push_back(toOurs(params->rgvarg[0], hr));
      if (FAILED(hr)) return hr;
    }

    try {
      tw::Variant value;
      std::vector<tw::Variant> before;
      // Targets are copied before the call, so only variables the call changed are written back. A
      // call that throws writes nothing back.
      for (const auto& r : byRef) before.push_back(r.second.target());
      // Quit is taken over only on the application object, where onQuit_ is set: it saves the
      // drawing and leaves the result empty. On other objects Quit goes to the application like
      // any member.
      if (onQuit_ && member == "Quit") {
        session_->save();
        onQuit_();
      } else {
        value = inner_->invoke(member, kind, args);
      }
      for (std::size_t k = 0; k < byRef.size(); ++k)
        if (!(byRef[k].second.target() == before[k]))
          writeBack(*byRef[k].first, byRef[k].second.target());
      if (result) {
        // A reference returned by _NewEnum becomes an IEnumVARIANT instead of a dispatch object.
        if (member == "_NewEnum" && value.type() == tw::Variant::Type::Ref) {
          V_VT(result) = VT_UNKNOWN;
          V_UNKNOWN(result) = newEnumerator(value.ref());
        } else {
          toTheirs(value, *result);
        }
      }
      return S_OK;
    } catch (const tw::UnknownMember&) {
      return DISP_E_MEMBERNOTFOUND;
    } catch (const std::exception& e) {
      // The client's EXCEPINFO, when given, carries the exception's text with a fixed source name
      // and E_FAIL.
      if (info) {
        *info = EXCEPINFO{};
        info->bstrSource = bstr("Visio.Application");
        info->bstrDescription = bstr(e.what());
        info->scode = E_FAIL;
      }
      return DISP_E_EXCEPTION;
    }
  }

  // A value of the client's as ours (what toOurs does, for the arrays' items).
  static tw::Variant ours(VARIANT& v, HRESULT& hr) { return toOurs(v, hr); }

 private:
  ~Object() = default;

  // By-reference values are copied out with VariantCopyInd into a temporary, converted, and the
  // temporary is cleared. VT_I2 widens to 32 bits, and a null BSTR has length 0 and becomes empty
  // text.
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
    if (V_VT(&v) & VT_ARRAY) return ourArray(V_ARRAY(&v), hr);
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
        // A null object is an empty value. Any object other than one of ours is a type mismatch,
        // since only the wrapped inner object can be passed on.
        if (!d) return {};
        Object* ours = nullptr;
        if (FAILED(d->QueryInterface(IID_Inner, reinterpret_cast<void**>(&ours))) || !ours) {
          hr = DISP_E_TYPEMISMATCH;
          return {};
        }
        tw::DispatchPtr inner = ours->inner_;
        // Drops the reference that QueryInterface added; inner already holds its own.
        ours->Release();
        return tw::Variant(inner);
      }
      default:
        hr = DISP_E_TYPEMISMATCH;
        return {};
    }
  }

  // Each object returned gets a new Object with one reference, given to the caller, so one
  // application object handed out twice appears as two COM objects. An Empty or ByRef value leaves
  // out as VT_EMPTY.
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
      case tw::Variant::Type::Array:
      case tw::Variant::Type::Int16Array: {
        VARTYPE element = VT_VARIANT;
        SAFEARRAY* a = safeArray(value, element);
        // Items of a VARIANT array are converted one by one, so objects and nested arrays inside
        // it are wrapped too. safeArray has already copied a VT_I2 array.
        if (element == VT_VARIANT) {
          // Objects in an array are ours too.
          VARIANT* items = nullptr;
          SafeArrayAccessData(a, reinterpret_cast<void**>(&items));
          for (std::size_t i = 0; i < value.array().size(); ++i)
            toTheirs(value.array()[i], items[i]);
          SafeArrayUnaccessData(a);
        }
        V_VT(&out) = static_cast<VARTYPE>(VT_ARRAY | element);
        V_ARRAY(&out) = a;
        return;
      }
      case tw::Variant::Type::ByRef:
        return;
    }
  }

  // What the application left in a variable the client passed by reference.
  void writeBack(VARIANT& ref, const tw::Variant& value) {
    // For an array variable, the client's array is replaced in place. If the application left
    // something that is not an array, the client's array stays as it was.
    if (V_VT(&ref) & VT_ARRAY) {
      VARIANT fresh;
      toTheirs(value, fresh);
      if (!(V_VT(&fresh) & VT_ARRAY)) {
        VariantClear(&fresh);
        return;
      }
      SAFEARRAY** target = V_ARRAYREF(&ref);
      // The old array is destroyed before the new one is stored, so the client holds exactly one.
      if (*target) SafeArrayDestroy(*target);
      *target = V_ARRAY(&fresh);  // the array moves; fresh is not cleared
      return;
    }
    VARIANT* target = V_VARIANTREF(&ref);
    // The old content is cleared first so its string or object is freed before being overwritten.
    VariantClear(target);
    toTheirs(value, *target);
  }

  IUnknown* newEnumerator(const tw::DispatchPtr& inner);

  // Starts at 1: whoever creates the object owns the first reference.
  LONG ref_ = 1;
  tw::DispatchPtr inner_;
  Session* session_;
  void (*onQuit_)();  // set on the application object only
};

// A Shapes collection's enumerator for COM: IEnumVARIANT over the
// application's enumerator object, whose Next gives a block of items.
class Enumerator final : public IEnumVARIANT {
 public:
  Enumerator(tw::DispatchPtr inner, Session* session)
      : inner_(std::move(inner)), session_(session) {
    InterlockedIncrement(&g_live);
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumVARIANT)) {
      *out = static_cast<IEnumVARIANT*>(this);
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
      servedObjectGone();
    }
    return static_cast<ULONG>(r);
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* items, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    try {
      const tw::Variant got = inner_->invoke("Next", tw::InvokeKind::Call,
                                             {tw::Variant(static_cast<std::int32_t>(wanted))});
      const std::vector<tw::Variant>& list = got.array();
      ULONG n = 0;
      for (; n < list.size() && n < wanted; ++n) {
        VariantInit(&items[n]);
        V_VT(&items[n]) = VT_DISPATCH;
        V_DISPATCH(&items[n]) = new Object(list[n].ref(), session_, nullptr);
      }
      if (fetched) *fetched = n;
      // With wanted 10 and 3 items left, three are filled, fetched is 3 and the result is S_FALSE,
      // the end of the sequence.
      return n == wanted ? S_OK : S_FALSE;
    } catch (const std::exception&) {
      return E_FAIL;
    }
  }
  // Skip, Reset and Clone are not available; callers can only read forward with Next.
  HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  ~Enumerator() = default;
  LONG ref_ = 1;
  tw::DispatchPtr inner_;
  Session* session_;
};

IUnknown* Object::newEnumerator(const tw::DispatchPtr& inner) {
  return new Enumerator(inner, session_);
}

// Arrays are zero-based. An Int16Array is copied whole into a VT_I2 array. For any other array,
// element is set to VT_VARIANT and the items stay empty for toTheirs to fill.
SAFEARRAY* safeArray(const tw::Variant& v, VARTYPE& element) {
  if (v.type() == tw::Variant::Type::Int16Array) {
    element = VT_I2;
    const std::vector<std::int16_t>& items = v.int16Array();
    SAFEARRAY* a = SafeArrayCreateVector(VT_I2, 0, static_cast<ULONG>(items.size()));
    SHORT* data = nullptr;
    SafeArrayAccessData(a, reinterpret_cast<void**>(&data));
    if (!items.empty()) std::memcpy(data, items.data(), items.size() * sizeof(SHORT));
    SafeArrayUnaccessData(a);
    return a;
  }
  // Of VARIANTs, each VT_EMPTY for the caller to fill.
  element = VT_VARIANT;
  return SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(v.array().size()));
}

tw::Variant ourArray(SAFEARRAY* a, HRESULT& hr) {
  // A null array is an empty array, not an error.
  if (!a) return tw::Variant(std::vector<tw::Variant>{});
  VARTYPE vt = VT_EMPTY;
  LONG lower = 0, upper = -1;
  // Only one-dimensional arrays of VT_I2 or VT_VARIANT are taken. Any lower bound is accepted:
  // bounds 1..3 give three items.
  if (SafeArrayGetDim(a) != 1 || FAILED(SafeArrayGetVartype(a, &vt)) ||
      FAILED(SafeArrayGetLBound(a, 1, &lower)) || FAILED(SafeArrayGetUBound(a, 1, &upper))) {
    hr = DISP_E_TYPEMISMATCH;
    return {};
  }
  const auto n = static_cast<std::size_t>(upper >= lower ? upper - lower + 1 : 0);
  void* data = nullptr;
  // An empty array (upper = lower-1) skips access to its data altogether.
  if (n && FAILED(SafeArrayAccessData(a, &data))) {
    hr = DISP_E_TYPEMISMATCH;
    return {};
  }
  tw::Variant out;
  if (vt == VT_I2) {
    std::vector<std::int16_t> items(n);
    if (n) std::memcpy(items.data(), data, n * sizeof(SHORT));
    out = tw::Variant(std::move(items));
  } else if (vt == VT_VARIANT) {
    std::vector<tw::Variant> items;
    // Conversion stops at the first item that fails, and hr carries that failure to the caller.
    for (std::size_t i = 0; i < n && SUCCEEDED(hr); ++i)
      items.push_back(Object::ours(static_cast<VARIANT*>(data)[i], hr));
    out = tw::Variant(std::move(items));
  } else {
    hr = DISP_E_TYPEMISMATCH;
  }
  if (n) SafeArrayUnaccessData(a);
  return out;
}

// Not counted in g_live, and LockServer is a no-op, so a held factory does not keep a COM-started
// server alive.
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
    // The session callback may return null when no drawing could be opened; then no object is
    // made.
    if (!s) return E_FAIL;
    IDispatch* app = exposeApplication(*s, onQuit_);
    // QueryInterface takes its own reference before the creation reference is dropped. If the
    // interface is refused, this Release deletes the object and counts it as gone like any served
    // object.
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
  // The package is kept after loading, because save stores the application back into it.
  package_ = std::make_unique<tw::vsdx::Package>(tw::vsdx::Package::load(path_));
  app_ = tw::drawapp::DrawingApp::load(*package_, path_);
}

Session::~Session() = default;

tw::DispatchPtr Session::application() const {
  return app_->application().ptr();
}

void Session::save() {
  // Writes the file only when the application reports a change, so quitting without edits leaves
  // the file untouched.
  if (!app_->changed()) return;
  app_->store(*package_);
  package_->save(path_);
}

IDispatch* exposeApplication(Session& session, void (*onQuit)()) {
  // Returns a new Object with one reference, owned by the caller.
  return new Object(session.application(), &session, onQuit);
}

long liveObjects() {
  // Counts Object and Enumerator instances still alive.
  return g_live;
}

void setOnLastRelease(void (*callback)()) {
  g_onLastRelease = callback;
}

IClassFactory* makeFactory(Session* (*session)(), void (*onQuit)()) {
  return new Factory(session, onQuit);
}

}  // namespace twsrv
