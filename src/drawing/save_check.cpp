#include "save_check.h"

#include <unordered_map>

#include "drawing/cells.h"
#include "drawing/events.h"
#include "drawing/network.h"
#include "platform/automation/visio.h"
#include "platform/error.h"

namespace tw {

namespace {

// The marked predecessors' numbers, names and planned dates, read without
// the page's network: each found by its ID, their values in one call.
std::vector<NetworkEvent> markedValues(const AutoRef& page, const std::vector<std::int32_t>& ids) {
  const AutoRef shapes = page.getRef("Shapes");
  std::vector<PageShape> found;
  for (const std::int32_t id : ids) {
    try {
      found.push_back({shapes.getRef("ItemFromID", {id}), id});
    } catch (const Error& e) {
      if (e.kind() != errkind::kOle) throw;  // gone from the page since the editor opened
    }
  }
  const CellFormulas values =
      ReadCellFormulas(page, found,
                       {{visSectionProp, RowNumber, visCustPropsValue},
                        {visSectionProp, RowName, visCustPropsValue},
                        {visSectionProp, RowPlannedDate, visCustPropsValue}},
                       MissingCell::ReadsEmpty);
  std::vector<NetworkEvent> events;
  for (std::size_t k = 0; k < found.size(); ++k) {
    NetworkEvent e;
    e.id = found[k].id;
    e.number = StripQuotes(values.at(k, 0));
    e.name = StripQuotes(values.at(k, 1));
    e.planned = StripQuotes(values.at(k, 2));
    events.push_back(std::move(e));
  }
  return events;
}

FindingShape shapeOf(const NetworkEvent& e) {
  return {e.id, true, e.number, e.name};
}

}  // namespace

SaveConcerns CheckEditorSave(const AutoRef& application, const AutoRef& event,
                             const std::vector<PredecessorItem>& items,
                             const std::vector<bool>& initialChecks, std::string_view plannedDate) {
  SaveConcerns concerns;
  std::vector<std::int32_t> marked, markedNow;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].checked) continue;
    marked.push_back(items[i].id);
    if (i >= initialChecks.size() || !initialChecks[i]) markedNow.push_back(items[i].id);
  }
  if (marked.empty()) return concerns;

  const AutoRef page = application.getRef("ActivePage");
  std::vector<NetworkEvent> predecessors;
  if (markedNow.empty()) {
    predecessors = markedValues(page, marked);
  } else {
    const std::int32_t eventId = event.get("ID").toInt();
    PageNetwork net = ReadPageNetwork(page);
    std::unordered_map<std::int32_t, const NetworkEvent*> byId;
    for (const NetworkEvent& e : net.events) byId.emplace(e.id, &e);
    for (const std::int32_t p : markedNow) {
      const std::vector<std::int32_t> path = LinkPath(net.links, eventId, p);
      if (path.empty()) continue;
      std::vector<FindingShape> loop;
      for (const std::int32_t id : path) loop.push_back(shapeOf(*byId.at(id)));
      concerns.loops.push_back(std::move(loop));
    }
    for (const std::int32_t p : marked)
      if (auto it = byId.find(p); it != byId.end()) predecessors.push_back(*it->second);
  }

  // Dates only where both are in the editor's form: others are no dates to compare.
  if (const std::optional<Date> own = ParseEditorDate(plannedDate)) {
    for (const NetworkEvent& p : predecessors) {
      const std::optional<Date> theirs = ParseEditorDate(p.planned);
      if (theirs && *own < *theirs) concerns.later.push_back({shapeOf(p), p.planned});
    }
  }
  return concerns;
}

}  // namespace tw
