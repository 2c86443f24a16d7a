#include "predecessors.h"

#include <unordered_map>

#include "drawing/cells.h"
#include "drawing/events.h"
#include "drawing/page_events.h"
#include "drawing/stencil.h"
#include "platform/automation/visio.h"

namespace tw {

std::vector<bool> InitialChecks;

namespace {

std::int32_t shapeId(const AutoRef& shape) {
  return shape.get("ID").toInt();
}

// The shape that owns the cell of connection `item` (FromCell or ToCell).
AutoRef connectionShape(const AutoRef& connects, std::int32_t index, std::string_view cell) {
  return connects.getRef("Item", {index}).getRef(cell).getRef("Shape");
}

// The shape that the first connection of connector `c` leads to; empty when
// `c` is glued nowhere.
AutoRef firstConnectionTarget(const AutoRef& c) {
  const AutoRef connects = c.getRef("Connects");
  if (connects.get("Count").toInt() < 1) return {};
  return connectionShape(connects, 1, "ToCell");
}

// Every event of the active page by ID, the first of each ID winning: one
// pass, so that a save with many changed marks stays linear in the page.
std::unordered_map<std::int32_t, AutoRef> eventShapesById(const AutoRef& application) {
  std::unordered_map<std::int32_t, AutoRef> byId;
  for (PageEvents e(ActivePageShapes(application)); e.next();)
    byId.emplace(shapeId(e.shape()), e.shape());
  return byId;
}

}  // namespace

std::string PredecessorItemText(std::string_view subdivision, std::string_view code,
                                std::string_view name) {
  std::string text;
  text.reserve(subdivision.size() + code.size() + name.size() + 4);
  text.append(subdivision).append("-").append(code).append("   ").append(name);
  return text;
}

std::vector<PredecessorItem> LoadPredecessors(const AutoRef& application, const AutoRef& event) {
  const std::int32_t eventId = shapeId(event);
  // The page is taken once: every further call is a round trip.
  const AutoRef page = application.getRef("ActivePage");
  std::vector<PageShape> candidates;
  for (PageEvents e(page.getRef("Shapes")); e.next();) {
    const std::int32_t id = shapeId(e.shape());
    if (id != eventId) candidates.push_back({e.shape(), id});
  }
  // Rows 1, 2 and 3 of every candidate in one call; a row that does not
  // exist reads as empty, as ReadPropFormula gives it.
  const CellFormulas values = ReadCellFormulas(page, candidates,
                                               {{visSectionProp, RowSubdivision, visCustPropsValue},
                                                {visSectionProp, RowCode, visCustPropsValue},
                                                {visSectionProp, RowName, visCustPropsValue}},
                                               MissingCell::ReadsEmpty);
  std::vector<PredecessorItem> items;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    PredecessorItem item;
    item.text = PredecessorItemText(StripQuotes(values.at(k, 0)), StripQuotes(values.at(k, 1)),
                                    StripQuotes(values.at(k, 2)));
    item.id = candidates[k].id;
    items.push_back(std::move(item));
  }

  std::unordered_map<std::int32_t, std::size_t> firstItemOf;
  for (std::size_t k = items.size(); k-- > 0;) firstItemOf[items[k].id] = k;
  for (const LinkedEvent& p : LinkedPredecessors(event, eventId)) {
    auto it = firstItemOf.find(p.id);
    if (it != firstItemOf.end()) items[it->second].checked = true;
  }
  return items;
}

std::vector<PredecessorItem> LoadPredecessors() {
  std::vector<PredecessorItem> items = LoadPredecessors(VisioApp, CurrentShape);
  InitialChecks.clear();
  for (const auto& item : items) InitialChecks.push_back(item.checked);
  return items;
}

std::vector<LinkedEvent> LinkedPredecessors(const AutoRef& event, std::int32_t eventId) {
  std::vector<LinkedEvent> found;
  const AutoRef fromConnects = event.getRef("FromConnects");
  const std::int32_t m = fromConnects.get("Count").toInt();
  for (std::int32_t k = 1; k <= m; ++k) {
    const AutoRef c = connectionShape(fromConnects, k, "FromCell");
    AutoRef target = firstConnectionTarget(c);
    if (target.empty() || !IsEventName(target.get("Name").toText())) continue;
    const std::int32_t id = shapeId(target);
    if (id != eventId) found.push_back({std::move(target), id});
  }
  return found;
}

