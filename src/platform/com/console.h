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

inline std::vector<std::string> startUtf8Console() {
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
