/*
 * Implements the provider and everything made from it over an in-memory sample. attachDatabase
 * reads the DPB, checks the login and builds a Session. The Attachment, Transaction, Statement and
 * ResultSet objects all hold that Session by shared_ptr, so each can check whether the connection
 * is still attached. Transactions record themselves in the session's set, which prepare, execute
 * and openCursor consult to accept a transaction and which detach counts before refusing. A
 * statement parses one SELECT at prepare and picks its rows at execute or openCursor. A cursor
 * shares one flag with its transaction, so fetching stops once that transaction ends, and another
 * with its statement, so only one cursor per statement is open at a time.
 */
#include "client.h"

#include <windows.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "message.h"
#include "select.h"

namespace fakefb {

using namespace Firebird;

namespace {

// One connection's state, shared by everything made through it: a
// transaction or cursor may outlive the attachment's interface.
struct Session {
  // The loaded sample; cursors and statements refer to its rows by pointer, so it must outlive
  // them, which holding the session ensures.
  std::shared_ptr<const Sample> db;
  std::string user, role;  // role: empty when none is in effect
  // Cleared by detach and by the attachment's destructor; checkAttached in later calls through any
  // object of the session then raises isc_bad_db_handle.
  bool attached = true;
  // Raw pointers used only as keys: the Transaction constructor inserts and end() erases, detach
  // refuses while the set is non-empty, and transactionOf accepts only members.
  std::set<const ITransaction*> transactions;  // started and not ended
};

[[noreturn]] void badDatabase() {
  ErrorVector(isc_bad_db_handle).raise();
}

[[noreturn]] void badTransaction() {
  ErrorVector(isc_bad_trans_handle).raise();
}

// Called first by most entry points, so a call made after detach, or after the attachment was
// released, fails as on a dropped handle.
void checkAttached(const Session& s) {
  if (!s.attached) badDatabase();
}

class Transaction final : public Counted<ITransactionImpl<Transaction, CheckStatusWrapper>> {
 public:
  // Registers itself at once, so the session counts it as open from creation until commit,
  // rollback or destruction.
  explicit Transaction(std::shared_ptr<Session> s)
      : session_(std::move(s)), active_(std::make_shared<bool>(true)) {
    session_->transactions.insert(this);
  }
  // Releasing an uncommitted transaction ends it quietly: it leaves the session's set, so it no
  // longer blocks detach, and its cursors stop fetching.
  ~Transaction() override { end(); }

  // Shared with its cursors, which stop when it ends.
  std::shared_ptr<const bool> active() const { return active_; }

  void getInfo(CheckStatusWrapper*, unsigned, const unsigned char*, unsigned,
               unsigned char*) override {
    notSupported("ITransaction::getInfo");
  }
  void prepare(CheckStatusWrapper*, unsigned, const unsigned char*) override {
    notSupported("two-phase commit");
  }
  void commit(CheckStatusWrapper*) override { finish(); }
  // The retaining variants only check the handles; the transaction stays active and its cursors
  // keep fetching.
  void commitRetaining(CheckStatusWrapper*) override { check(); }
  void rollback(CheckStatusWrapper*) override { finish(); }
  void rollbackRetaining(CheckStatusWrapper*) override { check(); }
  void disconnect(CheckStatusWrapper*) override { notSupported("ITransaction::disconnect"); }
  ITransaction* join(CheckStatusWrapper*, ITransaction*) override {
    notSupported("distributed transactions");
  }
  ITransaction* validate(CheckStatusWrapper*, IAttachment*) override {
    notSupported("ITransaction::validate");
  }
  ITransaction* enterDtc(CheckStatusWrapper*) override { notSupported("distributed transactions"); }

 private:
  void check() const {
    checkAttached(*session_);
    if (!*active_) badTransaction();
  }
  // Commit and rollback release the interface when they succeed.
  void finish() {
    check();
    // end() runs before release() because release may destroy this object, after which session_
    // and active_ could no longer be touched.
    end();
    release();
  }
  void end() {
    // Idempotent: a commit calls end, then release leads to the destructor calling end again, and
    // only the first call clears the flag and the set entry.
    if (!*active_) return;
    *active_ = false;
    session_->transactions.erase(this);
  }

