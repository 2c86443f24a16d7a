#pragma once
// The sample reference database in memory, read from the project's own
// scripts (compiled in): the tables with their rows, the role and its grants,
// and the logins the sample's server gets.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexer.h"
#include "values.h"

namespace fakefb {

// One script of the sample as the build compiled it in (UTF-8 text).
struct SampleScript {
  const char* name;
  const unsigned char* text;
  std::size_t size;
};
extern const SampleScript kSampleScripts[];
extern const std::size_t kSampleScriptCount;

// Firebird's ids of the two character sets of the sample.
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetWin1251 = 52;

// The database's owner, who may read everything.
inline constexpr std::string_view kOwner = "SYSDBA";

enum class ColumnType { SmallInt, Integer, Double, Date, Char, VarChar };

struct Column {
  std::string name;
  ColumnType type = ColumnType::Integer;
  unsigned length = 0;  // CHAR and VARCHAR: bytes (one per character in both sets)
  unsigned charset = kCharsetNone;
  bool notNull = false;
};

using Row = std::vector<Value>;

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<Row> rows;
  // The column's position; -1 when the table has none of that name.
  int column(std::string_view wanted) const;
};

// Why the sample did not read: the script, where, and what.
struct SampleError {
  std::string text;
};

class Sample {
 public:
  // Runs the compiled-in scripts; throws SampleError.
  static std::shared_ptr<const Sample> load();
  // Runs one script (UTF-8) on this database; throws SampleError.
  void run(std::string_view name, std::string_view utf8);

  const Table* table(std::string_view name) const;
  // The password of a login of the sample's server; nothing for a user
  // without one.
  std::optional<std::string> password(std::string_view user) const;
  bool roleGrantedTo(std::string_view role, std::string_view user) const;
  // Whether `user`, under `role` (empty for none), may read `table`.
  bool maySelect(std::string_view table, std::string_view user, std::string_view role) const;

 private:
  void statement(Tokens& t);
  void createTable(Tokens& t);
  void insert(Tokens& t);
  void grant(Tokens& t);

  std::vector<Table> tables_;
  std::map<std::string, std::string, std::less<>> logins_;
  std::set<std::string, std::less<>> roles_;
  std::set<std::pair<std::string, std::string>> members_;  // role, user
  std::set<std::pair<std::string, std::string>> grants_;   // table, user, role or PUBLIC
};

// A literal: a number (with its sign), a string or NULL. False, with
// nothing read, when the next token starts none.
bool readLiteral(Tokens& t, Value& out);

// A value given for a column, in the column's own type, as an INSERT stores
// it; raises the server's errors (conversion, range, truncation, null).
Value assign(const Column& c, const Value& v);

}  // namespace fakefb
