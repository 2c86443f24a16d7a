/*
 * Runs the drawing side's scripted steps on a given application and measures each run as the
 * difference of the shared call counter before and after. editorSide reads the event's values and
 * predecessors (the opening), flips marks, records what the editor would warn about, saves in one
 * undo step, and then drops a new event in a second undo step. check, renumber and the event
 * helpers reuse the same counter pattern or walk the active page's events. report turns a Run into
 * text.
 */
#include "session.h"

#include <vector>

#include "drawing/events.h"
#include "drawing/network.h"
#include "drawing/new_event.h"
#include "drawing/page_events.h"
#include "drawing/predecessors.h"
#include "drawing/renumber.h"
#include "drawing/save_check.h"
#include "drawing/undo_step.h"

namespace tw::session {

Run editorSide(const AutoRef& application, const CallCounter& counter, std::int32_t eventId,
               int flips, bool openOnly) {
  Run run;
  // The program gets its event from the selection at start-up; here it is
  // taken by its ID, before the editor's count begins.
  const AutoRef event =
      application.getRef("ActivePage").getRef("Shapes").getRef("ItemFromID", {eventId});
  // Taken after the event is looked up by ID, so the lookup is not counted, as the program already
  // has the event from the selection.
  const std::uint64_t before = counter.calls;
  const EventValues values = ReadEventValues(event);
  for (std::size_t row = 0; row < values.size(); ++row)
    run.transcript += "value " + std::to_string(row) + " " + values[row] + "\n";
  std::vector<PredecessorItem> items = LoadPredecessors(application, event);
  run.openingCalls = counter.calls - before;
  run.calls = run.openingCalls;

  // The marks before any flip, which both the save check and ApplyPredecessorChanges compare
  // against to find what changed.
  std::vector<bool> initial;
  for (const auto& item : items) {
    initial.push_back(item.checked);
    run.transcript += std::string(item.checked ? "[x] " : "[ ] ") + std::to_string(item.id) + " " +
                      item.text + "\n";
  }
  // An opening-only run ends here with calls equal to openingCalls.
  if (openOnly) return run;
  // Flips only the first items, clamped to the list: flips=3 with two items flips both, and
  // flips=0 or negative flips none.
  for (int i = 0; i < flips && i < static_cast<int>(items.size()); ++i)
    items[static_cast<std::size_t>(i)].checked = !items[static_cast<std::size_t>(i)].checked;
  // What the editor asks about before it saves (the planner saves anyway).
  const SaveConcerns concerns =
      CheckEditorSave(application, event, items, initial, values[RowPlannedDate]);
  for (const auto& loop : concerns.loops) {
    run.transcript += "loop";
    for (const FindingShape& s : loop) run.transcript += " " + std::to_string(s.id);
    run.transcript += "\n";
  }
  for (const auto& later : concerns.later)
    run.transcript +=
        "later " + std::to_string(later.predecessor.id) + " " + later.plannedDate + "\n";
  // The save as the editor makes it: one undo step.
  UndoStep save(application, EditStepName);
  WriteEventValues(event, values);
  const auto skipped = ApplyPredecessorChanges(application, event, items, initial);
  save.end();
  run.transcript += "skipped " + std::to_string(skipped.size()) + "\n";

  const AutoRef master = EventMaster(application);
  UndoStep drop(application, NewEventStepName);
  const AutoRef dropped = DropEventMaster(application, master);
  SelectOnly(application, dropped);
  drop.end();
  run.transcript += "dropped " + dropped.get("Name").toText() + "\n";
  // Counted from the same start, so total includes the opening calls.
  run.calls = counter.calls - before;
  return run;
}

CheckRun check(const AutoRef& application, const CallCounter& counter, const Date& today) {
  const std::uint64_t before = counter.calls;
  const std::vector<Finding> findings =
      CheckNetwork(ReadPageNetwork(application.getRef("ActivePage")), today);
  CheckRun run;
  run.calls = counter.calls - before;
  run.findings = findings.size();
  for (const Finding& f : findings) run.lines += FindingLine(f) + "\n";
  return run;
}

std::uint64_t renumber(const AutoRef& application, const CallCounter& counter) {
  const std::uint64_t before = counter.calls;
  // RenumberEvents works on the global VisioApp, so it is set for the call and reset afterwards.
  VisioApp = application;
  RenumberEvents();
  VisioApp.reset();
  return counter.calls - before;
}

int eventCount(const AutoRef& application) {
  int n = 0;
  for (PageEvents e(ActivePageShapes(application)); e.next();) ++n;
  return n;
}

std::int32_t middleEventId(const AutoRef& application) {
  std::vector<std::int32_t> ids;
  for (PageEvents e(ActivePageShapes(application)); e.next();)
    ids.push_back(e.shape().get("ID").toInt());
  if (ids.empty()) throw Error(errkind::kGeneral, "no event on the page");
  // The middle by integer division: five events give index 2, and four events also give index 2.
  return ids[ids.size() / 2];
}

std::string report(const Run& run) {
  return run.transcript + "calls opening=" + std::to_string(run.openingCalls) +
         " total=" + std::to_string(run.calls) + "\n";
}

}  // namespace tw::session
