// twcom: the scripted editor run over COM, against the running application.
//   twcom editor [FLIPS]    prints the run's transcript and its calls
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/com/com_backend.h"
#include "session.h"

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 2 || std::string(argv[1]) != "editor") {
    std::fprintf(stderr, "usage: twcom editor [FLIPS]\n");
    return 2;
  }
  const int flips = argc > 2 ? std::atoi(argv[2]) : 3;
  auto backend = tw::com::makeComBackend();
  try {
    auto counter = std::make_shared<tw::CallCounter>();
    const tw::AutoRef plain = backend->attach();
    const tw::AutoRef app(tw::countCalls(plain.ptr(), counter));
    const std::int32_t id = tw::session::middleEventId(plain);
    const std::string out = tw::session::report(tw::session::editorSide(app, *counter, id, flips));
    std::fwrite(out.data(), 1, out.size(), stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "twcom: %s\n", e.what());
    return 1;
  }
  return 0;
}
