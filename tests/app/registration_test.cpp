/*
 * Tests folder-list editing, the per-user settings that record registered folders, and the removal
 * of an untouched settings file. The folder cases check that adding is idempotent and that
 * removing takes out only our folder, matched regardless of case or a trailing backslash. The
 * VisioSettings fixture gives each test an empty settings store: the registry on Windows, an INI
 * file in a temporary folder elsewhere.
 */
#include "app/registration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "temp_folder.h"

namespace tw {
namespace {

TEST(Registration, FolderListsGainOurFolderOnceAndLoseOnlyIt) {
  struct Case {
    const char* before;
    const char* added;    // after AddFolder
    const char* removed;  // RemoveFolder of `added`
  };
  const QString ours = QStringLiteral("C:\\Users\\Ivanov\\AppData\\Local\\Programs\\Tarnwick");
  // A trailing separator is reused rather than doubled, and a folder whose name only starts with
  // ours is not taken for it.
  const Case cases[] = {
      {"", "C:\\Users\\Ivanov\\AppData\\Local\\Programs\\Tarnwick", ""},
      {"D:\\Shapes", "D:\\Shapes;C:\\Users\\Ivanov\\AppData\\Local\\Programs\\Tarnwick",
       "D:\\Shapes"},
      {"D:\\Shapes;", "D:\\Shapes;C:\\Users\\Ivanov\\AppData\\Local\\Programs\\Tarnwick",
       "D:\\Shapes"},
      // Already there in another spelling: nothing is added, and it is ours to remove.
      {"D:\\A;c:\\users\\ivanov\\appdata\\local\\programs\\tarnwick\\;E:\\B",
       "D:\\A;c:\\users\\ivanov\\appdata\\local\\programs\\tarnwick\\;E:\\B", "D:\\A;E:\\B"},
      // Folders that only begin like ours stay.
      {"C:\\Users\\Ivanov\\AppData\\Local\\Programs\\Tarnwick2",
       "C:\\Users\\Ivanov\\AppData\\Local\\Programs\\Tarnwick2;"
       "C:\\Users\\Ivanov\\AppData\\Local\\Programs\\Tarnwick",
       "C:\\Users\\Ivanov\\AppData\\Local\\Programs\\Tarnwick2"},
  };
  // Each case is added once, added again to show the second add changes nothing, then removed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const QString added = AddFolder(QString::fromUtf8(c.before), ours);
    EXPECT_EQ(added, QString::fromUtf8(c.added));
    EXPECT_EQ(AddFolder(added, ours), added) << "added twice";
    EXPECT_EQ(RemoveFolder(added, ours), QString::fromUtf8(c.removed));
  }
  // Empty entries survive when nothing is removed.
  EXPECT_EQ(RemoveFolder(QStringLiteral("D:\\A;;E:\\B"), ours), QStringLiteral("D:\\A;;E:\\B"))
      << "a list without our folder is left exactly as written";
}

// Visio's per-user settings under Software\Microsoft\Office: the registry on
// Windows, an INI file elsewhere.
class VisioSettings : public ::testing::Test {
 protected:
  // On Windows the key is emptied of values and subgroups before each test, since the registry
  // outlives the process. Elsewhere the INI file lives in the fixture's temporary folder.
  void SetUp() override {
#ifdef _WIN32
    key_ = QStringLiteral("HKEY_CURRENT_USER\\Software\\tarnwick-tests\\Office");
    office_ = std::make_unique<QSettings>(key_, QSettings::NativeFormat);
    office_->clear();
    for (const QString& g : office_->childGroups()) office_->remove(g);
#else
    office_ = std::make_unique<QSettings>(
        QString::fromStdString((folder_.path() / "office.ini").string()), QSettings::IniFormat);
#endif
  }
  // Empties the registry key again so later runs and other tests start clean.
  void TearDown() override {
#ifdef _WIN32
    office_->clear();
    for (const QString& g : office_->childGroups()) office_->remove(g);
#endif
  }

