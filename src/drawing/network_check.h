#pragma once
// The network check: what is wrong with a page's planning network, worked
// out from one read of it (network.h) without further calls. Dates and the
// percent are stored as the texts the editor shows; they are read in exactly
// that form, and any other text is reported as unreadable, never guessed at.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/network.h"

namespace tw {

// A calendar day.
struct Date {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  friend auto operator<=>(const Date&, const Date&) = default;
};

// The date in the text when the text is exactly the editor's form, dd.MM.yyyy
// (two-digit day and month, four-digit year, a day that exists); nothing
// otherwise.
std::optional<Date> ParseEditorDate(std::string_view text);
std::string FormatEditorDate(const Date& date);
// yyyy-MM-dd, the command line's form; nothing when it is not exactly that.
std::optional<Date> ParseIsoDate(std::string_view text);
// Whether a percent text is in the editor's form: empty, or decimal digits
// of a whole number from 0 to 100.
bool IsEditorPercent(std::string_view text);

// The kinds of finding, in the order the check lists them.
enum class FindingKind { Loop, Order, Late, Number, Connector, Unreadable };
// The stable word that starts a finding's line: "loop", "order", "late",
// "number", "connector", "unreadable".
std::string_view FindingKindWord(FindingKind kind);

// A shape a finding is about: an event, or a connector.
struct FindingShape {
  std::int32_t id = 0;
  bool event = true;
  std::string number;  // an event's number (row 0)
  std::string name;    // an event's name (row 3); a connector's shape name
  friend bool operator==(const FindingShape&, const FindingShape&) = default;
};

struct Finding {
  FindingKind kind = FindingKind::Loop;
  // A loop's events in the order of its links, starting from the one that
  // comes first on the page; a link's predecessor before its follower; a
  // connector before the event it is glued to.
  std::vector<FindingShape> shapes;
  std::string message;  // for the planner, in Russian
  friend bool operator==(const Finding&, const Finding&) = default;
};

// Every finding, kind by kind in the order of FindingKind, each kind in the
// order of the page's shapes. `today` decides which events are late.
//  - loop: an event that is, through its links, its own predecessor. Each
//    such event is in at least one listed loop, and no loop is listed twice:
//    a connector from an event to itself is a loop of its own; the events of
//    larger loops are covered, in page order, by the shortest loop through
//    the first one not yet listed.
//  - order: a planned date earlier than a predecessor's; an actual date while
//    a predecessor has none.
//  - late: a planned date before `today` and no actual date.
//  - number: one number on several events; an event without a number.
//  - connector: a connector of our master with an end glued nowhere.
//  - unreadable: a percent or date not in the editor's form.
std::vector<Finding> CheckNetwork(const PageNetwork& network, const Date& today);

// One finding as one line, its fields separated by tabs: the kind's word,
// the shapes ("#ID NUMBER «NAME»" for an event, "#ID [SHAPE NAME]" for a
// connector, separated by "; "), the message. Tabs and line breaks inside a
// value become blanks.
std::string FindingLine(const Finding& finding);

// The shortest chain of links from event `from` to event `to` (their IDs,
// both ends included); empty when there is none or `from` is `to`. A new
// link from `to` to `from` closes a loop exactly when there is one.
std::vector<std::int32_t> LinkPath(const std::vector<NetworkLink>& links, std::int32_t from,
                                   std::int32_t to);

}  // namespace tw
