#pragma once
// Predecessor links: an event's predecessors are the events from which a
// connector leads to it. These routines read them from the drawing, find the
// shapes and connectors behind them, and turn changed marks into connectors
// dropped or deleted. No Qt here: they talk only to the automation seam.
//
// Each routine takes the application and the shapes it works on; the
// overloads without them are the editor's entries over VisioApp,
// CurrentShape and InitialChecks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/automation.h"

namespace tw {

// One item of the predecessor list: a candidate event of the page.
struct PredecessorItem {
  std::string text;     // "%S-%S   %S": subdivision, code, name
  std::int32_t id = 0;  // the candidate shape's ID
  bool checked = false;
};

// The marks of the list as they were when it was built; one per item, empty
// when there are none. Emptied when the editor closes.
extern std::vector<bool> InitialChecks;

// "%S-%S   %S" filled with the three values.
std::string PredecessorItemText(std::string_view subdivision, std::string_view code,
                                std::string_view name);

// The page's events other than `event`, in page order, each marked when it is
// already a predecessor of `event`.
std::vector<PredecessorItem> LoadPredecessors(const AutoRef& application, const AutoRef& event);
// The same for CurrentShape; also fills InitialChecks.
std::vector<PredecessorItem> LoadPredecessors();

// A predecessor as the drawing shows it: its shape and ID.
struct LinkedEvent {
  AutoRef shape;
  std::int32_t id = 0;
};

// One entry per connector glued to `event` (whose ID is `eventId`) whose first
// connection leads to another event; duplicates are possible.
std::vector<LinkedEvent> LinkedPredecessors(const AutoRef& event, std::int32_t eventId);

// Appends, as decimal text, the ID of every predecessor of `event` (of
// CurrentShape without it), as LinkedPredecessors finds them.
void GetLinkedPredecessors(const AutoRef& event, std::vector<std::string>& list);
void GetLinkedPredecessors(std::vector<std::string>& list);

// The event shape of the active page with this ID; empty when there is none.
AutoRef FindEventShape(const AutoRef& application, std::int32_t id);
AutoRef FindEventShape(std::int32_t id);

// The last connector glued to `event` (in the order of its FromConnects) whose
// first connection leads to `predecessor`; empty when there is none.
AutoRef FindConnector(const AutoRef& event, const AutoRef& predecessor);

// Lays a dropped connector out straight and right-angled behind everything,
// and glues it from the predecessor's connection point 1 to the successor's
// connection point 2.
void LayOutAndGlueConnector(const AutoRef& connector, const AutoRef& predecessor,
                            const AutoRef& successor);

// Drops one connector from the stencil at (5, 5) on the page of the active
// window and lays it out and glues it. When the lay-out or a glue fails, the
// half-made connector is deleted again before the error goes on, so that
// nothing unglued is left behind and a retry makes the link once.
AutoRef DropConnector(const AutoRef& application, const AutoRef& predecessor,
                      const AutoRef& successor);

// An item whose change could not be made because the drawing changed under
// the open editor.
struct SkippedLink {
  enum class Reason { EventGone, ConnectorGone };
  PredecessorItem item;
  Reason reason = Reason::EventGone;
};

// Turns each item whose mark differs from `initialChecks` into one connector
// deleted or dropped (to or from `event`), in list order. Items that can no
// longer be matched in the drawing are skipped (nothing else is touched in
// their place) and returned, so that the caller reports them after the rest
// is done. Each change made is recorded in `initialChecks` at once: when a
// later item fails, a second attempt does only what is still to do.
std::vector<SkippedLink> ApplyPredecessorChanges(const AutoRef& application, const AutoRef& event,
                                                 const std::vector<PredecessorItem>& items,
                                                 std::vector<bool>& initialChecks);
// The same for CurrentShape against InitialChecks.
std::vector<SkippedLink> ApplyPredecessorChanges(const std::vector<PredecessorItem>& items);

}  // namespace tw
