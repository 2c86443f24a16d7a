/*
 * Tests TZam::Load, which reads the connected user's ZAM row with one parameterised select and
 * copies its columns into TZam's fields. It then looks up GIP.G1 and ZN.ZO1, but only for keys
 * that are set. A user without a row gets one plain message box and zero fields; a key without a
 * matching row leaves its looked-up text empty. Numbers are cut to their field's width, and Z40
 * falls back to 10 when stored as zero or negative. A failing column read throws, keeping the
 * fields read before it.
 */
#include "db/zam.h"

#include "db/query.h"
#include "db_fixture.h"
#include "platform/error.h"

namespace tw::test {
namespace {

// The exact text that must be shown once when the user has no ZAM row; its line break is LF
// followed by CR.
const QString kNoRow = QStringLiteral(
    "Для данного пользователя нет соответствующей записи в таблице ZAM (правах) !\n\r"
    "Возможны серьезные нарушения в работе программы !");

class ZamTest : public DbTest {
 protected:
  // Users the sample does not know have no role: let everyone read.
  void grantToEveryone() {
    // Users inserted by a test lack the sample's role, so SELECT on the three tables Load reads is
    // granted to PUBLIC.
    for (const char* table : {"ZAM", "GIP", "ZN"})
      exec(QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(QLatin1String(table)));
  }
};

TEST_F(ZamTest, LoadsTheWholeRowAndTheLookUps) {
  connectAs(QStringLiteral("IVANOV"));
  TZam z;
  z.Load();
  EXPECT_TRUE(warned.shown.empty());
  EXPECT_EQ(z.KEYGIP, 3);
  EXPECT_EQ(z.KEYZN, 2);
  EXPECT_EQ(z.ATABNMB, 10452);
  EXPECT_EQ(z.POLDEN, 13);
  // SFN keeps 16 bits: 70000 & 0xFFFF is 70000 - 65536 = 4464.
  EXPECT_EQ(z.SFN, 70000 & 0xFFFF);
  EXPECT_EQ(z.STRANA, 1);
  EXPECT_EQ(z.Z1, 1.5);
  EXPECT_EQ(z.Z2, 2.25);
  EXPECT_EQ(z.Z3, -3.5);
  EXPECT_EQ(z.Z4, 1000000.125);
  EXPECT_EQ(z.Z8, -8);
  EXPECT_EQ(z.Z20, 123456);
  EXPECT_EQ(z.Z40, 10) << "0 stored gives 10";
  EXPECT_EQ(z.Z42, 42);
  EXPECT_EQ(z.Z47, 99.0);
  EXPECT_EQ(z.Z23, 0);
  EXPECT_EQ(z.Z13, 1);
  EXPECT_EQ(z.A24, 1);
  EXPECT_EQ(z.USER_ROLE, QStringLiteral("Плановик"));
  EXPECT_EQ(z.Z9, QStringLiteral("Иванов И.И.")) << "column without a character set";
  EXPECT_EQ(z.Z10, QStringLiteral("Главный специалист")) << "WIN1251 column";
  EXPECT_EQ(z.Z12, QStringLiteral("Ёжик в тумане"));
  EXPECT_EQ(z.FONTNAME, QStringLiteral("Arial"));
  EXPECT_EQ(z.Z49, QDateTime(QDate(2023, 3, 14), QTime(10, 30)));
  EXPECT_EQ(z.DATETSH, QDateTime(QDate(2024, 2, 1), QTime(8, 15, 30)));
  EXPECT_EQ(z.GipG1, QStringLiteral("Белова Ирина Сергеевна"));
  EXPECT_EQ(z.ZnZO1, QStringLiteral("Планово-диспетчерский отдел"));
}

// KEYGIP 12 has no GIP row, so GipG1 stays empty and no box is shown; KEYZN 0 skips the ZN
// look-up.
TEST_F(ZamTest, AKeyWithoutARowGivesAnEmptyTextAndNoMessage) {
  connectAs(QStringLiteral("PETROVA"));
  TZam z;
  z.Load();
  EXPECT_TRUE(warned.shown.empty());
  EXPECT_EQ(z.KEYGIP, 12);
  EXPECT_EQ(z.GipG1, QString());
  EXPECT_EQ(z.KEYZN, 0);
  EXPECT_EQ(z.ZnZO1, QString());
  EXPECT_EQ(z.Z23, 1);
  EXPECT_EQ(z.Z40, 7);
  EXPECT_EQ(z.FONTNAME, QStringLiteral("Times New Roman"));
  EXPECT_EQ(z.Z1, 0.0) << "null";
  EXPECT_EQ(z.Z49, db::zeroDateTime()) << "null";
}

// The box has the plain kind. Fields stay at their zero values except Z40, which gets its fallback
// of 10.
TEST_F(ZamTest, AUserWithoutARowIsWarnedOnceAndGetsZeros) {
  connectAs(QStringLiteral("SIDOROV"));
  TZam z;
  z.Load();
  ASSERT_EQ(warned.shown.size(), 1u);
  EXPECT_EQ(warned.shown[0].text, kNoRow);
  EXPECT_EQ(warned.shown[0].kind, RecordingWarnings::Kind::Plain) << "a box with no icon";
  EXPECT_EQ(z.Z23, 0);
  EXPECT_EQ(z.Z40, 10);
  EXPECT_EQ(z.KEYGIP, 0);
  EXPECT_EQ(z.KEYZN, 0);
  EXPECT_EQ(z.USER_ROLE, QString());
  EXPECT_EQ(z.DATETSH, db::zeroDateTime());
  EXPECT_EQ(z.GipG1, QString());
}

// Loading sends the one rights query, and a look-up only for a key that is set.
TEST_F(ZamTest, LoadingSendsOneRightsQueryAndTheLookUpsForKeysSet) {
  struct Case {
    const char* user;
    std::vector<QString> sent;
  } cases[] = {
      {"IVANOV",
       {"SELECT * FROM ZAM WHERE USERNAME = ?", "SELECT G1 FROM GIP WHERE GIPKEY = 3",
        "SELECT ZO1 FROM ZN WHERE ZNKOD = 2"}},
      {"PETROVA", {"SELECT * FROM ZAM WHERE USERNAME = ?", "SELECT G1 FROM GIP WHERE GIPKEY = 12"}},
      {"SIDOROV", {"SELECT * FROM ZAM WHERE USERNAME = ?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    connectAs(QString::fromLatin1(c.user));
    std::vector<QString> sent;
    // setSentListener returns the listener it replaces. Restoring it keeps this lambda, which
    // captures a local vector, from being called after the vector is gone.
    const auto before =
        db::Query::setSentListener([&](const QString& sql) { sent.push_back(sql); });
    TZam z;
    z.Load();
    db::Query::setSentListener(before);
    EXPECT_EQ(sent, c.sent);
    FreeDataModule();
  }
}

TEST_F(ZamTest, NumbersAreCutToTheirWidth) {
  grantToEveryone();
  // Each number overflows its field: 256 in 8 bits becomes 0, 511 becomes 255, and -1 in 16 bits
  // becomes 0xFFFF (65535). Z20 keeps -5, and Z40's -3 falls back to 10.
  exec(
      QStringLiteral("INSERT INTO ZAM (USERNAME, Z23, Z40, Z14, SFN, Z20) VALUES ('KOZLOV', 256, "
                     "-3, 511, -1, -5)"));
  connectAs(QStringLiteral("KOZLOV"));
  TZam z;
  z.Load();
  EXPECT_EQ(z.Z23, 0) << "256 cut to 8 bits";
  EXPECT_EQ(z.Z40, 10) << "negative gives 10";
  EXPECT_EQ(z.Z14, 255);
  EXPECT_EQ(z.SFN, 0xFFFF);
  EXPECT_EQ(z.Z20, -5);
}

// The user name is bound as a parameter, so a name with a double quote matches only its own row.
// The second name would match every row if pasted into the SQL; here it finds none and shows the
// one warning box.
TEST_F(ZamTest, TheUserNameIsLookedUpAsItIsEvenWithADoubleQuote) {
  grantToEveryone();
  exec(QStringLiteral("INSERT INTO ZAM (USERNAME, Z20) VALUES ('O\"BRIEN', 77)"));
  struct Case {
    QString user;
    bool found;
    int z20;
  } cases[] = {
      {QStringLiteral("O\"BRIEN"), true, 77},
      // Pasted into the text this would match every row.
      {QStringLiteral("X\" OR \"1\" = \"1"), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user.toStdString());
    warned.shown.clear();
    connectAs(c.user);
    ASSERT_TRUE(dmMAIN->pFIBDatabase1.connected());
    TZam z;
    ASSERT_NO_THROW(z.Load());
    EXPECT_EQ(warned.shown.size(), c.found ? 0u : 1u);
    EXPECT_EQ(z.Z20, c.z20);
  }
}

// Dropping Z30 makes Load fail when it reaches that column. Fields read before it keep their
// values; later fields and the look-ups stay at zero.
TEST_F(ZamTest, AMissingColumnStopsTheLoadAndKeepsWhatWasRead) {
  exec(QStringLiteral("ALTER TABLE ZAM DROP Z30"));
  connectAs(QStringLiteral("IVANOV"));
  TZam z;
  try {
    z.Load();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Z30"), std::string::npos) << e.what();
  }
  EXPECT_EQ(z.KEYGIP, 3);
  EXPECT_EQ(z.Z1, 1.5);
  EXPECT_EQ(z.Z20, 123456);
  EXPECT_EQ(z.Z28, 1);
  EXPECT_EQ(z.Z31, 0) << "read after the failure: still zero";
  EXPECT_EQ(z.Z33, 0);
  EXPECT_EQ(z.Z40, 0);
  EXPECT_EQ(z.GipG1, QString());
  // Nothing of the failed load stays open on the connection.
  db::Query q(dmMAIN->pFIBDatabase1);
  // Counts statements still listed for this connection, leaving out the monitoring query itself;
  // zero means the failed load left no statement behind.
  q.setSql(QStringLiteral(
      "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
      "AND MON$SQL_TEXT NOT CONTAINING 'MON$'"));
  q.open();
  EXPECT_EQ(q.asInteger(0), 0);
}

// Without the ZAM table the rights select itself fails: Load throws, shows no box, and Z40 stays 0
// without its fallback.
TEST_F(ZamTest, AMissingTableReachesTheCaller) {
  exec(QStringLiteral("DROP TABLE ZAM"));
  connectAs(QStringLiteral("IVANOV"));
  TZam z;
  EXPECT_THROW(z.Load(), Error);
  EXPECT_TRUE(warned.shown.empty());
  EXPECT_EQ(z.Z40, 0);
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// On the fixture's connection, the refusal must name table ZAM and arrive as an Error, with no
// message box shown.
TEST_F(DbTest, WithoutTheRoleGrantedTheRightsQueryIsRefused) {
  // A role not granted is no error at attach: the selects fail instead.
  TdmMAIN& dm = connectAs(QStringLiteral("NOROLE"));
  ASSERT_TRUE(dm.pFIBDatabase1.connected());
  TZam z;
  try {
    z.Load();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("no permission for SELECT access to TABLE ZAM"),
              std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(warned.shown.empty());
}

}  // namespace
}  // namespace tw::test
