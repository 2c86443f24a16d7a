// The network check on pages of the in-process drawing application: a table
// of small pages, one per kind of finding and its edges, and a large random
// page against a plain computation of what must be found.
#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "drawing/network_check.h"
#include "drawing_fixture.h"
#include "failing_app.h"
#include "platform/automation/counting.h"

namespace tw::test {
namespace {

// A page under construction, its shapes named by the test.
class Page {
 public:
  // An event named `name` with rows 0, 3, 4, 6, 7 (number, name, percent,
  // planned, actual) as given.
  AutoRef event(const std::string& name, const std::string& number, const std::string& percent = "",
                const std::string& planned = "", const std::string& actual = "") {
    // Counts every shape remembered so far, connectors included, and lays drops on a grid ten to a
    // row; for example, n = 22 lands at (3, 3).
    const std::int32_t n = static_cast<std::int32_t>(names_.size());
    AutoRef s = VisioApp.getRef("ActivePage")
                    .getRef("Drop", {StencilMaster(VisioApp, EventMasterName).asVariant(),
                                     1 + n % 10, 1 + n / 10});
    // Ordered as rows 0 to 7, with rows 1, 2 and 5 left empty, so each index is the row it is
    // written to.
    const std::string values[] = {number, "", "", name, percent, "", planned, actual};
    for (std::int32_t row = 0; row < EventRowCount; ++row) WritePropValue(s, row, values[row]);
    // Keyed by ID, so brief() can turn the IDs in a finding back into the test's names.
    remember(s, name);
    return s;
  }
  // These connectors are not remembered, so brief() would throw at names_.at if a finding named
  // one; the cases only expect findings that name events or connectors made by connector().
  void link(const AutoRef& from, const AutoRef& to) { DropConnector(VisioApp, from, to); }
  // A connector of our master with its begin glued to `from` and its end to
  // `to` where they are not empty.
  AutoRef connector(const std::string& name, const AutoRef& from, const AutoRef& to) {
    // Always dropped at (5, 5); gluing moves the ends that are glued onto their events.
    AutoRef c = VisioApp.getRef("ActivePage")
                    .getRef("Drop", {StencilMaster(VisioApp, ConnectorMasterName).asVariant(),
                                     std::int32_t{5}, std::int32_t{5}});
    // The begin is glued to Connections.X1 and the end to Connections.X2; an empty AutoRef leaves
    // that end free, which is how the loose-connector cases are built.
    if (!from.empty())
      c.getRef("Cells", {"BeginX"})
          .call("GlueTo", {from.getRef("Cells", {"Connections.X1"}).asVariant()});
    if (!to.empty())
      c.getRef("Cells", {"EndX"})
          .call("GlueTo", {to.getRef("Cells", {"Connections.X2"}).asVariant()});
    remember(c, name);
    return c;
  }
  // A finding in few words: its kind, its shapes by the test's names, its message.
  std::string brief(const Finding& f) const {
    // For example, "loop A,B: message": a space before the first shape, commas between the rest.
    std::string s(FindingKindWord(f.kind));
    for (std::size_t i = 0; i < f.shapes.size(); ++i)
      s += (i ? "," : " ") + names_.at(f.shapes[i].id);
    return s + ": " + f.message;
  }

