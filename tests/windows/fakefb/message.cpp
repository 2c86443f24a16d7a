/*
 * Converts between column values and the flat message buffers the client API passes, and serves
 * that API's message-metadata and metadata-builder interfaces over a vector of Field. A Field
 * holds a type, whose lowest bit marks it nullable, together with its length, scale, character
 * set, and the offsets of its value and null indicator. layOut assigns those offsets, and
 * Metadata's constructor always runs it, so offsets are recomputed each time metadata is built,
 * including from a builder's getMetadata. writeField and readField move one Value in or out at a
 * Field's offsets, and describe copies the fields of any other metadata object. Failures are
 * raised through ErrorVector.
 */
#include "message.h"

#include <cstring>
#include <limits>

namespace fakefb {

namespace {

// memcpy rather than a pointer cast keeps the access legal at any offset, aligned or not.
template <typename T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

template <typename T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The bytes a field takes and their alignment, as the client lays them out.
struct Shape {
  unsigned size, align;
};

Shape shapeOf(const Field& f) {
  // Masking the low bit drops the nullable flag, so a type and its nullable form share one shape.
  switch (f.type & ~1u) {
    case SQL_TEXT:
      return {f.length, 1};
    case SQL_VARYING:
      // A VARYING keeps a 2-byte length in front of its bytes: length 10 takes 12 bytes, aligned
      // to 2.
      return {f.length + 2, 2};
    case SQL_SHORT:
      return {2, 2};
    case SQL_LONG:
    case SQL_FLOAT:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
      return {4, 4};
    case SQL_TIMESTAMP:
      // A timestamp is a 4-byte date followed by a 4-byte time, so it needs only 4-byte alignment.
      return {8, 4};
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_INT64:
      return {8, 8};
    case SQL_BOOLEAN:
      return {1, 1};
    default:
      // Any other type is refused here; writeField, readField and setType rely on this call to
      // raise for types they have no case for.
      ErrorVector(isc_wish_list)
          .gds(isc_random)
          .str("fbclient.dll (the test stand-in) has no messages of SQL type " +
               std::to_string(f.type & ~1u))
          .raise();
  }
}

unsigned alignUp(unsigned n, unsigned a) {
  // Rounds n up to a multiple of a: alignUp(5, 4) is 8, and alignUp(8, 4) stays 8.
  return (n + a - 1) / a * a;
}

[[noreturn]] void tooLong(size_t want, size_t have) {
  // The field's limit is pushed before the length that was asked for.
  ErrorVector(isc_arith_except)
      .gds(isc_string_truncation)
      .gds(isc_trunc_limits)
      .num(static_cast<ISC_STATUS>(have))
      .num(static_cast<ISC_STATUS>(want))
      .raise();
}

[[noreturn]] void badIndex(unsigned i, const char* function) {
  ErrorVector(isc_invalid_index_val).num(static_cast<ISC_STATUS>(i)).str(function).raise();
}

}  // namespace

// Each value sits at its own alignment and is followed by a 2-byte null indicator aligned to 2.
// For a VARYING(10) followed by a LONG, the first value is at 0 and takes 12 bytes, with its
// indicator at 12. The LONG then sits at alignUp(14, 4) = 16, its indicator at 20, and the message
// is 22 bytes long.
unsigned layOut(std::vector<Field>& fields) {
  unsigned length = 0;
  for (Field& f : fields) {
    const Shape s = shapeOf(f);
    f.offset = alignUp(length, s.align);
    length = f.offset + s.size;
    f.nullOffset = alignUp(length, 2);
    length = f.nullOffset + 2;
  }
  return length;
}

Field columnField(const Table& t, const Column& c) {
  Field f;
  switch (c.type) {
    case ColumnType::SmallInt:
      f.type = SQL_SHORT, f.length = 2;
      break;
    case ColumnType::Integer:
      f.type = SQL_LONG, f.length = 4;
      break;
    case ColumnType::Double:
      f.type = SQL_DOUBLE, f.length = 8;
      break;
    case ColumnType::Date:
      f.type = SQL_TIMESTAMP, f.length = 8;  // dialect 1
      break;
    case ColumnType::Char:
      f.type = SQL_TEXT, f.length = c.length, f.charSet = c.charset;
      break;
    case ColumnType::VarChar:
      f.type = SQL_VARYING, f.length = c.length, f.charSet = c.charset;
      break;
  }
  // A column that allows null gets the low type bit, which isNullable reads back.
  if (!c.notNull) f.type |= 1;
  f.field = f.alias = c.name;
  f.relation = t.name;
  f.owner = std::string(kOwner);
  return f;
}

void writeField(unsigned char* msg, const Field& f, const Value& v) {
  unsigned char* p = msg + f.offset;
  // A null sets the indicator to -1 and zeroes the value bytes, so no stale data stays behind a
  // null.
  if (isNull(v)) {
    store<short>(msg + f.nullOffset, -1);
    std::memset(p, 0, shapeOf(f).size);
    return;
  }
  store<short>(msg + f.nullOffset, 0);
  using L = std::numeric_limits<std::int64_t>;
  switch (f.type & ~1u) {
    case SQL_TEXT: {
      std::string s = toText(v);
      // Text longer than the field is cut only when what trimEnd leaves still fits; otherwise the
      // write fails with the string-truncation error.
      if (s.size() > f.length) {
        if (trimEnd(s).size() > f.length) tooLong(s.size(), f.length);
        s.resize(f.length);
      }
      // CHAR is padded with spaces to its full declared length.
      std::memset(p, ' ', f.length);
      std::memcpy(p, s.data(), s.size());
      break;
    }
    case SQL_VARYING: {
      std::string s = toText(v);
      if (s.size() > f.length) {
        if (trimEnd(s).size() > f.length) tooLong(s.size(), f.length);
        s.resize(f.length);
      }
      store<unsigned short>(p, static_cast<unsigned short>(s.size()));
      std::memcpy(p + 2, s.data(), s.size());
      break;
    }
    case SQL_SHORT:
      // Each integer width passes its own type's range to toInteger together with the field's
      // scale.
      store(p, static_cast<ISC_SHORT>(toInteger(v, f.scale, -32768, 32767)));
      break;
    case SQL_LONG:
      store(p, static_cast<ISC_LONG>(toInteger(v, f.scale, std::numeric_limits<ISC_LONG>::min(),
                                               std::numeric_limits<ISC_LONG>::max())));
      break;
    case SQL_INT64:
      store(p, static_cast<ISC_INT64>(toInteger(v, f.scale, L::min(), L::max())));
      break;
    case SQL_FLOAT:
      store(p, static_cast<float>(toDouble(v)));
      break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      store(p, toDouble(v));
      break;
    case SQL_TIMESTAMP: {
      const Timestamp ts = toTimestamp(v);
      store<ISC_DATE>(p, ts.date);
      store<ISC_TIME>(p + 4, ts.time);
      break;
    }
    case SQL_TYPE_DATE:
      store<ISC_DATE>(p, toTimestamp(v).date);
      break;
    case SQL_TYPE_TIME:
      store<ISC_TIME>(p, toTimestamp(v).time);
      break;
    case SQL_BOOLEAN:
      *p = toInteger(v, 0, L::min(), L::max()) != 0;
      break;
    default:
      // Every type that reaches this branch also lacks a case in shapeOf, so this call raises.
      shapeOf(f);  // raises
  }
}

Value readField(const unsigned char* msg, const Field& f) {
  // Any nonzero indicator means null, whatever the value bytes hold.
  if (load<short>(msg + f.nullOffset) != 0) return std::monostate();
  const unsigned char* p = msg + f.offset;
  // Scaled integers come back as doubles: 12345 with scale -2 is divided by 10 twice, giving
  // 123.45. Scale 0 keeps the exact integer.
  auto scaled = [&](std::int64_t n) -> Value {
    if (f.scale == 0) return n;
    double d = static_cast<double>(n);
    for (int s = f.scale; s < 0; ++s) d /= 10;
    for (int s = f.scale; s > 0; --s) d *= 10;
    return d;
  };
  switch (f.type & ~1u) {
    case SQL_TEXT:
      // CHAR comes back at its full length, padding included.
      return std::string(reinterpret_cast<const char*>(p), f.length);
    case SQL_VARYING: {
      const unsigned n = load<unsigned short>(p);
      // A stored length beyond the declared one raises truncation rather than reading past the
      // field.
      if (n > f.length) tooLong(n, f.length);
      return std::string(reinterpret_cast<const char*>(p + 2), n);
    }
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
      return Timestamp{load<ISC_DATE>(p), load<ISC_TIME>(p + 4)};
    case SQL_TYPE_DATE:
      // A date-only value gets time 0, and a time-only value gets date 0.
      return Timestamp{load<ISC_DATE>(p), 0};
    case SQL_TYPE_TIME:
      return Timestamp{0, load<ISC_TIME>(p)};
    case SQL_BOOLEAN:
      return std::int64_t{*p != 0};
    default:
      shapeOf(f);  // raises
      return std::monostate();
  }
}

std::vector<Field> describe(Firebird::IMessageMetadata* m) {
  Status status;
  CheckStatusWrapper st(&status);
  std::vector<Field> fields(m->getCount(&st));
  // The loop stops at the first error, which is then thrown as FbException carrying the status.
  for (unsigned i = 0; i < fields.size() && !st.hasData(); ++i) {
    Field& f = fields[i];
    f.type = m->getType(&st, i);
    f.subType = m->getSubType(&st, i);
    f.length = m->getLength(&st, i);
    f.scale = m->getScale(&st, i);
    f.charSet = m->getCharSet(&st, i);
    // These offsets belong to the other object; handing the fields to Metadata lays them out anew.
    f.offset = m->getOffset(&st, i);
    f.nullOffset = m->getNullOffset(&st, i);
  }
  if (st.hasData()) throw Firebird::FbException(&status);
  return fields;
}

Metadata::Metadata(std::vector<Field> fields) : fields_(std::move(fields)) {
  // Offsets and the total length always come from layOut, whatever offsets the given fields held.
  length_ = layOut(fields_);
}

const Field& Metadata::at(unsigned i, const char* function) const {
  // An index past the last field raises the invalid-index error, naming the calling method.
  if (i >= fields_.size()) badIndex(i, function);
  return fields_[i];
}

const char* Metadata::getField(CheckStatusWrapper*, unsigned i) {
  // The returned pointer points into fields_, so it stays valid only while this Metadata lives.
  return at(i, "IMessageMetadata::getField").field.c_str();
}
const char* Metadata::getRelation(CheckStatusWrapper*, unsigned i) {
  return at(i, "IMessageMetadata::getRelation").relation.c_str();
}
const char* Metadata::getOwner(CheckStatusWrapper*, unsigned i) {
  return at(i, "IMessageMetadata::getOwner").owner.c_str();
}
const char* Metadata::getAlias(CheckStatusWrapper*, unsigned i) {
  return at(i, "IMessageMetadata::getAlias").alias.c_str();
}
unsigned Metadata::getType(CheckStatusWrapper*, unsigned i) {
  return at(i, "IMessageMetadata::getType").type;
}
FB_BOOLEAN Metadata::isNullable(CheckStatusWrapper*, unsigned i) {
  return (at(i, "IMessageMetadata::isNullable").type & 1) != 0;
}
int Metadata::getSubType(CheckStatusWrapper*, unsigned i) {
  return at(i, "IMessageMetadata::getSubType").subType;
}
unsigned Metadata::getLength(CheckStatusWrapper*, unsigned i) {
  return at(i, "IMessageMetadata::getLength").length;
}
int Metadata::getScale(CheckStatusWrapper*, unsigned i) {
  return at(i, "IMessageMetadata::getScale").scale;
}
unsigned Metadata::getCharSet(CheckStatusWrapper*, unsigned i) {
  return at(i, "IMessageMetadata::getCharSet").charSet;
}
unsigned Metadata::getOffset(CheckStatusWrapper*, unsigned i) {
  return at(i, "IMessageMetadata::getOffset").offset;
}
unsigned Metadata::getNullOffset(CheckStatusWrapper*, unsigned i) {
  return at(i, "IMessageMetadata::getNullOffset").nullOffset;
}
Firebird::IMetadataBuilder* Metadata::getBuilder(CheckStatusWrapper*) {
  // The builder works on these fields; its getMetadata makes a new Metadata instead of changing
  // this one.
  return new MetadataBuilder(fields_);
}

Field& MetadataBuilder::at(unsigned i, const char* function) {
  if (i >= fields_.size()) badIndex(i, function);
  return fields_[i];
}

void MetadataBuilder::setType(CheckStatusWrapper*, unsigned i, unsigned type) {
  Field& f = at(i, "IMetadataBuilder::setType");
  f.type = type;
  // A type of fixed size brings its length, as the client's builder does.
  if ((type & ~1u) != SQL_TEXT && (type & ~1u) != SQL_VARYING) f.length = shapeOf(f).size;
}
void MetadataBuilder::setSubType(CheckStatusWrapper*, unsigned i, int subType) {
  at(i, "IMetadataBuilder::setSubType").subType = subType;
}
void MetadataBuilder::setLength(CheckStatusWrapper*, unsigned i, unsigned length) {
  at(i, "IMetadataBuilder::setLength").length = length;
}
void MetadataBuilder::setCharSet(CheckStatusWrapper*, unsigned i, unsigned charSet) {
  at(i, "IMetadataBuilder::setCharSet").charSet = charSet;
}
void MetadataBuilder::setScale(CheckStatusWrapper*, unsigned i, int scale) {
  at(i, "IMetadataBuilder::setScale").scale = scale;
}
void MetadataBuilder::truncate(CheckStatusWrapper*, unsigned count) {
  // A count equal to the size changes nothing; only a larger count is refused.
  if (count > fields_.size()) badIndex(count, "IMetadataBuilder::truncate");
  fields_.resize(count);
}
void MetadataBuilder::moveNameToIndex(CheckStatusWrapper*, const char* name, unsigned index) {
  if (index >= fields_.size()) badIndex(index, "IMetadataBuilder::moveNameToIndex");
  // The first field with that name is moved. index counts positions after that field is taken out,
  // so moving field 0 of A,B,C to index 2 gives B,C,A.
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].field == name) {
      Field f = std::move(fields_[i]);
      fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(i));
      fields_.insert(fields_.begin() + index, std::move(f));
      return;
    }
  }
  // Reached only when no field carries the name.
  ErrorVector(isc_random).str(std::string("no field named ") + name).raise();
}
void MetadataBuilder::remove(CheckStatusWrapper*, unsigned i) {
  // Called only so a bad index raises before the erase runs.
  at(i, "IMetadataBuilder::remove");
  fields_.erase(fields_.begin() + i);
}
unsigned MetadataBuilder::addField(CheckStatusWrapper*) {
  fields_.emplace_back();
  // The new field is last, so its index is the old size.
  return static_cast<unsigned>(fields_.size() - 1);
}
Firebird::IMessageMetadata* MetadataBuilder::getMetadata(CheckStatusWrapper*) {
  // A field whose type is still 0 has none set, and that refuses the whole build; the new Metadata
  // then lays out its offsets afresh.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].type == 0)
      ErrorVector(isc_random)
          .str("IMetadataBuilder::getMetadata: field " + std::to_string(i) + " has no type")
          .raise();
  return new Metadata(fields_);
}

}  // namespace fakefb
