/*
 * Loads the Firebird client library at run time and returns its master interface. It tries each
 * name in turn, opening the file with LoadLibrary or dlopen and looking up
 * fb_get_master_interface, and returns the first non-null interface it gets. Each failed name
 * leaves a reason. When none succeeds, a single Error lists every name tried and every reason in
 * the same order.
 */
#include "fbloader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "platform/error.h"

namespace tw::db::fb {

namespace {

using MasterEntry = Firebird::IMaster* (*)();
constexpr const char* kEntry = "fb_get_master_interface";

#ifdef _WIN32
std::string lastError() {
  const DWORD code = GetLastError();
  char buf[512] = {};
  // FormatMessageA returns the number of characters written, which is 0 when it fails; the empty
  // text then falls back to the numeric code.
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, buf, sizeof buf, nullptr);
  std::string text(buf, n);
  // The trailing line break, blanks and final period of a system message are trimmed, so the text
  // fits inside "name: reason".
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : text;
}

// One attempt: the entry point, or why this file will not do.
MasterEntry open(const std::string& name, std::string& why) {
  HMODULE lib = LoadLibraryA(name.c_str());
  if (!lib) {
    why = name + ": " + lastError();
    return nullptr;
  }
  // Through void*: FARPROC's own signature is not the entry point's.
  auto entry = reinterpret_cast<MasterEntry>(reinterpret_cast<void*>(GetProcAddress(lib, kEntry)));
  if (!entry) {
    why = name + ": no " + kEntry + " (a Firebird 3 or later client is needed)";
    FreeLibrary(lib);
  }
  return entry;
}
#else
MasterEntry open(const std::string& name, std::string& why) {
  // Local symbols: the client's names must not satisfy anything else here.
  void* lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    // dlerror may return null; a generic reason naming the file is then used instead.
    why = e ? e : name + ": cannot be loaded";
    return nullptr;
  }
  auto entry = reinterpret_cast<MasterEntry>(dlsym(lib, kEntry));
  if (!entry) {
    why = name + ": no " + kEntry + " (a Firebird 3 or later client is needed)";
    dlclose(lib);
  }
  return entry;
}
#endif

}  // namespace

const std::vector<std::string>& clientLibraryNames() {
#ifdef _WIN32
  // The order here is the order of the attempts: the first name that yields a master interface
  // wins.
  static const std::vector<std::string> names{"fbclient.dll", "gds32.dll"};
#else
  static const std::vector<std::string> names{"libfbclient.so.2", "libfbclient.so"};
#endif
  return names;
}

Firebird::IMaster* loadClient(const std::vector<std::string>& names) {
  std::string tried, reasons;
  for (const std::string& name : names) {
    std::string why;
    if (MasterEntry entry = open(name, why)) {
      // An entry point that returns null counts as a failure like the others, and the next name is
      // tried.
      if (Firebird::IMaster* m = entry()) return m;
      why = name + ": the client gave no master interface";
    }
    tried += (tried.empty() ? "" : ", ") + name;
    reasons += (reasons.empty() ? "" : "; ") + why;
  }
  throw Error(errkind::kDatabase, "The Firebird client library is not installed (looked for " +
                                      tried + "): " + reasons);
}

}  // namespace tw::db::fb
