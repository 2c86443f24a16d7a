#pragma once
// Messages: the buffers that carry a statement's parameters and rows, their
// layout (the client's own alignment rules) and their metadata interfaces.
#include <firebird/Interface.h>

#include <atomic>
#include <string>
#include <vector>

#include "sample.h"
#include "status.h"

namespace fakefb {

// Reference counting for the interfaces that have it: born with one
// reference, gone with the last.
template <class Base>
class Counted : public Base {
 public:
  void addRef() override { ++refs_; }
  int release() override {
    if (--refs_ != 0) return 1;
    delete this;
    return 0;
  }

 private:
  std::atomic<int> refs_{1};
};

// One field of a message. `type` carries the nullable bit, as the client's.
struct Field {
  unsigned type = 0;
  int subType = 0;
  unsigned length = 0;
  int scale = 0;
  unsigned charSet = 0;
  std::string field, relation, owner, alias;
  unsigned offset = 0, nullOffset = 0;
};

// Sets every field's offsets and returns the message's length; raises an
// error for a type the stand-in has no layout for.
unsigned layOut(std::vector<Field>& fields);

// The field a column of the sample gives in a row message.
Field columnField(const Table& t, const Column& c);

// Writes a value into its field of `msg`, converted to the field's type;
// reads one back. Both raise the server's conversion errors.
void writeField(unsigned char* msg, const Field& f, const Value& v);
Value readField(const unsigned char* msg, const Field& f);

// The fields of any message metadata, read through its interface.
std::vector<Field> describe(Firebird::IMessageMetadata* m);

class Metadata final
    : public Counted<Firebird::IMessageMetadataImpl<Metadata, CheckStatusWrapper>> {
 public:
  explicit Metadata(std::vector<Field> fields);
  const std::vector<Field>& fields() const { return fields_; }
  unsigned messageLength() const { return length_; }

  unsigned getCount(CheckStatusWrapper*) override { return static_cast<unsigned>(fields_.size()); }
  const char* getField(CheckStatusWrapper* st, unsigned i) override;
  const char* getRelation(CheckStatusWrapper* st, unsigned i) override;
  const char* getOwner(CheckStatusWrapper* st, unsigned i) override;
  const char* getAlias(CheckStatusWrapper* st, unsigned i) override;
  unsigned getType(CheckStatusWrapper* st, unsigned i) override;
  FB_BOOLEAN isNullable(CheckStatusWrapper* st, unsigned i) override;
  int getSubType(CheckStatusWrapper* st, unsigned i) override;
  unsigned getLength(CheckStatusWrapper* st, unsigned i) override;
  int getScale(CheckStatusWrapper* st, unsigned i) override;
  unsigned getCharSet(CheckStatusWrapper* st, unsigned i) override;
  unsigned getOffset(CheckStatusWrapper* st, unsigned i) override;
  unsigned getNullOffset(CheckStatusWrapper* st, unsigned i) override;
  Firebird::IMetadataBuilder* getBuilder(CheckStatusWrapper* st) override;
  unsigned getMessageLength(CheckStatusWrapper*) override { return length_; }

 private:
  const Field& at(unsigned i, const char* function) const;
  std::vector<Field> fields_;
  unsigned length_ = 0;
};

class MetadataBuilder final
    : public Counted<Firebird::IMetadataBuilderImpl<MetadataBuilder, CheckStatusWrapper>> {
 public:
  explicit MetadataBuilder(std::vector<Field> fields) : fields_(std::move(fields)) {}

  void setType(CheckStatusWrapper* st, unsigned i, unsigned type) override;
  void setSubType(CheckStatusWrapper* st, unsigned i, int subType) override;
  void setLength(CheckStatusWrapper* st, unsigned i, unsigned length) override;
  void setCharSet(CheckStatusWrapper* st, unsigned i, unsigned charSet) override;
  void setScale(CheckStatusWrapper* st, unsigned i, int scale) override;
  void truncate(CheckStatusWrapper* st, unsigned count) override;
  void moveNameToIndex(CheckStatusWrapper* st, const char* name, unsigned index) override;
  void remove(CheckStatusWrapper* st, unsigned i) override;
  unsigned addField(CheckStatusWrapper* st) override;
  Firebird::IMessageMetadata* getMetadata(CheckStatusWrapper* st) override;

 private:
  Field& at(unsigned i, const char* function);
  std::vector<Field> fields_;
};

}  // namespace fakefb
