#pragma once
// The one kind of statement the stand-in serves:
//   SELECT * | column [[AS] alias], ... FROM table
//     [WHERE column = literal | ?] [ORDER BY column | position [ASC | DESC], ...]
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sample.h"

namespace fakefb {

struct Select {
  const Table* table = nullptr;
  struct Output {
    std::size_t column;
    std::string alias;
  };
  std::vector<Output> outputs;
  struct Where {
    std::size_t column;
    bool parameter = false;  // "?": the value comes with the input message
    Value literal;
  };
  std::optional<Where> where;
  struct Order {
    std::size_t column;
    bool descending = false;
  };
  std::vector<Order> order;
};

// Reads `sql` (in the connection's character set) and finds its names in
// `db`. Raises the server's errors: Token unknown or Unexpected end of
// command for what the stand-in does not read, Table unknown, Column
// unknown, and "attempted update on read-only database" for a statement
// that would write.
Select parseSelect(const Sample& db, std::string_view sql, unsigned dialect);

// The rows that match, in the order asked for; `parameter` is the value of
// "?". Raises the server's conversion errors for a value that cannot be
// compared with the column.
std::vector<const Row*> selectRows(const Select& s, const Value& parameter);

}  // namespace fakefb
