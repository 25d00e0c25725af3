// The connection text of a database link, rebuilt before it reaches the
// driver manager. A text read from a file names what the driver manager
// loads and what the driver opens, so it is taken apart (ODBC syntax: "key=
// value" parts separated by ";", a value in braces running to its closing
// brace with "}}" standing for one brace) and written again from the parts
// that name a data source or a registered driver and the login and database
// to reach: DSN, or DRIVER given by the name it is registered under, with
// Server, Port, Database, UID, PWD, Trusted_Connection, DBQ and ReadOnly.
// Everything else is refused: a driver given as a library path, the SQLite
// driver's LoadExt (it loads a library), FILEDSN and SAVEFILE (they read and
// write files), and every other key. No value of the rebuilt text holds a
// ";", so that a driver that reads the text without regard to braces (the
// SQLite drivers split at every ";") sees the same parts the driver manager
// does. A database file a link names (DBQ, and Database for a driver that
// keeps its database in a file) must exist, and such a driver is told not to
// create one (NoCreat=1) and to step through a statement's rows as they are
// fetched rather than read them all when it runs (StepAPI=1).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plat {

// Why a connection text was refused.
enum class OdbcTextRefusal {
  kNone,
  kSyntax,            // a part without "=", an unclosed brace, text after a closing brace
  kTooLong,           // longer than kOdbcConnectTextLimit bytes
  kControlCharacter,  // a control character in a key or a value
  kNoSource,          // neither DSN nor DRIVER
  kTwoSources,        // both DSN and DRIVER
  kDriverPath,        // DRIVER given as a file (a path or a name with a separator)
  kUnknownDriver,     // DRIVER names no driver registered with the driver manager
  kUnknownDataSource, // DSN names no registered data source
  kLoadExt,           // LoadExt: a library the SQLite drivers load
  kFileDsn,           // FILEDSN: the connection read from a file
  kSaveFile,          // SAVEFILE: the connection written to a file
  kUnknownKey,        // any other key
  kRepeatedKey,       // a key given twice
  kSeparatorInValue,  // a value holding ";"
  kBadValue,          // a value the key cannot take (a port that is not a number, a braced-looking value)
  kMissingFile,       // a database file that does not exist
};

// The longest connection text taken, in bytes.
inline constexpr std::size_t kOdbcConnectTextLimit = 4095;

struct OdbcAttribute {
  std::string key;    // as written, without the spaces around it
  std::string value;  // without its braces, "}}" read as "}"
};

// A registered driver or data source, as the driver manager's
// configuration lists it.
struct OdbcSourceInfo {
  std::string name;           // the registered spelling
  bool fileDatabase = false;  // the driver keeps its database in a file it creates when missing
};

// What the rebuilding asks of the driver manager's configuration.
class OdbcCatalog {
 public:
  virtual ~OdbcCatalog() = default;
  // The driver registered under the name (compared ignoring case).
  virtual bool FindDriver(const std::string& name, OdbcSourceInfo* info) = 0;
  // The data source registered under the name (compared ignoring case).
  virtual bool FindDataSource(const std::string& name, OdbcSourceInfo* info) = 0;
  // Whether a regular file exists at the path.
  virtual bool FileExists(const std::string& path);
};

// The driver manager's own configuration: the drivers of odbcinst.ini
// (SQLDrivers) and the user's and system's data sources (SQLDataSources).
OdbcCatalog& SystemOdbcCatalog();

struct OdbcTextCheck {
  OdbcTextRefusal refusal = OdbcTextRefusal::kNone;
  // The key refused as the text wrote it, or the name or file not found.
  std::string subject;
  // The rebuilt text (empty when refused).
  std::string text;
  // The rebuilt text without its password and without the NoCreat and
  // StepAPI the rebuilding adds, for showing to the user.
  std::string shown;
  bool ok() const { return refusal == OdbcTextRefusal::kNone; }
};

// The parts of a connection text in order (a leading "ODBC;", in any case,
// dropped; empty parts skipped); false at a syntax error.
bool SplitOdbcConnectText(const std::string& text, std::vector<OdbcAttribute>* parts);

// The text rebuilt from its allowed parts, or the first refusal.
OdbcTextCheck RebuildOdbcConnectText(const std::string& text, OdbcCatalog& catalog);

}  // namespace plat
