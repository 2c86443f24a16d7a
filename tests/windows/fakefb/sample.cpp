/*
 * Builds the sample database in memory by running compiled-in SQL scripts through a small
 * statement reader. load feeds each script to run, which converts it to Windows-1251, tokenizes
 * it, cuts it at semicolons and hands each statement to statement. statement dispatches to
 * createTable, insert or grant, and these fill the tables, logins, roles, role memberships and
 * SELECT grants that the lookup methods at the end answer from. Each row value first passes
 * through assign, so rows hold values already in their column's type. A read error is rethrown as
 * a SampleError naming the script and line.
 */
#include "sample.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "status.h"

namespace fakefb {

namespace {

// Lower bound for an integer column: the int16 minimum (-32768) for SMALLINT and the int32 minimum
// for any other type. Only SMALLINT and INTEGER call it.
std::int64_t minOf(ColumnType t) {
  return t == ColumnType::SmallInt ? std::numeric_limits<std::int16_t>::min()
                                   : std::numeric_limits<std::int32_t>::min();
}
// Upper bound, paired with minOf: 32767 for SMALLINT, 2147483647 otherwise.
std::int64_t maxOf(ColumnType t) {
  return t == ColumnType::SmallInt ? std::numeric_limits<std::int16_t>::max()
                                   : std::numeric_limits<std::int32_t>::max();
}

// Reads a parenthesised width such as "(40)" and returns 40. A non-integer, a number that does not
// parse into unsigned, 0, or anything above 32765 throws SyntaxError at that token.
unsigned lengthIn(Tokens& t) {
  t.expectSymbol("(");
  const Token& n = t.next();
  unsigned len = 0;
  if (n.kind != Token::Kind::Integer ||
      std::from_chars(n.text.data(), n.text.data() + n.text.size(), len).ec != std::errc() ||
      len == 0 || len > 32765)
    throw SyntaxError{n};
  t.expectSymbol(")");
  return len;
}

}  // namespace

// Linear, case-sensitive scan; the first column with exactly that name wins.
int Table::column(std::string_view wanted) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == wanted) return static_cast<int>(i);
  return -1;
}

// Only peeks until it knows a literal is there, so on false no token has been consumed and the
// caller can report the token itself.
bool readLiteral(Tokens& t, Value& out) {
  size_t at = 0;
  bool negative = false;
  // A leading sign is remembered and skipped by peeking one token further rather than consuming
  // it.
  if (t.peek().isSymbol("-") || t.peek().isSymbol("+")) {
    negative = t.peek().isSymbol("-");
    at = 1;
  }
  const Token& v = t.peek(at);
  if (v.kind == Token::Kind::Integer || v.kind == Token::Kind::Decimal) {
    const char* b = v.text.data();
    const char* e = b + v.text.size();
    std::int64_t i = 0;
    // An integer token that fits int64 stays integral, so "-5" gives -5. One too large for int64,
    // and any decimal token, is parsed as a double instead.
    if (v.kind == Token::Kind::Integer && std::from_chars(b, e, i).ec == std::errc()) {
      out = negative ? -i : i;
    } else {
      double d = 0;
      std::from_chars(b, e, d);
      out = negative ? -d : d;
    }
    // Consumes the sign, if any, and the number together.
    for (size_t k = 0; k <= at; ++k) t.next();
    return true;
  }
  // A sign followed by something other than a number is not a literal; nothing was consumed.
  if (at != 0) return false;
  if (v.kind == Token::Kind::String) {
    out = v.text;
    t.next();
    return true;
  }
  if (v.is("NULL")) {
    out = std::monostate();
    t.next();
    return true;
  }
  return false;
}

// Null passes through unchanged unless the column is NOT NULL. Otherwise the value is converted by
// the column's type, and the conversion helpers raise their own errors.
Value assign(const Column& c, const Value& v) {
  if (isNull(v)) {
    if (c.notNull) ErrorVector(isc_not_valid).str(c.name).str("*** null ***").raise();
    return v;
  }
  switch (c.type) {
    case ColumnType::SmallInt:
    case ColumnType::Integer:
      // Range-checked against the bounds above, so 40000 into a SMALLINT is rejected.
      return toInteger(v, 0, minOf(c.type), maxOf(c.type));
    case ColumnType::Double:
      return toDouble(v);
    case ColumnType::Date:
      return toTimestamp(v);
    case ColumnType::Char:
    case ColumnType::VarChar: {
      std::string s = toText(v);
      // Blanks beyond the width are dropped; anything else is too long.
      if (s.size() > c.length) {
        // Worked case for width 5: "abc   " (6 bytes) trims to "abc", fits, and is cut to "abc  ".
        // "abcdef" trims to itself, 6 > 5, and raises truncation with expected 5, actual 6.
        if (trimEnd(s).size() > c.length)
          ErrorVector(isc_arith_except)
              .gds(isc_string_truncation)
              .gds(isc_trunc_limits)
              .num(static_cast<ISC_STATUS>(c.length))
              .num(static_cast<ISC_STATUS>(s.size()))
              .raise();
        s.resize(c.length);
      }
      // CHAR is padded with blanks to its full width, so CHAR(5) stores "ab" as "ab   "; VARCHAR
      // keeps the shorter text.
      if (c.type == ColumnType::Char) s.resize(c.length, ' ');
      return s;
    }
  }
  return v;
}

