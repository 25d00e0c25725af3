// CODBCAccess: one ODBC connection used when a table is written into an
// outside database. It opens by connection text or by data-source name
// (only registered drivers and data sources connect: plat_odbc.h), can
// first register a data source for a database file in the user's odbc.ini,
// runs transactions, and keeps the outcome of its last operation.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_odbc.h"

class CODBCAccess {
 public:
  // The outcome kinds.
  enum Outcome { kSuccess = 0, kBadArgument = 1, kDatabaseError = 2, kNotOpened = 3, kRollbackFailed = 4 };
  // The requests of ConfigureDataSource.
  enum Request { kAddSource = 0, kConfigureSource = 1, kRemoveSource = 2 };

  CODBCAccess();
  virtual ~CODBCAccess();
  CODBCAccess(const CODBCAccess&) = delete;
  CODBCAccess& operator=(const CODBCAccess&) = delete;

  // Opens with the connection text and both time-outs (no dialog exists
  // here): 1, or 0 with kind 2 and the driver's message.
  int Open(const std::u16string& connect);
  // Opens read-only, without the time-outs; a leading "ODBC;" in any case
  // is skipped. The outcome is left as it was.
  int OpenNoPrompt(const std::u16string& connect);
  // The direct driver connection, which never prompts: read-write, without
  // the time-outs; 1, or 0 with kind 2 and the driver's message.
  int DriverConnect(const std::u16string& connect);
  // "DSN=" the name, ";UID=" and ";PWD=" when given; read-only when asked
  // (exclusive has no meaning to ODBC drivers here and is not passed).
  int OpenDsn(const std::u16string& name, const std::u16string& user, const std::u16string& password,
              bool exclusive, bool readOnly);
  // Adds, changes or removes the data source of a database file (its name,
  // when empty, chosen by the file's extension); 1 on success.
  int ConfigureDataSource(int request, const std::u16string& name, const std::u16string& path, bool openAfter,
                          const std::u16string& description, bool readOnly, bool exclusive);
  int BeginTrans();
  int CommitTrans();
  int Rollback();
  void Close();

  bool IsOpen() const { return open_; }
  bool InTransaction() const { return inTransaction_; }
  plat::OdbcConnection& Database() { return db_; }

  int32_t loginTimeout = 60;
  int32_t queryTimeout = 60;
  // The outcome of the last operation.
  std::u16string message;
  int32_t outcome = kSuccess;
  int16_t returnCode = 0;
  std::u16string errorText;
  std::u16string stateText;

 private:
  void Succeed();
  void Fail(int kind, const std::u16string& text);
  // An open database in a transaction it supports; else the outcome says
  // which is missing and the answer is false.
  bool CheckTransaction();
  void KeepError(const plat::OdbcError& error);
  int Connect(const std::string& text, bool readOnly, bool timeouts, bool report);

  plat::OdbcConnection db_;
  bool open_ = false;
  bool supportsTransactions_ = false;
  bool inTransaction_ = false;
};
