#pragma once
// What the embedded engine needs so that several runs, and users who are not
// root, can open one database file at once. The client reads FIREBIRD and
// FIREBIRD_LOCK once, when it is loaded, so this runs before that.
#include <string>

namespace tw::db::fb {

// Whether the engine opens `name` in-process: a file path, with no server
// part ("host:path", "host/port:path", "\\host\path", "inet://...").
bool isEmbeddedName(const std::string& name);

// The lock folder that every process opening `dbFile` shares: a folder under
// `base` named after the file's identity (device and inode), made for this
// user alone when missing. Throws tw::Error saying why when the file cannot
// be identified, or the folder cannot be made or belongs to someone else or
// is open to others: two processes locking one file in different folders
// could damage it, so there is no fallback.
std::string sharedLockFolder(const std::string& base, const std::string& dbFile);

// A Firebird root of our own in `folder`: every entry of `installedRoot`
// linked, and its firebird.conf copied with "ServerMode = Classic", the mode
// in which embedded engines of several processes share one file. Safe to run
// from several processes at once. Throws tw::Error when it cannot be made.
void makeClassicRoot(const std::string& folder, const std::string& installedRoot);

// The installed Firebird root (the folder of firebird.conf and plugins/), or
// empty when none is found.
std::string installedRoot();

// For an embedded database that exists: sets FIREBIRD to a Classic root of
// our own and FIREBIRD_LOCK to the file's shared lock folder, each only when
// the user has not set it. Does nothing for a server or a missing file (the
// client reports those). Throws tw::Error when no lock folder can be had.
// Nothing on Windows, where the embedded engine keeps its locks elsewhere.
void prepareEmbedded(const std::string& databaseName);

}  // namespace tw::db::fb
