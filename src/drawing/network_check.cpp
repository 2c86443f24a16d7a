/*
 * Checks a page's planning network, given as a PageNetwork, and reports each problem as a Finding.
 * CheckNetwork maps event IDs to places in net.events and parses each event's dates once. It then
 * appends loop, order, late, number, connector and unreadable findings, in that order. The helpers
 * parse and format DD.MM.YYYY and YYYY-MM-DD texts, FindingLine renders a finding as one
 * tab-separated line, and LinkPath finds a shortest chain of links between two events.
 */
#include "network_check.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace tw {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number in text[from, from + count), all of it digits; -1 otherwise.
std::int32_t digits(std::string_view text, std::size_t from, std::size_t count) {
  // The caller keeps from + count within text; both date parsers check for a length of 10 first,
  // and four digits cannot overflow.
  std::int32_t v = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (!isDigit(text[i])) return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

bool leapYear(std::int32_t y) {
  // Gregorian rule: a year divisible by 100 is leap only when it is also divisible by 400.
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

std::optional<Date> validDate(std::int32_t y, std::int32_t m, std::int32_t d) {
  static constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years below 1 and days past the month's last are refused; day 29 of month 2 passes only in a
  // leap year.
  if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
  const std::int32_t last = kDays[m - 1] + (m == 2 && leapYear(y) ? 1 : 0);
  if (d > last) return std::nullopt;
  return Date{y, m, d};
}

std::string twoDigits(std::int32_t v) {
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

// How an event is named inside a message: its number, or its ID without one.
std::string label(const NetworkEvent& e) {
  return e.number.empty() ? "#" + std::to_string(e.id) : e.number;
}

FindingShape shapeOf(const NetworkEvent& e) {
  return {e.id, true, e.number, e.name};
}

// The values the checks compare, read once.
struct Values {
  // A date stays empty both when its text is empty and when it does not parse; the Ok flag tells
  // the two apart.
  std::optional<Date> planned, actual;
  bool plannedOk = true, actualOk = true;  // empty or readable
};

Values readValues(const NetworkEvent& e) {
  Values v;
  if (!e.planned.empty()) {
    v.planned = ParseEditorDate(e.planned);
    v.plannedOk = v.planned.has_value();
  }
  if (!e.actual.empty()) {
    v.actual = ParseEditorDate(e.actual);
    v.actualOk = v.actual.has_value();
  }
  return v;
}

// The links between events as a graph over the events' places on the page.
struct Graph {
  // Indices are places in net.events, and each follower list is sorted ascending. A link from an
  // event to itself goes to selfLink and never into next.
  std::vector<std::vector<std::size_t>> next;  // distinct followers, in page order
  std::vector<bool> selfLink;
};

Graph graphOf(const PageNetwork& net, const std::unordered_map<std::int32_t, std::size_t>& at) {
  Graph g;
  g.next.resize(net.events.size());
  g.selfLink.assign(net.events.size(), false);
  for (const NetworkLink& l : net.links) {
    auto from = at.find(l.from), to = at.find(l.to);
    if (from == at.end() || to == at.end()) continue;
    if (from->second == to->second)
      g.selfLink[from->second] = true;
    else
      g.next[from->second].push_back(to->second);
  }
  for (auto& n : g.next) {
    std::sort(n.begin(), n.end());
    n.erase(std::unique(n.begin(), n.end()), n.end());
  }
  return g;
}

// Strongly connected components (Tarjan's, without recursion: a chain of
// thousands of events must not exhaust the stack); returns each event's
// component and the components' sizes.
std::vector<std::size_t> components(const Graph& g, std::vector<std::size_t>& sizes) {
  // Each work entry is a node and the place of its next follower. A node is indexed on its first
  // visit and advances one follower per pass. When all its followers are done, it closes a
  // component if its low equals its index. Components are numbered in the order they close.
  const std::size_t n = g.next.size();
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> index(n, kNone), low(n, 0), comp(n, kNone);
  std::vector<bool> onStack(n, false);
  std::vector<std::size_t> stack;
  std::vector<std::pair<std::size_t, std::size_t>> work;  // node, next follower to visit
  std::size_t counter = 0;
  for (std::size_t root = 0; root < n; ++root) {
    if (index[root] != kNone) continue;
    work.push_back({root, 0});
    while (!work.empty()) {
      auto& [v, i] = work.back();
      if (i == 0 && index[v] == kNone) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = true;
      }
      if (i < g.next[v].size()) {
        const std::size_t w = g.next[v][i++];
        // i was advanced before push_back, which may move work's storage; the continue keeps v and
        // i from being used afterwards.
        if (index[w] == kNone)
          work.push_back({w, 0});
        else if (onStack[w])
          low[v] = std::min(low[v], index[w]);
        continue;
      }
      if (low[v] == index[v]) {
        const std::size_t c = sizes.size();
        std::size_t size = 0;
        // Pops down to and including v, counting the members; w starts at kNone, which is no node,
        // so the loop runs at least once.
        for (std::size_t w = kNone; w != v; ++size) {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          comp[w] = c;
        }
        sizes.push_back(size);
      }
      const std::size_t done = v;
      work.pop_back();
      // Handing low to the entry below covers the tree edge back to it; an edge to a node still on
      // the stack was handled above through its index.
      if (!work.empty()) low[work.back().first] = std::min(low[work.back().first], low[done]);
    }
  }
  return comp;
}

void findLoops(const PageNetwork& net, const Graph& g, std::vector<Finding>& out) {
  std::vector<std::size_t> sizes;
  const std::vector<std::size_t> comp = components(g, sizes);
  const std::size_t n = g.next.size();
  // An event already in a reported loop starts no search of its own, so one component can yield
  // several loops only through events not yet in one.
  std::vector<bool> covered(n, false);
  // A breadth-first search per loop; the marks of one search are told from
  // the last one's by its number, so that none has to clear them.
  std::vector<std::size_t> seen(n, 0), parent(n, 0);
  std::size_t search = 0;
  auto emit = [&](std::vector<std::size_t> loop) {
    // Rotating to the smallest place starts the loop at its earliest event and keeps its
    // direction: [2, 0, 1] becomes [0, 1, 2].
    std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
    Finding f;
    f.kind = FindingKind::Loop;
    for (std::size_t k : loop) {
      f.shapes.push_back(shapeOf(net.events[k]));
      covered[k] = true;
    }
    // Only a self link gives a loop of one, since next holds no self edges and a search returns at
    // least two events.
    f.message = loop.size() == 1
                    ? "Соединитель ведёт от события к нему самому: событие предшествует самому себе"
                    : "Петля из " + std::to_string(loop.size()) +
                          " событий: каждое предшествует следующему, последнее — первому";
    out.push_back(std::move(f));
  };
  for (std::size_t x = 0; x < n; ++x) {
    if (g.selfLink[x]) emit({x});
    if (covered[x] || sizes[comp[x]] < 2) continue;
    // The shortest way from x back to x inside its component.
    ++search;
    std::deque<std::size_t> queue{x};
    seen[x] = search;
    std::vector<std::size_t> loop;
    while (!queue.empty() && loop.empty()) {
      const std::size_t u = queue.front();
      queue.pop_front();
      for (std::size_t v : g.next[u]) {
        // The search stays inside x's component, which holds every cycle through x; for a
        // component of two or more, one is found, so loop is never empty at emit.
        if (comp[v] != comp[x]) continue;
        if (v == x) {
          // Walking parents from u back to x and reversing gives x first, then the events in link
          // order, for example x, a, u.
          for (std::size_t w = u; w != x; w = parent[w]) loop.push_back(w);
          loop.push_back(x);
          std::reverse(loop.begin(), loop.end());
          break;
        }
        if (seen[v] == search) continue;
        seen[v] = search;
        parent[v] = u;
        queue.push_back(v);
      }
    }
    emit(std::move(loop));
  }
}

void findOrder(const PageNetwork& net, const std::vector<Values>& values,
               const std::unordered_map<std::int32_t, std::size_t>& at, std::vector<Finding>& out) {
  // Each pair once, by the follower's place and then the predecessor's.
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // follower, predecessor
  for (const NetworkLink& l : net.links) {
    auto from = at.find(l.from), to = at.find(l.to);
    // Self links are left to findLoops; a link with an end naming no event is skipped.
    if (from != at.end() && to != at.end() && from->second != to->second)
      pairs.push_back({to->second, from->second});
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (const auto& [e, p] : pairs) {
    const Values &ev = values[e], &pv = values[p];
    const NetworkEvent &event = net.events[e], &pred = net.events[p];
    // Both planned dates must parse; an unreadable one is left to findUnreadable.
    if (ev.planned && pv.planned && *ev.planned < *pv.planned)
      out.push_back({FindingKind::Order,
                     {shapeOf(pred), shapeOf(event)},
                     "Плановая дата события " + label(event) + " (" + event.planned +
                         ") раньше плановой даты предшествующего события " + label(pred) + " (" +
                         pred.planned + ")"});
    // The follower counts as done only with a readable actual date, but the predecessor counts as
    // not done only when its actual text is empty, so an unreadable predecessor date raises
    // nothing here.
    if (ev.actual && pred.actual.empty())
      out.push_back({FindingKind::Order,
                     {shapeOf(pred), shapeOf(event)},
                     "Событие " + label(event) + " выполнено (" + event.actual +
                         "), а предшествующее событие " + label(pred) + " — нет"});
  }
}

void findLate(const PageNetwork& net, const std::vector<Values>& values, const Date& today,
              std::vector<Finding>& out) {
  for (std::size_t k = 0; k < net.events.size(); ++k) {
    const Values& v = values[k];
    // Strictly before today: a plan due today is not yet late, and any actual text, even an
    // unreadable one, counts as done.
    if (v.planned && *v.planned < today && net.events[k].actual.empty())
      out.push_back({FindingKind::Late,
                     {shapeOf(net.events[k])},
                     "Плановая дата " + net.events[k].planned + " прошла, фактической даты нет"});
  }
}

void findNumbers(const PageNetwork& net, std::vector<Finding>& out) {
  // Keys view the numbers inside net, which outlives the map; equality is byte for byte, so "1"
  // and " 1" differ.
  std::unordered_map<std::string_view, std::vector<std::size_t>> byNumber;
  for (std::size_t k = 0; k < net.events.size(); ++k)
    if (!net.events[k].number.empty()) byNumber[net.events[k].number].push_back(k);
  for (std::size_t k = 0; k < net.events.size(); ++k) {
    const NetworkEvent& e = net.events[k];
    if (e.number.find_first_not_of(' ') == std::string::npos) {
      out.push_back({FindingKind::Number, {shapeOf(e)}, "У события нет номера"});
      continue;
    }
    const std::vector<std::size_t>& same = byNumber[e.number];
    // One finding per repeated number, made at its first event and listing all of them in page
    // order.
    if (same.size() < 2 || same.front() != k) continue;
    Finding f{FindingKind::Number,
              {},
              "Номер «" + e.number + "» у " + std::to_string(same.size()) + " событий"};
    for (std::size_t i : same) f.shapes.push_back(shapeOf(net.events[i]));
    out.push_back(std::move(f));
  }
}

void findConnectors(const PageNetwork& net, const std::unordered_map<std::int32_t, std::size_t>& at,
                    std::vector<Finding>& out) {
  for (const LooseConnector& c : net.loose) {
    Finding f;
    f.kind = FindingKind::Connector;
    f.shapes.push_back({c.id, false, {}, c.shapeName});
    // glued is the begin's ID, else the end's; that shape is added only when the ID names an
    // event.
    const std::int32_t glued = c.begin ? c.begin : c.end;
    if (auto e = at.find(glued); glued && e != at.end())
      f.shapes.push_back(shapeOf(net.events[e->second]));
    // Example: begin 15 and end 0 give the end-not-glued message, with event 15 listed if it is
    // one.
    f.message = !c.begin && !c.end ? "Соединитель не приклеен ни одним концом"
                : c.begin ? "Конец соединителя не приклеен ни к какому событию"
                          : "Начало соединителя не приклеено ни к какому событию";
    out.push_back(std::move(f));
  }
}

void findUnreadable(const PageNetwork& net, std::vector<Finding>& out) {
  const std::string dateForm = ": ожидается дата вида ДД.ММ.ГГГГ";
  for (const NetworkEvent& e : net.events) {
    if (!IsEditorPercent(e.percent))
      out.push_back({FindingKind::Unreadable,
                     {shapeOf(e)},
                     "Процент «" + e.percent + "» не читается: ожидается целое число от 0 до 100"});
    if (!e.planned.empty() && !ParseEditorDate(e.planned))
      out.push_back({FindingKind::Unreadable,
                     {shapeOf(e)},
                     "Плановая дата «" + e.planned + "» не читается" + dateForm});
    if (!e.actual.empty() && !ParseEditorDate(e.actual))
      out.push_back({FindingKind::Unreadable,
                     {shapeOf(e)},
                     "Фактическая дата «" + e.actual + "» не читается" + dateForm});
  }
}

// A value inside a line's field: a tab or line break would split the line.
std::string inField(const std::string& text) {
  // Tabs and line breaks become blanks so that FindingLine's three tab-separated fields stay on
  // one line.
  std::string r = text;
  for (char& c : r)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return r;
}

std::string shapeText(const FindingShape& s) {
  // Example: an event with ID 12, number 3 and name Start gives #12 3 «Start»; a non-event gives
  // #12 [its name].
  std::string t = "#" + std::to_string(s.id);
  if (!s.event) return t + " [" + inField(s.name) + "]";
  if (!s.number.empty()) t += " " + inField(s.number);
  return t + " «" + inField(s.name) + "»";
}

}  // namespace

std::optional<Date> ParseEditorDate(std::string_view text) {
  // Exactly DD.MM.YYYY with leading zeros: a one-digit day or month fails the length test.
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
  const std::int32_t d = digits(text, 0, 2), m = digits(text, 3, 2), y = digits(text, 6, 4);
  if (d < 0 || m < 0 || y < 0) return std::nullopt;
  return validDate(y, m, d);
}

std::string FormatEditorDate(const Date& date) {
  std::string year = std::to_string(date.year);
  // The year is padded with zeros to four digits, so 987 gives 0987; a longer year is kept whole.
  year.insert(0, 4 - std::min<std::size_t>(4, year.size()), '0');
  return twoDigits(date.day) + "." + twoDigits(date.month) + "." + year;
}

std::optional<Date> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::int32_t y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
  if (d < 0 || m < 0 || y < 0) return std::nullopt;
  return validDate(y, m, d);
}

bool IsEditorPercent(std::string_view text) {
  if (text.empty()) return true;
  std::int32_t v = 0;
  for (const char c : text) {
    if (!isDigit(c)) return false;
    // Capping at 1000 keeps a long digit string from overflowing while it still fails. An empty
    // text passes, 0100 passes as 100, and 101 or any sign or blank fails.
    v = std::min(v * 10 + (c - '0'), 1000);
  }
  return v <= 100;
}

std::string_view FindingKindWord(FindingKind kind) {
  switch (kind) {
    case FindingKind::Loop:
      return "loop";
    case FindingKind::Order:
      return "order";
    case FindingKind::Late:
      return "late";
    case FindingKind::Number:
      return "number";
    case FindingKind::Connector:
      return "connector";
    case FindingKind::Unreadable:
      return "unreadable";
  }
  return "unknown";
}

std::vector<Finding> CheckNetwork(const PageNetwork& net, const Date& today) {
  // An ID names the first event that carries it (a damaged drawing may repeat one).
  std::unordered_map<std::int32_t, std::size_t> at;
  for (std::size_t k = 0; k < net.events.size(); ++k) at.emplace(net.events[k].id, k);
  std::vector<Values> values;
  values.reserve(net.events.size());
  for (const NetworkEvent& e : net.events) values.push_back(readValues(e));

  std::vector<Finding> out;
  // The order of these calls is the order of the findings in the result.
  findLoops(net, graphOf(net, at), out);
  findOrder(net, values, at, out);
  findLate(net, values, today, out);
  findNumbers(net, out);
  findConnectors(net, at, out);
  findUnreadable(net, out);
  return out;
}

std::string FindingLine(const Finding& finding) {
  std::string line(FindingKindWord(finding.kind));
  line += '\t';
  for (std::size_t i = 0; i < finding.shapes.size(); ++i)
    line += (i ? "; " : "") + shapeText(finding.shapes[i]);
  return line + '\t' + inField(finding.message);
}

std::vector<std::int32_t> LinkPath(const std::vector<NetworkLink>& links, std::int32_t from,
                                   std::int32_t to) {
  // A path needs at least one link, so a `from` equal to `to` gives the empty result, as does a
  // `to` that cannot be reached.
  if (from == to) return {};
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> next;
  for (const NetworkLink& l : links)
    if (l.from != l.to) next[l.from].push_back(l.to);
  // parent doubles as the visited set; `from` maps to itself so that a link back to it is not
  // followed.
  std::unordered_map<std::int32_t, std::int32_t> parent{{from, from}};
  std::deque<std::int32_t> queue{from};
  while (!queue.empty()) {
    const std::int32_t u = queue.front();
    queue.pop_front();
    for (std::int32_t v : next[u]) {
      // emplace fails for a node already reached, so duplicate links and cycles add nothing. The
      // first reach in breadth-first order gives a path with the fewest links, returned as IDs
      // from `from` to `to`, both included.
      if (!parent.emplace(v, u).second) continue;
      if (v == to) {
        std::vector<std::int32_t> path;
        for (std::int32_t w = to; w != from; w = parent[w]) path.push_back(w);
        path.push_back(from);
        std::reverse(path.begin(), path.end());
        return path;
      }
      queue.push_back(v);
    }
  }
  return {};
}

}  // namespace tw
