#include "embedded.h"

#include "platform/error.h"

#include <cctype>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#endif

namespace tw::db::fb {

bool isEmbeddedName(const std::string& name) {
  if (name.empty()) return false;
  if (name.find("://") != std::string::npos) return false;
#ifdef _WIN32
  // "C:\..." is a drive; any other colon names a server, as do UNC paths.
  if (name.rfind("\\\\", 0) == 0) return false;
  const auto colon = name.find(':');
  return colon == std::string::npos ||
         (colon == 1 && std::isalpha(static_cast<unsigned char>(name[0])));
#else
  return name.find(':') == std::string::npos;
#endif
}

#ifdef _WIN32

std::string sharedLockFolder(const std::string&, const std::string&) {
  throw Error(errkind::kDatabase, "Shared lock folders are not used on Windows");
}
void makeClassicRoot(const std::string&, const std::string&) {}
std::string installedRoot() {
  return {};
}
void prepareEmbedded(const std::string&) {}

#else

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& text) {
  throw Error(errkind::kDatabase, text);
}

std::string sysError() {
  return std::strerror(errno);
}

// A folder only this user can write, made when missing. An existing one is
// taken only when it is a real folder (not a link) of ours, closed to others:
// anything else could let another user steer what the engine writes.
void ownFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0)
    ::chmod(path.c_str(), 0700);  // whatever the umask took away
  else if (errno != EEXIST)
    fail(path + ": cannot make the folder: " + sysError());
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) fail(path + ": " + sysError());
  if (!S_ISDIR(st.st_mode)) fail(path + ": is not a folder");
  if (st.st_uid != ::geteuid()) fail(path + ": belongs to another user");
  if ((st.st_mode & 022) != 0) fail(path + ": other users may write into it");
}

// The first absolute folder named by one of `vars`, else /tmp.
std::string folderFromEnv(std::initializer_list<const char*> vars) {
  for (const char* var : vars) {
    const char* v = std::getenv(var);
    std::error_code ec;
    if (v && v[0] == '/' && fs::is_directory(v, ec)) return v;
  }
  return "/tmp";
}

// Replaces `path` by what `make(tmp)` creates at a temporary name beside it:
// a reader never sees a half-written file or a missing link.
template <typename Make>
void replaceAtomically(const std::string& path, Make make) {
  const std::string tmp = path + ".tmp." + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  make(tmp);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string why = sysError();
    ::unlink(tmp.c_str());
    fail(path + ": " + why);
  }
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string classicConf(const std::string& installedConf) {
  std::string out =
      "# Made by tarnwick: the installed settings in Classic mode, so that several\n"
      "# processes can open one embedded database file together.\n";
  std::istringstream in(readFile(installedConf));
  std::string line;
  while (std::getline(in, line)) {
    const auto start = line.find_first_not_of(" \t");
    std::string key = start == std::string::npos ? std::string() : line.substr(start, 10);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (key == "servermode") continue;
    out += line + '\n';
  }
  out += "ServerMode = Classic\n";
  return out;
}

}  // namespace

std::string sharedLockFolder(const std::string& base, const std::string& dbFile) {
  struct stat st {};
  if (::stat(dbFile.c_str(), &st) != 0)
    fail("Cannot make a lock folder for the embedded database \"" + dbFile + "\": " + sysError());
  char name[96];
  std::snprintf(name, sizeof name, "/tarnwick-firebird-lock-%jx-%jx",
                static_cast<std::uintmax_t>(st.st_dev), static_cast<std::uintmax_t>(st.st_ino));
  const std::string folder = base + name;
  try {
    ownFolder(folder);
  } catch (const Error& e) {
    fail("Cannot use a lock folder for the embedded database \"" + dbFile + "\": " + e.what() +
         ". Set FIREBIRD_LOCK to a folder that every user of this database can write.");
  }
  return folder;
}

