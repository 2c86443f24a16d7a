#include "com_backend.h"

#include <objbase.h>
#include <oleauto.h>

#include "com_dispatch.h"
#include "utf16.h"

namespace tw::com {

namespace {

// Releases an interface pointer when it leaves scope.
template <class T>
struct Held {
  T* p = nullptr;
  Held() = default;
  ~Held() {
    if (p) p->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  void** out() { return reinterpret_cast<void**>(&p); }
};

class ComBackend final : public DrawingBackend {
 public:
  explicit ComBackend(std::string progId) : progId_(std::move(progId)) {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already initialised on this thread, which still needs the
    // matching uninitialise. A thread of another apartment model keeps it.
    initialised_ = SUCCEEDED(hr);
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) throwComError(hr, "CoInitializeEx");
  }
  ~ComBackend() override {
    if (initialised_) CoUninitialize();
  }
  ComBackend(const ComBackend&) = delete;
  ComBackend& operator=(const ComBackend&) = delete;

  AutoRef attach() override { return attachToRunningOrNew(progId_); }

 private:
  std::string progId_;
  bool initialised_ = false;
};

}  // namespace

AutoRef attachToRunningOrNew(const std::string& progId) {
  // Step 2: CLSIDFromString takes a ProgID too and looks it up.
  const std::u16string name = utf8ToUtf16(progId);
  CLSID clsid{};
  if (FAILED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(name.c_str()), &clsid)))
    throw Error(errkind::kConvert, "'" + progId + "' is not a valid GUID value");

  // Step 3: the probe decides, by its return code alone.
  HRESULT probe = S_OK;
  {
    Held<IUnknown> running;
    probe = GetActiveObject(clsid, nullptr, &running.p);
  }
  Held<IDispatch> app;
  if (probe == MK_E_UNAVAILABLE) {
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                        IID_IDispatch, app.out());
    if (FAILED(hr)) throwComError(hr, "CoCreateInstance(" + progId + ")");
  } else {
    Held<IUnknown> running;
    HRESULT hr = GetActiveObject(clsid, nullptr, &running.p);
    if (FAILED(hr)) throwComError(hr, "GetActiveObject(" + progId + ")");
    hr = running.p->QueryInterface(IID_IDispatch, app.out());
    if (FAILED(hr)) throwComError(hr, "QueryInterface(IDispatch)");
  }
  return AutoRef(wrap(app.p));
}

std::unique_ptr<DrawingBackend> makeComBackend(std::string progId) {
  return std::make_unique<ComBackend>(std::move(progId));
}

}  // namespace tw::com
