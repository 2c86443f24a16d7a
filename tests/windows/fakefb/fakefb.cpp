// fbclient.dll for the Wine tests: a stand-in Firebird client
// ============================================================
//
// What it is for. The Windows program reads its reference data through the
// Firebird 3 client library, which it loads at run time (fbclient.dll, then
// gds32.dll). No Windows Firebird client can be had on the build machine, so
// without this DLL the Windows database path (the rights row, the subdivision
// and classifier pickers) never runs under Wine. Put beside an executable, it
// is found first and serves the project's own sample reference database,
// through the client's object-oriented API as Interface.h declares it
// (fb_get_master_interface and the interfaces' own implementation templates).
//
// What it serves. The sample as scripts/db builds it (schema.sql, data.sql,
// the classifier from classifier.sh, grants.sql; compiled in at build time, so
// the DLL stands alone), read into memory when a connection is made:
//   - attaching with the DPB of IXpbBuilder (user, password, role, WIN1251
//     or NONE). Any file name is taken to mean the sample; the file itself
//     is never opened.
//   - logins as the real engines check them: a plain path (C:\x.fdb) opens
//     "in-process", which trusts any user name and no password; a server
//     name (host:path) needs one of the logins firebird-server.sh makes for
//     the sample's server, with its password, and refuses anyone else with
//     the server's "Your user name and password are not defined" error.
//   - the role RQ7ADMIN and the grants of grants.sql: a user without the role
//     (or an unknown one, in-process) connects but may read no table ("no
//     permission for SELECT access to TABLE ZAM"); SYSDBA reads everything.
//   - transactions (several at once; no detach while one is open, as the
//     server refuses), prepare, input and output metadata, cursors read
//     forwards with fetchNext, singleton selects through execute.
//   - SELECT * | column [[AS] alias], ... FROM table
//       [WHERE column = integer | decimal | 'string' | NULL | ?]
//       [ORDER BY column | position [ASC | DESC], ...]
//     with the schema's types in dialect 1 (DATE is a timestamp, VARCHAR and
//     CHAR in NONE or WIN1251 as Windows-1251 bytes, SMALLINT, INTEGER,
//     DOUBLE PRECISION, nulls), converting parameters and output fields to
//     whatever types the caller's messages ask for.
//   - IUtil: date and time coding, formatStatus with the server's texts,
//     setOffsets, the DPB builder.
//
// What it does not do. It never writes: INSERT, UPDATE, DELETE, DDL and
// GRANT fail with "attempted update on read-only database". Any other
// statement (joins, expressions, functions, other comparisons, the engine's
// own tables) fails at prepare with the server's "Token unknown" error and a
// line saying what the stand-in serves; unknown tables and columns fail as
// on the server. No blobs, arrays, events, services, BLR, scrollable
// cursors, info calls or two-phase commit ("feature is not supported").
// Nothing is checked about the file name beyond its being non-empty. One
// connection is not for several threads at once (the program's is not).
// It is a test double, not a database: never ship it.

#include <firebird/Interface.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client.h"
#include "message.h"
#include "status.h"
#include "values.h"

namespace fakefb {

using namespace Firebird;

namespace {

// The DPB, built and read as the client's own builder does: a version byte,
// then tag, length, value.
class XpbBuilder final : public IXpbBuilderImpl<XpbBuilder, CheckStatusWrapper> {
 public:
  XpbBuilder(const unsigned char* buf, unsigned len) {
    if (len == 0) return;
    if (!buf || buf[0] != isc_dpb_version1) ErrorVector(isc_bad_dpb_form).raise();
    for (unsigned i = 1; i < len;) {
      if (i + 2 > len || i + 2 + buf[i + 1] > len) ErrorVector(isc_bad_dpb_form).raise();
      items_.push_back({buf[i], {buf + i + 2, buf + i + 2 + buf[i + 1]}});
      i += 2 + buf[i + 1];
    }
  }

