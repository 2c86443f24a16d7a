#pragma once
// Ctrl+C and `kill`: the run ends at once with exit code 128 + the signal's
// number (130, 143), whatever it was doing. Nothing is saved on the way out:
// a drawing file is written only when a command has finished, so it stays
// as it was; a signal that comes while it is being written waits for that.
namespace tw::process {

// Installs the handlers for SIGINT and SIGTERM. Call it at start-up, and again
// after anything that takes the signals for itself (the database client does
// when it attaches). A signal ignored when the process started (a background
// job's Ctrl+C) stays ignored.
void installTerminationHandlers();

// While one lives, a SIGINT or SIGTERM only waits: the run ends when the last
// one goes. For short steps that must not be cut off half-way, such as
// replacing a file and removing its temporary copy. Main thread only.
class TerminationDeferred {
 public:
  TerminationDeferred();
  ~TerminationDeferred();
  TerminationDeferred(const TerminationDeferred&) = delete;
  TerminationDeferred& operator=(const TerminationDeferred&) = delete;
};

}  // namespace tw::process
