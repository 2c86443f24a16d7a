#include "network.h"

#include <unordered_set>

#include "drawing/cells.h"
#include "drawing/events.h"
#include "drawing/page_events.h"
#include "platform/automation/visio.h"
#include "platform/error.h"

namespace tw {

namespace {

// The IDs of the shapes a shape's two ends are glued to; 0 for none.
struct Ends {
  std::int32_t begin = 0;
  std::int32_t end = 0;
};

// The first ID of a GluedShapes answer (a 1-D shape's end is glued to one
// shape at most); 0 for an empty one.
std::int32_t firstId(const Variant& answer) {
  const Variant& v = answer.value();
  if (v.type() != Variant::Type::Array || v.array().empty()) return 0;
  return v.array().front().toInt();
}

class GlueReader {
 public:
  Ends read(const AutoRef& shape) {
    if (glued_) {
      try {
        Ends e;
        e.begin = firstId(shape.get("GluedShapes", {visGluedShapesIncoming2D, std::string()}));
        e.end = firstId(shape.get("GluedShapes", {visGluedShapesOutgoing2D, std::string()}));
        return e;
      } catch (const UnknownMember&) {
        glued_ = false;  // an older application: the connects, for this and every later shape
      } catch (const Error& e) {
        // Refused for this shape (Visio refuses it for a guide): its connects say the same.
        if (e.kind() != errkind::kOle) throw;
      }
    }
    return fromConnects(shape);
  }

 private:
  // What Connects tell: the first connection from the shape's begin point
  // and the first from its end point.
  static Ends fromConnects(const AutoRef& shape) {
    Ends e;
    const AutoRef connects = shape.getRef("Connects");
    const std::int32_t n = connects.get("Count").toInt();
    for (std::int32_t k = 1; k <= n; ++k) {
      const AutoRef c = connects.getRef("Item", {k});
      const std::int32_t part = c.get("FromPart").toInt();
      std::int32_t* slot = part == visBegin ? &e.begin : part == visEnd ? &e.end : nullptr;
      if (slot && *slot == 0) *slot = c.getRef("ToSheet").get("ID").toInt();
    }
    return e;
  }

  bool glued_ = true;
};

}  // namespace

bool IsConnectorName(std::string_view name) {
  return name.substr(0, ConnectorMasterName.size()) == ConnectorMasterName;
}

std::vector<NetworkEvent> ReadNetworkEvents(const AutoRef& page,
                                            const std::vector<PageShape>& shapes) {
  // A row that does not exist reads as empty.
  const CellFormulas values = ReadCellFormulas(page, shapes,
                                               {{visSectionProp, RowNumber, visCustPropsValue},
                                                {visSectionProp, RowName, visCustPropsValue},
                                                {visSectionProp, RowPercent, visCustPropsValue},
                                                {visSectionProp, RowPlannedDate, visCustPropsValue},
                                                {visSectionProp, RowActualDate, visCustPropsValue}},
                                               MissingCell::ReadsEmpty);
  std::vector<NetworkEvent> events;
  events.reserve(shapes.size());
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    NetworkEvent e;
    e.id = shapes[k].id;
    e.number = StripQuotes(values.at(k, 0));
    e.name = StripQuotes(values.at(k, 1));
    e.percent = StripQuotes(values.at(k, 2));
    e.planned = StripQuotes(values.at(k, 3));
    e.actual = StripQuotes(values.at(k, 4));
    events.push_back(std::move(e));
  }
  return events;
}

PageNetwork ReadPageNetwork(const AutoRef& page) {
  PageNetwork net;
  std::vector<PageShape> events;
  std::vector<Ends> others;  // of the shapes that are no events
  GlueReader glue;
  for (PageEvents s(page.getRef("Shapes")); s.nextAny();) {
    if (IsEventName(s.name())) {
      events.push_back({s.shape(), s.shape().get("ID").toInt()});
      continue;
    }
    const Ends e = glue.read(s.shape());
    others.push_back(e);
    if (IsConnectorName(s.name()) && (e.begin == 0 || e.end == 0))
      net.loose.push_back({s.shape().get("ID").toInt(), s.name(), e.begin, e.end});
  }

  net.events = ReadNetworkEvents(page, events);
  std::unordered_set<std::int32_t> eventIds;
  for (const NetworkEvent& e : net.events) eventIds.insert(e.id);

  for (const Ends& e : others)
    if (eventIds.count(e.begin) && eventIds.count(e.end)) net.links.push_back({e.begin, e.end});
  return net;
}

}  // namespace tw
