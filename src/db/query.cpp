/*
 * Runs one SQL statement through the Firebird client and turns its rows into Qt values.
 * Query::open hands over to Impl::open, which starts the transaction if needed and prepares the
 * statement. It records each output column's place in the row message as a Column, builds an input
 * message from the bound values, opens a cursor and fetches the first row. Fetched rows are kept
 * back to back in one byte buffer, rowSize bytes each, and `cur` indexes the current one, so a row
 * already fetched can be visited again without the server. A cell is read only when asked for:
 * decode turns its bytes into a QVariant, and asInteger, asDouble, asDateTime and asString convert
 * that further. close, setSql with new text, and a failed open all go through releaseAll.
 */
#include "query.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "database_impl.h"
#include "db/date_text.h"
#include "platform/automation/strtoint.h"
#include "platform/error.h"

namespace tw::db {

using namespace Firebird;

namespace {

// Firebird's ids of the character sets that matter here.
constexpr unsigned kNone = 0;
constexpr unsigned kOctets = 1;
constexpr unsigned kWin1251 = 52;

// Where one output column's value and null indicator sit inside a row message, with the column's
// type (nullable bit cleared), length and scale as the metadata reported them.
struct Column {
  QString name;
  unsigned type = 0;
  int subType = 0;
  unsigned length = 0;
  int scale = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
};

// memcpy reads a value at any offset of the message buffer with no alignment assumption.
template <typename T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// ISC_DATE counts days from 17.11.1858 (Julian day 2400001).
constexpr qint64 kIscDateBase = 2400001;

// ISC_TIME counts tenths of a millisecond, hence the division by 10: date 0 with time 36000000
// gives 17.11.1858 01:00:00.
QDateTime fromIsc(ISC_DATE date, ISC_TIME time) {
  const QDate d = QDate::fromJulianDay(kIscDateBase + date);
  const QTime t = QTime(0, 0).addMSecs(static_cast<int>(time / 10));
  return QDateTime(d, t);
}

// The inverse of fromIsc: 12:00 is 43200000 ms, sent as 432000000.
void toIsc(const QDateTime& dt, ISC_DATE& date, ISC_TIME& time) {
  date = static_cast<ISC_DATE>(dt.date().toJulianDay() - kIscDateBase);
  time = static_cast<ISC_TIME>(dt.time().msecsSinceStartOfDay()) * 10;
}

// A negative scale gives the factor that turns a stored integer into its value: scale -2 gives
// 0.01.
double pow10(int scale) {
  return std::pow(10.0, scale);
}

// The type a bound value goes to the server as.
enum class WireType { Int64, Double, Timestamp, Text };

// Any type not listed here, a QString among them, is sent as text.
WireType wireType(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
      return WireType::Int64;
    case QMetaType::Double:
    case QMetaType::Float:
      return WireType::Double;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
      return WireType::Timestamp;
    default:
      return WireType::Text;
  }
}

[[noreturn]] void convertError(const QString& text, const char* what) {
  throw Error(
      errkind::kConvert,
      QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)).toStdString());
}

}  // namespace