  std::shared_ptr<Session> session_;
  // A heap flag that outlives this object, so a cursor holding it sees false once the transaction
  // is committed, rolled back or destroyed.
  std::shared_ptr<bool> active_;
};

// The session's own transaction behind an interface pointer; raises the
// server's error for anything else (a foreign or ended one).
Transaction* transactionOf(const Session& s, ITransaction* tr) {
  // Only the Transaction constructor inserts into the set, so membership also makes the downcast
  // valid; a null pointer is refused before the lookup.
  if (!tr || !s.transactions.count(tr)) badTransaction();
  return static_cast<Transaction*>(tr);
}

class ResultSet final : public Counted<IResultSetImpl<ResultSet, CheckStatusWrapper>> {
 public:
  // Takes rows already chosen, the table column for each output field and the caller's output
  // layout; setting the statement's shared open flag makes a second openCursor fail until this
  // cursor is destroyed.
  ResultSet(std::shared_ptr<Session> s, std::shared_ptr<const bool> txActive,
            std::shared_ptr<bool> open, std::vector<const Row*> rows,
            std::vector<std::size_t> columns, std::vector<Field> out, Metadata* meta)
      : session_(std::move(s)),
        txActive_(std::move(txActive)),
        open_(std::move(open)),
        rows_(std::move(rows)),
        columns_(std::move(columns)),
        out_(std::move(out)),
        meta_(meta) {
    *open_ = true;
    // Holds its own reference to the statement's output metadata, so getMetadata still works after
    // the statement has been freed.
    meta_->addRef();
  }
  ~ResultSet() override {
    *open_ = false;
    meta_->release();
  }

  int fetchNext(CheckStatusWrapper*, void* message) override {
    check();
    // eof_ is set only on the fetch that finds no row: with two rows, the first two calls return
    // RESULT_OK and isEof stays false until the third returns RESULT_NO_DATA.
    if (next_ >= rows_.size()) {
      eof_ = true;
      return IStatus::RESULT_NO_DATA;
    }
    const Row& row = *rows_[next_++];
    auto* msg = static_cast<unsigned char*>(message);
    // Output field i takes table column columns_[i] of the row, written into the message at the
    // place and type out_[i] describes.
    for (std::size_t i = 0; i < out_.size(); ++i) writeField(msg, out_[i], row[columns_[i]]);
    return IStatus::RESULT_OK;
  }
  int fetchPrior(CheckStatusWrapper*, void*) override { notSupported("scrollable cursors"); }
  int fetchFirst(CheckStatusWrapper*, void*) override { notSupported("scrollable cursors"); }
  int fetchLast(CheckStatusWrapper*, void*) override { notSupported("scrollable cursors"); }
  int fetchAbsolute(CheckStatusWrapper*, int, void*) override {
    notSupported("scrollable cursors");
  }
  int fetchRelative(CheckStatusWrapper*, int, void*) override {
    notSupported("scrollable cursors");
  }
  FB_BOOLEAN isEof(CheckStatusWrapper*) override { return eof_; }
  // next_ counts the rows already returned, so this is true only before the first successful
  // fetch.
  FB_BOOLEAN isBof(CheckStatusWrapper*) override { return next_ == 0; }
  IMessageMetadata* getMetadata(CheckStatusWrapper*) override {
    meta_->addRef();
    return meta_;
  }
  void close(CheckStatusWrapper*) override {
    // Only the attachment is checked, so a cursor can still be closed after its transaction has
    // ended.
    checkAttached(*session_);
    release();
  }
  void setDelayedOutputFormat(CheckStatusWrapper*, IMessageMetadata*) override {
    notSupported("IResultSet::setDelayedOutputFormat");
  }

 private:
  // Each fetch needs both the connection and the transaction the cursor was opened in to be live.
  void check() const {
    checkAttached(*session_);
    if (!*txActive_) badTransaction();
  }

