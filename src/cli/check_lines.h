#pragma once
// The network check from the command line: the page read and checked, one
// line per finding (FindingLine) for scripts and planners, and the exit code
// that tells whether anything was found.
#include <iosfwd>

#include "cli/command_line.h"
#include "drawing/network_check.h"
#include "platform/automation/backend.h"

namespace tw {

// The exit code of a check that found something (0: nothing found; 1: an
// error ended the run, as for every command).
inline constexpr int kExitFindings = 2;

// The computer's date today.
Date Today();

// The day of the check: --today, else the computer's date.
Date CheckDay(const CheckMode& mode);

// --check without --dialog: checks the page of `backend` and prints the
// findings to `out`; returns 0, kExitFindings or 1 (the error on `err`).
int PrintNetworkCheck(const CheckMode& mode, DrawingBackend& backend, std::ostream& out,
                      std::ostream& err);

}  // namespace tw
