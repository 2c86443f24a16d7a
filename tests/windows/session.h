#pragma once
// Scripted runs of the drawing side, made the same way over COM and on the
// in-process application, so that the two can be compared call for call.
#include <cstdint>
#include <memory>
#include <string>

#include "drawing/network_check.h"
#include "platform/automation/automation.h"
#include "platform/automation/counting.h"

namespace tw::session {

struct Run {
  std::string transcript;          // what the run read, one line per item
  std::uint64_t openingCalls = 0;  // calls until the editor would show
  std::uint64_t calls = 0;         // calls of the whole run
};

// The editor's drawing side on the event with `eventId`: its eight values
// and the predecessor list (the opening), then the save as one undo step
// (the values written back, the marks of the first `flips` items changed
// and applied: connectors dropped, glued, deleted; before it, what the
// editor would warn about), then a new event dropped
// and selected as another. `application` counts into `counter`; the event is
// taken by its ID before the count begins, as the program has it from the
// selection. With `openOnly`, the run ends after the opening.
Run editorSide(const AutoRef& application, const CallCounter& counter, std::int32_t eventId,
               int flips, bool openOnly = false);

// The network check of the active page, as --check makes it.
struct CheckRun {
  std::string lines;  // one per finding, as --check prints them
  std::size_t findings = 0;
  std::uint64_t calls = 0;
};
CheckRun check(const AutoRef& application, const CallCounter& counter, const Date& today);

// Renumbering (command 2) with VisioApp set to `application`; the calls made.
std::uint64_t renumber(const AutoRef& application, const CallCounter& counter);

// The number of events on the active page.
int eventCount(const AutoRef& application);

// The ID of the event in the middle of the page, so that it has both
// predecessors and events to link.
std::int32_t middleEventId(const AutoRef& application);

// Prints a run: the transcript, then "calls opening=N total=M".
std::string report(const Run& run);

}  // namespace tw::session