  std::shared_ptr<Session> session_;  // keeps the rows' sample alive
  std::shared_ptr<const bool> txActive_;
  std::shared_ptr<bool> open_;
  std::vector<const Row*> rows_;
  std::vector<std::size_t> columns_;  // of the table, one per output field
  std::vector<Field> out_;
  Metadata* meta_;
  std::size_t next_ = 0;
  bool eof_ = false;
};

class Statement final : public Counted<IStatementImpl<Statement, CheckStatusWrapper>> {
 public:
  // Builds both metadata objects once from the table's column types. The input gets a field only
  // for WHERE column = ?, and the output gets one field per select item with its alias. The plan
  // text is fixed, naming the table with a natural scan.
  Statement(std::shared_ptr<Session> s, Select select)
      : session_(std::move(s)), select_(std::move(select)), open_(std::make_shared<bool>(false)) {
    const Table& t = *select_.table;
    std::vector<Field> in, out;
    if (select_.where && select_.where->parameter) {
      Field f = columnField(t, t.columns[select_.where->column]);
      f.type |= 1;  // a parameter may always be null
      // The parameter field keeps the column's type but carries no alias.
      f.alias.clear();
      in.push_back(std::move(f));
    }
    for (const Select::Output& o : select_.outputs) {
      Field f = columnField(t, t.columns[o.column]);
      f.alias = o.alias;
      out.push_back(std::move(f));
    }
    in_ = new Metadata(std::move(in));
    out_ = new Metadata(std::move(out));
    plan_ = "\nPLAN (" + t.name + " NATURAL)";
  }
  ~Statement() override {
    in_->release();
    out_->release();
  }

  void getInfo(CheckStatusWrapper*, unsigned, const unsigned char*, unsigned,
               unsigned char*) override {
    notSupported("IStatement::getInfo");
  }
  unsigned getType(CheckStatusWrapper*) override { return isc_info_sql_stmt_select; }
  const char* getPlan(CheckStatusWrapper*, FB_BOOLEAN) override { return plan_.c_str(); }
  ISC_UINT64 getAffectedRecords(CheckStatusWrapper*) override { return 0; }
  IMessageMetadata* getInputMetadata(CheckStatusWrapper*) override {
    in_->addRef();
    return in_;
  }
  IMessageMetadata* getOutputMetadata(CheckStatusWrapper*) override {
    out_->addRef();
    return out_;
  }

  // A select run as a singleton: its one row, or none.
  ITransaction* execute(CheckStatusWrapper*, ITransaction* tr, IMessageMetadata* inMeta,
                        void* inBuffer, IMessageMetadata* outMeta, void* outBuffer) override {
    checkAttached(*session_);
    // Only validated: rows are read without regard to the transaction, which execute returns
    // unchanged.
    transactionOf(*session_, tr);
    const std::vector<const Row*> rows = selectRows(select_, parameter(inMeta, inBuffer));
    // Raised before anything is written, so with two or more matches the output buffer is left as
    // it was.
    if (rows.size() > 1) ErrorVector(isc_sing_select_err).raise();
    // With no matching row, or no output buffer, nothing is written and the call still succeeds.
    if (rows.size() == 1 && outBuffer) {
      const std::vector<Field> out = outFields(outMeta);
      for (std::size_t i = 0; i < out.size(); ++i)
        writeField(static_cast<unsigned char*>(outBuffer), out[i],
                   (*rows[0])[select_.outputs[i].column]);
    }
    return tr;
  }

  IResultSet* openCursor(CheckStatusWrapper*, ITransaction* tr, IMessageMetadata* inMeta,
                         void* inBuffer, IMessageMetadata* outMeta, unsigned) override {
    checkAttached(*session_);
    Transaction* t = transactionOf(*session_, tr);
    // open_ is true while a ResultSet from this statement exists; a second cursor is refused until
    // that one is closed or released.
    if (*open_) ErrorVector(isc_dsql_cursor_open_err).raise();
    std::vector<const Row*> rows = selectRows(select_, parameter(inMeta, inBuffer));
    std::vector<std::size_t> columns;
    for (const Select::Output& o : select_.outputs) columns.push_back(o.column);
    // The cursor gets the transaction's active flag rather than the transaction itself, so it does
    // not keep the transaction alive but notices when it ends.
    return new ResultSet(session_, t->active(), open_, std::move(rows), std::move(columns),
                         outFields(outMeta), out_);
  }

  // Cursor names are accepted and ignored.
  void setCursorName(CheckStatusWrapper*, const char*) override {}
  void free(CheckStatusWrapper*) override { release(); }
  unsigned getFlags(CheckStatusWrapper*) override { return FLAG_HAS_CURSOR; }