// Day zero of the day-count numbers that asDouble and asDateTime convert to and from; a NULL read
// as a date also gives this.
QDateTime zeroDateTime() {
  return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

struct Query::Impl {
  Database* db = nullptr;
  Transaction* tr = nullptr;
  QString sql;
  std::vector<QVariant> params;

  IStatement* stmt = nullptr;
  IResultSet* rs = nullptr;
  IMessageMetadata* outMeta = nullptr;
  std::vector<Column> cols;
  unsigned rowSize = 0;
  // A pointer into this buffer is good only until the next fetch, which may reallocate it.
  std::vector<unsigned char> rows;  // every fetched row's message, back to back
  // Rows fetched so far; rows after these are still on the server or do not exist.
  int nRows = 0;
  // False only between a successful open and the fetch that sees the end of the rows.
  bool serverDone = true;
  bool isOpen = false;
  // -1 while there is no current row.
  int cur = -1;
  bool eof = true;

  const unsigned char* row(int r) const { return rows.data() + static_cast<size_t>(r) * rowSize; }

  // Fetches up to n rows into the cache; returns how many came.
  int fetch(int n) {
    // Each row is fetched straight into the next free slot; the buffer doubles when short, e.g.
    // rowSize 100 with 4 rows in a 400-byte buffer needs 500 bytes and grows to 800. Once the
    // server is done the cursor is released but the cached rows stay readable.
    int got = 0;
    fb::Status st;
    while (got < n && !serverDone) {
      const size_t need = static_cast<size_t>(nRows + 1) * rowSize;
      if (rows.size() < need) rows.resize(std::max(need, rows.size() * 2));
      const int r = rs->fetchNext(&st, rows.data() + static_cast<size_t>(nRows) * rowSize);
      if (r == IStatus::RESULT_OK) {
        ++nRows;
        ++got;
      } else if (r == IStatus::RESULT_NO_DATA) {
        serverDone = true;
      } else {
        // An error while fetching is an error, never the end of the rows.
        st.check();
        // Reached only when the fetch failed but the status holds no error, so the failure is
        // still reported.
        throw Error(errkind::kDatabase, "Fetch failed");
      }
    }
    if (serverDone) releaseCursor();
    return got;
  }

  // A successful close also releases the interface, so release is called only when close failed;
  // either way rs is cleared.
  void releaseCursor() {
    if (rs) {
      fb::Status st;
      rs->close(&st);
      if (st.failed()) rs->release();
      rs = nullptr;
    }
  }

  // Returns to the state before open; sql and the bound values are kept, so the query can be
  // opened again.
  void releaseAll() {
    releaseCursor();
    if (outMeta) {
      outMeta->release();
      outMeta = nullptr;
    }
    if (stmt) {
      fb::Status st;
      stmt->free(&st);
      if (st.failed()) stmt->release();
      stmt = nullptr;
    }
    cols.clear();
    rows.clear();
    rows.shrink_to_fit();
    nRows = 0;
    rowSize = 0;
    serverDone = true;
    isOpen = false;
    cur = -1;
    eof = true;
  }

  // An exact name wins over a case-insensitive match, and the first column wins among equals: with
  // columns "ID" and "id", "id" finds 1 and "Id" finds 0.
  int column(const QString& name) const {
    for (size_t i = 0; i < cols.size(); ++i)
      if (cols[i].name == name) return static_cast<int>(i);
    for (size_t i = 0; i < cols.size(); ++i)
      if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
  }

  int columnOrThrow(const QString& name) const {
    const int c = column(name);
    if (c < 0)
      throw Error(errkind::kDatabase,
                  QStringLiteral("Field \"%1\" not found").arg(name).toStdString());
    return c;
  }

  void checkColumn(int c) const {
    if (c < 0 || c >= static_cast<int>(cols.size()))
      throw Error(errkind::kDatabase,
                  QStringLiteral("Field index %1 out of range").arg(c).toStdString());
  }

  // The cell's bytes, or nullptr for a null or no such row.
  const unsigned char* cell(int r, int c) const {
    // This covers cur == -1, so reading with no current row gives NULL rather than failing.
    if (r < 0 || r >= nRows) return nullptr;
    const unsigned char* p = row(r);
    const Column& col = cols[static_cast<size_t>(c)];
    // A nonzero null indicator marks NULL.
    if (load<short>(p + col.nullOffset) != 0) return nullptr;
    return p + col.offset;
  }

  // With scale -2 a stored 12345 decodes as the double 123.45; with scale 0 it stays a qint64.
  QVariant decode(int r, int c) const {
    const unsigned char* p = cell(r, c);
    if (!p) return {};
    const Column& col = cols[static_cast<size_t>(c)];
    auto scaled = [&](qint64 v) -> QVariant {
      if (col.scale < 0) return static_cast<double>(v) * pow10(col.scale);
      return v;
    };
    switch (col.type) {
      case SQL_TEXT: {
        // A CHAR value comes padded with blanks to the column's width; the
        // padding is the database's, not part of the value.
        qsizetype n = col.length;
        while (n > 0 && p[n - 1] == ' ') --n;
        return fb::fromWin1251(reinterpret_cast<const char*>(p), n);
      }
      case SQL_VARYING:
        // A VARCHAR cell is a 2-byte length followed by the bytes.
        return fb::fromWin1251(reinterpret_cast<const char*>(p + 2), load<unsigned short>(p));
      case SQL_SHORT:
        return scaled(load<ISC_SHORT>(p));
      case SQL_LONG:
        return scaled(load<ISC_LONG>(p));
      case SQL_INT64:
        return scaled(load<ISC_INT64>(p));
      case SQL_FLOAT:
        return static_cast<double>(load<float>(p));
      case SQL_DOUBLE:
      case SQL_D_FLOAT:
        return load<double>(p);
      case SQL_TIMESTAMP:
        return fromIsc(load<ISC_DATE>(p), load<ISC_TIME>(p + sizeof(ISC_DATE)));
      case SQL_TYPE_DATE:
        return fromIsc(load<ISC_DATE>(p), 0);
      // A time of day is placed on the zero date so that it converts like any other date and time.
      case SQL_TYPE_TIME: {
        const QTime t = QTime(0, 0).addMSecs(static_cast<int>(load<ISC_TIME>(p) / 10));
        return QDateTime(zeroDateTime().date(), t);
      }
      case SQL_BOOLEAN:
        return p[0] != 0;
      default:
        // A type not handled here reads as a text naming its type number instead of failing.
        return QStringLiteral("(unsupported type %1)").arg(col.type);
    }
  }

  bool isText(int c) const {
    const unsigned t = cols[static_cast<size_t>(c)].type;
    return t == SQL_TEXT || t == SQL_VARYING;
  }

  // NULL reads as 0 and a double is rounded half away from zero, so 2.5 gives 3 and -2.5 gives -3;
  // a date and time cannot be read as an integer.
  qint64 asInteger(int c) const {
    checkColumn(c);
    const QVariant v = decode(cur, c);
    if (v.isNull()) return 0;
    switch (v.typeId()) {
      case QMetaType::LongLong:
        return v.toLongLong();
      case QMetaType::Double:
        return std::llround(v.toDouble());
      case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
      case QMetaType::QString: {
        QString s = v.toString();
        if (cols[static_cast<size_t>(c)].type == SQL_TEXT) {
          while (s.endsWith(QLatin1Char(' '))) s.chop(1);
        }
        return tw::strToInt(s.toStdString());
      }
      default:
        convertError(v.toString(), "integer value");
    }
  }

  // A date and time reads as days since the zero date: 31.12.1899 12:00 gives 1.5.
  double asDouble(int c) const {
    checkColumn(c);
    const QVariant v = decode(cur, c);
    if (v.isNull()) return 0.0;
    switch (v.typeId()) {
      case QMetaType::LongLong:
        return static_cast<double>(v.toLongLong());
      case QMetaType::Double:
        return v.toDouble();
      case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
      case QMetaType::QDateTime:
        return static_cast<double>(zeroDateTime().msecsTo(v.toDateTime())) / 86400000.0;
      default: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok) convertError(v.toString(), "floating point value");
        return d;
      }
    }
  }

  // A number is taken as days since the zero date, so 1.5 gives 31.12.1899 12:00; NULL gives the
  // zero date and a text throws.
  QDateTime asDateTime(int c) const {
    checkColumn(c);
    const QVariant v = decode(cur, c);
    if (v.isNull()) return zeroDateTime();
    switch (v.typeId()) {
      case QMetaType::QDateTime:
        return v.toDateTime();
      case QMetaType::LongLong:
      case QMetaType::Double:
        return zeroDateTime().addMSecs(
            static_cast<qint64>(std::llround(v.toDouble() * 86400000.0)));
      default:
        convertError(v.toString(), "date and time");
    }
  }

  // A double keeps 15 significant digits, so 0.1 reads as "0.1" and 1e20 as "1e+20".
  QString asString(int c) const {
    checkColumn(c);
    const QVariant v = decode(cur, c);
    if (v.isNull()) return {};
    switch (v.typeId()) {
      case QMetaType::QDateTime:
        return dateText(v.toDateTime());
      case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
      case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
      default:
        return v.toString();
    }
  }

  // The input message for the bound parameters, in types of our choosing:
  // the server converts them to the parameters' own types.
  struct Input {
    IMessageMetadata* meta = nullptr;
    std::vector<unsigned char> buf;
    // Releases the built layout on any exit, a throw from openCursor included.
    ~Input() {
      if (meta) meta->release();
    }
  };

  // The value bound to parameter `i`; null when none is.
  QVariant param(unsigned i) const { return i < params.size() ? params[i] : QVariant(); }

  // Parameters beyond the bound values go as NULL, and bound values beyond the statement's
  // parameters are ignored. With no parameters in.meta stays null and the buffer empty, and open
  // passes nullptr.
  void buildInput(Input& in) {
    fb::Status st;
    IMessageMetadata* declared = stmt->getInputMetadata(&st);
    st.check();
    // Releases the declared metadata even when a later check throws.
    struct Rel {
      IMessageMetadata* m;
      ~Rel() { m->release(); }
    } relDeclared{declared};
    const unsigned n = declared->getCount(&st);
    st.check();
    if (n == 0) return;
    // Texts are converted once: their lengths go into the layout.
    std::vector<QByteArray> texts(n);
    for (unsigned i = 0; i < n; ++i)
      if (const QVariant v = param(i); !v.isNull() && wireType(v) == WireType::Text)
        texts[i] = fb::toWin1251(v.toString());
    in.meta = describeInput(*declared, n, texts);
    in.buf.assign(in.meta->getMessageLength(&st), 0);
    st.check();
    writeInput(in, n, texts);
  }

  // The input message's layout: the declared one, with each bound value's own type.
  IMessageMetadata* describeInput(IMessageMetadata& declared, unsigned n,
                                  const std::vector<QByteArray>& texts) const {
    fb::Status st;
    IMetadataBuilder* b = declared.getBuilder(&st);
    st.check();
    struct RelB {
      IMetadataBuilder* b;
      ~RelB() { b->release(); }
    } relB{b};
    for (unsigned i = 0; i < n; ++i) {
      const QVariant v = param(i);
      if (v.isNull()) continue;  // keeps its declared type, sent as NULL
      switch (wireType(v)) {
        case WireType::Int64:
          b->setType(&st, i, SQL_INT64);
          b->setLength(&st, i, sizeof(ISC_INT64));
          break;
        case WireType::Double:
          b->setType(&st, i, SQL_DOUBLE);
          b->setLength(&st, i, sizeof(double));
          break;
        case WireType::Timestamp:
          b->setType(&st, i, SQL_TIMESTAMP);
          b->setLength(&st, i, sizeof(ISC_TIMESTAMP));
          break;
        case WireType::Text:
          b->setType(&st, i, SQL_VARYING);
          // An empty text still gets a length of 1 in the layout, while its written length is 0.
          b->setLength(&st, i, static_cast<unsigned>(std::max<qsizetype>(texts[i].size(), 1)));
          // Text meant for a column without a character set goes as raw
          // bytes; any other is labelled Windows-1251 for the server to convert.
          if (const unsigned cs = declared.getCharSet(&st, i); cs != kNone && cs != kOctets)
            b->setCharSet(&st, i, kWin1251);
          break;
      }
      // Values go unscaled and without a subtype; the server converts them, e.g. an integer 5 into
      // a column scaled to two decimals as 5.00.
      b->setScale(&st, i, 0);
      b->setSubType(&st, i, 0);
      st.check();
    }
    IMessageMetadata* meta = b->getMetadata(&st);
    st.check();
    return meta;
  }

  // The bound values into the input message laid out by describeInput.
  void writeInput(Input& in, unsigned n, const std::vector<QByteArray>& texts) const {
    fb::Status st;
    for (unsigned i = 0; i < n; ++i) {
      const QVariant v = param(i);
      unsigned char* p = in.buf.data() + in.meta->getOffset(&st, i);
      unsigned char* nullp = in.buf.data() + in.meta->getNullOffset(&st, i);
      st.check();
      if (v.isNull()) {
        // -1 in the null indicator sends NULL; the value bytes are left as zeros.
        store<short>(nullp, -1);
        continue;
      }
      store<short>(nullp, 0);
      switch (wireType(v)) {
        case WireType::Int64:
          store<ISC_INT64>(p, v.toLongLong());
          break;
        case WireType::Double:
          store<double>(p, v.toDouble());
          break;
        case WireType::Timestamp: {
          ISC_DATE d;
          ISC_TIME t;
          toIsc(v.toDateTime(), d, t);
          store(p, d);
          store(p + sizeof d, t);
          break;
        }
        case WireType::Text:
          store<unsigned short>(p, static_cast<unsigned short>(texts[i].size()));
          std::memcpy(p + 2, texts[i].constData(), static_cast<size_t>(texts[i].size()));
          break;
      }
    }
  }

  // The 1 passed to prepare is the SQL dialect.
  void open() {
    if (!tr->active()) tr->start();
    IAttachment* att = db->impl().att;
    ITransaction* t = tr->impl().tr;
    fb::Status st;
    const QByteArray text = fb::toWin1251(sql);
    stmt = att->prepare(&st, t, static_cast<unsigned>(text.size()), text.constData(), 1,
                        IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    outMeta = stmt->getOutputMetadata(&st);
    st.check();
    const unsigned n = outMeta->getCount(&st);
    rowSize = outMeta->getMessageLength(&st);
    st.check();
    cols.resize(n);
    for (unsigned i = 0; i < n; ++i) {
      Column& c = cols[i];
      c.name = fb::fromWin1251(outMeta->getAlias(&st, i), -1);
      // The type's low bit marks a nullable column; clearing it lets the type compare with the
      // SQL_ constants, e.g. 449 becomes 448.
      c.type = outMeta->getType(&st, i) & ~1u;
      c.subType = outMeta->getSubType(&st, i);
      c.length = outMeta->getLength(&st, i);
      c.scale = outMeta->getScale(&st, i);
      c.offset = outMeta->getOffset(&st, i);
      c.nullOffset = outMeta->getNullOffset(&st, i);
      st.check();
    }
    Input in;
    buildInput(in);
    rs = stmt->openCursor(&st, t, in.meta, in.buf.empty() ? nullptr : in.buf.data(), outMeta, 0);
    st.check();
    serverDone = false;
    isOpen = true;
    // Fetching one row here makes eof, isEmpty and the first row's values right as soon as open
    // returns, with that row current.
    fetch(1);
    cur = nRows > 0 ? 0 : -1;
    eof = nRows == 0;
  }
};

