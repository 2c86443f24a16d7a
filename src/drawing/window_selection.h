#pragma once
// Shows shapes to the planner: the active window turned to their page and
// its selection made of them, so that the network check's findings can be
// found on the drawing.
#include <cstdint>
#include <vector>

#include "platform/automation/automation.h"

namespace tw {

// Shows `page` (a Page object) in the active window and selects its shapes
// with these IDs, in order, in place of what was selected. A shape no longer
// on the page is passed over; returns how many were selected.
std::size_t SelectShapes(const AutoRef& application, const AutoRef& page,
                         const std::vector<std::int32_t>& ids);

}  // namespace tw