 private:
  // The value of "?" from the caller's input message.
  Value parameter(IMessageMetadata* meta, void* buffer) const {
    // Example: with WHERE column = ? and no input metadata, want is 1 and in.size() is 0, so the
    // wrong-parameter-count error carries 1 and then 0.
    const std::size_t want = select_.where && select_.where->parameter ? 1 : 0;
    const std::vector<Field> in = meta ? describe(meta) : std::vector<Field>();
    if (in.size() != want)
      dsqlError(-804)
          .gds(isc_dsql_wrong_param_num)
          .num(static_cast<ISC_STATUS>(want))
          .num(static_cast<ISC_STATUS>(in.size()))
          .raise();
    if (want == 0) return {};
    if (!buffer) ErrorVector(isc_random).str("the input message has no buffer").raise();
    // Read through the caller's own field description, so the parameter's type may differ from the
    // column's.
    return readField(static_cast<const unsigned char*>(buffer), in[0]);
  }

  // The caller's layout of the rows, or ours.
  std::vector<Field> outFields(IMessageMetadata* meta) const {
    // Without caller metadata the statement's own layout applies, so the buffer must then follow
    // that layout.
    if (!meta) return out_->fields();
    std::vector<Field> out = describe(meta);
    // Only the field count is compared here; each field's type comes from the caller's
    // description.
    if (out.size() != select_.outputs.size())
      ErrorVector(isc_random)
          .str("the output message has " + std::to_string(out.size()) +
               " fields, the statement gives " + std::to_string(select_.outputs.size()))
          .raise();
    return out;
  }

