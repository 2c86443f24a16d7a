/*
 * Tests CreateDataModule, which reads tarnwick.ini from the folder it is given, checks the base,
 * user and password keys, connects pFIBDatabase1, and reports any problem as a warning or error.
 * It also tests FreeDataModule, which closes the connection and clears the module pointer. The
 * DbTest fixture supplies a private copy of the sample database, an ini writer that encodes in
 * Windows-1251, and a recorder for the warnings.
 */
#include <QDir>
#include <QProcess>

#include "db/query.h"

#include "db_fixture.h"

namespace tw::test {
namespace {

// Each warning about missing keys starts with this heading, followed by one complaint per missing
// key, all joined by carriage returns.
const QString kHeading = QStringLiteral(
    "Невозможно подключиться к базе данных ПК \"ВАРТЕНА\" для загрузки справочников подразделений "
    "и "
    "классификатора событий:");
const QString kNoBase = QStringLiteral(
    "В файле с настройками (tarnwick.ini) отсутствует сведения о пути к базе данных (параметр "
    "base).");
const QString kNoUser = QStringLiteral(
    "В файле с настройками (tarnwick.ini) отсутствует сведения о имени пользователя (параметр "
    "user).");
const QString kNoPassword = QStringLiteral(
    "В файле с настройками (tarnwick.ini) отсутствует сведения о пароле пользователя (параметр "
    "password).");

using DataModule = DbTest;

// Settings are read only from the folder passed to CreateDataModule. A valid file in the working
// directory is ignored, one Warning is shown and nothing connects.
TEST_F(DataModule, NoSettingsBesideTheExecutableWarnsEvenWithOneInTheWorkingDirectory) {
  QTemporaryDir exeDir;
  writeIni(QStringLiteral("base=%1\nuser=IVANOV\npassword=x\n").arg(dbPath));
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(dir.path());
  TdmMAIN* dm = CreateDataModule(exeDir.path());
  QDir::setCurrent(cwd);
  EXPECT_FALSE(dm->pFIBDatabase1.connected());
  ASSERT_EQ(warned.shown.size(), 1u);
  EXPECT_EQ(warned.shown[0].kind, RecordingWarnings::Kind::Warning);
  EXPECT_EQ(warned.shown[0].caption, QStringLiteral("Warning"));
  EXPECT_EQ(warned.shown[0].text,
            QStringLiteral("Настроечный файл в папке с плагином не найден !"));
}

// All missing keys are reported together in a single warning, in the order base, user, password. A
// key must be spelled exactly before "=", so "user =" counts as missing. No connection is
// attempted, which leaves the database name empty.
TEST_F(DataModule, MissingKeysGiveOneWarningJoinedByCR) {
  struct Case {
    const char* name;
    QString ini;
    QString complaints;
  } cases[] = {
      {"none of the keys", QStringLiteral("[main]\nother=1\n"),
       kNoBase + '\r' + kNoUser + '\r' + kNoPassword},
      {"only password", QStringLiteral("base=b\nuser=u\n"), kNoPassword},
      {"base and password", QStringLiteral("user=u\n"), kNoBase + '\r' + kNoPassword},
      {"a space before =", QStringLiteral("base=b\nuser =u\npassword=p\n"), kNoUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warned.shown.clear();
    writeIni(c.ini);
    TdmMAIN* dm = CreateDataModule(dir.path());
    EXPECT_FALSE(dm->pFIBDatabase1.connected());
    EXPECT_TRUE(dm->pFIBDatabase1.databaseName().isEmpty()) << "no connection attempted";
    ASSERT_EQ(warned.shown.size(), 1u);
    EXPECT_EQ(warned.shown[0].kind, RecordingWarnings::Kind::Warning);
    EXPECT_EQ(warned.shown[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(warned.shown[0].text, kHeading + '\r' + c.complaints);
  }
}

// Key names match in any case and the first user line wins. A role line in the file is ignored in
// favour of a fixed role. Both values are checked on the connection object and again through what
// the server reports for the session.
TEST_F(DataModule, ConnectsEmbeddedWithTheFixedRoleAndTheFirstUserLine) {
  writeIni(QStringLiteral(
               "BASE=%1\r\nUser=IVANOV\r\nuser=PETROVA\r\npassword=anything\r\nrole=OTHER\r\n")
               .arg(dbPath));
  TdmMAIN* dm = CreateDataModule(dir.path());
  EXPECT_TRUE(warned.shown.empty());
  EXPECT_TRUE(dm->pFIBDatabase1.connected());
  EXPECT_EQ(dm->pFIBDatabase1.userName(), QStringLiteral("IVANOV"));
  EXPECT_EQ(dm->pFIBDatabase1.roleName(), QStringLiteral("RQ7ADMIN"));
  db::Query q(dm->pFIBDatabase1);
  q.setSql(QStringLiteral("SELECT CURRENT_USER, CURRENT_ROLE FROM RDB$DATABASE"));
  q.open();
  EXPECT_EQ(q.asString(0).trimmed(), QStringLiteral("IVANOV"));
  EXPECT_EQ(q.asString(1).trimmed(), QStringLiteral("RQ7ADMIN"));
}

// Values are passed on as written, with leading and trailing spaces kept.
TEST_F(DataModule, ValuesArePassedWithTheirSpaces) {
  writeIni(QStringLiteral("base=%1\nuser= IVANOV \npassword= p \n").arg(dbPath));
  TdmMAIN* dm = CreateDataModule(dir.path());
  EXPECT_EQ(dm->pFIBDatabase1.userName(), QStringLiteral(" IVANOV "));
  EXPECT_EQ(dm->pFIBDatabase1.databaseName(), dbPath);
}

// The path and password are written in Windows-1251 and include Cyrillic folder and file names.
// They must decode back to the real folder on disk for the connection to succeed.
TEST_F(DataModule, AWindows1251SettingsFileReachesARussianFolder) {
  const QString folder = dir.filePath(QStringLiteral("Базы ВАРТЕНА"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/справочники.fdb");
  ASSERT_TRUE(QFile::rename(dbPath, path));
  writeIni(QStringLiteral("base=%1\r\nuser=IVANOV\r\npassword=пароль\r\n").arg(path));
  TdmMAIN* dm = CreateDataModule(dir.path());
  // The message is streamed only when the check fails, so shown[0] is read only when a warning
  // exists.
  EXPECT_TRUE(warned.shown.empty()) << warned.shown[0].text.toStdString();
  EXPECT_TRUE(dm->pFIBDatabase1.connected());
}

// An empty base, a missing file and a file that is not a database each give exactly one Error-kind
// report. Its text starts with "EFIBInterBaseError: " and must be longer than that prefix.
TEST_F(DataModule, AFailedConnectionIsReportedOnceAndLeavesItUnconnected) {
  struct Case {
    const char* name;
    QString base;
  } cases[] = {
      {"empty base", QString()},
      {"no such file", dir.filePath(QStringLiteral("missing.fdb"))},
      {"not a database", dir.filePath(QStringLiteral("tarnwick.ini"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warned.shown.clear();
    writeIni(QStringLiteral("base=%1\nuser=IVANOV\npassword=x\n").arg(c.base));
    TdmMAIN* dm = CreateDataModule(dir.path());
    EXPECT_FALSE(dm->pFIBDatabase1.connected());
    ASSERT_EQ(warned.shown.size(), 1u);
    EXPECT_EQ(warned.shown[0].kind, RecordingWarnings::Kind::Error);
    EXPECT_TRUE(warned.shown[0].text.startsWith(QStringLiteral("EFIBInterBaseError: ")))
        << warned.shown[0].text.toStdString();
    EXPECT_GT(warned.shown[0].text.size(), 25);
  }
}

// After FreeDataModule the module pointer is null, and a second call does nothing. Then a separate
// isql-fb process must be able to open the same embedded file and run a count, which shows the
// file is no longer held.
TEST_F(DataModule, FreeingClosesTheConnectionAndReleasesTheFile) {
  connectAs(QStringLiteral("IVANOV"));
  ASSERT_TRUE(dmMAIN->pFIBDatabase1.connected());
  FreeDataModule();
  EXPECT_EQ(dmMAIN, nullptr);
  FreeDataModule();  // nothing to free
  // Another process may open an embedded file only once we let it go.
  QProcess isql;
  isql.start(QStringLiteral("isql-fb"),
             {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), dbPath});
  isql.write("SELECT COUNT(*) FROM ZN;\n");
  isql.closeWriteChannel();
  // Allows up to 30 seconds for the other process to finish.
  ASSERT_TRUE(isql.waitForFinished(30000));
  EXPECT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
  EXPECT_TRUE(isql.readAllStandardOutput().contains("9"));
}

}  // namespace
}  // namespace tw::test
