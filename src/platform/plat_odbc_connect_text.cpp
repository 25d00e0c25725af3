/*
 * Checks a connection text against a fixed list of keys and builds a new text from the parts that
 * pass. The text is split into key and value pairs, each pair is tested in order, and the first
 * broken rule ends the work with a refusal. The one driver or data source named is then looked up
 * in a catalog, whose registered spelling replaces the caller's. The system catalog asks the
 * driver manager anew at each look-up, so it holds no list that could go stale. The result is
 * written twice, once for connecting and once for showing without the password.
 */
#include "platform/plat_odbc_connect_text.h"

#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>

#include <cctype>
#include <set>

namespace plat {

namespace {

// toupper is undefined for negative values, which the bytes of UTF-8 letters are where char is
// signed; hence the cast to unsigned char.
std::string OdbcUpper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool OdbcEqualNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && OdbcUpper(a) == OdbcUpper(b); }

// Only the text is raised to upper case, so the word must be passed in upper case or it cannot
// match.
bool OdbcContainsNoCase(const std::string& text, const char* word) { return OdbcUpper(text).find(word) != std::string::npos; }

// Strips blanks and tabs only. A line break stays in the result, where the control character test
// of the rebuild finds it.
std::string OdbcTrimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Bytes from 0x80 up pass, so UTF-8 names and passwords are accepted. A NUL is caught too; it
// would end the text early for anything that reads it as a C string.
bool OdbcHasControl(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// The keys a rebuilt text may hold, in the spelling it writes them.
struct AllowedOdbcKey {
  const char* upper;
  // Null for a key that is accepted but whose value is dropped.
  const char* written;
};
constexpr AllowedOdbcKey kAllowedOdbcKeys[] = {
    {"DSN", "DSN"},         {"DRIVER", "Driver"}, {"SERVER", "Server"},
    {"PORT", "Port"},       {"DATABASE", "Database"}, {"UID", "UID"},
    {"PWD", "PWD"},         {"TRUSTED_CONNECTION", "Trusted_Connection"},
    {"DBQ", "DBQ"},         {"READONLY", "ReadOnly"},
    // Taken and written again as 1 for a driver that creates missing files
    // (which steps through rows only when told).
    {"NOCREAT", nullptr},
    {"STEPAPI", nullptr},
};

// Expects the key in upper case already. The pointer leads into the constant table and stays
// valid.
const AllowedOdbcKey* FindAllowedOdbcKey(const std::string& upper) {
  for (const AllowedOdbcKey& key : kAllowedOdbcKeys)
    if (upper == key.upper) return &key;
  return nullptr;
}

// Sets only the reason and its subject, and leaves the texts of the check as they are by default.
OdbcTextCheck RefuseOdbcText(OdbcTextRefusal why, const std::string& subject) {
  OdbcTextCheck check;
  check.refusal = why;
  check.subject = subject;
  return check;
}

// A driver keeps its database in a file it makes when missing: the SQLite
// drivers, known by their registered name or their library.
bool IsFileDatabaseDriver(const std::string& name, const std::string& library) {
  // Only the file name counts, not its directories: /opt/sqlite/libother.so gives libother.so,
  // which does not match.
  const size_t slash = library.find_last_of('/');
  const std::string file = slash == std::string::npos ? library : library.substr(slash + 1);
  return OdbcContainsNoCase(name, "SQLITE") || OdbcContainsNoCase(file, "SQLITE");
}

// The value of "key=" among the NUL-separated attributes SQLDrivers gives.
std::string DriverAttribute(const SQLCHAR* attributes, SQLSMALLINT length, const char* key) {
  const char* at = reinterpret_cast<const char*>(attributes);
  const char* end = at + (length > 0 ? length : 0);
  // The equals sign is part of the comparison, so a search for Driver does not stop at an
  // attribute such as Driver64=x.
  const std::string wanted = std::string(key) + "=";
  while (at < end && *at != 0) {
    const std::string item(at);
    if (item.size() >= wanted.size() && OdbcEqualNoCase(item.substr(0, wanted.size()), wanted))
      return item.substr(wanted.size());
    // Steps over the item and its NUL; an empty item marks the end of the list.
    at += item.size() + 1;
  }
  return {};
}

// An environment handle of the driver manager, freed with its scope.
struct OdbcEnvironment {
  SQLHENV handle = SQL_NULL_HENV;
  OdbcEnvironment() {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
      handle = SQL_NULL_HENV;
      return;
    }
    // The driver manager wants the version declared before the environment is used for anything
    // else, and answers with a sequence error otherwise.
    SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  ~OdbcEnvironment() {
    if (handle != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, handle);
  }
};

class DriverManagerCatalog : public OdbcCatalog {
 public:
  bool FindDriver(const std::string& name, OdbcSourceInfo* info) override {
    OdbcEnvironment env;
    if (env.handle == SQL_NULL_HENV) return false;
    SQLCHAR description[512];
    SQLCHAR attributes[2048];
    SQLSMALLINT descriptionLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env.handle, direction, description, sizeof description, &descriptionLength,
                                    attributes, sizeof attributes, &attributesLength))) {
      // Set before the name is compared, because the continue below would otherwise ask for the
      // first entry again without end.
      direction = SQL_FETCH_NEXT;
      const std::string registered(reinterpret_cast<const char*>(description));
      if (!OdbcEqualNoCase(registered, name)) continue;
      info->name = registered;
      info->fileDatabase =
          IsFileDatabaseDriver(registered, DriverAttribute(attributes, attributesLength, "Driver"));
      return true;
    }
    return false;
  }

  bool FindDataSource(const std::string& name, OdbcSourceInfo* info) override {
    std::string driver;
    {
      // The block frees this environment before FindDriver allocates its own.
      OdbcEnvironment env;
      if (env.handle == SQL_NULL_HENV) return false;
      SQLCHAR server[SQL_MAX_DSN_LENGTH + 1];
      SQLCHAR description[512];
      SQLSMALLINT serverLength = 0, descriptionLength = 0;
      SQLUSMALLINT direction = SQL_FETCH_FIRST;
      bool found = false;
      while (SQL_SUCCEEDED(SQLDataSources(env.handle, direction, server, sizeof server, &serverLength, description,
                                          sizeof description, &descriptionLength))) {
        direction = SQL_FETCH_NEXT;
        const std::string registered(reinterpret_cast<const char*>(server));
        if (!OdbcEqualNoCase(registered, name)) continue;
        info->name = registered;
        // The driver manager describes a data source by its driver: a
        // registered name or the driver's library.
        driver = reinterpret_cast<const char*>(description);
        found = true;
        break;
      }
      if (!found) return false;
    }
    OdbcSourceInfo driverInfo;
    // When the description is no registered driver name it is taken as a library path, so the same
    // text serves as both name and library.
    info->fileDatabase = FindDriver(driver, &driverInfo) ? driverInfo.fileDatabase : IsFileDatabaseDriver(driver, driver);
    return true;
  }
};

}  // namespace

