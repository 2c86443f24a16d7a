#pragma once
// How a console program starts on Windows: our texts are UTF-8 and go out as
// bytes (a text-mode stream would translate line ends, and wide printing stops
// at the first non-ASCII character when the stream is a pipe), and the
// command line arrives as UTF-16 and is taken as UTF-8. Windows only.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/utf16.h"

namespace tw::com {

inline std::vector<std::string> startUtf8Console(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i)
    args.push_back(utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  return args;
}

}  // namespace tw::com
