#include "new_event.h"

#include "drawing/stencil.h"
#include "platform/automation/visio.h"

namespace tw {

AutoRef DropEventMaster(const AutoRef& application) {
  const AutoRef master = StencilMaster(application, EventMasterName);
  return application.getRef("ActiveWindow")
      .getRef("Page")
      .getRef("Drop", {master.asVariant(), NewEventX, NewEventY});
}

void SelectOnly(const AutoRef& application, const AutoRef& shape) {
  application.getRef("ActiveWindow").call("DeselectAll");
  application.getRef("ActiveWindow").call("Select", {shape.asVariant(), visSelect});
}

}  // namespace tw
