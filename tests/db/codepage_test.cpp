/*
 * Tests fromWin1251 and toWin1251, the data layer's own Windows-1251 converters. It checks single
 * bytes in both directions, the whole byte range against Qt's codec where Qt has one, and a round
 * trip of mixed Russian text.
 */
#include "db/codepage.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <QStringDecoder>
#endif

namespace tw::db {
namespace {

TEST(Win1251, DecodesTheRussianLettersAndSigns) {
  struct Case {
    unsigned char byte;
    char16_t text;
  };
  const Case cases[] = {{0x41, u'A'}, {0xC0, u'А'}, {0xDF, u'Я'},      {0xE0, u'а'}, {0xFF, u'я'},
                        {0xA8, u'Ё'}, {0xB8, u'ё'}, {0xB9, u'№'},      {0xAB, u'«'}, {0xBB, u'»'},
                        {0x97, u'—'}, {0x88, u'€'}, {0xA0, u'\u00A0'}, {0x00, u'\0'}};
  for (const Case& c : cases) {
    // Each case is checked in both directions: the byte must decode to exactly its one character,
    // and that character must encode back to the same byte. This includes the zero byte and the
    // no-break space.
    const char byte = static_cast<char>(c.byte);
    EXPECT_EQ(fromWin1251(&byte, 1), QString(QChar(c.text))) << int(c.byte);
    EXPECT_EQ(toWin1251(QString(QChar(c.text))), QByteArray(&byte, 1)) << int(c.byte);
  }
}

#ifndef _WIN32
// Off Windows, Qt's decoder knows this code page, so bytes 1 to 255 are compared against it. Byte
// 0 is left out so that a length of -1, which reads up to the zero QByteArray keeps after its
// data, covers the same bytes.
TEST(Win1251, DecodesEveryByteAsThePlatformCodecDoes) {
  QByteArray all;
  for (int b = 1; b < 256; ++b) all.append(static_cast<char>(b));
  QStringDecoder codec("windows-1251");
  EXPECT_EQ(fromWin1251(all.constData(), all.size()), codec.decode(all));
  EXPECT_EQ(fromWin1251(all.constData(), -1), codec.decode(all));
}
#endif

TEST(Win1251, RoundTripsRussianText) {
  const QString text = QStringLiteral("Цех № 1 механообработки «Ёлка» — ёж");
  const QByteArray bytes = toWin1251(text);
  // One byte per character: every letter and sign in the text has a single-byte code.
  EXPECT_EQ(bytes.size(), text.size());
  EXPECT_EQ(fromWin1251(bytes.constData(), bytes.size()), text);
  // Empty input gives empty output in both directions.
  EXPECT_EQ(fromWin1251("", 0), QString());
  EXPECT_EQ(toWin1251(QString()), QByteArray());
}

}  // namespace
}  // namespace tw::db
