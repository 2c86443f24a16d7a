#pragma once
// Whether this process can show a window to someone. On Windows a program
// may run where nobody sees its windows: a service's session, or Wine
// without a display, where making a window fails; a modal dialog there would
// wait for ever. Elsewhere the window system's own connection decides (Qt).
namespace tw::process {

// Windows: the window station is the visible one and a top-level window can
// be made. Other systems: true.
bool canShowWindows();

}  // namespace tw::process