void GetLinkedPredecessors(const AutoRef& event, std::vector<std::string>& list) {
  for (const LinkedEvent& p : LinkedPredecessors(event, shapeId(event)))
    list.push_back(std::to_string(p.id));
}

void GetLinkedPredecessors(std::vector<std::string>& list) {
  GetLinkedPredecessors(CurrentShape, list);
}

AutoRef FindEventShape(const AutoRef& application, std::int32_t id) {
  for (PageEvents e(ActivePageShapes(application)); e.next();)
    if (shapeId(e.shape()) == id) return e.shape();
  return {};
}

AutoRef FindEventShape(std::int32_t id) {
  return FindEventShape(VisioApp, id);
}

AutoRef FindConnector(const AutoRef& event, const AutoRef& predecessor) {
  const std::int32_t predecessorId = shapeId(predecessor);
  const AutoRef fromConnects = event.getRef("FromConnects");
  const std::int32_t m = fromConnects.get("Count").toInt();
  AutoRef found;
  for (std::int32_t k = 1; k <= m; ++k) {
    AutoRef c = connectionShape(fromConnects, k, "FromCell");
    // Only a connector that makes the predecessor one (its first connection
    // leads there) may go: a connector running the other way is a successor
    // link between the same two events and must stay.
    const AutoRef target = firstConnectionTarget(c);
    if (!target.empty() && shapeId(target) == predecessorId) found = std::move(c);
  }
  return found;
}

void LayOutAndGlueConnector(const AutoRef& connector, const AutoRef& predecessor,
                            const AutoRef& successor) {
  connector.getRef("CellsSRC", {visSectionObject, visRowShapeLayout, visSLOLineRouteExt})
      .put("FormulaU", std::int32_t{1});
  connector.getRef("CellsSRC", {visSectionObject, visRowShapeLayout, visSLORouteStyle})
      .put("FormulaU", std::int32_t{1});
  connector.call("SendToBack");
  connector.getRef("Cells", {"BeginX"})
      .call("GlueTo", {predecessor.getRef("Cells", {"Connections.X1"}).asVariant()});
  connector.getRef("Cells", {"EndX"})
      .call("GlueTo", {successor.getRef("Cells", {"Connections.X2"}).asVariant()});
}

AutoRef DropConnector(const AutoRef& application, const AutoRef& predecessor,
                      const AutoRef& successor) {
  const AutoRef master = StencilMaster(application, ConnectorMasterName);
  const AutoRef c = application.getRef("ActiveWindow")
                        .getRef("Page")
                        .getRef("Drop", {master.asVariant(), std::int32_t{5}, std::int32_t{5}});
  try {
    LayOutAndGlueConnector(c, predecessor, successor);
  } catch (...) {
    // The first error is the one to report; a failed clean-up adds nothing.
    try {
      c.call("Delete");
    } catch (...) {
    }
    throw;
  }
  return c;
}

std::vector<SkippedLink> ApplyPredecessorChanges(const AutoRef& application, const AutoRef& event,
                                                 const std::vector<PredecessorItem>& items,
                                                 std::vector<bool>& initialChecks) {
  std::vector<SkippedLink> skipped;
  bool anyChange = false;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (i >= initialChecks.size() || items[i].checked != initialChecks[i]) anyChange = true;
  if (!anyChange) return skipped;
  if (initialChecks.size() < items.size()) initialChecks.resize(items.size(), false);

  // The page may have changed while the editor was open: it is read afresh,
  // once for all changed items.
  const auto events = eventShapesById(application);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PredecessorItem& item = items[i];
    if (item.checked == initialChecks[i]) continue;
    auto p = events.find(item.id);
    if (p == events.end()) {
      skipped.push_back({item, SkippedLink::Reason::EventGone});
      continue;
    }
    if (item.checked) {
      DropConnector(application, p->second, event);
    } else {
      const AutoRef x = FindConnector(event, p->second);
      if (x.empty()) {
        skipped.push_back({item, SkippedLink::Reason::ConnectorGone});
        continue;
      }
      x.call("Delete");
    }
    initialChecks[i] = item.checked;
  }
  return skipped;
}

std::vector<SkippedLink> ApplyPredecessorChanges(const std::vector<PredecessorItem>& items) {
  return ApplyPredecessorChanges(VisioApp, CurrentShape, items, InitialChecks);
}

}  // namespace tw
