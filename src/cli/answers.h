#pragma once
// What the command line asks that needs no command: --help, --version,
// --list and --check without its dialog, answered without Qt or a display.
#include <iosfwd>
#include <optional>

#include "cli/command_line.h"

namespace tw {

// The exit code when `line` is such a question, after printing the answer to
// `out` (errors to `err`); nullopt when `line` asks for a command or for the
// installer's steps (--register and --unregister need the program's Qt).
std::optional<int> answerWithoutCommand(const CommandLine& line, std::ostream& out,
                                        std::ostream& err);

}  // namespace tw
