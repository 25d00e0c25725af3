// A table written into a database through ODBC statements: the target
// table dropped and created from the fields (or, to keep it, emptied), one
// INSERT per record with its values bound as parameters, all in one
// transaction. The connection text is rebuilt from its allowed parts before
// any driver sees it (plat_odbc_connect_text.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class OrvDb;

// Options of the export (the table export's bit set).
enum : uint32_t {
  kOrvExportSelected = 0x01,
  kOrvExportNoHidden = 0x02,
  kOrvExportJoinedLinks = 0x08,
  kOrvExportThroughLinks = 0x10,
  kOrvExportKeepTable = 0x1000,
};
// The fields an export writes: the list (or every field), without the
// hidden ones with kOrvExportNoHidden.
std::vector<int> OrvDbExportFields(OrvDb* table, uint32_t options, const std::vector<int>* fields);
// Whether the field's SQL type (OrvDbSqlTypeOf) is a text (VARCHAR): its
// empty value binds an empty text, any other type's binds NULL.
bool OrvDbSqlTypeIsText(OrvDb* table, int field, int formatting);
