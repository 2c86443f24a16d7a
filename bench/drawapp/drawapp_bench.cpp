// drawapp_bench [--quick]: builds pages of N events chained by N-1 glued
// connectors, then times single calls on them. A call that costs the same
// at every N does not depend on the number of shapes on the page.
// Prints: drawapp build events=N seconds=S
//         drawapp op=NAME events=N ns_per_call=T
//         drawapp store events=N store_s=S load_s=L
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "drawing/events.h"
#include "platform/drawapp/drawing_app.h"
#include "platform/vsdx/package.h"

namespace {

using Clock = std::chrono::steady_clock;
using tw::AutoRef;
using tw::Variant;

// Returns the seconds elapsed since t as a double, measured on the steady clock.
double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Calls op with k from 0 to calls-1 and prints the mean cost of one call in nanoseconds: 200000
// calls taking 0.4 s print 2000. calls must not be zero, since it is the divisor.
template <typename F>
void timeOp(const char* name, int events, int calls, F&& op) {
  const auto start = Clock::now();
  for (int k = 0; k < calls; ++k) op(k);
  std::printf("drawapp op=%s events=%d ns_per_call=%.0f\n", name, events,
              since(start) * 1e9 / calls);
}

// Events are dropped in columns of 50: x = 1 + (i / 50) * 2 and y = 1 + i % 50, so i = 123 lands
// at x = 5, y = 24. Every event after the first also gets a connector, dropped at (5, 5) and sent
// to the back. Its begin is glued to the previous event's Connections.X1 and its end to this
// event's Connections.X2, which chains n events with n-1 connectors.
void run(int n) {
  auto start = Clock::now();
  auto app = tw::drawapp::DrawingApp::createNew("bench.vsdx");
  const AutoRef vis = app->application();
  const AutoRef masters =
      vis.getRef("Documents", {std::string(tw::StencilFileName)}).getRef("Masters");
  const AutoRef event = masters.getRef("ItemU", {"Событие"});
  const AutoRef connector = masters.getRef("ItemU", {"Velmar Connector"});
  const AutoRef page = vis.getRef("ActivePage");
  AutoRef previous;
  for (int i = 0; i < n; ++i) {
    const AutoRef e =
        page.getRef("Drop", {event.asVariant(), 1.0 + (i / 50) * 2.0, 1.0 + (i % 50) * 1.0});
    if (!previous.empty()) {
      const AutoRef c = page.getRef("Drop", {connector.asVariant(), 5, 5});
      c.call("SendToBack");
      c.getRef("Cells", {"BeginX"})
          .call("GlueTo", {previous.getRef("Cells", {"Connections.X1"}).asVariant()});
      c.getRef("Cells", {"EndX"})
          .call("GlueTo", {e.getRef("Cells", {"Connections.X2"}).asVariant()});
    }
    previous = e;
  }
  std::printf("drawapp build events=%d seconds=%.3f\n", n, since(start));

  const AutoRef shapes = page.getRef("Shapes");
  const int count = shapes.get("Count").toInt();
  // The fixed seed makes every run pick the same shapes. The range starts at 1 because Item is
  // 1-based, and it covers connectors as well as events.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(1, count);
  const int calls = 200000;
  std::vector<AutoRef> sample;
  // The 1000 shapes are fetched before any timing starts, so every op except "item" times only its
  // own call. some(k) cycles through them by k modulo 1000.
  for (int k = 0; k < 1000; ++k) sample.push_back(shapes.getRef("Item", {pick(rng)}));
  auto some = [&](int k) -> const AutoRef& {
    return sample[static_cast<std::size_t>(k) % sample.size()];
  };

  timeOp("item", n, calls, [&](int) { shapes.getRef("Item", {pick(rng)}); });
  timeOp("name", n, calls, [&](int k) { some(k).get("Name"); });
  timeOp("cellssrc_formula", n, calls, [&](int k) {
    some(k).getRef("CellsSRC", {1, 1, 0}).get("FormulaU");
  });
  // Runs a quarter as many calls as the others. It writes the number only to shapes whose Name is
  // an event name, so a connector in the sample costs just the Name read.
  timeOp("formula_put", n, calls / 4, [&](int k) {
    const AutoRef& s = some(k);
    std::string number = "P";
    number += std::to_string(k);
    if (tw::IsEventName(s.get("Name").toText())) tw::WritePropValue(s, tw::RowNumber, number);
  });
  // The first connection's shape is fetched only when FromConnects is not empty; its Item index
  // starts at 1.
  timeOp("fromconnects", n, calls, [&](int k) {
    const AutoRef from = some(k).getRef("FromConnects");
    if (from.get("Count").toInt() > 0) from.getRef("Item", {1}).getRef("FromCell").getRef("Shape");
  });
  timeOp("connects", n, calls, [&](int k) { some(k).getRef("Connects").get("Count"); });

  // The model is stored into an in-memory package and loaded back from it, with no file written.
  // back exists only so the load can be timed.
  tw::vsdx::Package pkg;
  start = Clock::now();
  app->store(pkg);
  const double storeS = since(start);
  start = Clock::now();
  auto back = tw::drawapp::DrawingApp::load(pkg, "bench.vsdx");
  std::printf("drawapp store events=%d store_s=%.3f load_s=%.3f\n", n, storeS, since(start));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  // Runs with 2000 and then 20000 events; --quick stops after 2000.
  for (int n : {2000, 20000}) {
    if (quick && n > 2000) break;
    run(n);
  }
  return 0;
}
