#pragma once
// File names travel through the program as UTF-8 text. A filesystem path made
// from a plain std::string would read it in the Windows code page, so every
// file the program opens goes through these two.
#include <filesystem>
#include <string>
#include <string_view>

namespace tw {

inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8FromPath(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace tw