// Runs under the database's default transaction.
Query::Query(Database& db) : Query(db, db.defaultTransaction()) {}

Query::Query(Database& db, Transaction& tr) : d_(std::make_unique<Impl>()) {
  d_->db = &db;
  d_->tr = &tr;
}

Query::~Query() {
  close();
}

// The same text keeps the query open and its bound values; new text closes it and drops them.
void Query::setSql(const QString& sql) {
  if (sql == d_->sql) return;
  close();
  d_->sql = sql;
  d_->params.clear();
}

QString Query::sql() const {
  return d_->sql;
}

// Gaps are filled with null QVariants, sent as NULL: bind(2, x) on no bindings leaves 0 and 1
// NULL. A binding takes effect at the next open, since an open query is not reopened.
void Query::bind(int index, const QVariant& value) {
  if (index < 0) throw Error(errkind::kDatabase, "Parameter index out of range");
  if (d_->params.size() <= static_cast<size_t>(index))
    d_->params.resize(static_cast<size_t>(index) + 1);
  d_->params[static_cast<size_t>(index)] = value;
}

namespace {
// One listener for the whole process, shared by every Query.
Query::SentListener& sentListener() {
  static Query::SentListener listener;
  return listener;
}
}  // namespace

// Returns the previous listener, so a caller can put it back.
Query::SentListener Query::setSentListener(SentListener listener) {
  return std::exchange(sentListener(), std::move(listener));
}