  test::TempFolder folder_{"registration"};
  QString key_;
  std::unique_ptr<QSettings> office_;
  const QString ours_ = QStringLiteral("C:\\Programs\\Tarnwick");
};

TEST_F(VisioSettings, TheVersionsAreThoseOfTheUserThoseInstalledOrTheCurrentOne) {
  // With nothing configured and nothing installed the answer is 16.0; a non-empty installed list
  // takes its place.
  EXPECT_EQ(VisioVersions(*office_, {}), QStringList{QStringLiteral("16.0")});
  EXPECT_EQ(VisioVersions(*office_, {QStringLiteral("15.0")}), QStringList{QStringLiteral("15.0")});
  // Only version groups holding the subgroup the functions look for count. They are joined with
  // the installed versions and come back in ascending order without duplicates.
  office_->setValue(QStringLiteral("14.0/Visio/Application/DrawingsPath"), QStringLiteral("D:\\"));
  office_->setValue(QStringLiteral("16.0/Word/Options/x"), 1);  // Office without Visio
  office_->setValue(QStringLiteral("Common/Visio/x"), 1);       // no version
  EXPECT_EQ(VisioVersions(*office_, {QStringLiteral("15.0"), QStringLiteral("14.0")}),
            (QStringList{QStringLiteral("14.0"), QStringLiteral("15.0")}));
}

TEST_F(VisioSettings, RegistrationAppendsAndUnregistrationLeavesWhatWasThere) {
  const QString addons = QStringLiteral("16.0/Visio/Application/AddonsPath");
  const QString stencils = QStringLiteral("16.0/Visio/Application/StencilPath");
  const QString drawings = QStringLiteral("16.0/Visio/Application/DrawingsPath");
  office_->setValue(addons, QStringLiteral("D:\\Addons"));
  office_->setValue(drawings, QStringLiteral("D:\\Plans"));

  // Registering for two versions and then once more for one must not repeat the folder. A value
  // that was missing is created holding only our folder.
  AddToVisioPaths(*office_, {QStringLiteral("16.0"), QStringLiteral("15.0")}, ours_);
  AddToVisioPaths(*office_, {QStringLiteral("16.0")}, ours_);  // a repair installs again
  EXPECT_EQ(office_->value(addons).toString(), QStringLiteral("D:\\Addons;C:\\Programs\\Tarnwick"));
  EXPECT_EQ(office_->value(stencils).toString(), ours_);
  EXPECT_EQ(office_->value(QStringLiteral("15.0/Visio/Application/AddonsPath")).toString(), ours_);

  // Unregistering takes no version list. It leaves untouched values alone and keeps the groups
  // that existed before.
  RemoveFromVisioPaths(*office_, ours_);
  EXPECT_EQ(office_->value(addons).toString(), QStringLiteral("D:\\Addons"));
  EXPECT_FALSE(office_->contains(stencils)) << "a value that held only our folder goes";
  EXPECT_EQ(office_->value(drawings).toString(), QStringLiteral("D:\\Plans"));
  EXPECT_EQ(office_->childGroups(), QStringList{QStringLiteral("16.0")})
      << "the keys made only for us go with their values";
}

TEST(Registration, OnlyAnUnchangedSettingsFileIsRemoved) {
  test::TempFolder folder("settings");
  const QString path = QString::fromStdString((folder.path() / "tarnwick.ini").string());
  auto write = [&](const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // The template is checked for its base line and its encoded name before it serves as the
  // unchanged content.
  const QByteArray shipped = SettingsTemplate();
  ASSERT_TRUE(shipped.contains("\r\n;base="));
  ASSERT_TRUE(shipped.contains("\xC2\xC0\xD0\xD2\xC5\xCD\xC0")) << "ВАРТЕНА in Windows-1251";

  // A file with a base line added is kept, and the call returns false.
  write(shipped + "base=C:\\Data\\VARTENA.FDB\r\n");
  EXPECT_FALSE(RemoveUnchangedSettings(path));
  EXPECT_TRUE(QFile::exists(path));
  write(shipped);
  EXPECT_TRUE(RemoveUnchangedSettings(path));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(RemoveUnchangedSettings(path)) << "nothing to remove";
}

}  // namespace
}  // namespace tw
