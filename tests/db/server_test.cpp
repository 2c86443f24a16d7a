// Logins and the role through a running server. TW_FB_SERVER names its host
// (e.g. 127.0.0.1); TW_FB_SERVER_DB the sample database's path on it
// (scripts/db/firebird-server.sh start puts one there).
#include <cstdlib>

#include "db/query.h"
#include "db/zam.h"
#include "db_fixture.h"
#include "platform/error.h"

namespace tw::test {
namespace {

// Runs only when TW_FB_SERVER is set. Each test logs in through a settings file written to the
// fixture's directory, so the whole login path, error boxes included, runs.
class ServerTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // An empty variable counts as unset, and GTEST_SKIP ends the test as skipped rather than
    // failed.
    const char* host = std::getenv("TW_FB_SERVER");
    if (!host || !*host)
      GTEST_SKIP() << "TW_FB_SERVER is not set: no Firebird server to test against";
    const char* path = std::getenv("TW_FB_SERVER_DB");
    // base takes the form host:path; without TW_FB_SERVER_DB a default path on the server is used.
    base = QStringLiteral("%1:%2").arg(
        QString::fromLocal8Bit(host),
        path && *path ? QString::fromLocal8Bit(path)
                      : QStringLiteral("/var/lib/firebird/3.0/data/tarnwick.fdb"));
  }
  TdmMAIN& login(const QString& user, const QString& password) {
    // Lines end in CR LF, one of the line ends the settings reader accepts. CreateDataModule reads
    // this file from dir and tries to connect, reporting failures through warned.
    writeIni(QStringLiteral("base=%1\r\nuser=%2\r\npassword=%3\r\n").arg(base, user, password));
    return *CreateDataModule(dir.path());
  }
  QString base;
};

// A correct login must connect without any warning box and let TZam::Load read the rights row and
// its look-up text.
TEST_F(ServerTest, TheRightPasswordConnectsWithTheRoleAndLoadsTheRights) {
  TdmMAIN& dm = login(QStringLiteral("IVANOV"), QStringLiteral("ivanov1"));
  ASSERT_TRUE(dm.pFIBDatabase1.connected())
      << (warned.shown.empty() ? "" : warned.shown[0].text.toStdString());
  EXPECT_TRUE(warned.shown.empty());
  TZam z;
  z.Load();
  EXPECT_EQ(z.ZnZO1, QStringLiteral("Планово-диспетчерский отдел"));
  EXPECT_EQ(z.Z9, QStringLiteral("Иванов И.И."));
}

// Each refusal must leave the data module unconnected and show exactly one error-kind box with the
// server's message, then return normally so the run goes on.
TEST_F(ServerTest, ARefusedLoginGivesExactlyOneErrorBoxAndTheRunGoesOn) {
  struct Case {
    const char* name;
    QString user, password;
  } cases[] = {
      {"wrong password", QStringLiteral("IVANOV"), QStringLiteral("wrong")},
      {"unknown user", QStringLiteral("NOBODY"), QStringLiteral("x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes from the previous case are cleared, so the count of one applies to this login alone.
    warned.shown.clear();
    TdmMAIN& dm = login(c.user, c.password);
    EXPECT_FALSE(dm.pFIBDatabase1.connected());
    ASSERT_EQ(warned.shown.size(), 1u);
    EXPECT_EQ(warned.shown[0].kind, RecordingWarnings::Kind::Error);
    EXPECT_TRUE(warned.shown[0].text.contains(
        QStringLiteral("Your user name and password are not defined")))
        << warned.shown[0].text.toStdString();
  }
}

// The login itself succeeds; the refusal comes only when Load runs its first select, and arrives
// as a thrown Error.
TEST_F(ServerTest, WithoutTheRoleEverySelectIsRefused) {
  TdmMAIN& dm = login(QStringLiteral("NOROLE"), QStringLiteral("norole4"));
  ASSERT_TRUE(dm.pFIBDatabase1.connected()) << "a role not granted is no error at attach";
  TZam z;
  try {
    z.Load();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("no permission for SELECT access"), std::string::npos)
        << e.what();
  }
}

}  // namespace

// Runs without a server: nothing listens on the port.
TEST_F(DbTest, AServerThatIsNotRunningIsReportedOnce) {
  // The port follows the host after a slash. Nothing listens there, so connecting fails with one
  // network error box and no exception.
  writeIni(QStringLiteral(
      "base=127.0.0.1/3059:/var/lib/firebird/3.0/data/tarnwick.fdb\nuser=IVANOV\npassword=x\n"));
  TdmMAIN* dm = CreateDataModule(dir.path());
  EXPECT_FALSE(dm->pFIBDatabase1.connected());
  ASSERT_EQ(warned.shown.size(), 1u);
  EXPECT_TRUE(warned.shown[0].text.contains(QStringLiteral("Unable to complete network request")))
      << warned.shown[0].text.toStdString();
}

}  // namespace tw::test
