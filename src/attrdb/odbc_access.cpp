#include "attrdb/odbc_access.h"

#include "attrdb/orv_db_odbc_link.h"
#include "platform/plat_odbc_registry.h"
#include "platform/plat_utf8.h"

namespace {

struct SourceKind {
  const char16_t* extension;
  const char16_t* name;
  const char* driver;
};

// Access files go to the MDBTools driver; the others name drivers of their
// own, which are registered here only when installed.
constexpr SourceKind kSourceKinds[] = {
    {u".xls", u"Excel Files", "Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)"},
    {u".xlsx", u"Excel Files", "Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)"},
    {u".csv", u"Text Files", "Text Driver (*.csv)"},
    {u".txt", u"Text Files", "Text Driver (*.txt)"},
    {u".dbf", u"dBASE Files", "Microsoft dBASE Driver (*.dbf)"},
    {u".ddf", u"Btrieve Files", "Btrieve Driver (*.ddf)"},
    {u".db", u"Paradox Files", "Paradox Driver (*.db)"},
};

}  // namespace

CODBCAccess::CODBCAccess() = default;

CODBCAccess::~CODBCAccess() { Close(); }

void CODBCAccess::Succeed() {
  outcome = kSuccess;
  message = u"Success!";
}

void CODBCAccess::Fail(int kind, const std::u16string& text) {
  outcome = kind;
  message = text;
}

void CODBCAccess::KeepError(const plat::OdbcError& error) {
  returnCode = -1;  // SQL_ERROR
  errorText = plat::FromUtf8(error.message);
  stateText = plat::FromUtf8("State:" + error.state + ",Native:" + std::to_string(error.nativeCode) +
                             ",Origin:[unixODBC]");
}

int CODBCAccess::Connect(const std::string& text, bool readOnly, bool timeouts, bool report) {
  Close();
  if (timeouts) {
    db_.SetLoginTimeout(loginTimeout);
    db_.SetQueryTimeout(queryTimeout);
  }
  db_.SetReadOnly(readOnly, nullptr);
  plat::OdbcError error;
  if (!db_.Connect(text, &error)) {
    if (report) {
      KeepError(error);
      Fail(kDatabaseError, plat::FromUtf8(error.message));
    }
    return 0;
  }
  open_ = true;
  if (report) Succeed();
  return 1;
}

int CODBCAccess::Open(const std::u16string& connect) { return Connect(plat::ToUtf8(connect), false, true, true); }

int CODBCAccess::OpenNoPrompt(const std::u16string& connect) {
  // (The rebuilding of the text drops a leading "ODBC;" in any case.)
  return Connect(plat::ToUtf8(connect), true, false, false);
}

int CODBCAccess::DriverConnect(const std::u16string& connect) {
  return Connect(plat::ToUtf8(connect), false, false, true);
}

int CODBCAccess::OpenDsn(const std::u16string& name, const std::u16string& user, const std::u16string& password,
                         bool exclusive, bool readOnly) {
  (void)exclusive;
  std::u16string text = u"DSN=" + name;
  if (!user.empty()) text += u";UID=" + user;
  if (!password.empty()) text += u";PWD=" + password;
  Close();
  db_.SetLoginTimeout(loginTimeout);
  db_.SetQueryTimeout(queryTimeout);
  db_.SetReadOnly(readOnly, nullptr);
  plat::OdbcError error;
  if (!db_.Connect(plat::ToUtf8(text), &error)) {
    KeepError(error);
    outcome = kDatabaseError;
    return 0;
  }
  open_ = true;
  Succeed();
  return 1;
}

int CODBCAccess::ConfigureDataSource(int request, const std::u16string& name, const std::u16string& path,
                                     bool openAfter, const std::u16string& description, bool readOnly,
                                     bool exclusive) {
  if (request < kAddSource || request > kRemoveSource || path.empty()) {
    Fail(kBadArgument, u"Argument Invalid!");
    return 0;
  }
  const std::u16string ext = OrvDbLinkFileExtension(path);
  std::u16string source = u"MS Access Database";
  std::string driver = "MDBTools";
  for (const SourceKind& kind : kSourceKinds)
    if (ext == kind.extension) {
      source = kind.name;
      driver = kind.driver;
    }
  if (!name.empty()) source = name;
  const std::u16string failed = u"SQLConfigDataSource failed!  Check arguments...";
  plat::OdbcSourceInfo info;
  std::string why;
  bool ok = false;
  if (request == kRemoveSource) {
    ok = plat::RemoveOdbcDataSource(plat::ToUtf8(source), &why);
  } else if (plat::SystemOdbcCatalog().FindDriver(driver, &info)) {
    std::vector<std::pair<std::string, std::string>> attributes = {{"DBQ", plat::ToUtf8(path)}};
    if (!description.empty()) attributes.push_back({"Description", plat::ToUtf8(description)});
    attributes.push_back({"ReadOnly", readOnly ? "TRUE" : "FALSE"});
    attributes.push_back({"Exclusive", exclusive ? "TRUE" : "FALSE"});
    ok = plat::WriteOdbcDataSource(plat::ToUtf8(source), info.name, attributes, &why);
  }
  if (!ok) {
    Fail(kBadArgument, failed);
    return 0;
  }
  outcome = kSuccess;
  message.clear();
  if (openAfter && request != kRemoveSource) return OpenDsn(source, u"", u"", false, false);
  return 1;
}

int CODBCAccess::BeginTrans() {
  if (!open_) {
    Fail(kNotOpened, u"Database Not Opened!");
    return 0;
  }
  if (inTransaction_) {
    Fail(kDatabaseError, u"You are already in a transaction!");
    return 0;
  }
  supportsTransactions_ = db_.SupportsTransactions();
  if (!supportsTransactions_) {
    Fail(kDatabaseError, u"No Support For Transactions!");
    return 0;
  }
  plat::OdbcError error;
  if (!db_.BeginTrans(&error)) {
    inTransaction_ = false;
    Fail(kDatabaseError, u"BeginTrans failed!  Make sure you do not have any open Recordsets!");
    return 0;
  }
  inTransaction_ = true;
  Succeed();
  return 1;
}

bool CODBCAccess::CheckTransaction() {
  if (!open_) {
    Fail(kNotOpened, u"Database Not Opened!");
    return false;
  }
  if (!inTransaction_ || !supportsTransactions_) {
    Fail(kDatabaseError, u"Not in a transaction or database does not support transactions!");
    return false;
  }
  return true;
}

int CODBCAccess::Rollback() {
  if (!CheckTransaction()) return 0;
  db_.Rollback();
  inTransaction_ = false;
  Succeed();
  return 1;
}

int CODBCAccess::CommitTrans() {
  if (!CheckTransaction()) return 0;
  plat::OdbcError error;
  if (db_.CommitOnly(&error)) {
    inTransaction_ = false;
    Succeed();
    return 1;
  }
  KeepError(error);
  if (db_.Rollback()) {
    inTransaction_ = false;
    Fail(kDatabaseError, u"Rollback succeeded when CommitTrans failed!");
  } else {
    Fail(kRollbackFailed, u"Rollback failed!  Database closed...");
    Close();
  }
  return 0;
}

void CODBCAccess::Close() {
  if (!open_) return;
  if (inTransaction_) db_.Rollback();
  inTransaction_ = false;
  db_.Disconnect();
  open_ = false;
}
