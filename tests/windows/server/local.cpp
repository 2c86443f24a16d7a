// twserver.exe: the local server. "twserver.exe PLAN.vsdx" opens the drawing,
// registers its class and its application in the running-object table, says
// "ready PID" on standard output and serves until the application's Quit
// (which saves the drawing). Started by COM ("-Embedding"), it also ends when
// its last object is released.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <unistd.h>

#include "server.h"

namespace {

std::unique_ptr<twsrv::Session> g_session;
DWORD g_thread = 0;

void quit() {
  PostThreadMessageW(g_thread, WM_QUIT, 0, 0);
}

twsrv::Session* session() {
  return g_session.get();
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  bool embedded = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-Embedding") == 0 || std::strcmp(argv[i], "/Embedding") == 0)
      embedded = true;
    else
      path = argv[i];
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: twserver.exe PLAN.vsdx\n");
    return 2;
  }
  g_thread = GetCurrentThreadId();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  try {
    g_session = std::make_unique<twsrv::Session>(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "twserver: %s\n", e.what());
    CoUninitialize();
    return 1;
  }

  IClassFactory* factory = twsrv::makeFactory(session, quit);
  DWORD classCookie = 0;
  HRESULT hr = CoRegisterClassObject(twsrv::CLSID_LocalServer, factory, CLSCTX_LOCAL_SERVER,
                                     REGCLS_MULTIPLEUSE, &classCookie);
  IDispatch* app = twsrv::exposeApplication(*g_session, quit);
  DWORD rotCookie = 0;
  if (SUCCEEDED(hr))
    hr = RegisterActiveObject(app, twsrv::CLSID_LocalServer,
                              embedded ? ACTIVEOBJECT_WEAK : ACTIVEOBJECT_STRONG, &rotCookie);
  if (FAILED(hr)) {
    std::fprintf(stderr, "twserver: cannot register (0x%08lX)\n", static_cast<unsigned long>(hr));
    return 1;
  }
  // The table and the factory hold what they need: a run that COM started
  // ends with its client.
  app->Release();
  if (embedded) twsrv::setOnLastRelease(quit);
  std::printf("ready %d\n", static_cast<int>(getpid()));
  std::fflush(stdout);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  twsrv::setOnLastRelease(nullptr);
  RevokeActiveObject(rotCookie, nullptr);
  CoRevokeClassObject(classCookie);
  factory->Release();
  CoUninitialize();
  g_session.reset();
  std::printf("quit\n");
  std::fflush(stdout);
  return 0;
}
