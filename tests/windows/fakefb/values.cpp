/*
 * Converts the in-memory database's values as the server does: among whole numbers, doubles, text
 * and dialect-1 timestamps, plus UTF-8 to Windows-1251. Dates are day counts from 1.1.1970 moved
 * by kIscEpoch, so decodeDate undoes encodeDate. parseTimestamp reads a date field by field with
 * digits and checks it with validDate, then reads an optional time in 1/10000 s. The to*
 * conversions branch on the variant's alternative and parse text with parseNumber or
 * parseTimestamp. When a value cannot be converted they raise the server's errors through
 * ErrorVector instead of returning.
 */
#include "values.h"

#include <windows.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "status.h"

namespace fakefb {

namespace {

// Days from 1.1.1970 of a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Moves January and February to the end of the previous year, so the leap day is the last day of
  // a shifted year. Trace for 1.1.1970: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
  // 4*146097+135080-719468 gives 0.
  y -= m <= 2;
  // Floors the division for negative years so that yoe stays in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the shifted year, with March as month 0: for m=1, (153*10+2)/5 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// 17.11.1858, ISC_DATE's day 0, counted from 1.1.1970.
constexpr std::int64_t kIscEpoch = -40587;

// [[noreturn]] lets the to* functions end on this call without a return value.
[[noreturn]] void conversionError(const std::string& text) {
  ErrorVector(isc_convert_error).str(text).raise();
}

[[noreturn]] void outOfRange() {
  ErrorVector(isc_arith_except).gds(isc_numeric_out_of_range).raise();
}

// Strips spaces and tabs from the front, but only spaces from the end, through trimEnd.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return trimEnd(s);
}

// A number written as text: a whole one when it is one, else a double.
std::optional<Value> parseNumber(std::string_view text) {
  const std::string_view s = trim(text);
  if (s.empty()) return std::nullopt;
  std::int64_t i = 0;
  const char* end = s.data() + s.size();
  // std::from_chars takes no leading '+', so it is skipped here.
  const char* from = s.front() == '+' ? s.data() + 1 : s.data();
  // A whole number wins only when every character is used, so "1.5" and "1e3" fall through to the
  // double parse.
  if (auto r = std::from_chars(from, end, i); r.ec == std::errc() && r.ptr == end) return Value(i);
  double d = 0;
  if (auto r = std::from_chars(from, end, d, std::chars_format::general);
      r.ec == std::errc() && r.ptr == end)
    return Value(d);
  return std::nullopt;
}

// Reads at most `most` digits from pos and moves pos past them. With no digit it returns ~0u,
// which a value of at most four digits (9999) can never equal.
unsigned digits(std::string_view s, size_t& pos, size_t most) {
  unsigned n = 0;
  size_t k = 0;
  while (pos < s.size() && k < most && s[pos] >= '0' && s[pos] <= '9') {
    n = n * 10 + static_cast<unsigned>(s[pos] - '0');
    ++pos;
    ++k;
  }
  return k == 0 ? ~0u : n;
}

bool validDate(int y, unsigned m, unsigned d) {
  static constexpr std::array<unsigned, 12> kDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // kDays allows 29 for February, and the leap test below narrows that: 29.2.1900 fails and
  // 29.2.2000 passes.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m != 2 || d <= 28 || leap;
}

}  // namespace

std::int32_t encodeDate(int year, unsigned month, unsigned day) {
  return static_cast<std::int32_t>(daysFromCivil(year, month, day) - kIscEpoch);
}

void decodeDate(std::int32_t date, int& year, unsigned& month, unsigned& day) {
  // Inverse of daysFromCivil. Trace for date 0: z 678881, era 4, doe 94493, yoe 258, doy 261, mp
  // 8, which gives day 17, month 11 and year 1858.
  const std::int64_t z = date + kIscEpoch + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

std::optional<Timestamp> parseTimestamp(std::string_view text) {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::string_view s = trim(text);
  size_t pos = 0;
  // aLen is the count of leading digits, because trim removed any leading blanks and pos started
  // at 0.
  const unsigned a = digits(s, pos, 4);
  if (a == ~0u || pos >= s.size()) return std::nullopt;
  const size_t aLen = pos;
  const char sep = s[pos++];
  if (sep != '-' && sep != '.' && sep != '/') return std::nullopt;
  unsigned b = 0;
  // A month name is tried only in the middle field; its three letters are compared case-blind.
  if (pos + 3 <= s.size() && std::isalpha(static_cast<unsigned char>(s[pos]))) {
    std::string mon(s.substr(pos, 3));
    for (char& c : mon) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (unsigned m = 0; m < 12 && b == 0; ++m)
      if (mon == kMonths[m]) b = m + 1;
    if (b == 0) return std::nullopt;
    pos += 3;
  } else {
    b = digits(s, pos, 2);
  }
  if (b == ~0u || pos >= s.size() || s[pos++] != sep) return std::nullopt;
  const unsigned c = digits(s, pos, 4);
  if (c == ~0u) return std::nullopt;
  int y;
  unsigned m, d;
  // Picks the field order. "2023-03-14" has a 4-digit first field and '-', so it is
  // year-month-day. "03/14/2023" is month/day/year. "14-MAR-2023" has aLen 2 and is
  // day-month-year.
  if (sep == '-' && aLen == 4) {
    y = static_cast<int>(a), m = b, d = c;  // 2023-03-14
  } else if (sep == '/') {
    y = static_cast<int>(c), m = a, d = b;  // 03/14/2023
  } else {
    y = static_cast<int>(c), m = b, d = a;  // 14-MAR-2023, 14.03.2023
  }
  if (!validDate(y, m, d)) return std::nullopt;
  Timestamp ts{encodeDate(y, m, d), 0};
  if (pos == s.size()) return ts;
  if (s[pos] != ' ' && s[pos] != 'T') return std::nullopt;
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) ++pos;
  const unsigned hh = digits(s, pos, 2);
  if (hh == ~0u || hh > 23 || pos >= s.size() || s[pos++] != ':') return std::nullopt;
  const unsigned mm = digits(s, pos, 2);
  if (mm == ~0u || mm > 59) return std::nullopt;
  unsigned ss = 0, frac = 0;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    ss = digits(s, pos, 2);
    if (ss == ~0u || ss > 59) return std::nullopt;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      const size_t from = pos;
      frac = digits(s, pos, 4);
      if (frac == ~0u) return std::nullopt;
      // Pads the fraction to four digits: ".5" gives 5000 and ".25" gives 2500.
      for (size_t k = pos - from; k < 4; ++k) frac *= 10;
    }
  }
  if (pos != s.size()) return std::nullopt;
  // "10:30:00" gives (630*60+0)*10000 = 378000000.
  ts.time = ((hh * 60 + mm) * 60 + ss) * 10000 + frac;
  return ts;
}

