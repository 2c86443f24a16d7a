#pragma once
// The drawing side of command 7: a new event dropped where every new event
// goes, and left as the only selected shape once it has been edited.
#include <cstdint>

#include "platform/automation/automation.h"

namespace tw {

// Where a new event lands, in whole inches.
inline constexpr std::int32_t NewEventX = 2;
inline constexpr std::int32_t NewEventY = 9;

// Drops the stencil's event master on the page of the active window at
// (NewEventX, NewEventY) and returns the new shape. A missing stencil or
// master fails before anything is dropped.
AutoRef DropEventMaster(const AutoRef& application);
// The same in two steps: the master found, then dropped.
AutoRef EventMaster(const AutoRef& application);
AutoRef DropEventMaster(const AutoRef& application, const AutoRef& master);

// Empties the active window's selection, then selects `shape`; the window is
// asked for afresh at each step.
void SelectOnly(const AutoRef& application, const AutoRef& shape);

}  // namespace tw
