/*
 * Builds a QFont from a family name, a pixel height and a style. For the three families handled it
 * lists substitutes after the requested one, so Qt uses the first that is installed.
 */
#include "vclfont.h"

#include <QStringList>

namespace tw {

QFont vclFont(const QString& family, int pixelHeight, FontStyle style) {
  QStringList families{family};
  if (family == QLatin1String("Courier New"))
    families << QStringLiteral("Liberation Mono") << QStringLiteral("Nimbus Mono PS")
             << QStringLiteral("DejaVu Sans Mono");
  else if (family == QLatin1String("MS Sans Serif"))
    families << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Arial")
             << QStringLiteral("Liberation Sans") << QStringLiteral("Nimbus Sans")
             << QStringLiteral("DejaVu Sans");
  else if (family == QLatin1String("Tahoma"))
    families << QStringLiteral("Verdana") << QStringLiteral("DejaVu Sans");
  QFont f;
  f.setFamilies(families);
  // A pixel size rather than a point size keeps text the same pixel height at any screen DPI.
  f.setPixelSize(pixelHeight);
  f.setBold(style.bold);
  f.setItalic(style.italic);
  f.setUnderline(style.underline);
  return f;
}

}  // namespace tw