std::string formatTimestamp(const Timestamp& ts) {
  int y;
  unsigned m, d;
  decodeDate(ts.date, y, m, d);
  // ts.time % 10000 is written as the fraction. 378000000 gives secs 37800, which prints
  // "10:30:00.0000".
  const unsigned secs = ts.time / 10000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u.%04u", y, m, d, secs / 3600,
                secs / 60 % 60, secs % 60, ts.time % 10000);
  return buf;
}

std::int64_t toInteger(const Value& v, int scale, std::int64_t min, std::int64_t max) {
  // A negative scale is a count of decimals: with scale -2, "12.345" becomes 1234.5 and rounds
  // away from zero to 1235.
  const double factor = std::pow(10.0, -scale);
  auto fit = [&](double d) {
    const double r = std::round(d * factor);
    // Written as a negated range test so that a NaN also counts as out of range.
    if (!(r >= static_cast<double>(min) && r <= static_cast<double>(max))) outOfRange();
    return static_cast<std::int64_t>(r);
  };
  if (const auto* i = std::get_if<std::int64_t>(&v)) {
    // Whole numbers at scale 0 are compared exactly; going through double would lose digits above
    // 2^53.
    if (scale == 0) {
      if (*i < min || *i > max) outOfRange();
      return *i;
    }
    return fit(static_cast<double>(*i));
  }
  if (const auto* d = std::get_if<double>(&v)) return fit(*d);
  if (const auto* s = std::get_if<std::string>(&v)) {
    const auto n = parseNumber(*s);
    if (!n) conversionError(*s);
    // Parsed text goes through the same checks as a number given directly.
    return toInteger(*n, scale, min, max);
  }
  // Null and timestamps end here, with their text (empty for a null) in the error.
  conversionError(toText(v));
}

double toDouble(const Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) {
    const auto n = parseNumber(*s);
    if (!n) conversionError(*s);
    return toDouble(*n);
  }
  conversionError(toText(v));
}

Timestamp toTimestamp(const Value& v) {
  if (const auto* ts = std::get_if<Timestamp>(&v)) return *ts;
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (auto ts = parseTimestamp(*s)) return *ts;
    conversionError(*s);
  }
  conversionError(toText(v));
}

std::string toText(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[64];
    // to_chars without a precision writes the shortest text that reads back as the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, r.ptr);
  }
  if (const auto* ts = std::get_if<Timestamp>(&v)) return formatTimestamp(*ts);
  // A null gives empty text.
  return {};
}

std::string_view trimEnd(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::strong_ordering compareSame(const Value& a, const Value& b) {
  // Different kinds order by their index in Value, which puts nulls first.
  if (a.index() != b.index()) return a.index() <=> b.index();
  if (const auto* s = std::get_if<std::string>(&a))
    return trimEnd(*s).compare(trimEnd(std::get<std::string>(b))) <=> 0;
  if (const auto* d = std::get_if<double>(&a)) {
    const double e = std::get<double>(b);
    // Two doubles that are neither less nor greater count as equal.
    return *d < e ? std::strong_ordering::less
                  : (*d > e ? std::strong_ordering::greater : std::strong_ordering::equal);
  }
  if (const auto* i = std::get_if<std::int64_t>(&a)) return *i <=> std::get<std::int64_t>(b);
  if (const auto* ts = std::get_if<Timestamp>(&a)) return *ts <=> std::get<Timestamp>(b);
  return std::strong_ordering::equal;  // two nulls
}

std::optional<std::string> toCp1251(std::string_view utf8) {
  // A zero length makes the size queries below return 0, which would read as failure, so empty
  // text returns early.
  if (utf8.empty()) return std::string();
  const int n = static_cast<int>(utf8.size());
  // First call only sizes the result; MB_ERR_INVALID_CHARS makes malformed UTF-8 return 0.
  const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, w.data(), wide);
  BOOL lost = FALSE;
  // WC_NO_BEST_FIT_CHARS and the `lost` flag reject a character without an exact Windows-1251
  // code, instead of letting it turn into a look-alike or '?'.
  const int bytes =
      WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, w.data(), wide, nullptr, 0, nullptr, &lost);
  if (bytes <= 0 || lost) return std::nullopt;
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, w.data(), wide, out.data(), bytes, nullptr,
                      nullptr);
  return out;
}

}  // namespace fakefb
