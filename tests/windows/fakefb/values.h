#pragma once
// Values of the in-memory database and their conversions, as the server
// converts between a column's type and what a statement or message gives.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace fakefb {

// Dialect 1 keeps a date and a time in every DATE: ISC_DATE and ISC_TIME.
struct Timestamp {
  std::int32_t date = 0;   // days from 17.11.1858
  std::uint32_t time = 0;  // 1/10000 s from midnight
  auto operator<=>(const Timestamp&) const = default;
};

// Null, a whole number, a floating one, text (Windows-1251 bytes as stored),
// or a date and time.
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Timestamp>;

inline bool isNull(const Value& v) {
  return std::holds_alternative<std::monostate>(v);
}

// ISC_DATE from a calendar date and back; the same as IUtil's.
std::int32_t encodeDate(int year, unsigned month, unsigned day);
void decodeDate(std::int32_t date, int& year, unsigned& month, unsigned& day);

// The forms dialect 1 reads: "14-MAR-2023 10:30:00", "2023-03-14 10:30",
// "14.03.2023", "03/14/2023"; nothing for any other text.
std::optional<Timestamp> parseTimestamp(std::string_view text);
// As the server writes a timestamp as text: "2023-03-14 10:30:00.0000".
std::string formatTimestamp(const Timestamp& ts);

// The conversions the server makes, with its errors (conversion error from
// string, numeric value out of range) raised as ErrorVector does.
std::int64_t toInteger(const Value& v, int scale, std::int64_t min, std::int64_t max);
double toDouble(const Value& v);
Timestamp toTimestamp(const Value& v);
std::string toText(const Value& v);

// Text without the blanks at its end: CHAR's padding, and the server
// compares texts as if the shorter were padded.
std::string_view trimEnd(std::string_view s);

// Compares two values of one kind (nulls first); for sorting.
std::strong_ordering compareSame(const Value& a, const Value& b);

// UTF-8 to Windows-1251; nothing when a character has no code there.
std::optional<std::string> toCp1251(std::string_view utf8);

}  // namespace fakefb
