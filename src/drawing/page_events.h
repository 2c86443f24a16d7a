#pragma once
// The one walk over "every shape of the page that is an event", in the order
// of the page's Shapes collection. Every step is a round trip in live Visio,
// so the walk asks only for what every caller needs (each shape's Name) and
// leaves the rest to the caller.
#include <cstdint>
#include <string>

#include "platform/automation/automation.h"

namespace tw {

// The Shapes collection of the application's active page.
AutoRef ActivePageShapes(const AutoRef& application);

// Walks the event shapes of a Shapes collection:
//   for (PageEvents e(shapes); e.next();) use(e.shape(), e.name());
// The number of shapes is read once, when the walk starts.
class PageEvents {
 public:
  explicit PageEvents(AutoRef shapes);

  // Moves to the next event shape; false when there is none.
  bool next();
  const AutoRef& shape() const { return shape_; }
  const std::string& name() const { return name_; }

 private:
  AutoRef shapes_;
  std::int32_t count_ = 0;
  std::int32_t index_ = 0;
  AutoRef shape_;
  std::string name_;
};

}  // namespace tw
