// Whether an edit of a linked table's records outlives the next open. The
// records of a table linked to an outside database are fetched from it each
// time the table is opened; only a SQL Server link in bulk-update mode sends
// them back, when the table is saved. Edits of any other linked table would
// be replaced by the database's values without a word, so the programs that
// edit records refuse them with the refusal text below.
#pragma once
#include <string>

class OrvDb;

// Whether the table's save sends its records into its linked SQL Server
// table (an ADO link naming "{SQL Server}" with the bulk-update option).
bool OrvDbWritesLinkBack(const OrvDb& table);
// Whether the table is linked (through DAO or ADO) and its edits would be
// lost at the next open.
bool OrvDbLinkDropsEdits(const OrvDb& table);
// The message that tells the user why the table's records cannot be edited:
// the table's title and the linked source's name, never its connection text.
std::u16string OrvDbLinkedEditRefusal(const OrvDb& table);
