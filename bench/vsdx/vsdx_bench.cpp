// bench_vsdx [EVENTS] [FILE]: generates a drawing of EVENTS events and as many
// connectors (in a child process, so that its memory does not count), then
// loads, renumbers and saves it, and times libvisio's vsd2raw on the same file.
// Prints: vsdx events=N load_s=L renumber_s=R save_s=S peak_mb=M
//         vsd2raw_s=V
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "drawing/events.h"
#include "drawing/renumber.h"
#include "platform/drawapp/drawing_app.h"
#include "platform/error.h"
#include "platform/vsdx/package.h"
#include "tools/plan.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Fills plan and links through squarePlan, builds them into a new drawing, stores it and saves it
// to path. Its 0 becomes the child's exit status.
int generate(const std::string& path, std::int32_t events) {
  std::vector<tw::plan::PlanEvent> plan;
  std::vector<std::pair<std::size_t, std::size_t>> links;
  tw::plan::squarePlan(events, plan, links);
  auto app = tw::drawapp::DrawingApp::createNew(path);
  tw::plan::build(app->application(), plan, links);
  tw::vsdx::Package pkg;
  app->store(pkg);
  pkg.save(path);
  std::fprintf(stderr, "generated %s: %zu events, %zu connectors\n", path.c_str(), plan.size(),
               links.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t events = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::string path =
      argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "tw_bench_vsdx.vsdx").string();
  try {
    // The drawing is built in a child process, so its memory never reaches this process's
    // ru_maxrss. The peak printed below then covers only load, renumber and save.
    const pid_t child = fork();
    if (child == 0) _exit(generate(path, events));
    int status = 0;
    waitpid(child, &status, 0);
    // Counts as a failure when the child did not exit normally or exited with a nonzero status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "bench_vsdx: generating the drawing failed\n");
      return 1;
    }

    auto t = Clock::now();
    tw::vsdx::Package pkg = tw::vsdx::Package::load(path);
    auto app = tw::drawapp::DrawingApp::load(pkg, path);
    const double load = since(t);

    t = Clock::now();
    // RenumberEvents works through the global VisioApp, so the global is set first and reset
    // afterwards so that it stops holding the application.
    tw::VisioApp = app->application();
    tw::RenumberEvents();
    tw::VisioApp.reset();
    const double renumber = since(t);

    t = Clock::now();
    // The renumbered model is stored into the same package and saved over the generated file.
    app->store(pkg);
    pkg.save(path);
    const double save = since(t);

    rusage ru{};
    // ru_maxrss is counted in kilobytes, so dividing by 1024 gives megabytes.
    getrusage(RUSAGE_SELF, &ru);
    std::printf("vsdx events=%d load_s=%.3f renumber_s=%.3f save_s=%.3f peak_mb=%.1f\n", events,
                load, renumber, save, static_cast<double>(ru.ru_maxrss) / 1024.0);
    std::fflush(stdout);

    t = Clock::now();
    // The path is single-quoted for the shell and the tool's output is discarded. A nonzero rc is
    // reported as a failure instead of a time.
    const int rc = std::system(("vsd2raw '" + path + "' > /dev/null 2>&1").c_str());
    const double raw = since(t);
    if (rc != 0)
      std::printf("vsd2raw_s=failed (exit %d; is libvisio-tools installed?)\n", rc);
    else
      std::printf("vsd2raw_s=%.3f\n", raw);
    // Removes the file even when it was named on the command line.
    std::filesystem::remove(path);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_vsdx: %s: %s\n", tw::errorKind(e).c_str(), e.what());
    return 1;
  }
}
