#include "termination.h"

#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <mutex>

namespace tw::process {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

void endRun(int sig) {
  // Async-signal-safe, and no exit handlers: the client library's would try
  // to shut its engine down from inside a signal handler.
  std::_Exit(128 + sig);
}

}  // namespace

#ifdef _WIN32

void installTerminationHandlers() {
  for (int sig : kSignals) std::signal(sig, endRun);
}

#else

void installTerminationHandlers() {
  static bool ignoredAtStart[2] = {};
  static std::once_flag first;
  std::call_once(first, [] {
    for (int i = 0; i < 2; ++i) {
      struct sigaction old {};
      sigaction(kSignals[i], nullptr, &old);
      ignoredAtStart[i] = old.sa_handler == SIG_IGN;
    }
  });
  for (int i = 0; i < 2; ++i) {
    struct sigaction act {};
    act.sa_handler = ignoredAtStart[i] ? SIG_IGN : endRun;
    sigemptyset(&act.sa_mask);
    sigaction(kSignals[i], &act, nullptr);
    // The calling thread takes them even where a library had blocked them.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, kSignals[i]);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

#endif

}  // namespace tw::process
