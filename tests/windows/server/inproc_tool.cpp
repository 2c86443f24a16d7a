// twinproc: the scripted runs on the in-process application, the reference
// for the same runs over COM.
//   twinproc editor FILE [FLIPS]   the editor's run; saves FILE, prints the transcript
//   twinproc open FILE             the editor's opening only; prints its calls
//   twinproc renumber FILE         command 2; prints its calls
//   twinproc check FILE            the network check (today 2027-03-01); prints its calls
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../session.h"
#include "platform/drawapp/drawing_app.h"
#include "platform/vsdx/package.h"

int main(int argc, char** argv) {
  const std::string what = argc >= 3 ? argv[1] : "";
  if (what != "editor" && what != "open" && what != "renumber" && what != "check") {
    std::fprintf(stderr, "usage: twinproc editor|open|renumber|check FILE [FLIPS]\n");
    return 2;
  }
  const int flips = argc > 3 ? std::atoi(argv[3]) : 3;
  try {
    auto package = tw::vsdx::Package::load(argv[2]);
    auto drawing = tw::drawapp::DrawingApp::load(package, argv[2]);
    auto counter = std::make_shared<tw::CallCounter>();
    const tw::AutoRef plain = drawing->application();
    const tw::AutoRef app(tw::countCalls(plain.ptr(), counter));
    if (what == "check") {
      const auto run = tw::session::check(app, *counter, tw::Date{2027, 3, 1});
      std::printf("inproc-check events=%d findings=%zu calls=%llu\n",
                  tw::session::eventCount(plain), run.findings,
                  static_cast<unsigned long long>(run.calls));
      return 0;
    }
    const std::int32_t id = tw::session::middleEventId(plain);
    if (what == "renumber") {
      const int events = tw::session::eventCount(plain);
      std::printf("inproc events=%d calls=%llu\n", events,
                  static_cast<unsigned long long>(tw::session::renumber(app, *counter)));
      return 0;
    }
    const auto run = tw::session::editorSide(app, *counter, id, flips, what == "open");
    if (what == "open") {
      std::printf("inproc-editor events=%d calls=%llu\n", tw::session::eventCount(plain),
                  static_cast<unsigned long long>(run.openingCalls));
      return 0;
    }
    const std::string out = tw::session::report(run);
    drawing->store(package);
    package.save(argv[2]);
    std::fwrite(out.data(), 1, out.size(), stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "twinproc: %s\n", e.what());
    return 1;
  }
  return 0;
}
