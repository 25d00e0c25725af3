// Linked tables over ODBC: the records of a table linked to a database table,
// an SQL text or a stored procedure are fetched through the driver manager
// (plat_odbc.h); DAO and ADO links both become ODBC connections.
#pragma once
#include <string>

class CFile;
class OrvDb;
class OrvDbErrorInfo;
class QyProgress;
struct OrvAdoLink;
struct OrvDaoLink;

// The connection text of an ADO link: its Connect with User and the password
// added as UID and PWD when it names neither (a value holding ";", "{",
// "}" or "=" in braces).
std::string OrvOdbcConnectText(const OrvAdoLink& link);

// The link's own refresh, 1 or 0 with the error record filled: an ADO link
// through OrvDbSelectPaged; a DAO link whose Connect is an "ODBC;" text
// through the same load (its stored query, mode 0, read as a view; its
// table, mode 1; its SQL text in any other mode), and one to an Access file
// through the MDBTools driver (the file found beside the table or its
// project, then opened once more without its password items). Every
// connection text is rebuilt from its allowed parts before any driver sees
// it (plat_odbc_connect_text.h; a refused one is reported to the user,
// naming the table), and connects only with the user's yes for the file the
// table came from (orv_db_link_consent.h).
int OrvDbOdbcRefreshAdo(OrvDb* table, const OrvAdoLink& link, OrvDbErrorInfo* error);
int OrvDbOdbcRefreshDao(OrvDb* table, const OrvDaoLink& link, OrvDbErrorInfo* error);
// The table's own DAO link opened and its records read, unless they already
// are: 0 without a live DAO link or with an ADO link; 1 at once when a
// load through the link succeeded before and `force` is 0; otherwise the
// refresh above, which on success marks the link loaded, clears the record
// marks and drops a selection that reaches past the records read.
int OrvDbOpenDaoLink(OrvDb* table, int force, OrvDbErrorInfo* error);
// The table's DAO link loaded with force; where that fails and the link
// names a connection, a file or an SQL text, the import program reads it in
// its own process (the table keeps its title). When the program fails too
// the error record holds kind 3 and the program's text; its code stays the
// one of the direct open, so a refused password can still be told.
int OrvDbLoadDaoLink(OrvDb* table, OrvDbErrorInfo* error);

// The load of a table through its ADO link: mode 1 a table (in pages of
// OrvDbGetBigDataPaging rows when it has more, all pages in one read-only
// snapshot), mode 2 an SQL text (one SELECT or WITH statement), mode 3 a
// stored procedure; modes 2 and 3 on a read-only connection in a read-only
// transaction. 1 loaded, 0 failed (the error record filled), -1 cancelled
// after a page. `loginRefused`, when given, tells whether the server refused
// the login (a wrong password).
// `daoTypes` gives new fields DAO's types (a DAO link's load). An ADO
// link's load whose connection fails is handed to the import program.
int OrvDbSelectPaged(OrvDb* table, const OrvAdoLink& link, QyProgress* progress, OrvDbErrorInfo* error,
                     bool* loginRefused = nullptr, bool daoTypes = false);
// The table's own ADO link loaded as above unless it already is: 0 without
// a live ADO link; 1 at once when a load through the link succeeded (or was
// cancelled after a page) before and bit 0 of `force` is clear; otherwise
// the load's result, which marks the link loaded unless it is 0.
int OrvDbLoadAdoLink(OrvDb* table, int force, QyProgress* progress, OrvDbErrorInfo* error);
// The page size ("ADOBigDataStep", at least 10000) with the ORDER BY key
// ("ADOBigDataUniqKey", "tableoid, ctid" when empty), or 0 when paging
// ("ADOBigData") is off.
int OrvDbGetBigDataPaging(std::u16string* key);
// Whether an ADO link whose direct connection fails goes to the import
// program (on by default; the import program turns it off for itself).
void OrvDbSetImportProgramFallback(bool on);

// The password part of a connection text: ";" and the last item that
// begins with "PWD=" (exact case), ";" alone without one, empty for an empty
// text.
std::u16string OrvDbPasswordPart(const std::u16string& connect);
// Whether the text holds a password: an item Password=, PWD= or Jet
// OLEDB:Database Password= (in any case) with a value.
bool OrvConnectTextHoldsPassword(const std::u16string& connect);
// The text without its items that begin with "PWD=" (exact case).
std::u16string OrvStripConnectPassword(const std::u16string& connect);
// The text with its data file ("Data Source=" or "Dbq=", ignoring case, a
// ";" after the value) made reachable: its environment variables (%NAME%)
// expanded, and a file that does not exist looked for beside the table and
// in `folder`. Nothing else of the text is expanded.
std::u16string OrvResolveConnectFile(const std::u16string& connect, OrvDb* table, const std::u16string& folder);
// The data file named by the text (expanded), or empty.
std::u16string OrvGetConnectFile(const std::u16string& connect);
// The text behind `key` ("SERVER=", found with its case) up to the next ";".
std::u16string OrvGetConnectValue(const std::u16string& connect, const std::u16string& key);
// An ADO link over the MDBTools driver made from a DAO link of mode 1 to an
// ".mdb" or ".accdb" file: 1, or 0 for any other link (workbooks are read
// directly: no ODBC driver reads them here).
int OrvDbBuildOdbcConnect(const OrvDaoLink& dao, OrvAdoLink* ado);
// The extension of a link's file with its dot, in lower case (".mdb");
// empty when the name has none.
std::u16string OrvDbLinkFileExtension(const std::u16string& path);

// The reader of a workbook's sheet into a new table (the caller owns it;
// null when it cannot be read), with the password part of the link's
// Connect. The application installs the program's workbook reader; without
// one a DAO link to a workbook does not load.
using OrvWorkbookSheetReader = OrvDb* (*)(const std::u16string& path, const std::u16string& sheet,
                                          const std::u16string& password);
// Installs the reader and answers the previous one.
OrvWorkbookSheetReader OrvSetWorkbookSheetReader(OrvWorkbookSheetReader reader);

// Applies the import schema held in an open file (rewound) to a table:
// its field definitions, restrictions and title; 1 when it was applied.
// The application installs the exchange formats' schema reader; without
// one a stored schema is kept but not applied.
using OrvImportSchemaApplier = int (*)(CFile* file, OrvDb* table);
// Installs the applier and answers the previous one.
OrvImportSchemaApplier OrvSetImportSchemaApplier(OrvImportSchemaApplier applier);
// The table's stored import schema (its memory block) applied again after
// an import or a refresh: 1 when applied, 0 when the table holds none or it
// could not be applied.
int OrvDbApplyStoredImportSchema(OrvDb* table);

// The records of a linked table fetched after its block was read: a DAO
// link through its source, then (but not after a refused password, 1005)
// through the MDBTools driver for an Access file, restoring the DAO link when
// that fails too (1012), or, for a link to an ".xls" or ".xlsx" workbook,
// its sheet read directly (the workbook looked for beside the table and
// beside the project when it is not where the link says); an ADO link
// through OrvDbSelectPaged (1012 when it fails). 1 with code 0, or 0 with
// the code.
int OrvDbLoadLinkedRecords(OrvDb* table, int* code, QyProgress* progress);
