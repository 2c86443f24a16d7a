#include "page_events.h"

#include "drawing/events.h"

namespace tw {

AutoRef ActivePageShapes(const AutoRef& application) {
  return application.getRef("ActivePage").getRef("Shapes");
}

PageEvents::PageEvents(AutoRef shapes) : shapes_(std::move(shapes)) {
  count_ = shapes_.get("Count").toInt();
}

bool PageEvents::next() {
  while (index_ < count_) {
    ++index_;
    AutoRef s = shapes_.getRef("Item", {index_});
    std::string name = s.get("Name").toText();
    if (!IsEventName(name)) continue;
    shape_ = std::move(s);
    name_ = std::move(name);
    return true;
  }
  shape_.reset();
  name_.clear();
  return false;
}

}  // namespace tw
