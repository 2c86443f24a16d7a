#pragma once
// A COM server for the tests of the COM client: it serves the in-process
// drawing application under the ProgID "Visio.Application", answering
// IDispatch by member name. Built with Wine's winegcc (a Winelib module), so
// that it runs our Linux-built drawing application inside Wine's COM.
// Its conversions are its own, apart from the client's (platform/com), so
// that one cannot hide a fault of the other.
#include <windows.h>
#include <ole2.h>

#include <memory>
#include <string>

#include "platform/automation/automation.h"

namespace tw::drawapp {
class DrawingApp;
}
namespace tw::vsdx {
class Package;
}

namespace twsrv {

// The class the local server registers; the in-process DLL has its own, so
// that a test chooses which one "Visio.Application" names.
extern const CLSID CLSID_LocalServer;
extern const CLSID CLSID_InprocServer;

// One open drawing: loaded from `path`, saved back to it by the
// application's Quit.
class Session {
 public:
  explicit Session(std::string path);
  ~Session();
  tw::DispatchPtr application() const;
  void save();

 private:
  std::string path_;
  std::unique_ptr<tw::vsdx::Package> package_;
  std::unique_ptr<tw::drawapp::DrawingApp> app_;
};

// The application object of `session` as a COM object (one reference, the
// caller's). Its Quit saves the drawing and calls `onQuit`.
IDispatch* exposeApplication(Session& session, void (*onQuit)());

// Objects handed out and not yet released (the local server ends when a
// run that COM started has none left).
long liveObjects();
void setOnLastRelease(void (*callback)());

// A class factory whose CreateInstance hands out the application object.
IClassFactory* makeFactory(Session* (*session)(), void (*onQuit)());

}  // namespace twsrv
