#include "save_check.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "drawing/network.h"
#include "platform/automation/visio.h"
#include "platform/error.h"

namespace tw {

namespace {

// The values of these events, read without the page's network: each found
// by its ID, their values in one call.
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
  return ReadNetworkEvents(page, found);
}

FindingShape shapeOf(const NetworkEvent& e) {
  return {e.id, true, e.number, e.name};
}

using Way = std::vector<std::int32_t>;  // event IDs, from the edited event on

// The way along the links from `eventId` to each of `targets` it leads to,
// found by following ConnectedShapes from event to event (two calls for each
// event reached; `events` tells which shapes are events), until every target
// is reached or nothing is left to follow. Nothing where the application
// does not know ConnectedShapes (Visio before 2010).
std::optional<std::vector<Way>> waysAlongConnectedShapes(
    const AutoRef& page, const AutoRef& event, std::int32_t eventId,
    const std::unordered_set<std::int32_t>& events, const std::vector<std::int32_t>& targets) {
  const AutoRef shapes = page.getRef("Shapes");
  std::unordered_set<std::int32_t> wanted(targets.begin(), targets.end());
  std::unordered_map<std::int32_t, std::int32_t> parent{{eventId, eventId}};
  std::deque<std::int32_t> queue{eventId};
  std::size_t left = wanted.size();
  while (!queue.empty() && left > 0) {
    const std::int32_t u = queue.front();
    queue.pop_front();
    AutoRef shape = event;
    if (u != eventId) {
      try {
        shape = shapes.getRef("ItemFromID", {u});
      } catch (const Error& e) {
        if (e.kind() != errkind::kOle) throw;
        continue;  // gone from the page since the editor opened
      }
    }
    Variant next;
    try {
      next = shape.get("ConnectedShapes", {visConnectedShapesOutgoingNodes, std::string()});
    } catch (const UnknownMember&) {
      return std::nullopt;
    }
    if (next.value().type() != Variant::Type::Array) continue;
    for (const Variant& v : next.value().array()) {
      const std::int32_t w = v.toInt();
      if (!events.count(w) || !parent.emplace(w, u).second) continue;
      if (wanted.count(w)) --left;
      queue.push_back(w);
    }
  }
  std::vector<Way> ways;
  for (const std::int32_t t : targets) {
    if (!parent.count(t) || t == eventId) continue;
    Way way;
    for (std::int32_t w = t; w != eventId; w = parent.at(w)) way.push_back(w);
    way.push_back(eventId);
    std::reverse(way.begin(), way.end());
    ways.push_back(std::move(way));
  }
  return ways;
}

}  // namespace

SaveConcerns CheckEditorSave(const AutoRef& application, const AutoRef& event,
                             const std::vector<PredecessorItem>& items,
                             const std::vector<bool>& initialChecks, std::string_view plannedDate) {
  SaveConcerns concerns;
  std::vector<std::int32_t> marked, markedNow;
  std::unordered_set<std::int32_t> events;
  for (std::size_t i = 0; i < items.size(); ++i) {
    events.insert(items[i].id);
    if (!items[i].checked) continue;
    marked.push_back(items[i].id);
    if (i >= initialChecks.size() || !initialChecks[i]) markedNow.push_back(items[i].id);
  }
  if (marked.empty()) return concerns;

  const AutoRef page = application.getRef("ActivePage");
  // A predecessor marked just now closes a loop when the event leads to it.
  std::vector<Way> ways;
  if (!markedNow.empty()) {
    const std::int32_t eventId = event.get("ID").toInt();
    events.insert(eventId);
    if (auto found = waysAlongConnectedShapes(page, event, eventId, events, markedNow)) {
      ways = std::move(*found);
    } else {
      // An older application: the page's links, as the check reads them.
      const PageNetwork net = ReadPageNetwork(page);
      for (const std::int32_t p : markedNow)
        if (Way way = LinkPath(net.links, eventId, p); !way.empty()) ways.push_back(std::move(way));
    }
  }

  // The values of the marked predecessors and of the events on the ways, in one read.
  std::vector<std::int32_t> ids = marked;
  std::unordered_set<std::int32_t> listed(marked.begin(), marked.end());
  for (const Way& way : ways)
    for (const std::int32_t id : way)
      if (listed.insert(id).second) ids.push_back(id);
  std::unordered_map<std::int32_t, NetworkEvent> values;
  for (NetworkEvent& e : markedValues(page, ids)) values.emplace(e.id, std::move(e));
  auto shape = [&](std::int32_t id) {
    auto it = values.find(id);
    return it == values.end() ? FindingShape{id, true, {}, {}} : shapeOf(it->second);
  };
  for (const Way& way : ways) {
    std::vector<FindingShape> loop;
    for (const std::int32_t id : way) loop.push_back(shape(id));
    concerns.loops.push_back(std::move(loop));
  }

  // Dates only where both are in the editor's form: others are no dates to compare.
  if (const std::optional<Date> own = ParseEditorDate(plannedDate)) {
    for (const std::int32_t p : marked) {
      auto it = values.find(p);
      if (it == values.end()) continue;
      const std::optional<Date> theirs = ParseEditorDate(it->second.planned);
      if (theirs && *own < *theirs)
        concerns.later.push_back({shapeOf(it->second), it->second.planned});
    }
  }
  return concerns;
}

}  // namespace tw