// Scripts run in array order on one fresh database, so a later script may insert into or grant on
// tables and roles an earlier one created; the result is handed out read-only.
std::shared_ptr<const Sample> Sample::load() {
  auto db = std::make_shared<Sample>();
  for (size_t i = 0; i < kSampleScriptCount; ++i) {
    const SampleScript& s = kSampleScripts[i];
    db->run(s.name, std::string_view(reinterpret_cast<const char*>(s.text), s.size));
  }
  return db;
}

void Sample::run(std::string_view name, std::string_view utf8) {
  // The sample keeps its texts as Windows-1251 bytes, as isql stored them.
  const std::optional<std::string> text = toCp1251(utf8);
  if (!text) throw SampleError{std::string(name) + ": not UTF-8 text that Windows-1251 can hold"};
  std::vector<Token> all;
  try {
    // A SyntaxError here can only mean an unclosed string or comment, which is what the message
    // reports.
    all = tokenize(*text, true);
  } catch (const SyntaxError& e) {
    throw SampleError{std::string(name) + ", line " + std::to_string(e.at.line) +
                      ": a string or comment is not closed"};
  }
  size_t from = 0;
  // The token list ends with an End token. The loop stops once only that token is left, or once a
  // last statement without a semicolon has run into it.
  while (from + 1 < all.size()) {
    size_t to = from;
    while (all[to].kind != Token::Kind::End && !all[to].isSymbol(";")) ++to;
    std::vector<Token> one(all.begin() + static_cast<std::ptrdiff_t>(from),
                           all.begin() + static_cast<std::ptrdiff_t>(to));
    // The terminator (the ";" or the final End) is copied and re-kinded as End, so each statement
    // ends the same way and an error at its end reports the semicolon's position.
    Token end = all[to];
    end.kind = Token::Kind::End;
    one.push_back(end);
    // Kept for conversion errors, which carry no token position, so they report the statement's
    // first line.
    const int line = one.front().line;
    Tokens t(std::move(one));
    try {
      // Empty statements, as from ";;", are skipped.
      if (!t.atEnd()) statement(t);
    } catch (const SyntaxError& e) {
      throw SampleError{
          std::string(name) + ", line " + std::to_string(e.at.line) + ", column " +
          std::to_string(e.at.column) + ": the stand-in cannot read \"" +
          (e.at.kind == Token::Kind::End ? std::string("end of statement") : e.at.text) + "\""};
    } catch (const Firebird::FbException& e) {
      throw SampleError{std::string(name) + ", line " + std::to_string(line) + ": " +
                        formatVector(e.getStatus()->getErrors())};
    }
    // Continues just past the semicolon.
    from = to + 1;
  }
}

// Accepts COMMIT [WORK] as a no-op, CREATE TABLE, CREATE ROLE, CREATE [OR ALTER] USER name
// PASSWORD 'text', INSERT and GRANT. Anything else, or anything left after a statement, is a
// SyntaxError.
void Sample::statement(Tokens& t) {
  if (t.accept("COMMIT")) {
    t.accept("WORK");
  } else if (t.accept("CREATE")) {
    if (t.accept("TABLE")) {
      createTable(t);
    } else if (t.accept("ROLE")) {
      roles_.insert(t.name().text);
    } else {
      // The logins the sample's server is given.
      if (t.accept("OR")) t.expect("ALTER");
      t.expect("USER");
      const std::string user = t.name().text;
      t.expect("PASSWORD");
      const Token& pw = t.next();
      if (pw.kind != Token::Kind::String) throw SyntaxError{pw};
      // A second CREATE for the same user replaces its password.
      logins_[user] = pw.text;
    }
  } else if (t.accept("INSERT")) {
    insert(t);
  } else if (t.accept("GRANT")) {
    grant(t);
  } else {
    t.unexpected();
  }
  if (!t.atEnd()) t.unexpected();
}

