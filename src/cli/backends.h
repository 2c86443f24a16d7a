#pragma once
// The drawing application of this run: the in-process one over a .vsdx file
// when the command line names a drawing, otherwise the live one.
#include <iosfwd>
#include <memory>

#include "cli/command_line.h"
#include "platform/automation/backend.h"

namespace tw {

// What attaching to a drawing file does when the file is not there.
enum class MissingDrawing {
  Create,  // a new drawing with one page, saved when the command succeeds
  Refuse,  // an error naming the file
};

// The backend for `line`: a command over a drawing file may create it.
std::unique_ptr<DrawingBackend> chooseBackend(const CommandLine& line);

// The live drawing application; where there is none, attaching fails with a
// clear error.
std::unique_ptr<DrawingBackend> makeLiveBackend();

// The backend over a drawing file: loads it on attach, shows the page,
// selects the shapes; finish saves it atomically when it changed.
std::unique_ptr<DrawingBackend> makeFileBackend(const FileMode& mode, MissingDrawing missing);

// Prints every event of the page of `mode` (ID, shape name, the eight values,
// the numbers of its predecessors) as tab-separated lines under a heading
// line; changes nothing. Returns the exit code; errors go to `err`.
int ListEvents(const FileMode& mode, std::ostream& out, std::ostream& err);

}  // namespace tw
