/*
 * Looks up the stencil's event master, drops it on the active window's page at the fixed new-event
 * point, and makes a given shape the window's only selection.
 */
#include "new_event.h"

#include "drawing/stencil.h"
#include "platform/automation/visio.h"

namespace tw {

AutoRef EventMaster(const AutoRef& application) {
  return StencilMaster(application, EventMasterName);
}

AutoRef DropEventMaster(const AutoRef& application) {
  return DropEventMaster(application, EventMaster(application));
}

AutoRef DropEventMaster(const AutoRef& application, const AutoRef& master) {
  return application.getRef("ActiveWindow")
      .getRef("Page")
      .getRef("Drop", {master.asVariant(), NewEventX, NewEventY});
}

void SelectOnly(const AutoRef& application, const AutoRef& shape) {
  // Deselecting first is needed because Select with visSelect adds to the current selection, so
  // earlier shapes would otherwise stay selected.
  application.getRef("ActiveWindow").call("DeselectAll");
  application.getRef("ActiveWindow").call("Select", {shape.asVariant(), visSelect});
}

}  // namespace tw