  void dispose() override { delete this; }
  void clear(CheckStatusWrapper*) override {
    items_.clear();
    pos_ = 0;
  }
  void removeCurrent(CheckStatusWrapper*) override {
    if (pos_ < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos_));
  }
  void insertInt(CheckStatusWrapper*, unsigned char tag, int value) override {
    insert(tag, littleEndian(static_cast<ISC_INT64>(value), 4));
  }
  void insertBigInt(CheckStatusWrapper*, unsigned char tag, ISC_INT64 value) override {
    insert(tag, littleEndian(value, 8));
  }
  void insertBytes(CheckStatusWrapper*, unsigned char tag, const void* bytes,
                   unsigned length) override {
    const auto* p = static_cast<const unsigned char*>(bytes);
    insert(tag, {p, p + length});
  }
  void insertString(CheckStatusWrapper*, unsigned char tag, const char* str) override {
    insert(tag, {str, str + std::strlen(str)});
  }
  void insertTag(CheckStatusWrapper*, unsigned char tag) override { insert(tag, {}); }
  FB_BOOLEAN isEof(CheckStatusWrapper*) override { return pos_ >= items_.size(); }
  void moveNext(CheckStatusWrapper*) override {
    if (pos_ < items_.size()) ++pos_;
  }
  void rewind(CheckStatusWrapper*) override { pos_ = 0; }
  FB_BOOLEAN findFirst(CheckStatusWrapper*, unsigned char tag) override {
    for (pos_ = 0; pos_ < items_.size(); ++pos_)
      if (items_[pos_].tag == tag) return true;
    return false;
  }
  FB_BOOLEAN findNext(CheckStatusWrapper*) override {
    if (pos_ >= items_.size()) return false;
    const unsigned char tag = items_[pos_].tag;
    for (++pos_; pos_ < items_.size(); ++pos_)
      if (items_[pos_].tag == tag) return true;
    return false;
  }
  unsigned char getTag(CheckStatusWrapper*) override { return current().tag; }
  unsigned getLength(CheckStatusWrapper*) override {
    return static_cast<unsigned>(current().bytes.size());
  }
  int getInt(CheckStatusWrapper*) override { return static_cast<int>(number()); }
  ISC_INT64 getBigInt(CheckStatusWrapper*) override { return number(); }
  const char* getString(CheckStatusWrapper*) override {
    const Item& i = current();
    text_.assign(i.bytes.begin(), i.bytes.end());
    return text_.c_str();
  }
  const unsigned char* getBytes(CheckStatusWrapper*) override { return current().bytes.data(); }
  unsigned getBufferLength(CheckStatusWrapper*) override {
    build();
    return static_cast<unsigned>(buffer_.size());
  }
  const unsigned char* getBuffer(CheckStatusWrapper*) override {
    build();
    return buffer_.data();
  }

 private:
  struct Item {
    unsigned char tag;
    std::vector<unsigned char> bytes;
  };

  static std::vector<unsigned char> littleEndian(ISC_INT64 v, unsigned n) {
    std::vector<unsigned char> out(n);
    for (unsigned i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
    return out;
  }
  // Inserted where the builder stands, which then stands after it.
  void insert(unsigned char tag, std::vector<unsigned char> bytes) {
    if (bytes.size() > 255)
      ErrorVector(isc_random).str("a DPB value is longer than 255 bytes").raise();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(pos_), {tag, std::move(bytes)});
    ++pos_;
  }
  const Item& current() const {
    if (pos_ >= items_.size())
      ErrorVector(isc_random).str("the parameter block has no current item").raise();
    return items_[pos_];
  }
  ISC_INT64 number() const {
    const Item& i = current();
    ISC_INT64 v = 0;
    for (size_t k = i.bytes.size(); k-- > 0;) v = (v << 8) | i.bytes[k];
    if (!i.bytes.empty() && (i.bytes.back() & 0x80) && i.bytes.size() < 8)
      v -= ISC_INT64{1} << (8 * i.bytes.size());  // negative
    return v;
  }
  void build() {
    buffer_.assign(1, isc_dpb_version1);
    for (const Item& i : items_) {
      buffer_.push_back(i.tag);
      buffer_.push_back(static_cast<unsigned char>(i.bytes.size()));
      buffer_.insert(buffer_.end(), i.bytes.begin(), i.bytes.end());
    }
  }

