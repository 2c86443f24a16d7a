#pragma once
// The application's default error report (the "Application Error" box and a
// line on standard error). The full program's is in ui/; the build without
// dialogs has its own (app/core/).
#include <exception>

namespace tw {

void reportError(const std::exception& e);

}  // namespace tw
