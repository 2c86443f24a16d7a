#include "termination.h"

#include <signal.h>

#include <csignal>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace tw::process {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// Lock-free, so the handler may read and write them on any thread.
std::atomic<int> deferring{0};
std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free);

void endRun(int sig) {
  if (deferring.load() > 0) {
    pending.store(sig);
    // The deferral may have ended between the two steps; then no one else
    // will see the signal (both sides write, then read: one of them sees it).
    if (deferring.load() > 0) return;
  }
  // Async-signal-safe, and no exit handlers: the client library's would try
  // to shut its engine down from inside a signal handler.
  std::_Exit(128 + sig);
}

}  // namespace

TerminationDeferred::TerminationDeferred() {
  deferring.fetch_add(1);
}

TerminationDeferred::~TerminationDeferred() {
  if (deferring.fetch_sub(1) == 1 && pending.load() != 0) std::_Exit(128 + pending.load());
}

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