  std::vector<Item> items_;
  size_t pos_ = 0;
  std::string text_;
  std::vector<unsigned char> buffer_;
};

class Util final : public IUtilImpl<Util, CheckStatusWrapper> {
 public:
  void getFbVersion(CheckStatusWrapper*, IAttachment*, IVersionCallback*) override {
    notSupported("IUtil::getFbVersion");
  }
  void loadBlob(CheckStatusWrapper*, ISC_QUAD*, IAttachment*, ITransaction*, const char*,
                FB_BOOLEAN) override {
    notSupported("blobs");
  }
  void dumpBlob(CheckStatusWrapper*, ISC_QUAD*, IAttachment*, ITransaction*, const char*,
                FB_BOOLEAN) override {
    notSupported("blobs");
  }
  void getPerfCounters(CheckStatusWrapper*, IAttachment*, const char*, ISC_INT64*) override {
    notSupported("performance counters");
  }
  IAttachment* executeCreateDatabase(CheckStatusWrapper*, unsigned, const char*, unsigned,
                                     FB_BOOLEAN*) override {
    notSupported("new databases (it serves its sample only)");
  }
  void decodeDate(ISC_DATE date, unsigned* year, unsigned* month, unsigned* day) override {
    int y;
    unsigned m, d;
    fakefb::decodeDate(date, y, m, d);
    if (year) *year = static_cast<unsigned>(y);
    if (month) *month = m;
    if (day) *day = d;
  }
  void decodeTime(ISC_TIME time, unsigned* hours, unsigned* minutes, unsigned* seconds,
                  unsigned* fractions) override {
    const unsigned s = time / 10000;
    if (hours) *hours = s / 3600;
    if (minutes) *minutes = s / 60 % 60;
    if (seconds) *seconds = s % 60;
    if (fractions) *fractions = time % 10000;
  }
  ISC_DATE encodeDate(unsigned year, unsigned month, unsigned day) override {
    return fakefb::encodeDate(static_cast<int>(year), month, day);
  }
  ISC_TIME encodeTime(unsigned hours, unsigned minutes, unsigned seconds,
                      unsigned fractions) override {
    return ((hours * 60 + minutes) * 60 + seconds) * 10000 + fractions;
  }
  unsigned formatStatus(char* buffer, unsigned bufferSize, IStatus* status) override {
    const std::string text = fakefb::formatStatus(status);
    const unsigned n = std::min(static_cast<unsigned>(text.size()), bufferSize);
    std::memcpy(buffer, text.data(), n);
    if (n < bufferSize) buffer[n] = '\0';
    return n;
  }
  unsigned getClientVersion() override { return 3 << 8; }  // 3.0
  IXpbBuilder* getXpbBuilder(CheckStatusWrapper*, unsigned kind, const unsigned char* buf,
                             unsigned len) override {
    if (kind != IXpbBuilder::DPB) notSupported("parameter blocks other than the DPB");
    return new XpbBuilder(buf, len);
  }
  unsigned setOffsets(CheckStatusWrapper* st, IMessageMetadata* metadata,
                      IOffsetsCallback* callback) override {
    std::vector<Field> fields = describe(metadata);
    const unsigned length = layOut(fields);
    for (unsigned i = 0; i < fields.size(); ++i) {
      callback->setOffset(st, i, fields[i].offset, fields[i].nullOffset);
      if (st->hasData()) return 0;
    }
    return length;
  }
};

class Master final : public IMasterImpl<Master, CheckStatusWrapper> {
 public:
  IStatus* getStatus() override { return new Status; }
  IProvider* getDispatcher() override { return newProvider(); }
  IPluginManager* getPluginManager() override { return nullptr; }
  ITimerControl* getTimerControl() override { return nullptr; }
  IDtc* getDtc() override { return nullptr; }
  IAttachment* registerAttachment(IProvider*, IAttachment*) override { return nullptr; }
  ITransaction* registerTransaction(IAttachment*, ITransaction*) override { return nullptr; }
  IMetadataBuilder* getMetadataBuilder(CheckStatusWrapper*, unsigned fieldCount) override {
    return new MetadataBuilder(std::vector<Field>(fieldCount));
  }
  int serverMode(int mode) override { return mode; }
  IUtil* getUtilInterface() override { return &util_; }
  IConfigManager* getConfigManager() override { return nullptr; }
  FB_BOOLEAN getProcessExiting() override { return false; }

 private:
  Util util_;
};

}  // namespace

}  // namespace fakefb

namespace Firebird {

// The library's one entry point (exported by fbclient.def): the master
// interface, which lives as long as the library.
extern "C" IMaster* ISC_EXPORT fb_get_master_interface() {
  static fakefb::Master master;
  return &master;
}

}  // namespace Firebird
