// The default error report without Qt: one UTF-8 line on standard error and,
// on Windows, the task-modal "Application Error" box.
#include <cstdio>
#include <string>

#include "app/report.h"
#include "platform/error.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/com/utf16.h"
#endif

namespace tw {

void reportError(const std::exception& e) {
  const std::string text = errorKind(e) + ": " + e.what();
  const std::string line = "tarnwick: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
#ifdef _WIN32
  // Without a desktop (a service, Wine with no display) the box returns at once.
  const std::u16string wide = com::utf8ToUtf16(text);
  MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(wide.c_str()), L"Application Error",
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
#endif
}

}  // namespace tw