// stat follows symbolic links, so a link to a regular file counts, while a directory or device
// does not. A relative path is resolved against the working directory.
bool OdbcCatalog::FileExists(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

OdbcCatalog& SystemOdbcCatalog() {
  static DriverManagerCatalog catalog;
  return catalog;
}

// Splits without judging the keys. For example, Server=db;;PWD={a}}b;c} gives Server with db and
// PWD with a}b;c. On false, the parts read before the error remain in the list.
bool SplitOdbcConnectText(const std::string& text, std::vector<OdbcAttribute>* parts) {
  parts->clear();
  size_t at = 0;
  const size_t n = text.size();
  if (n >= 5 && OdbcEqualNoCase(text.substr(0, 5), "ODBC;")) at = 5;
  while (at < n) {
    if (text[at] == ';') {
      ++at;
      continue;
    }
    const size_t mark = text.find_first_of("=;", at);
    if (mark == std::string::npos || text[mark] == ';') {
      // Only white space may stand between two separators.
      const size_t end = mark == std::string::npos ? n : mark;
      if (!OdbcTrimmed(text.substr(at, end - at)).empty()) return false;
      // Stops on the separator itself, which the next pass skips, or at the end of the text.
      at = end;
      continue;
    }
    OdbcAttribute part;
    part.key = OdbcTrimmed(text.substr(at, mark - at));
    if (part.key.empty()) return false;
    at = mark + 1;
    // A brace counts only directly after the equals sign. With a blank between them the value is
    // read as a plain one, and the rebuild then refuses it for its leading brace.
    if (at < n && text[at] == '{') {
      // A braced value runs to the first single closing brace.
      bool closed = false;
      for (++at; at < n; ++at) {
        if (text[at] != '}') {
          part.value += text[at];
        } else if (at + 1 < n && text[at + 1] == '}') {
          part.value += '}';
          ++at;
        } else {
          closed = true;
          ++at;
          break;
        }
      }
      if (!closed) return false;
      while (at < n && (text[at] == ' ' || text[at] == '\t')) ++at;
      // After the closing brace only blanks may precede the next separator, so {a}b is a syntax
      // error.
      if (at < n && text[at] != ';') return false;
    } else {
      const size_t end = text.find(';', at);
      part.value = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? n : end;
    }
    parts->push_back(std::move(part));
  }
  return true;
}

OdbcTextCheck RebuildOdbcConnectText(const std::string& text, OdbcCatalog& catalog) {
  // Tested before the split, so the limit also bounds the work done on an overlong text.
  if (text.size() > kOdbcConnectTextLimit) return RefuseOdbcText(OdbcTextRefusal::kTooLong, {});
  std::vector<OdbcAttribute> parts;
  if (!SplitOdbcConnectText(text, &parts)) return RefuseOdbcText(OdbcTextRefusal::kSyntax, {});

  struct Kept {
    const AllowedOdbcKey* key;
    std::string value;
  };
  std::vector<Kept> kept;
  // Holds keys in upper case, so pwd and PWD count as a repeat. Readers may differ on whether the
  // first or the last of two wins.
  std::set<std::string> seen;
  // These two point into the parts, which must not change after the split.
  const std::string* dsn = nullptr;
  const std::string* driver = nullptr;
  for (const OdbcAttribute& part : parts) {
    if (OdbcHasControl(part.key) || OdbcHasControl(part.value)) return RefuseOdbcText(OdbcTextRefusal::kControlCharacter, part.key);
    const std::string upper = OdbcUpper(part.key);
    // These three are not in the table either; testing them first gives each its own reason
    // instead of an unknown key.
    if (upper == "LOADEXT") return RefuseOdbcText(OdbcTextRefusal::kLoadExt, part.key);
    if (upper == "FILEDSN") return RefuseOdbcText(OdbcTextRefusal::kFileDsn, part.key);
    if (upper == "SAVEFILE") return RefuseOdbcText(OdbcTextRefusal::kSaveFile, part.key);
    const AllowedOdbcKey* key = FindAllowedOdbcKey(upper);
    if (key == nullptr) return RefuseOdbcText(OdbcTextRefusal::kUnknownKey, part.key);
    if (!seen.insert(upper).second) return RefuseOdbcText(OdbcTextRefusal::kRepeatedKey, part.key);
    // Values are written again without braces, so the semicolon in PWD={a;UID=b} would turn the
    // rest into an attribute of its own.
    if (part.value.find(';') != std::string::npos) return RefuseOdbcText(OdbcTextRefusal::kSeparatorInValue, part.key);
    // A value that begins with a brace would be read as a braced one by
    // some readers and as it stands by others.
    if (OdbcTrimmed(part.value).rfind('{', 0) == 0) return RefuseOdbcText(OdbcTextRefusal::kBadValue, part.key);
    if (upper == "DSN") dsn = &part.value;
    if (upper == "DRIVER") driver = &part.value;
    if (upper == "PORT") {
      const std::string port = OdbcTrimmed(part.value);
      if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return RefuseOdbcText(OdbcTextRefusal::kBadValue, part.key);
    }
    // The source is left out because it is written first, from the catalog's name.
    if (key->written != nullptr && upper != "DSN" && upper != "DRIVER") kept.push_back({key, part.value});
  }
  if (dsn == nullptr && driver == nullptr) return RefuseOdbcText(OdbcTextRefusal::kNoSource, {});
  if (dsn != nullptr && driver != nullptr) return RefuseOdbcText(OdbcTextRefusal::kTwoSources, {});

  OdbcSourceInfo source;
  std::string head;
  if (driver != nullptr) {
    const std::string name = OdbcTrimmed(*driver);
    // A name with a separator (or a drive letter) is a file, which the
    // driver manager would load as the driver.
    if (name.find_first_of("/\\:") != std::string::npos) return RefuseOdbcText(OdbcTextRefusal::kDriverPath, name);
    if (name.empty() || !catalog.FindDriver(name, &source)) return RefuseOdbcText(OdbcTextRefusal::kUnknownDriver, name);
    // The registered name goes between braces below, where one of these characters could end it
    // early.
    if (source.name.find_first_of("{};") != std::string::npos) return RefuseOdbcText(OdbcTextRefusal::kUnknownDriver, name);
    head = "Driver={" + source.name + "};";
  } else {
    const std::string name = OdbcTrimmed(*dsn);
    if (name.empty() || !catalog.FindDataSource(name, &source) || source.name.find(';') != std::string::npos)
      return RefuseOdbcText(OdbcTextRefusal::kUnknownDataSource, name);
    head = "DSN=" + source.name + ";";
  }

  OdbcTextCheck check;
  check.text = head;
  check.shown = head;
  for (const Kept& part : kept) {
    const std::string upper = part.key->upper;
    // DATABASE is a path only for a driver that keeps its database in a file; elsewhere it names a
    // database on a server. Refusing a missing file here keeps a mistyped path from reaching the
    // driver.
    const bool file = upper == "DBQ" || (upper == "DATABASE" && source.fileDatabase);
    if (file && !catalog.FileExists(part.value)) return RefuseOdbcText(OdbcTextRefusal::kMissingFile, part.value);
    const std::string written = std::string(part.key->written) + "=" + part.value + ";";
    check.text += written;
    // The password goes only into the text used for connecting.
    if (upper != "PWD") check.shown += written;
  }
  // The caller's own settings for these two were dropped above, so NoCreat=0 in the input still
  // ends as NoCreat=1, without a duplicate key.
  if (source.fileDatabase) check.text += "NoCreat=1;StepAPI=1;";
  return check;
}

}  // namespace plat
