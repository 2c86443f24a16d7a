#pragma once
// Live Visio: start-up's steps 2 and 3 over COM (the class of
// "Visio.Application", a running instance or a new one) behind the drawing
// backend. Windows only.
#include <memory>
#include <string>

#include "platform/automation/backend.h"

namespace tw::com {

inline constexpr const char* VisioProgId = "Visio.Application";

// Initialises COM for this thread as a single-threaded apartment (step 1's
// share of it) and undoes it when the backend goes; attach() runs steps 2
// and 3 on `progId`.
std::unique_ptr<DrawingBackend> makeComBackend(std::string progId = VisioProgId);

// Steps 2 and 3 alone, in an apartment the caller has initialised.
AutoRef attachToRunningOrNew(const std::string& progId);

}  // namespace tw::com