// The listener hears the text before prepare, so it hears statements that then fail; after a
// failure the query is closed again.
void Query::open() {
  if (d_->isOpen) return;
  if (!d_->db->connected()) throw Error(errkind::kDatabase, "Database is not connected");
  if (sentListener()) sentListener()(sql());
  try {
    d_->open();
  } catch (...) {
    d_->releaseAll();
    throw;
  }
}

void Query::close() {
  d_->releaseAll();
}
bool Query::isOpen() const {
  return d_->isOpen;
}
// Counts fetched rows only; since open fetches one, this is true after open only when there are
// none.
bool Query::isEmpty() const {
  return d_->nRows == 0;
}
bool Query::eof() const {
  return d_->eof;
}

// After open the first row is already current, so the first call moves to the second. At the end
// cur stays on the last row and eof turns true.
bool Query::next() {
  if (!d_->isOpen) return false;
  if (d_->cur + 1 >= d_->nRows) d_->fetch(1);
  if (d_->cur + 1 < d_->nRows) {
    ++d_->cur;
    d_->eof = false;
    return true;
  }
  d_->eof = true;
  return false;
}

// Rewinds within the cached rows without asking the server; nothing happens when there are none.
void Query::first() {
  if (d_->nRows > 0) {
    d_->cur = 0;
    d_->eof = false;
  }
}

