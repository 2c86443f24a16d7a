#pragma once
// Wrappers around the seam that see every call passing through them, and
// through every object reached from them. In live Visio each call is a round
// trip between processes, so tests and benchmarks measure routines by it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "automation.h"

namespace tw {

// Runs before each call with the member's name; it may note the call, or
// refuse it by throwing.
using CallHook = std::function<void(std::string_view member)>;

// Objects returned through the wrapper are wrapped with the same hook;
// wrapped objects passed back as arguments reach the application unwrapped.
DispatchPtr interceptCalls(DispatchPtr inner, std::shared_ptr<const CallHook> hook);

struct CallCounter {
  std::uint64_t calls = 0;
};

// interceptCalls with a hook that counts.
DispatchPtr countCalls(DispatchPtr inner, std::shared_ptr<CallCounter> counter);

}  // namespace tw
