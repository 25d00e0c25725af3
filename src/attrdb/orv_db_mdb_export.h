// One table of an Access file (.mdb, .accdb) as CSV text, printed by
// mdb-export of the MDB tools, which runs from an argument vector without a
// shell: values separated by commas, texts in double quotes (a quote
// doubled), each row ended by `rowEnd`, dates as "YYYY/MM/DD hh:mm:ss" with
// the whole year, a NULL as nothing; with or without the heading row of the
// column names.
#pragma once
#include <string>

// False when the tool cannot run, fails, or prints more than a table may
// (256 MiB).
bool OrvMdbExportTable(const std::u16string& path, const std::u16string& table, bool heading, char rowEnd,
                       std::string* csv);