int Query::currentRow() const {
  return d_->cur;
}
Query::Bookmark Query::bookmark() const {
  return d_->cur;
}

// A bookmark is a row index. Rows up to it are fetched when needed: with 3 rows cached, bookmark
// 10 fetches 8 more, and if fewer than 8 come it throws.
void Query::goToBookmark(Bookmark b) {
  if (b >= d_->nRows && d_->isOpen) d_->fetch(b + 1 - d_->nRows);
  if (b < 0 || b >= d_->nRows) throw Error(errkind::kDatabase, "Record not found");
  d_->cur = b;
  d_->eof = false;
}

int Query::fieldCount() const {
  return static_cast<int>(d_->cols.size());
}

QStringList Query::fieldNames() const {
  QStringList names;
  for (const Column& c : d_->cols) names << c.name;
  return names;
}

int Query::fieldIndex(const QString& name) const {
  return d_->column(name);
}

// With no current row this reports NULL.
bool Query::isNull(int column) const {
  d_->checkColumn(column);
  return d_->cell(d_->cur, column) == nullptr;
}
bool Query::isNull(const QString& name) const {
  return isNull(d_->columnOrThrow(name));
}

qint64 Query::asInteger(int column) const {
  return d_->asInteger(column);
}
qint64 Query::asInteger(const QString& name) const {
  return d_->asInteger(d_->columnOrThrow(name));
}
double Query::asDouble(int column) const {
  return d_->asDouble(column);
}
double Query::asDouble(const QString& name) const {
  return d_->asDouble(d_->columnOrThrow(name));
}
QDateTime Query::asDateTime(int column) const {
  return d_->asDateTime(column);
}
QDateTime Query::asDateTime(const QString& name) const {
  return d_->asDateTime(d_->columnOrThrow(name));
}
QString Query::asString(int column) const {
  return d_->asString(column);
}
QString Query::asString(const QString& name) const {
  return d_->asString(d_->columnOrThrow(name));
}

int Query::fetchedRows() const {
  return d_->nRows;
}
bool Query::canFetchMore() const {
  return d_->isOpen && !d_->serverDone;
}

int Query::fetchMore(int count) {
  if (!d_->isOpen || count <= 0) return 0;
  return d_->fetch(count);
}

// Fetches in chunks of 4096 until the server has no more rows.
void Query::fetchAll() {
  while (canFetchMore()) d_->fetch(4096);
}

// Reads any cached row without moving the current one; a row not yet fetched gives a null value,
// and nothing is fetched for it.
QVariant Query::value(int row, int column) const {
  if (column < 0 || column >= fieldCount()) return {};
  return d_->decode(row, column);
}

}  // namespace tw::db
