#pragma once
// The planning network of a page, read in one pass for the network check and
// the editor's warning: the events with the values the check looks at, the
// links between them, and the connectors of our master that are not glued at
// both ends.
//
// A link is read as the predecessor list reads it: a shape glued from an
// event (its begin point, the first of its connections) to another event (its
// end point) makes the first a predecessor of the second. Calls are round
// trips in live Visio, so the walk costs: each shape's Name, each event's ID,
// the events' values in one call, and two GluedShapes calls for every other
// shape (where the application does not know GluedShapes, or refuses it for
// a shape, that shape's Connects are read instead, a few calls each).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/cells.h"
#include "platform/automation/automation.h"

namespace tw {

// An event and its values as ReadPropText gives them.
struct NetworkEvent {
  std::int32_t id = 0;
  std::string number;   // row 0
  std::string name;     // row 3
  std::string percent;  // row 4
  std::string planned;  // row 6
  std::string actual;   // row 7
};

// A predecessor (`from`) and the event that follows it (`to`), by ID; an
// event glued to itself at both ends gives a link from it to itself.
struct NetworkLink {
  std::int32_t from = 0;
  std::int32_t to = 0;
  friend bool operator==(const NetworkLink&, const NetworkLink&) = default;
};

// A connector of our master with an end glued nowhere. `begin` and `end` are
// the IDs of the shapes its ends are glued to, 0 for an end glued nowhere.
struct LooseConnector {
  std::int32_t id = 0;
  std::string shapeName;
  std::int32_t begin = 0;
  std::int32_t end = 0;
};

struct PageNetwork {
  std::vector<NetworkEvent> events;   // in the order of the page's shapes
  std::vector<NetworkLink> links;     // one per linking shape, in page order
  std::vector<LooseConnector> loose;  // in page order
};

// A connector of our master: a shape named after it ("Velmar Connector",
// "Velmar Connector.12"), as the drawing application names a master's
// instances; the same test by name as for events.
bool IsConnectorName(std::string_view name);

// The network of `page` (a Page object).
PageNetwork ReadPageNetwork(const AutoRef& page);

// The values of these events of `page`, in one call where the application
// allows.
std::vector<NetworkEvent> ReadNetworkEvents(const AutoRef& page,
                                            const std::vector<PageShape>& shapes);

}  // namespace tw
