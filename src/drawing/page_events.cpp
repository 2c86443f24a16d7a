#include "page_events.h"

#include <algorithm>

#include "drawing/events.h"

namespace tw {

namespace {

// Blocks grow from a size that takes a usual page in one or two calls, so
// that a large page takes a few calls more, each of a bounded size. (Over
// COM a block's shapes are marshalled one by one; measured under Wine, a
// shape costs about as much in blocks of 64 as of 4,096.)
constexpr std::int32_t kFirstBlock = 256;
constexpr std::int32_t kLargestBlock = 4096;

}  // namespace

AutoRef ActivePageShapes(const AutoRef& application) {
  return application.getRef("ActivePage").getRef("Shapes");
}

PageEvents::PageEvents(AutoRef shapes) : shapes_(std::move(shapes)), blockSize_(kFirstBlock) {
  try {
    enumerator_ = shapes_.getRef(kNewEnum);
  } catch (const UnknownMember&) {
    count_ = shapes_.get("Count").toInt();
  }
}

bool PageEvents::nextShape(AutoRef& shape) {
  if (enumerator_.empty()) {
    if (index_ >= count_) return false;
    shape = shapes_.getRef("Item", {++index_});
    return true;
  }
  if (inBlock_ == block_.size()) {
    if (lastBlock_) return false;
    block_ = enumerator_.call(kEnumNext, {blockSize_}).array();
    inBlock_ = 0;
    lastBlock_ = block_.size() < static_cast<std::size_t>(blockSize_);
    blockSize_ = std::min(blockSize_ * 2, kLargestBlock);
    if (block_.empty()) return false;
  }
  shape = AutoRef::fromVariant(block_[inBlock_++]);
  return true;
}

bool PageEvents::next() {
  while (nextAny())
    if (IsEventName(name_)) return true;
  return false;
}

bool PageEvents::nextAny() {
  if (AutoRef s; nextShape(s)) {
    name_ = s.get("Name").toText();
    shape_ = std::move(s);
    return true;
  }
  shape_.reset();
  name_.clear();
  enumerator_.reset();
  block_.clear();
  return false;
}

}  // namespace tw
