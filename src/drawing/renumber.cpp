#include "renumber.h"

#include <algorithm>
#include <string>

#include "drawing/cells.h"
#include "drawing/events.h"
#include "drawing/page_events.h"
#include "drawing/undo_step.h"

namespace tw {

std::vector<std::int32_t> EventNumbers(const std::vector<EventPosition>& events) {
  const auto n = static_cast<std::int64_t>(events.size());
  // Sorted by x, then y: events to the right of x are those past upper_bound
  // on x; events of the column below are those of equal x with smaller y.
  std::vector<EventPosition> sorted = events;
  auto byXY = [](const EventPosition& a, const EventPosition& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  };
  std::sort(sorted.begin(), sorted.end(), byXY);
  std::vector<std::int32_t> numbers;
  numbers.reserve(events.size());
  for (const auto& e : events) {
    auto columnEnd =
        std::upper_bound(sorted.begin(), sorted.end(), EventPosition{e.x, INT32_MAX}, byXY);
    auto columnBelowEnd = std::lower_bound(sorted.begin(), sorted.end(), e, byXY);
    auto columnBegin =
        std::lower_bound(sorted.begin(), sorted.end(), EventPosition{e.x, INT32_MIN}, byXY);
    const std::int64_t right = sorted.end() - columnEnd;
    const std::int64_t below = columnBelowEnd - columnBegin;
    numbers.push_back(static_cast<std::int32_t>(n - right - below));
  }
  return numbers;
}

void RenumberEvents(const AutoRef& application) {
  const AutoRef page = application.getRef("ActivePage");
  std::vector<PageShape> events;
  for (PageEvents e(page.getRef("Shapes")); e.next();)
    events.push_back({e.shape(), e.shape().get("ID").toInt()});

  // Every position in one call; converted in the order of the page's shapes,
  // so that the first bad formula is the one reported, before anything is
  // written.
  const CellFormulas pins = ReadCellFormulas(page, events,
                                             {{visSectionObject, visRowXFormOut, visXFormPinX},
                                              {visSectionObject, visRowXFormOut, visXFormPinY}},
                                             MissingCell::Fails);
  std::vector<EventPosition> positions;
  for (std::size_t k = 0; k < events.size(); ++k) {
    EventPosition p;
    p.x = FormulaToInt(pins.at(k, 0));
    p.y = FormulaToInt(pins.at(k, 1));
    positions.push_back(p);
  }
  if (events.empty()) return;

  // Every number in one call, in the order of the page's shapes: a refusal
  // stops at its event, with the events before it numbered.
  const std::vector<std::int32_t> numbers = EventNumbers(positions);
  std::vector<CellWrite> writes;
  for (std::size_t k = 0; k < events.size(); ++k) {
    // Appended rather than "P" + to_string: GCC 12 at -O3 warns falsely on the latter.
    std::string text = "P";
    text += std::to_string(numbers[k]);
    writes.push_back(
        {events[k], {visSectionProp, RowNumber, visCustPropsValue}, QuoteFormula(text)});
  }
  UndoStep step(application, RenumberStepName);
  WriteCellFormulas(page, writes);
  step.end();
}

void RenumberEvents() {
  RenumberEvents(VisioApp);
}

}  // namespace tw
