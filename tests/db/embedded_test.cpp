// What the embedded engine is given so that several runs and ordinary users
// can share one database file, and how the client library is found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "db/embedded.h"
#include "db/fbloader.h"
#include "platform/error.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes, with no newline translation.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates or truncates the file. The temporary stream writes the text and closes when the
// statement ends.
void write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A folder of its own for each test, removed afterwards.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tw-embedded-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    db = dir / "sample.fdb";
    write(db, "not really a database");
  }
  // Gives the owner full rights before removing the folder. The error-code overloads keep cleanup
  // from throwing.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  fs::path dir, db;
};

// Sets or clears an environment variable for one test.
class EnvVar {
 public:
  // Remembers any earlier value and then sets or removes the variable; the destructor puts the
  // earlier state back. Only the name pointer is kept, so the name must outlive the object, as
  // string literals do. Copying is deleted so the restore happens only once.
  EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(EmbeddedName, OnlyAPlainFileIsOpenedInProcess) {
  struct Case {
    const char* name;
    bool embedded;
  } cases[] = {
      {"/var/data/sample.fdb", true},
      {"sample.fdb", true},
      {"/data/Базы/справочники.fdb", true},
      {"", false},
      {"127.0.0.1:/var/lib/firebird/3.0/data/tarnwick.fdb", false},
      {"server/3051:/data/tarnwick.fdb", false},
      {"localhost:tarnwick", false},
      {"inet://server/tarnwick", false},
  };
  for (const Case& c : cases) EXPECT_EQ(db::fb::isEmbeddedName(c.name), c.embedded) << c.name;
}

using LockFolder = Scratch;

// The folder follows the file itself, not its path: a symlink and a hard link to the database get
// the same folder, while a copy gets another one. It is created directly inside the base, as a
// real directory with mode 0700 owned by the effective user.
TEST_F(LockFolder, OneFileOneFolderWhateverItsName) {
  fs::create_symlink(db, dir / "link.fdb");
  fs::create_hard_link(db, dir / "hard.fdb");
  fs::copy_file(db, dir / "copy.fdb");
  const std::string base = dir.string();
  const std::string folder = db::fb::sharedLockFolder(base, db.string());
  EXPECT_EQ(db::fb::sharedLockFolder(base, (dir / "link.fdb").string()), folder);
  EXPECT_EQ(db::fb::sharedLockFolder(base, (dir / "hard.fdb").string()), folder);
  EXPECT_NE(db::fb::sharedLockFolder(base, (dir / "copy.fdb").string()), folder);
  EXPECT_EQ(fs::path(folder).parent_path(), dir);
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

// Something is planted where the folder should be. Each case must throw a kDatabase Error whose
// text names the database, gives the reason and mentions FIREBIRD_LOCK.
TEST_F(LockFolder, AFolderSomeoneElseCouldSteerIsRefused) {
  const std::string base = dir.string();
  const std::string folder = db::fb::sharedLockFolder(base, db.string());
  // Removes the folder made by the first call, so each case can plant its own.
  fs::remove(folder);
  struct Case {
    const char* name;
    void (*plant)(const std::string& folder, const fs::path& dir);
    const char* why;
  } cases[] = {
      {"a link",
       [](const std::string& f, const fs::path& d) { fs::create_directory_symlink(d, f); },
       "is not a folder"},
      {"a file", [](const std::string& f, const fs::path&) { write(f, ""); }, "is not a folder"},
      {"open to all",
       [](const std::string& f, const fs::path&) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0777);
       },
       "other users may write into it"},
      {"another user's",
       [](const std::string& f, const fs::path&) {
         fs::create_directory(f);
         // Changing the owner needs privilege. Without it the folder is removed and the case is
         // skipped below.
         if (::chown(f.c_str(), 65534, 65534) != 0) fs::remove(f);
       },
       "belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant(folder, dir);
    if (!fs::exists(fs::symlink_status(folder))) continue;  // chown needs root
    try {
      db::fb::sharedLockFolder(base, db.string());
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      const std::string text = e.what();
      EXPECT_EQ(e.kind(), errkind::kDatabase);
      EXPECT_NE(text.find(db.string()), std::string::npos) << text;
      EXPECT_NE(text.find(c.why), std::string::npos) << text;
      EXPECT_NE(text.find("FIREBIRD_LOCK"), std::string::npos) << text;
    }
    // Clears whatever the case planted before the next one.
    fs::remove(folder);
  }
}

// A database file that does not exist gets no folder; the call throws.
TEST_F(LockFolder, AMissingDatabaseHasNone) {
  EXPECT_THROW(db::fb::sharedLockFolder(dir.string(), (dir / "none.fdb").string()), Error);
}

// An installed root as Debian lays it out, in miniature.
class ClassicRoot : public Scratch {
 protected:
  // Builds a small installed tree: plugins, character-set files, a message file and a
  // configuration in which ServerMode appears once indented and once in lower case.
  void SetUp() override {
    Scratch::SetUp();
    installed = dir / "installed";
    fs::create_directories(installed / "plugins");
    fs::create_directories(installed / "intl");
    write(installed / "firebird.conf",
          "# comment\nDefaultDbCachePages = 1024\n  ServerMode = "
          "Super\nservermode=ThreadedDedicated\n");
    write(installed / "firebird.msg", "messages");
    write(installed / "intl" / "libfbintl.so", "module");
    write(installed / "intl" / "fbintl.conf", "intl settings");
    root = dir / "root";
  }
  fs::path installed, root;
};

// The root's configuration keeps the installed lines, without leading spaces and without any
// ServerMode line in any case, and ends with "ServerMode = Classic". Plugins, messages and
// fbintl.conf are linked, while the character-set module is copied. The second pass runs over the
// finished root and must give the same result.
TEST_F(ClassicRoot, LinksTheInstalledFilesAndRunsClassic) {
  for (int pass = 0; pass < 2; ++pass) {  // a second run finds it made
    SCOPED_TRACE(pass);
    db::fb::makeClassicRoot(root.string(), installed.string());
    const std::string conf = read(root / "firebird.conf");
    // Only the tail is checked, so nothing is required of what comes before it.
    EXPECT_TRUE(conf.ends_with("\n# comment\nDefaultDbCachePages = 1024\nServerMode = Classic\n"))
        << conf;
    EXPECT_EQ(conf.find("Super"), std::string::npos);
    EXPECT_EQ(conf.find("servermode"), std::string::npos);
    EXPECT_EQ(fs::read_symlink(root / "plugins"), installed / "plugins");
    EXPECT_EQ(fs::read_symlink(root / "firebird.msg"), installed / "firebird.msg");
    // The character set module must be a file of the root's own.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "intl" / "libfbintl.so")));
    EXPECT_EQ(read(root / "intl" / "libfbintl.so"), "module");
    EXPECT_EQ(fs::read_symlink(root / "intl" / "fbintl.conf"), installed / "intl" / "fbintl.conf");
  }
  // The root folder is left open to its owner alone.
  EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
}

// A second run rewrites the configuration from the new installed file, so the old settings
// disappear. It also recopies the module even though the new one is the same size and dated a day
// earlier than the copy, so the comparison cannot rest on size and a newer time alone.
TEST_F(ClassicRoot, FollowsChangesOfTheInstallation) {
  db::fb::makeClassicRoot(root.string(), installed.string());
  write(installed / "firebird.conf", "LockMemSize = 2097152\n");
  // An upgraded module of the same size, dated as a package would date it.
  write(installed / "intl" / "libfbintl.so", "MODULE");
  fs::last_write_time(installed / "intl" / "libfbintl.so",
                      fs::last_write_time(root / "intl" / "libfbintl.so") - std::chrono::hours(24));
  db::fb::makeClassicRoot(root.string(), installed.string());
  const std::string conf = read(root / "firebird.conf");
  EXPECT_NE(conf.find("\nLockMemSize = 2097152\nServerMode = Classic\n"), std::string::npos)
      << conf;
  EXPECT_EQ(conf.find("DefaultDbCachePages"), std::string::npos);
  EXPECT_EQ(read(root / "intl" / "libfbintl.so"), "MODULE");
}

using Prepare = Scratch;

// Skipped when Firebird is not installed. TMPDIR and XDG_RUNTIME_DIR point at the scratch folder,
// so anything prepareEmbedded makes lands there. For an embedded file it sets FIREBIRD_LOCK and
// FIREBIRD only when the user left them unset. For a server name or a missing file it touches
// neither.
TEST_F(Prepare, SetsOnlyWhatTheUserLeftUnset) {
  if (db::fb::installedRoot().empty()) GTEST_SKIP() << "no Firebird installed";
  EnvVar tmp("TMPDIR", dir.string());
  EnvVar runtime("XDG_RUNTIME_DIR", dir.string());
  const std::string own = (dir / "mine").string();
  struct Case {
    const char* name;
    std::string database;
    std::optional<std::string> lock, root;  // set by the user beforehand
    bool setsLock, setsRoot;
  } cases[] = {
      {"embedded, nothing set", db.string(), {}, {}, true, true},
      {"embedded, lock set", db.string(), own, {}, false, true},
      {"embedded, both set", db.string(), own, own, false, false},
      {"a server", "127.0.0.1:" + db.string(), {}, {}, false, false},
      {"a missing file", (dir / "none.fdb").string(), {}, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These are per case, so each iteration starts from the stated values and ends by restoring
    // them.
    EnvVar lock("FIREBIRD_LOCK", c.lock);
    EnvVar root("FIREBIRD", c.root);
    db::fb::prepareEmbedded(c.database);
    const char* l = std::getenv("FIREBIRD_LOCK");
    const char* r = std::getenv("FIREBIRD");
    if (c.setsLock)
      EXPECT_EQ(std::string(l ? l : ""), db::fb::sharedLockFolder(dir.string(), db.string()));
    else
      EXPECT_EQ(l ? std::optional<std::string>(l) : std::nullopt, c.lock);
    if (c.setsRoot) {
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(fs::path(r).parent_path(), dir);
      EXPECT_NE(read(fs::path(r) / "firebird.conf").find("\nServerMode = Classic\n"),
                std::string::npos);
    } else {
      EXPECT_EQ(r ? std::optional<std::string>(r) : std::nullopt, c.root);
    }
  }
}

// If the lock folder is open to all users, prepareEmbedded throws and leaves FIREBIRD_LOCK unset.
// FIREBIRD is set beforehand so only the lock part is tested.
TEST_F(Prepare, NoUsableLockFolderStopsTheConnection) {
  EnvVar tmp("TMPDIR", dir.string());
  EnvVar lock("FIREBIRD_LOCK", std::nullopt);
  EnvVar root("FIREBIRD", dir.string());
  const std::string folder = db::fb::sharedLockFolder(dir.string(), db.string());
  ::chmod(folder.c_str(), 0777);
  EXPECT_THROW(db::fb::prepareEmbedded(db.string()), Error);
  EXPECT_EQ(std::getenv("FIREBIRD_LOCK"), nullptr) << "nothing to fall back on";
}

// Names are tried in order. When none loads, a single kDatabase Error begins with the fixed
// sentence and lists every name, separated by commas.
TEST(ClientLibrary, NoneOfTheNamesIsOneErrorNamingThemAll) {
  try {
    db::fb::loadClient({"libtw-no-such-client.so", "/nowhere/libfbclient.so"});
    FAIL() << "loaded";
  } catch (const Error& e) {
    const std::string text = e.what();
    EXPECT_EQ(e.kind(), errkind::kDatabase);
    EXPECT_EQ(text.rfind("The Firebird client library is not installed", 0), 0u) << text;
    EXPECT_NE(text.find("libtw-no-such-client.so, /nowhere/libfbclient.so"), std::string::npos)
        << text;
  }
}

// The first of the program's own client names must load here, so this test needs an installed
// client.
TEST(ClientLibrary, ALibraryWithoutTheEntryPointIsPassedOver) {
  // libm loads but is no client; the next name is.
  EXPECT_NE(db::fb::loadClient({"libm.so.6", db::fb::clientLibraryNames().front()}), nullptr);
  EXPECT_THROW(db::fb::loadClient({"libm.so.6"}), Error);
}

}  // namespace
}  // namespace tw::test
