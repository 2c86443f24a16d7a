// check_bench [EVENTS] [FILE]: the network check in file mode beside command 2
// on the same drawing of EVENTS events and as many connectors, a few of them
// closing loops. The drawing is made in a child process, and each run is a
// child of its own, so that each one's peak memory is its own: the drawing
// loaded, then checked (or renumbered), as `tarnwick --drawing FILE --check`
// and `tarnwick --drawing FILE 2` do it.
// Prints: check events=N findings=F seconds=S calls=C load_s=L peak_mb=M
//         renumber events=N seconds=S calls=C load_s=L peak_mb=M
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "drawing/events.h"
#include "drawing/network.h"
#include "drawing/network_check.h"
#include "drawing/renumber.h"
#include "platform/automation/counting.h"
#include "platform/drawapp/drawing_app.h"
#include "platform/error.h"
#include "platform/vsdx/package.h"
#include "tools/plan.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

int generate(const std::string& path, std::int32_t events) {
  std::vector<tw::plan::PlanEvent> plan;
  std::vector<std::pair<std::size_t, std::size_t>> links;
  tw::plan::squarePlan(events, plan, links);
  // Twenty of the last links replaced by links back along earlier ones: loops.
  for (std::size_t k = 0; k < 20 && 40 * k < links.size() / 2; ++k) {
    const auto& forward = links[40 * k];
    links[links.size() - 1 - k] = {forward.second, forward.first};
  }
  auto app = tw::drawapp::DrawingApp::createNew(path);
  tw::plan::build(app->application(), plan, links);
  tw::vsdx::Package pkg;
  app->store(pkg);
  pkg.save(path);
  std::fprintf(stderr, "generated %s: %zu events, %zu connectors\n", path.c_str(), plan.size(),
               links.size());
  return 0;
}

double peakMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Runs `body` in a child process; false when it failed.
bool inChild(const std::function<int()>& body) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    int rc = 1;
    try {
      rc = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "check_bench: %s: %s\n", tw::errorKind(e).c_str(), e.what());
    }
    std::fflush(stdout);
    _exit(rc);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t events = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::string path =
      argc > 2 ? argv[2]
               : (std::filesystem::temp_directory_path() / "tw_bench_check.vsdx").string();
  if (!inChild([&] { return generate(path, events); })) {
    std::fprintf(stderr, "check_bench: generating the drawing failed\n");
    return 1;
  }
  // Loaded as the file backend loads it; the application counted.
  auto load = [&](std::unique_ptr<tw::drawapp::DrawingApp>& app, double& seconds) {
    const auto t = Clock::now();
    app = tw::drawapp::DrawingApp::load(tw::vsdx::Package::load(path), path);
    seconds = since(t);
  };
  const bool checked = inChild([&] {
    std::unique_ptr<tw::drawapp::DrawingApp> app;
    double loadS = 0;
    load(app, loadS);
    auto counter = std::make_shared<tw::CallCounter>();
    const tw::AutoRef counted(tw::countCalls(app->application().ptr(), counter));
    const auto t = Clock::now();
    const auto findings =
        tw::CheckNetwork(tw::ReadPageNetwork(counted.getRef("ActivePage")), tw::Date{2027, 3, 1});
    const double seconds = since(t);
    std::printf("check events=%d findings=%zu seconds=%.3f calls=%llu load_s=%.3f peak_mb=%.1f\n",
                events, findings.size(), seconds, static_cast<unsigned long long>(counter->calls),
                loadS, peakMb());
    return 0;
  });
  const bool renumbered = inChild([&] {
    std::unique_ptr<tw::drawapp::DrawingApp> app;
    double loadS = 0;
    load(app, loadS);
    auto counter = std::make_shared<tw::CallCounter>();
    tw::VisioApp = tw::AutoRef(tw::countCalls(app->application().ptr(), counter));
    const auto t = Clock::now();
    tw::RenumberEvents();
    const double seconds = since(t);
    tw::VisioApp.reset();
    std::printf("renumber events=%d seconds=%.3f calls=%llu load_s=%.3f peak_mb=%.1f\n", events,
                seconds, static_cast<unsigned long long>(counter->calls), loadS, peakMb());
    return 0;
  });
  if (argc <= 2) std::filesystem::remove(path);  // a file named on the command line is kept
  return checked && renumbered ? 0 : 1;
}