  std::shared_ptr<Session> session_;
  Select select_;
  std::shared_ptr<bool> open_;  // whether a cursor of this statement is open
  Metadata* in_ = nullptr;
  Metadata* out_ = nullptr;
  std::string plan_;
};

// A name from the DPB as the server takes it: upper case, unless quoted.
std::string canonicalName(std::string s) {
  // Example: rq7admin becomes RQ7ADMIN, while "Mixed" in quotes becomes Mixed with its case kept;
  // a string of fewer than two characters is only upper-cased.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "host:path", "host/port:path", "\\host\path" and URLs name a server; a
// path with or without a drive letter opens the file in-process.
bool isServerName(const std::string& name) {
  if (name.find("://") != std::string::npos || name.rfind("\\\\", 0) == 0) return true;
  // Examples: in C:\x.fdb the colon sits at index 1 after a letter, so it opens a file; host:path
  // and host/port:path have their colon elsewhere and name a server; x.fdb has no colon and opens
  // a file.
  const auto colon = name.find(':');
  return colon != std::string::npos &&
         !(colon == 1 && std::isalpha(static_cast<unsigned char>(name[0])));
}

class Attachment final : public Counted<IAttachmentImpl<Attachment, CheckStatusWrapper>> {
 public:
  explicit Attachment(std::shared_ptr<Session> s) : session_(std::move(s)) {}
  // Released without detach: the connection goes with it.
  ~Attachment() override { session_->attached = false; }

  void getInfo(CheckStatusWrapper*, unsigned, const unsigned char*, unsigned,
               unsigned char*) override {
    notSupported("IAttachment::getInfo");
  }
  ITransaction* startTransaction(CheckStatusWrapper*, unsigned tpbLength,
                                 const unsigned char* tpb) override {
    checkAttached(*session_);
    // Only the version byte of a non-empty TPB is checked; its options are ignored, and an empty
    // TPB is accepted.
    if (tpbLength > 0 && tpb[0] != isc_tpb_version1 && tpb[0] != isc_tpb_version3)
      ErrorVector(isc_bad_tpb_form).raise();
    // Each transaction shares the session, so several can be open on one attachment at once.
    return new Transaction(session_);
  }
  ITransaction* reconnectTransaction(CheckStatusWrapper*, unsigned, const unsigned char*) override {
    notSupported("IAttachment::reconnectTransaction");
  }
  IRequest* compileRequest(CheckStatusWrapper*, unsigned, const unsigned char*) override {
    notSupported("BLR requests");
  }
  void transactRequest(CheckStatusWrapper*, ITransaction*, unsigned, const unsigned char*, unsigned,
                       const unsigned char*, unsigned, unsigned char*) override {
    notSupported("BLR requests");
  }
  IBlob* createBlob(CheckStatusWrapper*, ITransaction*, ISC_QUAD*, unsigned,
                    const unsigned char*) override {
    notSupported("blobs");
  }
  IBlob* openBlob(CheckStatusWrapper*, ITransaction*, ISC_QUAD*, unsigned,
                  const unsigned char*) override {
    notSupported("blobs");
  }
  int getSlice(CheckStatusWrapper*, ITransaction*, ISC_QUAD*, unsigned, const unsigned char*,
               unsigned, const unsigned char*, int, unsigned char*) override {
    notSupported("arrays");
  }
  void putSlice(CheckStatusWrapper*, ITransaction*, ISC_QUAD*, unsigned, const unsigned char*,
                unsigned, const unsigned char*, int, unsigned char*) override {
    notSupported("arrays");
  }
  void executeDyn(CheckStatusWrapper*, ITransaction*, unsigned, const unsigned char*) override {
    notSupported("DYN");
  }

  IStatement* prepare(CheckStatusWrapper*, ITransaction* tr, unsigned length, const char* sql,
                      unsigned dialect, unsigned) override {
    checkAttached(*session_);
    // A transaction is optional at prepare; when one is given, it must belong to this session.
    if (tr) transactionOf(*session_, tr);
    // A length of 0 means sql is NUL-terminated; a null sql is parsed as empty text.
    const std::string_view text(sql ? sql : "", sql && length == 0 ? std::strlen(sql) : length);
    Select select = parseSelect(*session_->db, text, dialect);
    // Checked against the table the parse resolved, with the user and the role that attachDatabase
    // kept in the session.
    if (!session_->db->maySelect(select.table->name, session_->user, session_->role))
      ErrorVector(isc_no_priv).str("SELECT").str("TABLE").str(select.table->name).raise();
    return new Statement(session_, std::move(select));
  }

  ITransaction* execute(CheckStatusWrapper* st, ITransaction* tr, unsigned length, const char* sql,
                        unsigned dialect, IMessageMetadata* inMeta, void* inBuffer,
                        IMessageMetadata* outMeta, void* outBuffer) override {
    // The guard releases this one-off statement whether execute returns or leaves by an exception.
    IStatement* s = prepare(st, tr, length, sql, dialect, 0);
    struct Free {
      IStatement* s;
      ~Free() { s->release(); }
    } free{s};
    return static_cast<Statement*>(s)->execute(st, tr, inMeta, inBuffer, outMeta, outBuffer);
  }

  IResultSet* openCursor(CheckStatusWrapper* st, ITransaction* tr, unsigned length, const char* sql,
                         unsigned dialect, IMessageMetadata* inMeta, void* inBuffer,
                         IMessageMetadata* outMeta, const char*, unsigned flags) override {
    // The statement is released on leaving, yet its cursor lives on: it holds the session, its
    // rows, its own metadata reference and the shared open flag.
    IStatement* s = prepare(st, tr, length, sql, dialect, 0);
    struct Free {
      IStatement* s;
      ~Free() { s->release(); }
    } free{s};
    return static_cast<Statement*>(s)->openCursor(st, tr, inMeta, inBuffer, outMeta, flags);
  }

  IEvents* queEvents(CheckStatusWrapper*, IEventCallback*, unsigned,
                     const unsigned char*) override {
    notSupported("events");
  }
  void cancelOperation(CheckStatusWrapper*, int) override {
    notSupported("IAttachment::cancelOperation");
  }
  void ping(CheckStatusWrapper*) override { checkAttached(*session_); }

  // As the server does: no detach while a transaction is open; released
  // when it succeeds.
  void detach(CheckStatusWrapper*) override {
    checkAttached(*session_);
    // Example: with two transactions neither ended nor released, detach fails with isc_open_trans
    // carrying 2, and the attachment stays usable.
    if (const auto n = session_->transactions.size(); n > 0)
      ErrorVector(isc_open_trans).num(static_cast<ISC_STATUS>(n)).raise();
    session_->attached = false;
    release();
  }
  void dropDatabase(CheckStatusWrapper*) override { ErrorVector(isc_read_only_database).raise(); }

 private:
  std::shared_ptr<Session> session_;
};

// What the client sends in the DPB, as far as the stand-in cares.
struct Dpb {
  std::string user, password, role, charset;
};

Dpb readDpb(unsigned length, const unsigned char* dpb) {
  Dpb out;
  // An empty DPB is valid and leaves every field empty. For a file path the system user is then
  // used; for a server name the login check runs with an empty user and password.
  if (length == 0) return out;
  if (!dpb || dpb[0] != isc_dpb_version1) ErrorVector(isc_bad_dpb_form).raise();
  for (unsigned i = 1; i < length;) {
    // Each item is a tag, one length byte and the value, and the whole value must lie inside the
    // block. Example: a version byte, then a user-name tag, 3 and three bytes give length 6. At
    // i=1, 1+2+3 = 6 is not past the end, and i becomes 6, ending the loop.
    if (i + 2 > length || i + 2 + dpb[i + 1] > length) ErrorVector(isc_bad_dpb_form).raise();
    const unsigned char tag = dpb[i];
    const std::string value(reinterpret_cast<const char*>(dpb + i + 2), dpb[i + 1]);
    i += 2 + dpb[i + 1];
    switch (tag) {
      case isc_dpb_user_name:
        out.user = value;
        break;
      case isc_dpb_password:
        out.password = value;
        break;
      case isc_dpb_sql_role_name:
        out.role = value;
        break;
      case isc_dpb_lc_ctype:
        // Canonicalized here so that win1251 matches the WIN1251 check; the user and role are
        // canonicalized later, and the password is kept exactly as sent.
        out.charset = canonicalName(value);
        break;
      default:
        break;  // dialect, UTF-8 names and the rest change nothing here
    }
  }
  return out;
}

std::string osUser() {
  // GetUserNameA reads the buffer size from n and fails if the name does not fit; any failure
  // yields an empty user name.
  char name[256] = {};
  DWORD n = sizeof name;
  return GetUserNameA(name, &n) ? canonicalName(name) : std::string();
}

class Provider final : public Counted<IProviderImpl<Provider, CheckStatusWrapper>> {
 public:
  // Stored as given, without taking a reference.
  void setOwner(IReferenceCounted* owner) override { owner_ = owner; }
  IReferenceCounted* getOwner() override { return owner_; }

  IAttachment* attachDatabase(CheckStatusWrapper*, const char* fileName, unsigned dpbLength,
                              const unsigned char* dpb) override {
    const std::string name = fileName ? fileName : "";
    // The DPB is read before the name is checked, so a malformed block is reported even when the
    // file name is empty.
    const Dpb p = readDpb(dpbLength, dpb);
    if (name.empty()) ErrorVector(isc_io_error).str("open").str(name).gds(isc_io_open_err).raise();
    // Only NONE and WIN1251 are served, after upper-casing; an absent lc_ctype is accepted.
    if (!p.charset.empty() && p.charset != "NONE" && p.charset != "WIN1251")
      ErrorVector(isc_bad_dpb_content)
          .gds(isc_random)
          .str("fbclient.dll (the test stand-in) serves connections in WIN1251 or NONE, not " +
               p.charset)
          .raise();
    auto session = std::make_shared<Session>();
    try {
      // A load failure is turned into a connection error carrying the loader's text.
      session->db = Sample::load();
    } catch (const SampleError& e) {
      ErrorVector(isc_random)
          .str("fbclient.dll (the test stand-in) cannot read its sample database: " + e.text)
          .raise();
    }
    // Upper-cased before both the login lookup and the grant check, so sysdba and SYSDBA are the
    // same user.
    std::string user = canonicalName(p.user);
    if (isServerName(name)) {
      // A server checks the login; the sample's are those its server is given.
      const auto password = session->db->password(user);
      // The password is compared exactly, without case folding; an unknown user and a wrong
      // password raise the same error.
      if (!password || *password != p.password) ErrorVector(isc_login).raise();
    } else if (user.empty()) {
      // The embedded engine trusts the caller: the system's user when none is named.
      user = osUser();
    }
    // Quoted roles keep their case, and other roles are upper-cased before the grant lookup;
    // kOwner keeps any named role without a grant.
    const std::string role = canonicalName(p.role);
    session->user = user;
    // A role the user was not granted is no error: the user just works without it.
    if (!role.empty() && (user == kOwner || session->db->roleGrantedTo(role, user)))
      session->role = role;
    return new Attachment(std::move(session));
  }
  IAttachment* createDatabase(CheckStatusWrapper*, const char*, unsigned,
                              const unsigned char*) override {
    notSupported("new databases (it serves its sample only)");
  }
  IService* attachServiceManager(CheckStatusWrapper*, const char*, unsigned,
                                 const unsigned char*) override {
    notSupported("the service manager");
  }
  // Shutdown and the crypt callback are accepted and do nothing.
  void shutdown(CheckStatusWrapper*, unsigned, const int) override {}
  void setDbCryptCallback(CheckStatusWrapper*, ICryptKeyCallback*) override {}

 private:
  IReferenceCounted* owner_ = nullptr;
};

}  // namespace

IProvider* newProvider() {
  return new Provider;
}

}  // namespace fakefb
