#pragma once
// The project's stencil and its masters, as every caller looks them up.
#include <string_view>

#include "platform/automation/automation.h"

namespace tw {

// The stencil document open in `application`: the one named StencilName (the
// legacy name the planners' drawings were made with), else the one named
// StencilFileName (the file we ship; Visio names a document by its file).
// When neither is open, the legacy name's failure is raised, as when the
// stencil always had that one name.
AutoRef FindStencil(const AutoRef& application);

// The master `nameU` (its universal name) of the stencil.
AutoRef StencilMaster(const AutoRef& application, std::string_view nameU);

}  // namespace tw
