#pragma once
// What the editor's save would do wrong to the network, found before anything
// is written, so that the planner can go back: a predecessor marked just now
// that the event already leads to (the new link would close a loop), and a
// marked predecessor planned later than the event.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/network_check.h"
#include "drawing/predecessors.h"
#include "platform/automation/automation.h"

namespace tw {

struct SaveConcerns {
  // Each: the event, the events its links lead through, and the predecessor
  // marked just now, which would lead back to the event.
  std::vector<std::vector<FindingShape>> loops;
  // A marked predecessor whose planned date is later than the event's.
  struct LaterPredecessor {
    FindingShape predecessor;
    std::string plannedDate;
  };
  std::vector<LaterPredecessor> later;

  bool empty() const { return loops.empty() && later.empty(); }
};

// The concerns about saving `items` (the list's marks now; `initialChecks`
// as they were) for `event`, whose planned date is to be `plannedDate` (the
// text of its field). Reads nothing when no item is marked, else the marked
// predecessors' values (a call for each and one for all); when one is marked
// just now, also the events the edited one leads to, following the links
// (ConnectedShapes, two calls for each event reached, until every new
// predecessor is reached; where the application does not know it, the
// page's links as the check reads them). Links are read as the predecessor
// list reads them. Predecessors no longer on the page are passed over: the
// save reports them.
SaveConcerns CheckEditorSave(const AutoRef& application, const AutoRef& event,
                             const std::vector<PredecessorItem>& items,
                             const std::vector<bool>& initialChecks, std::string_view plannedDate);

}  // namespace tw
