/*
 * On Windows, answers no when the window station lacks the visible flag, and otherwise decides by
 * creating and at once destroying a hidden one-pixel popup window; other systems always answer
 * yes.
 */
#include "desktop.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tw::process {

bool canShowWindows() {
#ifdef _WIN32
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  // If the flags cannot be read at all, this test is passed over and the probe window alone
  // decides.
  if (GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                &needed) &&
      !(flags.dwFlags & WSF_VISIBLE))
    return false;
  // A window of the system's own class, never shown.
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
#else
  return true;
#endif
}

}  // namespace tw::process
