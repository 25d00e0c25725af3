// Data sources registered in the user's odbc.ini (the file ODBCINI names,
// else ~/.odbc.ini) through unixODBC's installer.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace plat {

// Writes the data source with its driver (a name registered in
// odbcinst.ini) and its attributes, replacing one of that name; false with
// the installer's message.
bool WriteOdbcDataSource(const std::string& name, const std::string& driver,
                         const std::vector<std::pair<std::string, std::string>>& attributes, std::string* message);
// Removes the data source; false with the installer's message.
bool RemoveOdbcDataSource(const std::string& name, std::string* message);

}  // namespace plat
