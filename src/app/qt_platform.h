#pragma once
// Prepares the run's meeting with the window system, before Qt starts.
namespace tw {

// Without a display, or with an X display that cannot be reached, commands
// that show nothing run on Qt's minimal platform rather than fail to start
// (those that show a dialog are refused later).
// Qt's notice that XDG_RUNTIME_DIR is not set stays off standard error: Qt
// then uses a folder of its own and the user has nothing to mend.
void prepareQtPlatform();

}  // namespace tw
