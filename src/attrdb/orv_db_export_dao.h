// A table written as a table of an Access (Jet 4) database through a small
// DAO-like layer of our own over the Jet 4 writer (jet4_mdb_writer.h): the
// database is built in memory (its table definitions and rows) and written
// to its file when the transaction commits, page by page under a temporary
// name that is then renamed onto the path, so that a failed export leaves
// no file half written. A database file that already exists is not opened:
// nothing here reads Jet pages back, and writing the file anew would drop
// what it holds besides the target table (its other tables, queries,
// indexes and relations), so the export refuses it, with its table
// replaced or kept alike. A DAO connection text names an ODBC source or an
// installable format of DAO's own engine, which this system has not: it is
// refused too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "attrdb/jet4_mdb_writer.h"
#include "platform/plat_com_error.h"

// DAO error numbers the export answers or acts on.
enum : int32_t {
  kOrvDaoTableExists = 3010,
  kOrvDaoTooManyFields = 3190,
  kOrvDaoItemNotFound = 3265,
  kOrvDaoFieldTooSmall = 3163,
  kOrvDaoConversion = 3421,
  kOrvDaoCannotOpen = 3051,
};
// DAO column type codes.
enum : int32_t {
  kOrvDaoBoolean = 1,
  kOrvDaoByte = 2,
  kOrvDaoInteger = 3,
  kOrvDaoLong = 4,
  kOrvDaoCurrency = 5,
  kOrvDaoSingle = 6,
  kOrvDaoDouble = 7,
  kOrvDaoDate = 8,
  kOrvDaoBigInt = 16,
  kOrvDaoDecimal = 20,
};
// The most columns a Jet table holds.
constexpr std::size_t kOrvDaoMostColumns = 255;

// The message of an Access database file that exists already, naming it.
std::u16string OrvDaoExistingFileText(const std::u16string& path);
// The message of an export through a DAO connection text, naming the text
// and the file.
std::u16string OrvDaoConnectText(const std::u16string& path, const std::u16string& connect);

// A table-type recordset on a table definition: the current row (the end
// when it is the row count).
struct OrvDaoRecordset {
  jet4::Table* table = nullptr;
  std::size_t current = 0;
  bool AtEnd() const { return current >= table->rows.size(); }
};

// The DAO type code of a writer column kind.
int32_t OrvDaoTypeOf(jet4::Kind kind);
// Whether a column of the DAO type accepts a field of the setter type.
bool OrvDaoColumnAccepts(int32_t daoType, int32_t setterType);
// The value text as the column stores it (a date as "YYYY-MM-DD HH:MM:SS",
// a boolean as "1" or "0", a number as its digits), or false with the DAO
// error of a value the column refuses.
bool OrvDaoConvertValue(const jet4::Column& column, std::u16string_view text, std::string* value,
                        plat::DaoException* refusal);
