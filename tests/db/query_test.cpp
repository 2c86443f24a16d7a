/*
 * Exercises db::Query against a connected test database: setting SQL text, binding parameters,
 * opening a result, reading columns by name or index with type conversion, moving between rows,
 * fetching in batches and reporting errors. Each test builds its own query on the connection SetUp
 * opened, and calls follow the order setSql, optional bind, open, then reads and moves. Reads on
 * an empty result or a null column give zero, an empty string or db::zeroDateTime instead of
 * failing. A missing column, a text that is no number, or a server error throws Error. Fetching is
 * lazy: open reads only the first row, and fetchMore, fetchAll or a bookmark beyond the fetched
 * rows read further.
 */
#include "db/query.h"

#include "db_fixture.h"
#include "platform/error.h"

namespace tw::test {
namespace {

class QueryTest : public DbTest {
 protected:
  // Every test needs a live connection, so ASSERT_TRUE ends the test here, before any query runs,
  // when connectAs did not attach.
  void SetUp() override {
    DbTest::SetUp();
    dm = &connectAs(QStringLiteral("IVANOV"));
    ASSERT_TRUE(dm->pFIBDatabase1.connected());
  }
  db::Database& database() { return dm->pFIBDatabase1; }
  TdmMAIN* dm = nullptr;
};

// Both reads must decode to the same Russian text whether the column declares WIN1251 or no
// character set; the first reads by name, the second by index 0.
TEST_F(QueryTest, RussianTextReadsRightFromColumnsWithAndWithoutACharacterSet) {
  db::Query q(database());
  // ZN.ZO1 has no character set, ZNS.ZO1 is WIN1251.
  q.setSql(QStringLiteral("SELECT ZO1 FROM ZN WHERE ZNKOD = 9"));
  q.open();
  EXPECT_EQ(q.asString(QStringLiteral("ZO1")), QStringLiteral("Конструкторское бюро «Ёлка»"));
  q.setSql(QStringLiteral("SELECT ZO1 FROM ZNS WHERE ZNSKOD = 101"));
  q.open();
  EXPECT_EQ(q.asString(0), QStringLiteral("Сектор расчётов прочности"));
}

// CHAR values come without the database's padding; VARCHAR values exactly.
TEST_F(QueryTest, FixedWidthTextLosesItsPaddingOnly) {
  exec(QStringLiteral(
      "CREATE TABLE CODES (C CHAR(8), CW CHAR(8) CHARACTER SET WIN1251, V VARCHAR(8))"));
  exec(QStringLiteral("GRANT SELECT ON CODES TO PUBLIC"));
  // In the first row, C loses only its trailing pad and CW keeps its leading blank. V keeps its
  // trailing blanks, since VARCHAR has no padding to strip.
  exec(QStringLiteral("INSERT INTO CODES VALUES ('Ё3', ' Ё3', 'Ё3  ')"));
  // Edge cases: an empty CHAR reads as an empty QString, not eight blanks, and '12' stored as '12
  // ' still parses as integer 12 once the padding is gone.
  exec(QStringLiteral("INSERT INTO CODES VALUES ('', '12', '')"));
  db::Query q(database());
  q.setSql(QStringLiteral("SELECT C, CW, V FROM CODES"));
  q.open();
  EXPECT_EQ(q.asString(QStringLiteral("C")), QStringLiteral("Ё3"));
  EXPECT_EQ(q.asString(QStringLiteral("CW")), QStringLiteral(" Ё3")) << "leading blanks stay";
  EXPECT_EQ(q.asString(QStringLiteral("V")), QStringLiteral("Ё3  "));
  // value(row, column) takes a zero-based fetched row and column, as a grid model does, and gives
  // the same unpadded text.
  EXPECT_EQ(q.value(0, 0).toString(), QStringLiteral("Ё3")) << "as a grid shows it";
  q.next();
  EXPECT_EQ(q.asString(QStringLiteral("C")), QString());
  EXPECT_EQ(q.asInteger(QStringLiteral("CW")), 12);
  EXPECT_EQ(q.asString(QStringLiteral("V")), QString());
}

TEST_F(QueryTest, ABoundRussianParameterMatchesBothKindsOfColumn) {
  db::Query q(database());
  q.setSql(QStringLiteral("SELECT ZNKOD FROM ZN WHERE ZO1 = ?"));
  // bind takes a zero-based parameter index. The Russian text must match in the column without a
  // character set (ZNKOD 4) and, below, in the WIN1251 one (ZNSKOD 105).
  q.bind(0, QStringLiteral("Цех № 4 сборки и испытаний"));
  q.open();
  EXPECT_EQ(q.asInteger(0), 4);
  q.setSql(QStringLiteral("SELECT ZNSKOD FROM ZNS WHERE ZO1 = ?"));
  q.bind(0, QStringLiteral("Участок сварки корпусов"));
  q.open();
  EXPECT_EQ(q.asInteger(0), 105);
  // Other parameter types the server converts to the column's.
  q.setSql(
      QStringLiteral("SELECT COUNT(*) FROM KLASSIF WHERE KODKLA BETWEEN ? AND ? AND KODKL <> ?"));
  q.bind(0, 10);
  q.bind(1, 19.0);
  // An empty QVariant binds SQL NULL. KODKL <> NULL is unknown for every row, so the count is 0
  // even though ten rows lie between 10 and 19.
  q.bind(2, QVariant());
  q.open();
  EXPECT_EQ(q.asInteger(0), 0) << "a comparison with NULL matches nothing";
  // Only parameter 2 is rebound after closing; parameters 0 and 1 keep 10 and 19.0, so KODKLA 10
  // to 19 counts 10 rows.
  q.close();
  q.bind(2, QStringLiteral("x"));
  q.open();
  EXPECT_EQ(q.asInteger(0), 10);
}

TEST_F(QueryTest, ReadsConvertByType) {
  db::Query q(database());
  q.setSql(QStringLiteral(
      "SELECT Z1, Z20, DATETSH, Z9, FONTNAME, Z4 FROM ZAM WHERE USERNAME = 'IVANOV'"));
  q.open();
  EXPECT_EQ(q.asDouble(QStringLiteral("Z1")), 1.5);
  // asInteger rounds instead of truncating: 1.5 gives 2, not 1.
  EXPECT_EQ(q.asInteger(QStringLiteral("Z1")), 2) << "a double read as integer is rounded";
  EXPECT_EQ(q.asInteger(QStringLiteral("Z20")), 123456);
  EXPECT_EQ(q.asDouble(QStringLiteral("Z20")), 123456.0);
  EXPECT_EQ(q.asString(QStringLiteral("Z20")), QStringLiteral("123456"));
  EXPECT_EQ(q.asDateTime(QStringLiteral("DATETSH")),
            QDateTime(QDate(2024, 2, 1), QTime(8, 15, 30)));
  // A timestamp read as text is day.month.year with a 24-hour time, so 1 February 2024 08:15:30
  // becomes 01.02.2024 08:15:30.
  EXPECT_EQ(q.asString(QStringLiteral("DATETSH")), QStringLiteral("01.02.2024 08:15:30"));
  EXPECT_EQ(q.asString(QStringLiteral("Z9")), QStringLiteral("Иванов И.И."));
  EXPECT_EQ(q.asString(QStringLiteral("FONTNAME")), QStringLiteral("  Arial"))
      << "CHAR comes without the padding";
  // 1000000.125 is exact in a double, so the text shows all three decimals and no exponent.
  EXPECT_EQ(q.asString(QStringLiteral("Z4")), QStringLiteral("1000000.125"));
  EXPECT_EQ(q.value(0, 2).toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(8, 15, 30)));
  // value gives a typed QVariant; columns count in select-list order, so 1 is Z20 and 2 is
  // DATETSH.
  EXPECT_EQ(q.value(0, 1).toLongLong(), 123456);
  // A text that is no number.
  EXPECT_THROW(q.asInteger(QStringLiteral("Z9")), Error);
  EXPECT_THROW(q.asDouble(QStringLiteral("Z9")), Error);
}

TEST_F(QueryTest, NullsAndEmptyResultsReadAsZero) {
  db::Query q(database());
  // PETROVA's row leaves most columns null.
  q.setSql(QStringLiteral("SELECT Z1, Z5, Z49, Z11 FROM ZAM WHERE USERNAME = 'PETROVA'"));
  q.open();
  ASSERT_FALSE(q.isEmpty());
  // A row can still hold nulls: isNull tests a column by name, and value gives an invalid QVariant
  // for a null column.
  EXPECT_TRUE(q.isNull(QStringLiteral("Z5")));
  EXPECT_FALSE(q.value(0, 0).isValid());
  q.setSql(QStringLiteral("SELECT Z1, Z5, Z49, Z11 FROM ZAM WHERE USERNAME = 'NOBODY'"));
  // A select that matches nothing still leaves the query open, but empty and at eof at once, and
  // next returns false.
  q.open();
  EXPECT_TRUE(q.isOpen());
  EXPECT_TRUE(q.isEmpty());
  EXPECT_TRUE(q.eof());
  EXPECT_FALSE(q.next());
  // With no current row, each typed read returns its zero value instead of throwing.
  EXPECT_EQ(q.asDouble(QStringLiteral("Z1")), 0.0);
  EXPECT_EQ(q.asInteger(QStringLiteral("Z5")), 0);
  EXPECT_EQ(q.asDateTime(QStringLiteral("Z49")), db::zeroDateTime());
  EXPECT_EQ(q.asString(QStringLiteral("Z11")), QString());
  // db::zeroDateTime is 30 December 1899 at midnight.
  EXPECT_EQ(db::zeroDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST_F(QueryTest, NavigationAndBookmarks) {
  db::Query q(database());
  q.setSql(QStringLiteral("SELECT KODKLA, NAMZAD FROM KLASSIF ORDER BY KODKLA"));
  q.open();
  // Only one row is read at open; the rest come as next, a bookmark or fetchMore asks for them.
  EXPECT_EQ(q.fetchedRows(), 1) << "open fetches only the first row";
  EXPECT_EQ(q.asInteger(0), 1);
  ASSERT_TRUE(q.next());
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.asInteger(QStringLiteral("KODKLA")), 3);
  // The bookmark is taken on the third row (KODKLA 3), so first followed by goToBookmark must come
  // back to it.
  const auto mark = q.bookmark();
  q.first();
  EXPECT_EQ(q.asInteger(0), 1);
  q.goToBookmark(mark);
  EXPECT_EQ(q.asInteger(0), 3);
  // Bookmarks are zero-based row numbers, so 250 holds KODKLA 251; reaching it fetches the rows in
  // between.
  q.goToBookmark(250);  // beyond what was fetched
  EXPECT_EQ(q.asInteger(0), 251);
  // The result has only 300 rows, so 5000 throws Error.
  EXPECT_THROW(q.goToBookmark(5000), Error);
  EXPECT_EQ(q.asInteger(0), 251) << "a failed move stays put";
  // Counting from 251, next succeeds 49 times, up to KODKLA 300, then returns false.
  int n = 251;
  while (q.next()) ++n;
  EXPECT_EQ(n, 300);
  EXPECT_TRUE(q.eof());
  EXPECT_EQ(q.asInteger(0), 300) << "stays on the last row at the end";
  EXPECT_FALSE(q.canFetchMore());
  q.first();
  EXPECT_FALSE(q.eof());
}

TEST_F(QueryTest, WhatATableModelNeeds) {
  db::Query q(database());
  q.setSql(QStringLiteral("SELECT KODKLA, KODKL, NAMZAD FROM KLASSIF ORDER BY KODKLA"));
  q.open();
  EXPECT_EQ(q.fieldNames(), QStringList({"KODKLA", "KODKL", "NAMZAD"}));
  // fieldIndex ignores case, so namzad finds NAMZAD at index 2; an unknown name gives -1 instead
  // of throwing.
  EXPECT_EQ(q.fieldIndex(QStringLiteral("namzad")), 2);
  EXPECT_EQ(q.fieldIndex(QStringLiteral("NONE")), -1);
  EXPECT_TRUE(q.canFetchMore());
  // fetchMore returns the number of rows it read: 100 on top of the one open fetched makes 101.
  EXPECT_EQ(q.fetchMore(100), 100);
  EXPECT_EQ(q.fetchedRows(), 101);
  EXPECT_EQ(q.currentRow(), 0) << "fetching does not move the current row";
  q.fetchAll();
  EXPECT_EQ(q.fetchedRows(), 300);
  EXPECT_FALSE(q.canFetchMore());
  // Once all 300 rows are in, fetchMore reads nothing and returns 0.
  EXPECT_EQ(q.fetchMore(10), 0);
  EXPECT_EQ(q.value(19, 1).toString(), QStringLiteral("01.02.005"));
  EXPECT_EQ(q.value(19, 2).toString(), QStringLiteral("Эскизное проектирование: пульт оператора"));
  // Row 300 (rows run 0 to 299) and column 3 (only three columns) are out of range, and give an
  // invalid QVariant, not an error.
  EXPECT_FALSE(q.value(300, 0).isValid());
  EXPECT_FALSE(q.value(0, 3).isValid());
}

TEST_F(QueryTest, SqlTextAndOpenState) {
  db::Query q(database());
  const QString sql = QStringLiteral("SELECT ZNKOD AS KOD, ZO1 FROM ZN");
  q.setSql(sql);
  EXPECT_FALSE(q.isOpen());
  q.open();
  q.next();
  q.setSql(sql);  // the same text keeps the open result and its row
  EXPECT_TRUE(q.isOpen());
  EXPECT_EQ(q.currentRow(), 1);
  // Different text closes the result. The next open takes field names from the new select list, so
  // the alias KOD stays first.
  q.setSql(QStringLiteral("SELECT ZNSKOD AS KOD, ZO1 FROM ZNS"));
  EXPECT_FALSE(q.isOpen());
  q.open();
  EXPECT_EQ(q.fieldNames().first(), QStringLiteral("KOD"));
  EXPECT_EQ(q.asInteger(QStringLiteral("KOD")), 101);
}

TEST_F(QueryTest, ErrorsReachTheCallerAndLeaveTheQueryClosed) {
  db::Query q(database());
  struct Case {
    const char* name;
    const char* sql;
    const char* inMessage;
  } cases[] = {
      {"missing table", "SELECT * FROM NO_SUCH_TABLE", "NO_SUCH_TABLE"},
      {"missing column", "SELECT NO_SUCH_COLUMN FROM ZN", "NO_SUCH_COLUMN"},
      {"not SQL", "SELEKT 1", "Token unknown"},
  };
  // Each bad statement must throw Error of kind errkind::kDatabase whose message names the
  // offending part, and must leave the query closed.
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
  // A column the result lacks, by name.
  q.setSql(QStringLiteral("SELECT ZO1 FROM ZN"));
  q.open();
  // Reads outside the result throw: ZO2 by name, and index 1 when the select has one column.
  EXPECT_THROW(q.asString(QStringLiteral("ZO2")), Error);
  EXPECT_THROW(q.asString(1), Error);
  // An error met while fetching is no end of rows.
  q.setSql(QStringLiteral("SELECT 1 / (ZNKOD - 5) FROM ZN ORDER BY ZNKOD"));
  EXPECT_NO_THROW(q.open());
  EXPECT_THROW(q.fetchAll(), Error);
}

TEST_F(QueryTest, NeedsAConnection) {
  // A default-constructed db::Database has no connection, so open throws and the query stays
  // closed and empty.
  db::Database closed;
  db::Query q(closed);
  q.setSql(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
  EXPECT_THROW(q.open(), Error);
  EXPECT_FALSE(q.isOpen());
  EXPECT_TRUE(q.isEmpty());
}

}  // namespace
}  // namespace tw::test
