#pragma once
// Saving a file so that it is always either the old file or the new one,
// never half of each, whatever stops the program or the machine.
#include <functional>
#include <string>
#include <string_view>

namespace tw::vsdx {

// Writes `bytes` to `path` atomically: a temporary file in the same folder,
// flushed to disk, then renamed over `path` (which keeps its permissions).
// `beforeRename` runs once the temporary file is complete; an exception from
// it, or any failure, removes the temporary file and leaves `path` untouched.
void writeFileAtomically(const std::string& path, std::string_view bytes,
                         const std::function<void(const std::string& tempPath)>& beforeRename = {});

}  // namespace tw::vsdx
