// The Windows data layer over the stand-in client (fbclient.dll beside this
// executable): what the editor reads from the sample, logins on a server,
// and statements the stand-in cannot serve. The Linux cases that fit run in
// the same executable (CMakeLists.txt).
#include <QStringList>

#include "db/query.h"
#include "db/zam.h"
#include "db_fixture.h"
#include "editor/reference.h"
#include "platform/error.h"

namespace tw::test {
namespace {

using StandIn = DbTest;

// The settings make-sample-db.sh writes, with a Windows path: any path
// means the sample to the stand-in.
TEST_F(StandIn, TheSampleSettingsConnectAndLoadTheRightsRow) {
  writeIni(QStringLiteral("base=C:\\any\\path.fdb\r\nuser=IVANOV\r\npassword=ivanov1\r\n"));
  TdmMAIN* dm = CreateDataModule(dir.path());
  ASSERT_TRUE(dm->pFIBDatabase1.connected())
      << (warned.shown.empty() ? "" : warned.shown[0].text.toStdString());
  EXPECT_TRUE(warned.shown.empty());
  TZam z;
  z.Load();
  EXPECT_TRUE(warned.shown.empty());
  EXPECT_EQ(z.Z23, 0);
  EXPECT_EQ(z.USER_ROLE, QStringLiteral("Плановик"));
  EXPECT_EQ(z.ZnZO1, QStringLiteral("Планово-диспетчерский отдел"));
}

// Z23 of the rights row picks the editor's subdivision list; each list reads
// whole with its Russian names, from a column without a character set (ZN)
// and from one in WIN1251 (ZNS).
TEST_F(StandIn, Z23PicksTheSubdivisionListAndItReadsWhole) {
  struct Case {
    const char* user;
    int list;
    qint64 firstKey;
    QStringList names;
  } cases[] = {
      {"IVANOV",
       0,
       1,
       {"Отдел главного конструктора", "Планово-диспетчерский отдел", "Цех № 1 механообработки",
        "Цех № 4 сборки и испытаний", "Отдел технического контроля", "Служба главного технолога",
        "Отдел материально-технического снабжения", "Лаборатория неразрушающего контроля",
        "Конструкторское бюро «Ёлка»"}},
      {"PETROVA",
       1,
       101,
       {"Сектор расчётов прочности", "Сектор электрооборудования", "Бюро нормоконтроля",
        "Группа подготовки производства", "Участок сварки корпусов"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    connectAs(QString::fromLatin1(c.user));
    TZam z;
    z.Load();
    ASSERT_EQ(z.Z23, c.list);
    db::Query q(dmMAIN->pFIBDatabase1);
    q.setSql(QString::fromLatin1(SubdivisionSQL[z.Z23]));
    q.open();
    q.fetchAll();
    EXPECT_EQ(q.fieldNames(), QStringList({"KOD", "ZO1"}));
    QStringList names;
    for (int r = 0; r < q.fetchedRows(); ++r) names << q.value(r, 1).toString();
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(q.value(0, 0).toLongLong(), c.firstKey);
    q.close();
    FreeDataModule();
  }
}

// The classifier picker's statement (editor/reference.cpp): every event of
// the sample, its code and its name.
TEST_F(StandIn, TheClassifierListsEveryEvent) {
  connectAs(QStringLiteral("IVANOV"));
  db::Query q(dmMAIN->pFIBDatabase1);
  q.setSql(QStringLiteral("SELECT KODKLA, KODKL, NAMZAD FROM KLASSIF"));
  q.open();
  q.fetchAll();
  ASSERT_EQ(q.fetchedRows(), 300);
  EXPECT_EQ(q.value(0, 1).toString(), QStringLiteral("01.01.001"));
  EXPECT_EQ(q.value(0, 2).toString(),
            QStringLiteral("Разработка технического задания: блок управления"));
  EXPECT_EQ(q.value(299, 0).toLongLong(), 300);
  EXPECT_EQ(q.value(299, 1).toString(), QStringLiteral("04.20.015"));
  EXPECT_EQ(q.value(299, 2).toString(),
            QStringLiteral("Нормоконтроль документации: щит распределительный"));
}

// Parameters go as the data layer builds them: Russian text as raw bytes for
// a column without a character set and labelled WIN1251 for the other; a
// number; a null, which matches nothing.
TEST_F(StandIn, BoundParametersFindTheirRows) {
  connectAs(QStringLiteral("IVANOV"));
  struct Case {
    const char* sql;
    QVariant value;
    int rows;
    qint64 key;
  } cases[] = {
      {"SELECT ZNKOD FROM ZN WHERE ZO1 = ?", QStringLiteral("Цех № 4 сборки и испытаний"), 1, 4},
      {"SELECT ZNSKOD FROM ZNS WHERE ZO1 = ?", QStringLiteral("Участок сварки корпусов"), 1, 105},
      {"SELECT GIPKEY FROM GIP WHERE GIPKEY = ?", 7, 1, 7},
      {"SELECT GIPKEY FROM GIP WHERE GIPKEY = ?", QVariant(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    db::Query q(dmMAIN->pFIBDatabase1);
    q.setSql(QString::fromLatin1(c.sql));
    q.bind(0, c.value);
    q.open();
    q.fetchAll();
    EXPECT_EQ(q.fetchedRows(), c.rows);
    EXPECT_EQ(q.asInteger(0), c.key);
  }
}

// A server name gets the server's check of the login (the logins
// firebird-server.sh makes); a path opens in-process, which takes any name.
TEST_F(StandIn, AServerChecksTheLoginAndTheEmbeddedEngineDoesNot) {
  const QString server = QStringLiteral("localhost:C:\\bases\\sample.fdb");
  const QString embedded = QStringLiteral("C:\\bases\\sample.fdb");
  struct Case {
    const char* name;
    QString base;
    const char* user;
    const char* password;
    bool connects;
  } cases[] = {
      {"the sample's login", server, "IVANOV", "ivanov1", true},
      {"a user name in any case", server, "petrova", "petrova2", true},
      {"a wrong password", server, "IVANOV", "ivanov2", false},
      {"no login", server, "KOZLOV", "kozlov", false},
      {"in-process, anyone", embedded, "KOZLOV", "kozlov", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warned.shown.clear();
    writeIni(QStringLiteral("base=%1\r\nuser=%2\r\npassword=%3\r\n")
                 .arg(c.base, QLatin1String(c.user), QLatin1String(c.password)));
    TdmMAIN* dm = CreateDataModule(dir.path());
    EXPECT_EQ(dm->pFIBDatabase1.connected(), c.connects);
    if (c.connects) {
      EXPECT_TRUE(warned.shown.empty());
    } else {
      ASSERT_EQ(warned.shown.size(), 1u);
      EXPECT_EQ(warned.shown[0].text,
                QStringLiteral("EFIBInterBaseError: Your user name and password are not "
                               "defined. Ask your database administrator to set up a Firebird "
                               "login."));
    }
  }
  // Connected in-process without the role, KOZLOV may read nothing.
  TZam z;
  try {
    z.Load();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "no permission for SELECT access to TABLE ZAM");
  }
}

// What the stand-in cannot serve comes back as a server's errors do: a
// database error with the server's text, the query closed, the connection
// still good.
TEST_F(StandIn, StatementsItCannotServeAreDatabaseErrors) {
  connectAs(QStringLiteral("IVANOV"));
  db::Database& database = dmMAIN->pFIBDatabase1;
  struct Case {
    const char* name;
    const char* sql;
    const char* inMessage;
  } cases[] = {
      {"unknown table", "SELECT * FROM NO_SUCH_TABLE",
       "Dynamic SQL Error\n-SQL error code = -204\n-Table unknown\n-NO_SUCH_TABLE\n"
       "-At line 1, column 15"},
      {"unknown column", "SELECT ZO2 FROM ZN", "Column unknown\n-ZO2"},
      {"not SQL", "SELEKT 1", "Token unknown - line 1, column 1\n-SELEKT"},
      {"a function", "SELECT COUNT(*) FROM KLASSIF", "Token unknown - line 1, column 13\n-("},
      {"another comparison", "SELECT ZO1 FROM ZN WHERE ZNKOD > 3",
       "Token unknown - line 1, column 32\n->"},
      {"cut short", "SELECT ZO1 FROM", "Unexpected end of command"},
      {"a write", "DELETE FROM ZN", "attempted update on read-only database"},
      {"text for a number", "SELECT ZO1 FROM ZN WHERE ZNKOD = 'four'",
       "conversion error from string \"four\""},
  };
  db::Query q(database);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q.setSql(QString::fromLatin1(c.sql));
    try {
      q.open();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), errkind::kDatabase);
      EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
    }
    EXPECT_FALSE(q.isOpen());
  }
  EXPECT_THROW(database.execute(QStringLiteral("CREATE TABLE T (A INTEGER)")), Error);
  q.setSql(QStringLiteral("SELECT ZO1 FROM ZN WHERE ZNKOD = 9"));
  q.open();
  EXPECT_EQ(q.asString(0), QStringLiteral("Конструкторское бюро «Ёлка»"));
}

}  // namespace
}  // namespace tw::test
