#include "zam.h"

#include <QCoreApplication>
#include <variant>

#include "db/query.h"
#include "db/unit_dm.h"
#include "platform/error.h"
#include "db/warnings.h"

namespace tw {

TZam* Zam = nullptr;

namespace {

// Blanks and control characters (codes 0 to 32) off both ends.
QString trimControls(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b);
}

void tenUnlessPositive(TZam& z) {
  if (z.Z40 <= 0) z.Z40 = 10;
}

void trimFontName(TZam& z) {
  z.FONTNAME = trimControls(z.FONTNAME);
}

// The row's columns in the order they are read. A column that cannot be read
// stops the load; those before it keep what they read. `mend`, where there is
// one, corrects the value as soon as it is read.
template <class T>
using Member = T TZam::*;
struct Column {
  const char* name;
  std::variant<Member<double>, Member<std::int32_t>, Member<std::uint8_t>, Member<std::uint16_t>,
               Member<QString>, Member<QDateTime>>
      member;
  void (*mend)(TZam&) = nullptr;
};

// clang-format off
const Column kColumns[] = {
    {"KEYGIP", &TZam::KEYGIP}, {"KEYZN", &TZam::KEYZN}, {"ATABNMB", &TZam::ATABNMB},
    {"USER_ROLE", &TZam::USER_ROLE}, {"Z1", &TZam::Z1}, {"Z2", &TZam::Z2}, {"Z3", &TZam::Z3},
    {"Z4", &TZam::Z4}, {"Z5", &TZam::Z5}, {"Z6", &TZam::Z6}, {"Z7", &TZam::Z7}, {"Z8", &TZam::Z8},
    {"Z9", &TZam::Z9}, {"Z10", &TZam::Z10}, {"Z11", &TZam::Z11}, {"Z12", &TZam::Z12},
    {"Z13", &TZam::Z13}, {"Z14", &TZam::Z14}, {"Z15", &TZam::Z15}, {"Z16", &TZam::Z16},
    {"Z17", &TZam::Z17}, {"Z18", &TZam::Z18}, {"Z19", &TZam::Z19}, {"Z20", &TZam::Z20},
    {"Z21", &TZam::Z21}, {"Z22", &TZam::Z22}, {"Z23", &TZam::Z23}, {"Z24", &TZam::Z24},
    {"Z25", &TZam::Z25}, {"Z26", &TZam::Z26}, {"Z27", &TZam::Z27}, {"Z28", &TZam::Z28},
    {"Z29", &TZam::Z29}, {"Z30", &TZam::Z30}, {"Z31", &TZam::Z31}, {"Z32", &TZam::Z32},
    {"Z33", &TZam::Z33}, {"Z34", &TZam::Z34}, {"Z35", &TZam::Z35}, {"Z36", &TZam::Z36},
    {"Z37", &TZam::Z37}, {"Z38", &TZam::Z38}, {"Z39", &TZam::Z39}, {"POLDEN", &TZam::POLDEN},
    {"Z40", &TZam::Z40, tenUnlessPositive}, {"Z42", &TZam::Z42}, {"Z44", &TZam::Z44},
    {"Z45", &TZam::Z45}, {"Z46", &TZam::Z46}, {"Z47", &TZam::Z47}, {"Z48", &TZam::Z48},
    {"Z43", &TZam::Z43}, {"Z49", &TZam::Z49}, {"Z50", &TZam::Z50}, {"Z51", &TZam::Z51},
    {"SFN", &TZam::SFN}, {"A0", &TZam::A0}, {"A1", &TZam::A1}, {"A20", &TZam::A20},
    {"A21", &TZam::A21}, {"A22", &TZam::A22}, {"A2", &TZam::A2}, {"A3", &TZam::A3},
    {"A4", &TZam::A4}, {"A7", &TZam::A7}, {"A9", &TZam::A9}, {"A8", &TZam::A8}, {"A24", &TZam::A24},
    {"A5", &TZam::A5}, {"A6", &TZam::A6}, {"A19", &TZam::A19}, {"DATETSH", &TZam::DATETSH},
    {"FONTNAME", &TZam::FONTNAME, trimFontName}, {"STRANA", &TZam::STRANA}};
// clang-format on

// Each field as its type reads: flags are the low byte of the column's integer.
void read(const db::Query& q, const char* name, double& v) {
  v = q.asDouble(QLatin1String(name));
}
void read(const db::Query& q, const char* name, std::int32_t& v) {
  v = static_cast<std::int32_t>(q.asInteger(QLatin1String(name)));
}
void read(const db::Query& q, const char* name, std::uint8_t& v) {
  v = static_cast<std::uint8_t>(q.asInteger(QLatin1String(name)) & 0xFF);
}
void read(const db::Query& q, const char* name, std::uint16_t& v) {
  v = static_cast<std::uint16_t>(q.asInteger(QLatin1String(name)) & 0xFFFF);
}
void read(const db::Query& q, const char* name, QString& v) {
  v = q.asString(QLatin1String(name));
}
void read(const db::Query& q, const char* name, QDateTime& v) {
  v = q.asDateTime(QLatin1String(name));
}

}  // namespace

TZam::TZam() : DATETSH(db::zeroDateTime()), Z49(db::zeroDateTime()) {}

void TZam::Load() {
  if (!dmMAIN) throw Error(errkind::kDatabase, "Database is not connected");
  // Freed on every path with the object.
  db::Query q(dmMAIN->pFIBDatabase1);
  q.close();
  // The name is bound, not pasted: a double quote in it must not change the query.
  q.setSql(QStringLiteral("SELECT * FROM ZAM WHERE USERNAME = ?"));
  q.bind(0, dmMAIN->pFIBDatabase1.userName());
  q.open();
  if (q.isEmpty())
    warnings().warn(
        WarningLevel::Plain, QCoreApplication::applicationName(),
        QStringLiteral(
            "Для данного пользователя нет соответствующей записи в таблице ZAM (правах) !"
            "\n\rВозможны серьезные нарушения в работе программы !"));

  for (const Column& c : kColumns) {
    std::visit([&](auto member) { read(q, c.name, this->*member); }, c.member);
    if (c.mend) c.mend(*this);
  }
  q.close();

  if (KEYGIP > 0) {
    q.setSql(QStringLiteral("SELECT G1 FROM GIP WHERE GIPKEY = %1").arg(KEYGIP));
    q.open();
    GipG1 = q.asString(0);
    q.close();
  }
  if (KEYZN > 0) {
    q.setSql(QStringLiteral("SELECT ZO1 FROM ZN WHERE ZNKOD = %1").arg(KEYZN));
    q.open();
    ZnZO1 = q.asString(0);
    q.close();
  }
}

}  // namespace tw