 private:
  void remember(const AutoRef& s, const std::string& name) { names_[s.get("ID").toInt()] = name; }
  std::map<std::int32_t, std::string> names_;
};

// Reads the page into a network first; the check itself then works on that network and the given
// day.
std::vector<Finding> checkActivePage(const Date& today) {
  return CheckNetwork(ReadPageNetwork(VisioApp.getRef("ActivePage")), today);
}

// Today is 1 March 2026, so a planned date of 28.02.2026 is late and 01.03.2026 is not yet.
const Date kToday{2026, 3, 1};

class NetworkCheckTest : public DrawingFixture {};

// Each case runs on its own fresh application and page, and is compared as the ordered list of
// brief() strings.
TEST_F(NetworkCheckTest, EachKindAndItsEdgesOnASmallPage) {
  struct Case {
    const char* what;
    std::function<void(Page&)> build;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a page with no events", [](Page&) {}, {}},
      {"a chain in order",
       [](Page& p) {
         // A is done on its planned day and B is planned later, so no order or lateness finding
         // arises.
         const AutoRef a = p.event("A", "P1", "100", "01.03.2026", "01.03.2026");
         const AutoRef b = p.event("B", "P2", "0", "15.04.2026");
         p.link(a, b);
       },
       {}},
      {"a loop of one event through two connectors: listed once",
       [](Page& p) {
         // Two connectors from A to itself still give a single loop finding.
         const AutoRef a = p.event("A", "P1");
         p.link(a, a);
         p.link(a, a);
       },
       {"loop A: Соединитель ведёт от события к нему самому: событие предшествует самому себе"}},
      {"a loop of two, its links doubled",
       [](Page& p) {
         // The doubled b-to-a link neither doubles the loop nor lengthens it.
         const AutoRef a = p.event("A", "P1"), b = p.event("B", "P2");
         p.link(a, b);
         p.link(b, a);
         p.link(b, a);
       },
       {"loop A,B: Петля из 2 событий: каждое предшествует следующему, последнее — первому"}},
      {"a loop of three starts at the first event on the page",
       [](Page& p) {
         // C is dropped first, so the listed loop begins with C although the links are drawn from
         // A.
         const AutoRef c = p.event("C", "P3"), a = p.event("A", "P1"), b = p.event("B", "P2");
         p.link(a, b);
         p.link(b, c);
         p.link(c, a);
       },
       {"loop C,A,B: Петля из 3 событий: каждое предшествует следующему, последнее — первому"}},
      {"two loops sharing an event",
       [](Page& p) {
         // A lies on two loops of two, and each is listed on its own.
         const AutoRef a = p.event("A", "P1"), b = p.event("B", "P2"), c = p.event("C", "P3");
         p.link(a, b);
         p.link(b, a);
         p.link(a, c);
         p.link(c, a);
       },
       {"loop A,B: Петля из 2 событий: каждое предшествует следующему, последнее — первому",
        "loop A,C: Петля из 2 событий: каждое предшествует следующему, последнее — первому"}},
      {"equal planned dates are in order; an earlier one is not",
       [](Page& p) {
         // Equal dates from A to B give nothing; B to C goes back a day and is the only finding.
         const AutoRef a = p.event("A", "P1", "", "15.04.2026"),
                       b = p.event("B", "P2", "", "15.04.2026"),
                       c = p.event("C", "P3", "", "14.04.2026");
         p.link(a, b);
         p.link(b, c);
       },
       {"order B,C: Плановая дата события P3 (14.04.2026) раньше плановой даты "
        "предшествующего события P2 (15.04.2026)"}},
      {"done while a predecessor is not",
       [](Page& p) {
         // B is done while A is not, which is a finding; C is done after B, also done, so B to C
         // gives none, even though C's date is after today.
         const AutoRef a = p.event("A", "P1", "", "", ""),
                       b = p.event("B", "P2", "", "", "02.03.2026"),
                       c = p.event("C", "P3", "", "", "03.03.2026");
         p.link(a, b);
         p.link(b, c);
       },
       {"order A,B: Событие P2 выполнено (02.03.2026), а предшествующее событие P1 — нет"}},
      {"late: planned before today and not done",
       [](Page& p) {
         // Only A is planned strictly before today without an actual date.
         p.event("A", "P1", "", "28.02.2026");
         p.event("B", "P2", "", "01.03.2026");                // today: not late yet
         p.event("C", "P3", "", "01.01.2026", "05.01.2026");  // done
       },
       {"late A: Плановая дата 28.02.2026 прошла, фактической даты нет"}},
      {"numbers repeated or missing",
       [](Page& p) {
         // A blank number of spaces counts as missing; the three P1s are listed together in drop
         // order.
         p.event("A", "P1");
         p.event("B", "  ");
         p.event("C", "P1");
         p.event("D", "P2");
         p.event("E", "P1");
       },
       {"number A,C,E: Номер «P1» у 3 событий", "number B: У события нет номера"}},
      {"connectors glued at one end or none",
       [](Page& p) {
         // The "whole" connector is glued at both ends and gives no finding; a half-glued
         // connector lists its glued event after itself.
         const AutoRef a = p.event("A", "P1"), b = p.event("B", "P2");
         p.connector("to nothing", a, {});
         p.connector("from nothing", {}, b);
         p.connector("free", {}, {});
         p.connector("whole", a, b);
       },
       {"connector to nothing,A: Конец соединителя не приклеен ни к какому событию",
        "connector from nothing,B: Начало соединителя не приклеено ни к какому событию",
        "connector free: Соединитель не приклеен ни одним концом"}},
      {"values not in the editor's form are unreadable and compared with nothing",
       [](Page& p) {
         // Values outside the editor's form each get their own finding; they are left out of the
         // order checks, so no order finding appears between A, B and C. "007" as a percent and
         // "01.01.2026" are accepted.
         const AutoRef a = p.event("A", "P1", "105", "31.02.2026"),
                       b = p.event("B", "P2", "50%", "1.03.2026", " 01.03.2026"),
                       c = p.event("C", "P3", "007", "2026-01-01", "01.01.2026");
         p.link(a, b);
         p.link(b, c);
       },
       {"unreadable A: Процент «105» не читается: ожидается целое число от 0 до 100",
        "unreadable A: Плановая дата «31.02.2026» не читается: ожидается дата вида ДД.ММ.ГГГГ",
        "unreadable B: Процент «50%» не читается: ожидается целое число от 0 до 100",
        "unreadable B: Плановая дата «1.03.2026» не читается: ожидается дата вида ДД.ММ.ГГГГ",
        "unreadable B: Фактическая дата « 01.03.2026» не читается: ожидается дата вида "
        "ДД.ММ.ГГГГ",
        "unreadable C: Плановая дата «2026-01-01» не читается: ожидается дата вида ДД.ММ.ГГГГ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the fixture's application, and VisioApp with it, so each case starts from an empty
    // page that Page and StencilMaster reach.
    app_ = drawapp::DrawingApp::createNew();
    VisioApp = app_->application();
    Page page;
    c.build(page);
    std::vector<std::string> got;
    for (const Finding& f : checkActivePage(kToday)) got.push_back(page.brief(f));
    EXPECT_EQ(got, c.expected);
  }
}

// A finding's shapes carry the names as the drawing has them; here the connector comes first, as
// no event with no number, before the event it is glued to.
TEST_F(NetworkCheckTest, FindingsNameTheirShapesAsTheDrawingHasThem) {
  Page p;
  const AutoRef a = p.event("Монтаж «Север»", "P7");
  const AutoRef c = p.connector("c", a, {});
  const auto findings = checkActivePage(kToday);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_THAT(findings[0].shapes,
              ::testing::ElementsAre(FindingShape{id(c), false, "", c.get("Name").toText()},
                                     FindingShape{id(a), true, "P7", "Монтаж «Север»"}));
}

// Dates need a two-digit day and month and a four-digit year, with no spaces; 29.02 is valid only
// in a leap year, and years 0001 to 9999 are accepted.
TEST_F(NetworkCheckTest, EditorFormsOfDatesAndPercent) {
  for (const char* text : {"01.03.2026", "29.02.2024", "31.12.9999", "01.01.0001"})
    EXPECT_TRUE(ParseEditorDate(text)) << text;
  for (const char* text : {"", "29.02.2026", "31.04.2026", "00.01.2026", "01.13.2026", "01.03.0000",
                           "1.03.2026", "01.3.2026", "01.03.26", "2026-03-01", " 01.03.2026",
                           "01.03.2026 ", "01/03/2026", "0a.03.2026", "01.03.2026г"})
    EXPECT_FALSE(ParseEditorDate(text)) << text;
  EXPECT_EQ(ParseEditorDate("09.08.2026"), (Date{2026, 8, 9}));
  // The year is padded to four digits: 26 becomes "0026".
  EXPECT_EQ(FormatEditorDate({26, 1, 2}), "02.01.0026");
  EXPECT_EQ(ParseIsoDate("2026-08-09"), (Date{2026, 8, 9}));
  for (const char* text : {"2026-02-30", "2026-8-09", "09.08.2026", "2026-08-09T00"})
    EXPECT_FALSE(ParseIsoDate(text)) << text;
  // The empty text and leading zeros are accepted; "99999999999" is rejected as being over 100.
  for (const char* text : {"", "0", "5", "100", "007"}) EXPECT_TRUE(IsEditorPercent(text)) << text;
  for (const char* text : {"101", "-1", "50%", "50.5", "50,5", " 50", "(5)", "99999999999"})
    EXPECT_FALSE(IsEditorPercent(text)) << text;
}

// Over an application without GluedShapes (Visio before 2010) nor the other
// newer members, or one that refuses GluedShapes for some shapes (Visio does
// for a guide), the connections are read from the connectors' Connects: the
// same network.
TEST_F(NetworkCheckTest, OlderApplicationsGiveTheSameNetwork) {
  // A loop of three, a self-link and two loose connectors, so every part of the network is
  // covered.
  Page p;
  const AutoRef a = p.event("A", "P1"), b = p.event("B", "P2"), c = p.event("C", "P3");
  p.link(a, b);
  p.link(b, c);
  p.link(c, a);
  p.link(a, a);
  p.connector("half", {}, b);
  p.connector("free", {}, {});
  const AutoRef page = VisioApp.getRef("ActivePage");
  const PageNetwork plain = ReadPageNetwork(page);
  // The self-link counts as one of the four links; "half" and "free" are the two loose connectors.
  ASSERT_EQ(plain.links.size(), 4u);
  ASSERT_EQ(plain.loose.size(), 2u);
  // Compares events by number in page order, links exactly, and loose connectors by ID and by both
  // ends.
  auto same = [&](const PageNetwork& n) {
    ASSERT_EQ(n.events.size(), plain.events.size());
    for (std::size_t i = 0; i < n.events.size(); ++i)
      EXPECT_EQ(n.events[i].number, plain.events[i].number);
    EXPECT_EQ(n.links, plain.links);
    ASSERT_EQ(n.loose.size(), plain.loose.size());
    for (std::size_t i = 0; i < n.loose.size(); ++i) {
      EXPECT_EQ(n.loose[i].id, plain.loose[i].id);
      EXPECT_EQ(n.loose[i].begin, plain.loose[i].begin);
      EXPECT_EQ(n.loose[i].end, plain.loose[i].end);
    }
  };
  same(ReadPageNetwork(without(page, kNewerMembers)));
  // GluedShapes calls two, three and four are refused and the others pass, so one reading mixes
  // both ways of finding connections.
  auto plan = std::make_shared<FailOnce>(FailOnce{"GluedShapes", 2, 3});
  same(ReadPageNetwork(refusing(page, plan)));
  // Proves the plan struck, so the refusals were actually met.
  EXPECT_TRUE(plan->fired);
}

// In live Visio every call is a round trip: the walk's Name of every shape
// and ID of every event, the values in one call, two GluedShapes calls for
// every other shape and the ID of each loose connector, and nothing that
// grows with the links or the findings.
TEST_F(NetworkCheckTest, CallsGrowWithTheShapesOnly) {
  Page p;
  std::vector<AutoRef> events;
  // All forty share the number P1, so the check has findings to make.
  for (int i = 0; i < 40; ++i) events.push_back(p.event("E" + std::to_string(i), "P1"));
  // Each of E0 to E38 links to E0; the first link, at i = 0, goes from E0 to itself.
  for (int i = 0; i + 1 < 40; ++i) p.link(events[static_cast<std::size_t>(i)], events[0]);
  p.connector("half", events[3], {});
  // 40 events, 39 link connectors and the half connector make 80 shapes, 40 of them not events.
  const std::uint64_t shapes = 40 + 39 + 1, others = 40;
  auto counter = std::make_shared<CallCounter>();
  const AutoRef page(countCalls(VisioApp.getRef("ActivePage").ptr(), counter));
  const PageNetwork net = ReadPageNetwork(page);
  EXPECT_EQ(net.links.size(), 39u);
  // Shapes, _NewEnum, one block; Name each; ID each event; GluedShapes
  // twice each other shape; GetFormulasU; the loose connector's ID.
  EXPECT_EQ(counter->calls, 3 + shapes + 40 + 2 * others + 1 + 1);
  // The check runs on the network already read, so its findings add no calls.
  EXPECT_FALSE(CheckNetwork(net, kToday).empty());
}

// --- a large random page against a plain computation -----------------------

// What the test drew, kept apart from what the check reads back.
struct Drawn {
  // What was drawn: the ID read after each drop and the four values as written.
  struct Event {
    std::int32_t id;
    std::string number, percent, planned, actual;
  };
  std::vector<Event> events;
  std::vector<std::pair<std::int32_t, std::int32_t>> links;
  struct Loose {
    // An end ID of 0 means that end was left free.
    std::int32_t id, begin, end;
  };
  std::vector<Loose> loose;
};

// Dates by the calendar of the standard library, not by the check's code.
std::optional<std::chrono::sys_days> plainDate(const std::string& t) {
  int d = 0, m = 0, y = 0;
  char tail = 0;
  // Only dd.mm.yyyy with digits in every other place passes this point; for example, "1.3.2026"
  // fails on its length.
  if (t.size() != 10 || t[2] != '.' || t[5] != '.') return std::nullopt;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
  // A count of 3 means the text was fully consumed, since tail matches nothing.
  if (std::sscanf(t.c_str(), "%2d.%2d.%4d%c", &d, &m, &y, &tail) != 3) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{y},
                                        std::chrono::month{static_cast<unsigned>(m)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  // The calendar rejects days such as 31.02.2026, and year 0 is rejected to match the editor.
  if (!ymd.ok() || y == 0) return std::nullopt;
  return std::chrono::sys_days{ymd};
}

bool plainPercent(const std::string& t) {
  if (t.empty()) return true;
  if (t.find_first_not_of("0123456789") != std::string::npos) return false;
  // At most twelve digits are parsed, which keeps stoll within range; "007" gives 7 and passes.
  return std::stoll(t.substr(0, 12)) <= 100;
}

// The expected findings other than loops, each as "kind ids: message-free".
std::multiset<std::string> plainFindings(const Drawn& d, std::chrono::sys_days today) {
  std::multiset<std::string> out;
  std::map<std::int32_t, const Drawn::Event*> byId;
  for (const auto& e : d.events) byId[e.id] = &e;
  // The set merges doubled links, so a pair drawn twice gives its findings once.
  std::set<std::pair<std::int32_t, std::int32_t>> pairs(d.links.begin(), d.links.end());
  for (const auto& [from, to] : pairs) {
    // Self-links are loops, which the test checks apart.
    if (from == to) continue;
    const auto &p = *byId.at(from), &e = *byId.at(to);
    const auto pp = plainDate(p.planned), ep = plainDate(e.planned);
    if (pp && ep && *ep < *pp)
      out.insert("order " + std::to_string(from) + "," + std::to_string(to));
    // A pair can meet both order rules and then appears twice in the multiset.
    if (plainDate(e.actual) && p.actual.empty())
      out.insert("order " + std::to_string(from) + "," + std::to_string(to));
  }
  std::map<std::string, std::vector<std::int32_t>> byNumber;
  for (const auto& e : d.events) {
    const std::string id = std::to_string(e.id);
    // Late means planned strictly before today with no actual date at all.
    if (const auto p = plainDate(e.planned); p && *p < today && e.actual.empty())
      out.insert("late " + id);
    // Empty or all-space numbers are missing; other numbers are grouped by their exact text,
    // spaces included.
    if (e.number.find_first_not_of(' ') == std::string::npos)
      out.insert("number " + id);
    else
      byNumber[e.number].push_back(e.id);
    // Each unreadable value is counted on its own, so one event can give up to three of these.
    if (!plainPercent(e.percent)) out.insert("unreadable " + id);
    if (!e.planned.empty() && !plainDate(e.planned)) out.insert("unreadable " + id);
    if (!e.actual.empty() && !plainDate(e.actual)) out.insert("unreadable " + id);
  }
  for (const auto& [number, ids] : byNumber) {
    if (ids.size() < 2) continue;
    std::string s = "number";
    // IDs are in the order of d.events, which is the drop order.
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : " ") + std::to_string(ids[i]);
    out.insert(s);
  }
  for (const auto& c : d.loose) {
    std::string s = "connector " + std::to_string(c.id);
    // A connector with one end glued also names its event, as in "connector 12,5"; one glued at
    // neither end names only itself.
    const std::int32_t glued = c.begin ? c.begin : c.end;
    if (glued) s += "," + std::to_string(glued);
    out.insert(s);
  }
  return out;
}

TEST_F(NetworkCheckTest, ALargeRandomPageAgreesWithAPlainComputation) {
  // A fixed seed makes the page the same on every run.
  std::mt19937 rng(20260301);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int n = 400;
  Page p;
  Drawn d;
  std::vector<AutoRef> shapes;
  // The empty texts appear twice, so half the dates are left blank; the others include unreadable
  // forms.
  const char* const dates[] = {"01.02.2026", "15.02.2026", "01.03.2026", "10.03.2026",
                               "31.02.2026", "1.3.2026",   "",           ""};
  const char* const percents[] = {"", "0", "50", "100", "101", "5%", "007"};
  for (int i = 0; i < n; ++i) {
    Drawn::Event e;
    // One number in twenty is blank; the rest come from n choices, so repeats are likely.
    e.number = pick(20) == 0 ? (pick(2) ? "" : " ") : "P" + std::to_string(pick(n));
    e.percent = percents[pick(7)];
    e.planned = dates[pick(8)];
    // About one event in three gets an actual date.
    e.actual = pick(3) == 0 ? dates[pick(8)] : "";
    shapes.push_back(p.event("E" + std::to_string(i), e.number, e.percent, e.planned, e.actual));
    e.id = id(shapes.back());
    d.events.push_back(e);
  }
  // Mostly forward links (a plan), a few backward ones (loops), a few doubled
  // and a few from an event to itself.
  for (int k = 0; k < n; ++k) {
    int a = pick(n), b = pick(n);
    // Nine in ten links are turned forward; the rest may go backward and close loops.
    if (pick(10) != 0 && a > b) std::swap(a, b);
    // About one in forty links leads from an event to itself.
    if (pick(40) == 0) b = a;
    p.link(shapes[static_cast<std::size_t>(a)], shapes[static_cast<std::size_t>(b)]);
    d.links.push_back(
        {d.events[static_cast<std::size_t>(a)].id, d.events[static_cast<std::size_t>(b)].id});
  }
  for (int k = 0; k < 12; ++k) {
    // 0 leaves both ends free, 1 glues the begin and 2 glues the end to a random event.
    const int which = pick(3);
    const AutoRef& e = shapes[static_cast<std::size_t>(pick(n))];
    const AutoRef c = p.connector("loose" + std::to_string(k), which == 1 ? e : AutoRef(),
                                  which == 2 ? e : AutoRef());
    d.loose.push_back({id(c), which == 1 ? id(e) : 0, which == 2 ? id(e) : 0});
  }

  const std::vector<Finding> findings = checkActivePage(kToday);
  std::multiset<std::string> got;
  std::vector<std::vector<std::int32_t>> loops;
  // Starting from Loop requires findings to come sorted by kind, and none before Loop.
  FindingKind last = FindingKind::Loop;
  for (const Finding& f : findings) {
    EXPECT_LE(static_cast<int>(last), static_cast<int>(f.kind)) << "kinds in their order";
    last = f.kind;
    std::vector<std::int32_t> ids;
    for (const FindingShape& s : f.shapes) ids.push_back(s.id);
    // Which cycle is listed is left to the check, so loops are judged by their shape below, not by
    // exact match.
    if (f.kind == FindingKind::Loop) {
      loops.push_back(ids);
      continue;
    }
    // Rebuilt as "kind ids", the same form plainFindings uses.
    std::string s(FindingKindWord(f.kind));
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : " ") + std::to_string(ids[i]);
    got.insert(s);
  }
  // The same day as kToday, on the standard library's calendar.
  const auto today = std::chrono::sys_days{std::chrono::year{2026} / 3 / 1};
  EXPECT_EQ(got, plainFindings(d, today));

  // Loops: every listed one is a loop of the drawn links, none twice; every
  // event that reaches itself is in one, and no other event is.
  std::set<std::pair<std::int32_t, std::int32_t>> linked(d.links.begin(), d.links.end());
  std::map<std::int32_t, std::vector<std::int32_t>> next;
  for (const auto& [a, b] : linked) next[a].push_back(b);
  std::set<std::vector<std::int32_t>> seen;
  std::set<std::int32_t> inLoops;
  for (const auto& loop : loops) {
    EXPECT_TRUE(seen.insert(loop).second) << "a loop listed twice";
    // No event occurs twice within one loop.
    EXPECT_EQ(std::set<std::int32_t>(loop.begin(), loop.end()).size(), loop.size());
    for (std::size_t i = 0; i < loop.size(); ++i)
      EXPECT_TRUE(linked.count({loop[i], loop[(i + 1) % loop.size()]})) << "not a link";
    inLoops.insert(loop.begin(), loop.end());
  }
  std::set<std::int32_t> reachItself;
  for (const auto& e : d.events) {
    std::set<std::int32_t> reached;
    // Search from the event's successors: the event reaches itself only if it lies on a cycle, a
    // self-link included.
    std::vector<std::int32_t> todo = next[e.id];
    while (!todo.empty()) {
      const std::int32_t v = todo.back();
      todo.pop_back();
      if (!reached.insert(v).second) continue;
      for (std::int32_t w : next[v]) todo.push_back(w);
    }
    if (reached.count(e.id)) reachItself.insert(e.id);
  }
  // Every event on some cycle is listed in a loop, and no event that is on none.
  EXPECT_EQ(inLoops, reachItself);
  EXPECT_FALSE(loops.empty()) << "the page should hold loops";

  // The links are the predecessor list's: for a sample of events, the same
  // predecessors as the editor marks.
  const PageNetwork net = ReadPageNetwork(VisioApp.getRef("ActivePage"));
  // The sample continues the same random sequence, so it too is the same on every run.
  for (int k = 0; k < 25; ++k) {
    const AutoRef& e = shapes[static_cast<std::size_t>(pick(n))];
    std::set<std::int32_t> listed, read;
    for (const LinkedEvent& l : LinkedPredecessors(e, id(e))) listed.insert(l.id);
    for (const NetworkLink& l : net.links)
      if (l.to == id(e) && l.from != l.to) read.insert(l.from);
    EXPECT_EQ(read, listed) << "event " << id(e);
  }
}

}  // namespace
}  // namespace tw::test
