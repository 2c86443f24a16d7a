#pragma once
// The one walk over "every shape of the page that is an event", in the order
// of the page's Shapes collection. Every step is a round trip in live Visio,
// so the walk asks only for what every caller needs (each shape's Name) and
// leaves the rest to the caller; the shapes themselves come in blocks from
// the collection's enumerator, not one Item call each.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation/automation.h"

namespace tw {

// The Shapes collection of the application's active page.
AutoRef ActivePageShapes(const AutoRef& application);

// Walks the event shapes of a Shapes collection:
//   for (PageEvents e(shapes); e.next();) use(e.shape(), e.name());
// The shapes are those of the collection when the walk starts.
class PageEvents {
 public:
  explicit PageEvents(AutoRef shapes);

  // Moves to the next event shape; false when there is none.
  bool next();
  // Moves to the next shape of the collection, event or not, for walks that
  // need the other shapes too (connectors); false when there is none.
  bool nextAny();
  const AutoRef& shape() const { return shape_; }
  const std::string& name() const { return name_; }

 private:
  // The next shape of the collection into `shape`; false at its end.
  bool nextShape(AutoRef& shape);

  AutoRef shapes_;
  // Through the enumerator: the block in hand and the size of the next one.
  AutoRef enumerator_;
  std::vector<Variant> block_;
  std::size_t inBlock_ = 0;
  std::int32_t blockSize_;
  bool lastBlock_ = false;
  // Through Item, where the collection has no enumerator.
  std::int32_t count_ = 0;
  std::int32_t index_ = 0;
  AutoRef shape_;
  std::string name_;
};

}  // namespace tw
