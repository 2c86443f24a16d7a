#pragma once
// Finds the Firebird client library when the data module first needs it, so
// that the commands without a database run where no client is installed.
#include <string>
#include <vector>

namespace Firebird {
class IMaster;
}

namespace tw::db::fb {

// The client's file names, tried in this order: the Firebird 3 client, then
// the name older installations gave it.
const std::vector<std::string>& clientLibraryNames();

// Loads the first of `names` that opens and exports the client's entry point
// and returns its master interface; the library stays loaded for the rest of
// the process. Throws tw::Error (a database error) naming every file tried
// when none will do.
Firebird::IMaster* loadClient(const std::vector<std::string>& names);

}  // namespace tw::db::fb
