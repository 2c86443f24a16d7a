#pragma once
// How a program starts on Windows: our texts are UTF-8 and go out as bytes (a
// text-mode stream would translate line ends, and wide printing stops at the
// first non-ASCII character when the stream is a pipe), and the command line
// is read as the UTF-16 the system keeps (main's char arguments are in the
// code page, which loses letters outside it) and taken as UTF-8. Windows only.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/utf16.h"

namespace tw::com {

// A program of the window subsystem started from a console without
// redirection has no standard output: it then writes to that console.
inline void attachParentConsole() {
  auto missing = [](DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
  };
  const bool out = missing(STD_OUTPUT_HANDLE), err = missing(STD_ERROR_HANDLE);
  if (!(out || err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (out && !std::freopen("CONOUT$", "w", stdout)) return;
  if (err) (void)std::freopen("CONOUT$", "w", stderr);
}

inline std::vector<std::string> startUtf8Console() {
  attachParentConsole();
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return args;
  for (int i = 0; i < argc; ++i)
    args.push_back(utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  LocalFree(argv);
  return args;
}

}  // namespace tw::com
