#include "codepage.h"

#include <array>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <QStringDecoder>
#include <QStringEncoder>
#endif

namespace tw::db {

namespace {

// Every text of every fetched row comes through here: one table lookup per
// byte instead of a codec set up per value. The table is taken from the
// platform's own codec, once.
// Qt knows the code page only through ICU, as "windows-1251"; Qt on Windows
// is built without ICU, and there the system's own code page 1251 serves.
#ifdef _WIN32
constexpr UINT kCodePage = 1251;
#endif

const std::array<char16_t, 256>& win1251Table() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
#ifndef _WIN32
    QStringDecoder dec("windows-1251");
#endif
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
#ifdef _WIN32
      wchar_t one = 0;
      const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, &byte, 1, &one, 1);
      t[static_cast<std::size_t>(b)] = n == 1 ? static_cast<char16_t>(one) : u'\uFFFD';
#else
      const QString one = dec.decode(QByteArrayView(&byte, 1));
      t[static_cast<std::size_t>(b)] = one.size() == 1 ? one.at(0).unicode() : u'\uFFFD';
#endif
    }
    return t;
  }();
  return table;
}

}  // namespace

QByteArray toWin1251(const QString& s) {
#ifdef _WIN32
  if (s.isEmpty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(s.utf16());
  const int length = static_cast<int>(s.size());
  const int n = WideCharToMultiByte(kCodePage, 0, wide, length, nullptr, 0, nullptr, nullptr);
  QByteArray out(n, Qt::Uninitialized);
  WideCharToMultiByte(kCodePage, 0, wide, length, out.data(), n, nullptr, nullptr);
  return out;
#else
  QStringEncoder enc("windows-1251");
  return enc.encode(s);
#endif
}

QString fromWin1251(const char* data, qsizetype size) {
  if (size < 0) size = static_cast<qsizetype>(std::strlen(data));
  const auto& table = win1251Table();
  QString out(size, Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < size; ++i) dst[i] = QChar(table[static_cast<unsigned char>(data[i])]);
  return out;
}

}  // namespace tw::db
