/*
 * Writes and removes the user's data sources through the ODBC installer library. Both operations
 * switch the installer's configuration mode to user sources, make their change and then set the
 * mode that covers user and system sources.
 */
#include "platform/plat_odbc_registry.h"

#include <odbcinst.h>

namespace plat {

namespace {

std::string InstallerMessage() {
  DWORD code = 0;
  char text[SQL_MAX_MESSAGE_LENGTH] = {};
  WORD length = 0;
  // Asks for the first error record; when there is none, or it has no text, a fixed sentence
  // stands in, so a failure never shows an empty message.
  if (SQLInstallerError(1, &code, text, sizeof text, &length) == SQL_NO_DATA || text[0] == 0)
    return "the ODBC installer failed";
  return text;
}

// Names and values the installer writes as lines of odbc.ini: a line break
// or a bracket would make lines or sections of their own.
bool Writable(const std::string& text) {
  return text.find_first_of("\r\n[]") == std::string::npos;
}

}  // namespace

bool WriteOdbcDataSource(const std::string& name, const std::string& driver,
                         const std::vector<std::pair<std::string, std::string>>& attributes, std::string* message) {
  bool ok = !name.empty() && Writable(name) && Writable(driver) && name.find('=') == std::string::npos;
  for (const auto& [key, value] : attributes) ok = ok && Writable(key) && Writable(value) && !key.empty();
  if (!ok) {
    if (message) *message = "a data-source name, key or value the installer cannot write";
    return false;
  }
  SQLSetConfigMode(ODBC_USER_DSN);
  // The source's section has to exist before its attributes are written into it. The first failed
  // write stops the ones after it.
  ok = SQLWriteDSNToIni(name.c_str(), driver.c_str());
  for (const auto& [key, value] : attributes)
    ok = ok && SQLWritePrivateProfileString(name.c_str(), key.c_str(), value.c_str(), "odbc.ini");
  if (!ok && message) *message = InstallerMessage();
  SQLSetConfigMode(ODBC_BOTH_DSN);
  return ok;
}

bool RemoveOdbcDataSource(const std::string& name, std::string* message) {
  SQLSetConfigMode(ODBC_USER_DSN);
  const bool ok = !name.empty() && SQLRemoveDSNFromIni(name.c_str());
  if (!ok && message) *message = InstallerMessage();
  SQLSetConfigMode(ODBC_BOTH_DSN);
  return ok;
}

}  // namespace plat
