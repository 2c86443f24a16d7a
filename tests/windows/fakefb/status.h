#pragma once
// Status vectors: the client's status object, the errors the stand-in raises
// and their texts as the real client's formatStatus gives them.
#include <firebird/Interface.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace fakefb {

using Firebird::CheckStatusWrapper;

// What master->getStatus() hands out. Keeps its own copies of the texts a
// vector points at: callers pass vectors that live no longer than the call.
class Status final : public Firebird::IStatusImpl<Status, CheckStatusWrapper> {
 public:
  void dispose() override { delete this; }
  void init() override;
  unsigned getState() const override;
  void setErrors2(unsigned length, const intptr_t* value) override;
  void setWarnings2(unsigned length, const intptr_t* value) override;
  void setErrors(const intptr_t* value) override;
  void setWarnings(const intptr_t* value) override;
  const intptr_t* getErrors() const override { return errors_.items.data(); }
  const intptr_t* getWarnings() const override { return warnings_.items.data(); }
  Firebird::IStatus* clone() const override;

 private:
  struct Vector {
    Vector() { clear(); }
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;
    void clear();
    // Copies `value` up to isc_arg_end, or `length` entries when given.
    void assign(const intptr_t* value, unsigned length, bool bounded);
    bool set() const { return items.size() > 2 || items[1] != 0; }
    std::vector<intptr_t> items;
    std::list<std::string> texts;  // a list: the items point into it
  };
  Vector errors_, warnings_;
};

// An error being built: error codes and their arguments, in the order the
// server sends them. raise() throws it as the interfaces' own exception,
// which the dispatchers of Interface.h put into the caller's status.
class ErrorVector {
 public:
  ErrorVector() = default;
  explicit ErrorVector(ISC_STATUS code) { gds(code); }
  ErrorVector& gds(ISC_STATUS code);
  ErrorVector& str(std::string text);
  ErrorVector& num(ISC_STATUS n);
  [[noreturn]] void raise() const;

 private:
  struct Arg {
    intptr_t kind;
    intptr_t value;
    std::string text;
  };
  std::vector<Arg> args_;
};

// "Dynamic SQL Error / SQL error code = <sqlcode>", the head of every error
// of a statement's text.
ErrorVector dsqlError(int sqlcode);

// "feature is not supported", naming what the stand-in leaves out.
[[noreturn]] void notSupported(const std::string& what);

// The messages of a vector, joined as the real client joins them ("\n-").
std::string formatVector(const intptr_t* vector);

// What IUtil::formatStatus writes: the errors, then the warnings.
std::string formatStatus(const Firebird::IStatus* status);

}  // namespace fakefb