namespace {

void linkTo(const std::string& link, const std::string& target) {
  std::error_code ec;
  if (fs::read_symlink(link, ec).string() == target) return;
  replaceAtomically(link, [&](const std::string& tmp) {
    if (::symlink(target.c_str(), tmp.c_str()) != 0) fail(tmp + ": " + sysError());
  });
}

// A copy that carries the original's time, so that an installed module of
// the same size but another build is still told apart.
void copyOf(const std::string& copy, const std::string& original) {
  std::error_code ec;
  const auto time = fs::last_write_time(original, ec);
  if (ec) fail(original + ": " + ec.message());
  std::error_code copyEc;
  if (fs::is_regular_file(fs::symlink_status(copy, copyEc)) &&
      fs::file_size(copy, copyEc) == fs::file_size(original, ec) &&
      fs::last_write_time(copy, copyEc) == time && !copyEc && !ec)
    return;
  replaceAtomically(copy, [&](const std::string& tmp) {
    std::error_code tmpEc;
    fs::copy_file(original, tmp, fs::copy_options::overwrite_existing, tmpEc);
    if (!tmpEc) fs::last_write_time(tmp, time, tmpEc);
    if (tmpEc) fail(tmp + ": " + tmpEc.message());
  });
}

}  // namespace

void makeClassicRoot(const std::string& folder, const std::string& installed) {
  ownFolder(folder);
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(installed, ec)) {
    const std::string name = e.path().filename().string();
    if (name == "firebird.conf") continue;
    const std::string here = folder + '/' + name;
    if (name != "intl") {
      linkTo(here, e.path().string());
      continue;
    }
    // The engine loads a character set module only from a real file inside
    // the root's own intl folder, not through a link.
    ownFolder(here);
    std::error_code intlEc;
    for (const fs::directory_entry& m : fs::directory_iterator(e.path(), intlEc)) {
      const std::string module = here + '/' + m.path().filename().string();
      if (m.path().filename().string().find(".so") != std::string::npos)
        copyOf(module, m.path().string());
      else
        linkTo(module, m.path().string());
    }
    if (intlEc) fail(e.path().string() + ": " + intlEc.message());
  }
  if (ec) fail(installed + ": " + ec.message());
  const std::string conf = folder + "/firebird.conf";
  const std::string text = classicConf(installed + "/firebird.conf");
  if (readFile(conf) == text) return;
  replaceAtomically(conf, [&](const std::string& tmp) {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) fail(tmp + ": cannot be written");
  });
}

std::string installedRoot() {
  auto valid = [](const fs::path& root) {
    std::error_code ec;
    return fs::is_regular_file(root / "firebird.conf", ec) &&
           fs::is_directory(root / "plugins", ec);
  };
  // Debian keeps one root per version under the multiarch library folder;
  // the newest is the one libfbclient.so.2 belongs to.
  std::vector<fs::path> roots;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(TW_FIREBIRD_VERSIONS_DIR, ec))
    roots.push_back(e.path());
  std::sort(roots.begin(), roots.end(), [](const fs::path& a, const fs::path& b) { return b < a; });
  roots.emplace_back("/opt/firebird");
  for (const fs::path& root : roots)
    if (valid(root)) return root.string();
  return {};
}

void prepareEmbedded(const std::string& databaseName) {
  if (!isEmbeddedName(databaseName)) return;
  struct stat st {};
  if (::stat(databaseName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;

  if (!std::getenv("FIREBIRD_LOCK")) {
    const std::string lock = sharedLockFolder(folderFromEnv({"TMPDIR"}), databaseName);
    ::setenv("FIREBIRD_LOCK", lock.c_str(), 1);
  }
  if (!std::getenv("FIREBIRD")) {
    // Without a root of our own the engine runs in its default mode: one
    // process per file, which still works for a single run.
    const std::string installed = installedRoot();
    if (installed.empty()) return;
    const std::string root = folderFromEnv({"XDG_RUNTIME_DIR", "TMPDIR"}) +
                             "/tarnwick-firebird-root-" + std::to_string(::geteuid());
    try {
      makeClassicRoot(root, installed);
    } catch (const Error&) {
      return;
    }
    ::setenv("FIREBIRD", root.c_str(), 1);
  }
}

#endif

}  // namespace tw::db::fb
