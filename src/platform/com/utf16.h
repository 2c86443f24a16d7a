#pragma once
// UTF-8 (our texts) to UTF-16 (what crosses COM as BSTR) and back. Portable,
// so that it is tested everywhere; malformed input becomes U+FFFD rather than
// being dropped or read past its end.
#include <string>
#include <string_view>

namespace tw::com {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace tw::com
