/*
 * Checks UTF-8 and UTF-16 conversion in both directions: valid text, including characters outside
 * the basic plane, survives a round trip, and malformed input becomes replacement characters
 * instead of failing.
 */
#include "platform/com/utf16.h"

#include <gtest/gtest.h>

namespace tw::com {
namespace {

TEST(Utf16, RoundTripsKeepEveryCharacter) {
  const char* cases[] = {
      "",
      "plain ASCII \"quoted\"",
      "Событие.12",
      "Изменить событие...",
      "\xF0\x9F\x93\x85 non-BMP \xF0\x90\x8D\x88",  // a calendar and a Gothic letter
      "mixed: ё\tЁ\n\xE2\x82\xAC",
  };
  for (const char* c : cases) EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(c)), c) << c;
  // A four-byte sequence becomes two UTF-16 units, a surrogate pair.
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x93\x85"), (std::u16string{0xD83D, 0xDCC5}));
  EXPECT_EQ(utf8ToUtf16("Ж"), std::u16string(u"Ж"));
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  // Each byte that cannot start or continue a valid sequence yields its own replacement, so a
  // rejected three-byte sequence gives three.
  const Case cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},                                      // not a lead byte
      {"\xD0", u"\uFFFD"},                                // cut short at the end
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong "/"
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.in), c.out) << c.in;
  // A lone high surrogate at the end becomes EF BF BD, the UTF-8 form of U+FFFD.
  EXPECT_EQ(utf16ToUtf8(std::u16string{u'x', 0xD800}), "x\xEF\xBF\xBD");
  EXPECT_EQ(utf16ToUtf8(std::u16string{0xDC00, u'y'}), "\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace tw::com
