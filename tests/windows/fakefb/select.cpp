/*
 * Turns one SELECT text into a Select bound to the sample's tables and runs it over their rows.
 * parseSelect tokenizes by dialect and refuses any statement that begins with a writing keyword as
 * a read-only database. It then reads the grammar and only afterwards resolves the table and
 * column names; any SyntaxError from the reader becomes the server's -104 error. selectRows takes
 * the bound Select plus the value for "?", filters with matches and sorts what remains.
 */
#include "select.h"

#include <algorithm>
#include <charconv>

#include "status.h"

namespace fakefb {

namespace {

// Appended to every syntax error so the message says which grammar is served.
constexpr const char* kServes =
    "fbclient.dll (the test stand-in) serves only: SELECT * | columns FROM table "
    "[WHERE column = value | ?] [ORDER BY columns]";

// At an End token the error is "Unexpected end of command"; otherwise it is "Token unknown"
// followed by the token's text. Both carry the token's line and column.
[[noreturn]] void syntaxError(const Token& at) {
  ErrorVector e = dsqlError(-104);
  if (at.kind == Token::Kind::End)
    e.gds(isc_command_end_err2).num(at.line).num(at.column);
  else
    e.gds(isc_dsql_token_unk_err).num(at.line).num(at.column).gds(isc_random).str(at.text);
  e.gds(isc_random).str(kServes).raise();
}

// Used with -204 for an unknown table and -206 for an unknown column, naming it and where it
// stood.
[[noreturn]] void unknownName(ISC_STATUS what, int sqlcode, const Token& at) {
  dsqlError(sqlcode)
      .gds(what)
      .gds(isc_random)
      .str(at.text)
      .gds(isc_dsql_line_col_error)
      .num(at.line)
      .num(at.column)
      .raise();
}

std::size_t columnOf(const Table& t, const Token& name) {
  const int c = t.column(name.text);
  if (c < 0) unknownName(isc_dsql_field_err, -206, name);
  return static_cast<std::size_t>(c);
}

// Only the first token is checked, as a word matched exactly against the list.
bool writes(const Token& first) {
  static constexpr std::string_view kWrites[] = {"INSERT", "UPDATE", "DELETE", "MERGE",
                                                 "CREATE", "ALTER",  "DROP",   "RECREATE",
                                                 "GRANT",  "REVOKE", "COMMENT"};
  return first.kind == Token::Kind::Word &&
         std::find(std::begin(kWrites), std::end(kWrites), first.text) != std::end(kWrites);
}

// Whether a stored value equals the one given, compared in the column's type
// as the server compares (texts as if padded with blanks).
bool matches(const Column& c, const Value& stored, const Value& given) {
  // Null never equals anything, so WHERE column = NULL selects no rows.
  if (isNull(stored) || isNull(given)) return false;
  switch (c.type) {
    case ColumnType::Char:
    case ColumnType::VarChar:
      // Trailing blanks are ignored on both sides: 'ab' matches a CHAR(5) that stores "ab   ".
      return trimEnd(std::get<std::string>(stored)) == trimEnd(toText(given));
    case ColumnType::SmallInt:
    case ColumnType::Integer:
      if (const auto* i = std::get_if<std::int64_t>(&given))
        return *i == std::get<std::int64_t>(stored);
      return toDouble(given) == static_cast<double>(std::get<std::int64_t>(stored));
    case ColumnType::Double:
      return toDouble(given) == std::get<double>(stored);
    case ColumnType::Date:
      return toTimestamp(given) == std::get<Timestamp>(stored);
  }
  return false;
}

}  // namespace

Select parseSelect(const Sample& db, std::string_view sql, unsigned dialect) {
  std::vector<Token> tokens;
  try {
    tokens = tokenize(sql, dialect < 3);
  } catch (const SyntaxError& e) {
    syntaxError(e.at);
  }
  // Checked before parsing, so "DELETE FROM x" raises the read-only error rather than a syntax
  // error.
  if (writes(tokens.front())) ErrorVector(isc_read_only_database).raise();
  Tokens t(std::move(tokens));
  try {
    struct Item {
      Token column, alias;
    };
    std::vector<Item> items;
    bool star = false;
    t.expect("SELECT");
    if (t.acceptSymbol("*")) {
      star = true;
    } else {
      do {
        Item item;
        item.column = t.name();
        item.alias = item.column;
        // An alias follows AS or is any bare non-reserved word, so "SELECT a b FROM t" outputs
        // column a under the name b.
        if (t.accept("AS"))
          item.alias = t.name();
        else if (t.peek().kind == Token::Kind::Word && !isReserved(t.peek().text))
          item.alias = t.name();
        items.push_back(std::move(item));
      } while (t.acceptSymbol(","));
    }
    t.expect("FROM");
    const Token tableName = t.name();
    std::optional<Token> whereColumn;
    Select::Where where;
    if (t.accept("WHERE")) {
      whereColumn = t.name();
      t.expectSymbol("=");
      if (t.acceptSymbol("?"))
        where.parameter = true;
      else if (!readLiteral(t, where.literal))
        t.unexpected();
    }
    std::vector<std::pair<Token, bool>> order;
    if (t.accept("ORDER")) {
      t.expect("BY");
      do {
        // An integer key is an output position, resolved after the outputs are known.
        const Token key = t.peek().kind == Token::Kind::Integer ? t.next() : t.name();
        bool descending = false;
        if (t.accept("DESC"))
          descending = true;
        else
          t.accept("ASC");
        order.emplace_back(key, descending);
      } while (t.acceptSymbol(","));
    }
    if (!t.atEnd()) t.unexpected();

    // Names, once the text reads: the table, then its columns.
    Select s;
    // Names are looked up only after the whole text has parsed, so a syntax error is reported
    // ahead of an unknown table.
    s.table = db.table(tableName.text);
    if (!s.table) unknownName(isc_dsql_relation_err, -204, tableName);
    if (star) {
      for (size_t c = 0; c < s.table->columns.size(); ++c)
        s.outputs.push_back({c, s.table->columns[c].name});
    }
    for (const Item& item : items)
      s.outputs.push_back({columnOf(*s.table, item.column), item.alias.text});
    if (whereColumn) {
      where.column = columnOf(*s.table, *whereColumn);
      s.where = where;
    }
    for (const auto& [key, descending] : order) {
      if (key.kind == Token::Kind::Integer) {
        size_t pos = 0;
        std::from_chars(key.text.data(), key.text.data() + key.text.size(), pos);
        // Positions count from 1 over the outputs. With outputs x, y, "ORDER BY 2" sorts by y's
        // column, while 0 or 3 is a syntax error at that number.
        if (pos < 1 || pos > s.outputs.size()) syntaxError(key);
        s.order.push_back({s.outputs[pos - 1].column, descending});
      } else {
        s.order.push_back({columnOf(*s.table, key), descending});
      }
    }
    return s;
  } catch (const SyntaxError& e) {
    syntaxError(e.at);
  }
}

// The given parameter is used only when the WHERE has "?"; a literal WHERE ignores it.
std::vector<const Row*> selectRows(const Select& s, const Value& parameter) {
  std::vector<const Row*> rows;
  for (const Row& r : s.table->rows) {
    if (s.where) {
      const Select::Where& w = *s.where;
      if (!matches(s.table->columns[w.column], r[w.column], w.parameter ? parameter : w.literal))
        continue;
    }
    rows.push_back(&r);
  }
  if (!s.order.empty()) {
    // Nulls first going up, last going down, as the server sorts.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row* a, const Row* b) {
      for (const Select::Order& o : s.order) {
        // Keys are tried in turn until one differs, and a descending key flips the result. Rows
        // equal on every key keep table order because the sort is stable.
        const auto c = compareSame((*a)[o.column], (*b)[o.column]);
        if (c != 0) return o.descending ? c > 0 : c < 0;
      }
      return false;
    });
  }
  return rows;
}

}  // namespace fakefb
