#include "window_selection.h"

#include "platform/automation/visio.h"
#include "platform/error.h"

namespace tw {

std::size_t SelectShapes(const AutoRef& application, const AutoRef& page,
                         const std::vector<std::int32_t>& ids) {
  const AutoRef window = application.getRef("ActiveWindow");
  // The planner may have turned to another page while the findings were shown.
  window.put("Page", page.asVariant());
  window.call("DeselectAll");
  const AutoRef shapes = page.getRef("Shapes");
  std::size_t selected = 0;
  for (const std::int32_t id : ids) {
    AutoRef shape;
    try {
      shape = shapes.getRef("ItemFromID", {id});
    } catch (const Error& e) {
      // Deleted since the check: the others are still worth showing.
      if (e.kind() != errkind::kOle) throw;
      continue;
    }
    window.call("Select", {shape.asVariant(), visSelect});
    ++selected;
  }
  return selected;
}

}  // namespace tw