// The table is only added after its closing parenthesis is read, so a statement that fails part
// way leaves no partial table behind.
void Sample::createTable(Tokens& t) {
  Table table;
  const Token& name = t.name();
  table.name = name.text;
  // A name already in use, here by a table or below by a column of this table, is rejected at that
  // name token.
  if (this->table(table.name)) throw SyntaxError{name};
  t.expectSymbol("(");
  do {
    Column c;
    const Token& cn = t.name();
    c.name = cn.text;
    if (table.column(c.name) >= 0) throw SyntaxError{cn};
    const Token& type = t.next();
    if (type.is("SMALLINT")) {
      c.type = ColumnType::SmallInt;
    } else if (type.is("INTEGER") || type.is("INT")) {
      c.type = ColumnType::Integer;
    } else if (type.is("DOUBLE")) {
      t.expect("PRECISION");
      c.type = ColumnType::Double;
    } else if (type.is("DATE") || type.is("TIMESTAMP")) {
      c.type = ColumnType::Date;  // dialect 1: a date and a time
    } else if (type.is("VARCHAR")) {
      c.type = ColumnType::VarChar;
      c.length = lengthIn(t);
    } else if (type.is("CHAR") || type.is("CHARACTER")) {
      c.type = ColumnType::Char;
      c.length = lengthIn(t);
    } else {
      throw SyntaxError{type};
    }
    // Only WIN1251 or NONE may follow CHARACTER SET; without the clause the column keeps
    // kCharsetNone.
    if (t.accept("CHARACTER")) {
      t.expect("SET");
      const Token& cs = t.next();
      if (cs.is("WIN1251"))
        c.charset = kCharsetWin1251;
      else if (!cs.is("NONE"))
        throw SyntaxError{cs};
    }
    // NOT NULL and PRIMARY KEY may appear in any order and may repeat; both just mark the column
    // NOT NULL.
    for (;;) {
      if (t.accept("NOT")) {
        t.expect("NULL");
        c.notNull = true;
      } else if (t.accept("PRIMARY")) {
        t.expect("KEY");
        c.notNull = true;
      } else {
        break;
      }
    }
    table.columns.push_back(std::move(c));
  } while (t.acceptSymbol(","));
  t.expectSymbol(")");
  tables_.push_back(std::move(table));
}

// The table must already exist. Without a column list every column is a target in declared order,
// and the count of values must equal the count of targets exactly.
void Sample::insert(Tokens& t) {
  t.expect("INTO");
  const Token& name = t.name();
  auto it = std::find_if(tables_.begin(), tables_.end(),
                         [&](const Table& x) { return x.name == name.text; });
  if (it == tables_.end()) throw SyntaxError{name};
  Table& table = *it;
  std::vector<size_t> targets;
  if (t.acceptSymbol("(")) {
    do {
      const Token& cn = t.name();
      const int c = table.column(cn.text);
      if (c < 0) throw SyntaxError{cn};
      targets.push_back(static_cast<size_t>(c));
    } while (t.acceptSymbol(","));
    t.expectSymbol(")");
  } else {
    for (size_t c = 0; c < table.columns.size(); ++c) targets.push_back(c);
  }
  t.expect("VALUES");
  t.expectSymbol("(");
  std::vector<Value> given;
  do {
    Value v;
    if (!readLiteral(t, v)) t.unexpected();
    given.push_back(std::move(v));
  } while (t.acceptSymbol(","));
  if (given.size() != targets.size()) t.unexpected();
  t.expectSymbol(")");
  Row row(table.columns.size());
  // Columns not listed keep a default-constructed Value; a column listed twice takes the later
  // value.
  for (size_t i = 0; i < targets.size(); ++i) row[targets[i]] = given[i];
  // Every column, listed or not, goes through assign. A conversion, range, truncation or NOT NULL
  // error therefore stops the statement before the row is appended.
  for (size_t c = 0; c < row.size(); ++c) row[c] = assign(table.columns[c], row[c]);
  table.rows.push_back(std::move(row));
}

// Two forms: GRANT SELECT ON [TABLE] t TO [ROLE | USER] grantee, recorded as a table/grantee pair,
// and GRANT role TO [USER] user, recorded as a role membership. The role must have been created
// earlier, and repeated grants collapse in the sets.
void Sample::grant(Tokens& t) {
  if (t.accept("SELECT")) {
    t.expect("ON");
    t.accept("TABLE");
    const Token& tn = t.name();
    if (!table(tn.text)) throw SyntaxError{tn};
    t.expect("TO");
    if (!t.accept("ROLE")) t.accept("USER");
    // A PUBLIC token is taken as it is rather than through name(), and stored as the grantee that
    // maySelect looks for.
    grants_.emplace(tn.text, (t.peek().is("PUBLIC") ? t.next() : t.name()).text);
    return;
  }
  const Token& role = t.name();
  if (!roles_.count(role.text)) throw SyntaxError{role};
  t.expect("TO");
  t.accept("USER");
  members_.emplace(role.text, t.name().text);
}

const Table* Sample::table(std::string_view name) const {
  for (const Table& t : tables_)
    if (t.name == name) return &t;
  return nullptr;
}

// Returns a copy of the stored password, or nothing for an unknown user.
std::optional<std::string> Sample::password(std::string_view user) const {
  const auto it = logins_.find(user);
  if (it == logins_.end()) return std::nullopt;
  return it->second;
}

bool Sample::roleGrantedTo(std::string_view role, std::string_view user) const {
  return members_.count({std::string(role), std::string(user)}) != 0;
}

// The owner reads every table. Anyone else needs a grant to their own name, to PUBLIC, or, when a
// role is given, to that role; role membership itself is not consulted here.
bool Sample::maySelect(std::string_view table, std::string_view user, std::string_view role) const {
  if (user == kOwner) return true;
  const std::string t(table);
  return grants_.count({t, std::string(user)}) || grants_.count({t, "PUBLIC"}) ||
         (!role.empty() && grants_.count({t, std::string(role)}));
}

}  // namespace fakefb
