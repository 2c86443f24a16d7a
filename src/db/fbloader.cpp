#include "fbloader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <string>
#include <vector>

#include "platform/error.h"

namespace tw::db::fb {

namespace {

using MasterEntry = Firebird::IMaster* (*)();
constexpr const char* kEntry = "fb_get_master_interface";

#ifdef _WIN32
std::string lastError() {
  const DWORD code = GetLastError();
  char buf[512] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, buf, sizeof buf, nullptr);
  std::string text(buf, n);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : text;
}

// The folders a client is taken from, in order: the program's own, the
// system's, then the absolute folders of PATH. Never the current folder (a
// drawing's folder may hold a file of that name that nobody installed), nor
// a relative PATH entry, which would name it again.
std::vector<std::wstring> clientFolders() {
  std::vector<std::wstring> folders;
  std::wstring buffer(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n > 0 && n < buffer.size()) {
    std::wstring exe(buffer, 0, n);
    const std::size_t slash = exe.find_last_of(L"\\/");
    if (slash != std::wstring::npos) folders.push_back(exe.substr(0, slash));
  }
  n = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  if (n > 0 && n < buffer.size()) folders.emplace_back(buffer, 0, n);
  n = GetEnvironmentVariableW(L"PATH", buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n > 0 && n < buffer.size()) {
    const std::wstring path(buffer, 0, n);
    for (std::size_t start = 0; start <= path.size();) {
      std::size_t end = path.find(L';', start);
      if (end == std::wstring::npos) end = path.size();
      std::wstring entry = path.substr(start, end - start);
      if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
        entry = entry.substr(1, entry.size() - 2);
      const bool absolute =
          (entry.size() >= 3 && entry[1] == L':' && (entry[2] == L'\\' || entry[2] == L'/')) ||
          entry.rfind(L"\\\\", 0) == 0;
      if (absolute) folders.push_back(entry);
      start = end + 1;
    }
  }
  return folders;
}

// One attempt: the entry point, or why this file will not do.
MasterEntry open(const std::string& name, std::string& why) {
  HMODULE lib = nullptr;
  const std::wstring wideName(name.begin(), name.end());  // the names are ASCII
  for (const std::wstring& folder : clientFolders()) {
    const std::wstring file = folder + L"\\" + wideName;
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    // The client's own libraries are looked for beside it.
    lib = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) {
      why = name + ": " + lastError();
      return nullptr;
    }
    break;
  }
  if (!lib) {
    why = name + ": not beside the program, in the system folder or on PATH";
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
