/*
 * Stores Firebird status vectors, raises errors in that form and turns them back into text. Status
 * keeps its errors and warnings in Vector, which copies each string it is given so the stored
 * pointers outlive the caller's buffer. ErrorVector gathers a code with its arguments, and raise
 * throws an FbException built from a scratch Status. formatVector and formatStatus walk a vector
 * one message at a time, filling each code's text from kMessages with its arguments.
 */
#include "status.h"

#include <cstring>

namespace fakefb {

// The empty state is a gds entry with code 0 followed by end, the form interpret treats as a clean
// vector.
void Status::Vector::clear() {
  items.assign({isc_arg_gds, 0, isc_arg_end});
  texts.clear();
}

// Copies `value` into owned storage. With `bounded`, `length` counts intptr_t slots, and an entry
// that would run past it is dropped along with the rest. Without it, reading stops only at
// isc_arg_end or a null `value`.
void Status::Vector::assign(const intptr_t* value, unsigned length, bool bounded) {
  std::vector<intptr_t> out;
  std::list<std::string> kept;
  // Strings live in a std::list, whose nodes never move, so the c_str pointers stored in `out`
  // stay valid as more are added and after the list is moved into `texts`.
  auto keep = [&](std::string text) {
    kept.push_back(std::move(text));
    return reinterpret_cast<intptr_t>(kept.back().c_str());
  };
  unsigned i = 0;
  auto has = [&](unsigned n) { return !bounded || i + n <= length; };
  while (value && has(1) && value[i] != isc_arg_end) {
    const intptr_t kind = value[i];
    // A counted string takes three slots (kind, length, pointer) and is stored as an ordinary
    // isc_arg_string holding a copy of exactly that many bytes.
    if (kind == isc_arg_cstring) {
      if (!has(3)) break;
      const auto* p = reinterpret_cast<const char*>(value[i + 2]);
      out.push_back(isc_arg_string);
      out.push_back(keep(p ? std::string(p, static_cast<size_t>(value[i + 1])) : std::string()));
      i += 3;
      continue;
    }
    if (!has(2)) break;
    out.push_back(kind);
    if (kind == isc_arg_string || kind == isc_arg_interpreted || kind == isc_arg_sql_state) {
      const auto* p = reinterpret_cast<const char*>(value[i + 1]);
      // A null string pointer is stored as an empty string.
      out.push_back(keep(p ? p : ""));
    } else {
      out.push_back(value[i + 1]);
    }
    i += 2;
  }
  // An empty or null input leaves the vector clean rather than holding a bare end marker.
  if (out.empty()) {
    clear();
    return;
  }
  out.push_back(isc_arg_end);
  items = std::move(out);
  texts = std::move(kept);
}

void Status::init() {
  errors_.clear();
  warnings_.clear();
}

unsigned Status::getState() const {
  return (errors_.set() ? STATE_ERRORS : 0) | (warnings_.set() ? STATE_WARNINGS : 0);
}

void Status::setErrors2(unsigned length, const intptr_t* value) {
  errors_.assign(value, length, true);
}
void Status::setWarnings2(unsigned length, const intptr_t* value) {
  warnings_.assign(value, length, true);
}
void Status::setErrors(const intptr_t* value) {
  errors_.assign(value, 0, false);
}
void Status::setWarnings(const intptr_t* value) {
  warnings_.assign(value, 0, false);
}

// Goes through setErrors and setWarnings so the copy owns its own strings instead of pointing into
// this status.
Firebird::IStatus* Status::clone() const {
  auto* copy = new Status;
  copy->setErrors(getErrors());
  copy->setWarnings(getWarnings());
  return copy;
}

ErrorVector& ErrorVector::gds(ISC_STATUS code) {
  args_.push_back({isc_arg_gds, code, {}});
  return *this;
}

ErrorVector& ErrorVector::str(std::string text) {
  args_.push_back({isc_arg_string, 0, std::move(text)});
  return *this;
}

ErrorVector& ErrorVector::num(ISC_STATUS n) {
  args_.push_back({isc_arg_number, n, {}});
  return *this;
}

// Each argument becomes two slots, kind then value. String values point into args_, which lives
// until the throw has copied them.
void ErrorVector::raise() const {
  std::vector<intptr_t> v;
  for (const Arg& a : args_) {
    v.push_back(a.kind);
    v.push_back(a.kind == isc_arg_string ? reinterpret_cast<intptr_t>(a.text.c_str()) : a.value);
  }
  v.push_back(isc_arg_end);
  // The exception clones what this scratch status copied.
  Status scratch;
  throw Firebird::FbException(&scratch, v.data());
}

// Every DSQL error starts this way: dsqlError(-104) gives "Dynamic SQL Error" then "SQL error code
// = -104".
ErrorVector dsqlError(int sqlcode) {
  ErrorVector e(isc_dsql_error);
  e.gds(isc_sqlerr).num(sqlcode);
  return e;
}

// Raised as "feature is not supported" followed by a sentence naming `what`.
void notSupported(const std::string& what) {
  ErrorVector(isc_wish_list)
      .gds(isc_random)
      .str("fbclient.dll (the test stand-in) does not serve " + what)
      .raise();
}

namespace {

// The server's texts for the codes the stand-in raises; @n is the n-th
// argument that follows the code.
struct Message {
  ISC_STATUS code;
  const char* text;
};
// Looked up by code in interpret; @n placeholders are filled from the arguments that follow the
// code.
constexpr Message kMessages[] = {
    {isc_arith_except, "arithmetic exception, numeric overflow, or string truncation"},
    {isc_bad_db_handle, "invalid database handle (no active connection)"},
    {isc_bad_dpb_content, "bad parameters on attach or create database"},
    {isc_bad_dpb_form, "unrecognized database parameter block"},
    {isc_bad_tpb_form, "invalid format for transaction parameter block"},
    {isc_bad_trans_handle, "invalid transaction handle (expecting explicit transaction start)"},
    {isc_command_end_err2, "Unexpected end of command - line @1, column @2"},
    {isc_convert_error, "conversion error from string \"@1\""},
    {isc_dsql_cursor_open_err, "Attempt to reopen an open cursor"},
    {isc_dsql_error, "Dynamic SQL Error"},
    {isc_dsql_field_err, "Column unknown"},
    {isc_dsql_line_col_error, "At line @1, column @2"},
    {isc_dsql_relation_err, "Table unknown"},
    {isc_dsql_token_unk_err, "Token unknown - line @1, column @2"},
    {isc_dsql_wrong_param_num, "Wrong number of parameters (expected @1, got @2)"},
    {isc_invalid_index_val, "Invalid index @1 in function @2"},
    {isc_io_error, "I/O error during \"@1\" operation for file \"@2\""},
    {isc_io_open_err, "Error while trying to open file"},
    {isc_login,
     "Your user name and password are not defined. Ask your database administrator to set up a "
     "Firebird login."},
    {isc_no_priv, "no permission for @1 access to @2 @3"},
    {isc_not_valid, "validation error for column @1, value \"@2\""},
    {isc_numeric_out_of_range, "numeric value is out of range"},
    {isc_open_trans, "cannot disconnect database with open transactions (@1 active)"},
    {isc_random, "@1"},
    {isc_read_only_database, "attempted update on read-only database"},
    {isc_sing_select_err, "multiple rows in singleton select"},
    {isc_sqlerr, "SQL error code = @1"},
    {isc_string_truncation, "string right truncation"},
    {isc_trunc_limits, "expected length @1, actual @2"},
    {isc_wish_list, "feature is not supported"},
};

// One message from `v`, which moves past it; empty at the end.
std::string interpret(const intptr_t*& v) {
  // Number, SQL-state and counted-string entries found before a code are skipped.
  while (*v == isc_arg_sql_state || *v == isc_arg_number || *v == isc_arg_cstring) {
    v += *v == isc_arg_cstring ? 3 : 2;  // nothing of their own to say
  }
  if (*v == isc_arg_end) return {};
  // A free-standing string is a message on its own and is returned as it is.
  if (*v == isc_arg_string || *v == isc_arg_interpreted) {
    std::string text = reinterpret_cast<const char*>(v[1]);
    v += 2;
    return text;
  }
  const ISC_STATUS code = v[1];
  v += 2;
  if (code == 0) return {};  // a clean vector
  std::vector<std::string> args;
  // Arguments are gathered until the next code; numbers are written in decimal.
  while (*v == isc_arg_string || *v == isc_arg_number || *v == isc_arg_cstring) {
    if (*v == isc_arg_string) args.emplace_back(reinterpret_cast<const char*>(v[1]));
    if (*v == isc_arg_number) args.push_back(std::to_string(v[1]));
    if (*v == isc_arg_cstring)
      args.emplace_back(reinterpret_cast<const char*>(v[2]), static_cast<size_t>(v[1]));
    v += *v == isc_arg_cstring ? 3 : 2;
  }
  const char* pattern = nullptr;
  for (const Message& m : kMessages)
    if (m.code == code) pattern = m.text;
  // A code missing from the table is reported by its number.
  if (!pattern) return "unknown ISC error " + std::to_string(code);
  std::string text;
  for (const char* p = pattern; *p; ++p) {
    // Example: isc_trunc_limits with numbers 5 and 6 gives "expected length 5, actual 6". A
    // placeholder with no argument becomes nothing, and an "@" not followed by 1 to 9 is copied.
    if (p[0] == '@' && p[1] >= '1' && p[1] <= '9') {
      const size_t n = static_cast<size_t>(p[1] - '1');
      if (n < args.size()) text += args[n];
      ++p;
    } else {
      text += *p;
    }
  }
  return text;
}

}  // namespace

// Messages are joined with "\n-", the server's layout: "Dynamic SQL Error\n-SQL error code =
// -104\n-...".
std::string formatVector(const intptr_t* vector) {
  std::string all;
  for (std::string one; !(one = interpret(vector)).empty();) {
    if (!all.empty()) all += "\n-";
    all += one;
  }
  return all;
}

// Errors come first, then warnings, each only when its state bit is set and its text is not empty.
std::string formatStatus(const Firebird::IStatus* status) {
  const unsigned state = status->getState();
  std::string text;
  auto add = [&](const intptr_t* v) {
    const std::string part = formatVector(v);
    if (part.empty()) return;
    if (!text.empty()) text += "\n-";
    text += part;
  };
  if (state & Firebird::IStatus::STATE_ERRORS) add(status->getErrors());
  if (state & Firebird::IStatus::STATE_WARNINGS) add(status->getWarnings());
  return text;
}

}  // namespace fakefb
