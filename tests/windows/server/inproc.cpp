// twserver.dll: the in-process server. The drawing is named by the
// environment variable TW_SERVER_DRAWING; the application's Quit saves it.
#include <cstdlib>
#include <exception>
#include <memory>

#include "server.h"

namespace {

std::unique_ptr<twsrv::Session> g_session;

twsrv::Session* session() {
  if (!g_session) {
    const char* path = std::getenv("TW_SERVER_DRAWING");
    if (!path) return nullptr;
    try {
      g_session = std::make_unique<twsrv::Session>(path);
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  return g_session.get();
}

void noQuit() {}

}  // namespace

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  *out = nullptr;
  if (!IsEqualCLSID(clsid, twsrv::CLSID_InprocServer)) return CLASS_E_CLASSNOTAVAILABLE;
  IClassFactory* f = twsrv::makeFactory(session, noQuit);
  const HRESULT hr = f->QueryInterface(riid, out);
  f->Release();
  return hr;
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
  return S_FALSE;
}
