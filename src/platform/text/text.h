#pragma once
// Small text helpers shared by the Qt-free code.
#include <string_view>

namespace tw {

// Equal but for the case of ASCII letters; other bytes (UTF-8 included) compare
// exactly, as the drawing application compares member and cell names.
constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace tw
