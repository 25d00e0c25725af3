#include "attrdb/orv_db_odbc_link_import.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_bulk_csv.h"
#include "attrdb/orv_db_odbc_link_guard.h"
#include "attrdb/orv_db_odbc_link_value.h"
#include "attrdb/orv_db_store_team.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "platform/plat_machine_info.h"
#include "platform/plat_utf8.h"

#include <sql.h>
#include <sqlext.h>

namespace {

constexpr const char16_t* kImportSection = u"SystemEnvMgr";
constexpr uint8_t kImportNullFlags = 1;
// Threads that store the records of a block of rows read into bound
// buffers: at most three, and no more than the processors the process may
// run on (on one, the caller stores alone).
int StoreThreads() { return static_cast<int>(std::min(3u, plat::UsableProcessors())); }

struct TypeChoice {
  int32_t type = kOrvFieldString;
  bool nullFlags = false;
  int32_t disp1 = -1, disp2 = -1;
  bool currency = false;
  uint8_t dateForm = 0;
};

// The field type of a column, by its ODBC type. Date and time fields keep
// null flags too, so that an empty date stays empty.
TypeChoice ChooseType(const plat::OdbcColumn& column, bool noDecimal, bool numericAsDecimal) {
  TypeChoice t;
  auto decimal = [&] {
    if (noDecimal) {
      t.type = kOrvFieldReal;
      t.disp1 = 12;
      t.disp2 = 0;
    } else {
      t.type = kOrvFieldDecimal;
    }
    t.nullFlags = true;
  };
  switch (column.sqlType) {
    case SQL_BIT: t.type = kOrvFieldBool; break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: t.type = kOrvFieldInteger; t.nullFlags = true; break;
    case SQL_BIGINT: t.type = kOrvFieldInteger64; t.nullFlags = true; break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: t.type = kOrvFieldReal; t.disp1 = 12; t.disp2 = 3; t.nullFlags = true; break;
    case SQL_DECIMAL:
      if (column.fixedPrecScale) {
        t.type = kOrvFieldReal;
        t.currency = true;
      } else {
        decimal();
      }
      break;
    case SQL_NUMERIC:
      if (numericAsDecimal) decimal();
      else t.type = kOrvFieldNumeric;
      break;
    case SQL_TYPE_DATE:
    case SQL_DATE: t.type = kOrvFieldDateTime; t.dateForm = 0x10; t.nullFlags = true; break;
    case SQL_TYPE_TIME:
    case SQL_TIME: t.type = kOrvFieldDateTime; t.dateForm = 0x02; t.nullFlags = true; break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: t.type = kOrvFieldDateTime; t.dateForm = 0x12; t.nullFlags = true; break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: t.type = kOrvFieldBlob; break;
    default: break;
  }
  return t;
}

// Characters of a UTF-8 text.
int32_t CharCount(std::string_view text) {
  int32_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::u16string CutTrailingSpace(std::u16string text) {
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r' || text.back() == u'\n'))
    text.pop_back();
  return text;
}

void Store(OrvDb* table, int field, int32_t record, const std::optional<std::string>& value, bool binary, bool cut) {
  if (!value) return;
  if (binary) {
    if (!value->empty())
      table->SetCellBlob(field, record, reinterpret_cast<const uint8_t*>(value->data()),
                         static_cast<uint32_t>(value->size()), 0);
    return;
  }
  std::u16string text = plat::FromUtf8(*value);
  if (cut) text = CutTrailingSpace(std::move(text));
  table->SetCellParsed(field, record, text.c_str(), 0);
}

// How a column's values are read into its field: as their texts are, or,
// where the text alone would not give the value the database holds, by
// the column's own rules: a date field's dates by their ISO 8601 texts
// (orv_db_odbc_link_value.h), a PostgreSQL uuid in the server's own lower
// case (psqlODBC gives a GUID in upper case), a real field's NaN (which it
// cannot show) left empty and named.
enum class ValueRead : uint8_t { kAsText, kDate, kTimeOfDay, kLowerCase, kReal };

bool IsNotANumber(std::string_view text) {
  return text.size() == 3 && (text[0] | 0x20) == 'n' && (text[1] | 0x20) == 'a' && (text[2] | 0x20) == 'n';
}

ValueRead ValueReadOf(const plat::OdbcColumn& column, const OrvDbField* field, bool postgreSql) {
  if (field == nullptr) return ValueRead::kAsText;
  if (field->Type == kOrvFieldDateTime) {
    const bool timeOnly = column.sqlType == SQL_TYPE_TIME || column.sqlType == SQL_TIME ||
                          (field->DateTimeType & 0xF0) == 0;
    return timeOnly ? ValueRead::kTimeOfDay : ValueRead::kDate;
  }
  if (field->Type == kOrvFieldString && column.sqlType == SQL_GUID && postgreSql) return ValueRead::kLowerCase;
  if (field->Type == kOrvFieldReal) return ValueRead::kReal;
  return ValueRead::kAsText;
}

// A value stored by its column's rule; a text that is no date (or a NaN)
// leaves its cell empty and is kept in `unread` under the column's name.
void StoreRead(OrvDb* table, int field, int32_t record, std::string_view value, ValueRead read,
               OrvLinkUnreadCells* unread) {
  switch (read) {
    case ValueRead::kDate:
    case ValueRead::kTimeOfDay: {
      double serial = 0;
      if (OrvLinkDateSerial(value, read == ValueRead::kTimeOfDay, &serial)) {
        table->SetCellDouble(field, record, serial);
        return;
      }
      table->SetCellParsed(field, record, u"", 0);
      if (value.find_first_not_of(" \t\r\n") != std::string_view::npos)
        unread->Add(table->GetFieldName(field), record, value);
      return;
    }
    case ValueRead::kLowerCase: {
      std::string lower(value);
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      table->SetCellParsed(field, record, plat::FromUtf8(lower).c_str(), 0);
      return;
    }
    case ValueRead::kReal:
      // (A real field shows no NaN: its cell stays empty, and is named.)
      if (IsNotANumber(value)) {
        table->SetCellParsed(field, record, u"", 0);
        unread->Add(table->GetFieldName(field), record, value);
        return;
      }
      break;
    case ValueRead::kAsText: break;
  }
  table->SetCellParsed(field, record, CutTrailingSpace(plat::FromUtf8(value)).c_str(), 0);
}

// A binary value read in place from the cursor's buffers.
void StoreBlobView(OrvDb* table, int field, int32_t record, std::string_view value) {
  if (!value.empty())
    table->SetCellBlob(field, record, reinterpret_cast<const uint8_t*>(value.data()),
                       static_cast<uint32_t>(value.size()), 0);
}

// Rows per block when rows are read into bound buffers (the cursor keeps
// each block's values packed, and binds buffers for fewer rows where rows
// are wide).
constexpr size_t kBoundBlockRows = 4096;

// The field type of a column as DAO reads it.
TypeChoice ChooseDaoType(const plat::OdbcColumn& column, bool noDecimal) {
  TypeChoice t;
  switch (column.sqlType) {
    case SQL_BIT: t.type = kOrvFieldBool; break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: t.type = kOrvFieldInteger; break;
    case SQL_BIGINT: t.type = kOrvFieldInteger64; break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: t.type = kOrvFieldReal; t.disp1 = 12; t.disp2 = 3; break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      if (column.fixedPrecScale) {
        t.type = kOrvFieldReal;
        t.currency = true;
      } else if (noDecimal) {
        t.type = kOrvFieldReal;
        t.disp1 = 12;
        t.disp2 = 0;
      } else {
        t.type = kOrvFieldDecimal;
      }
      break;
    case SQL_TYPE_DATE:
    case SQL_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: t.type = kOrvFieldDateTime; t.dateForm = 0x11; break;
    case SQL_TYPE_TIME:
    case SQL_TIME: t.type = kOrvFieldDateTime; t.dateForm = 0x01; break;
    case SQL_LONGVARBINARY: t.type = kOrvFieldBlob; break;
    default: break;
  }
  return t;
}

}  // namespace

int OrvDbImportAdo(OrvDb* table, OrvAdoConnection& connection, const std::u16string& tableName,
                   OrvAdoRecordset& recordset, QyProgress* progress, OrvDbErrorInfo* error, int mode,
                   bool* cancelled, OrvColumnTypes types) {
  const bool dao = types == OrvColumnTypes::kDao;
  bool cancelledHere = false;
  if (!cancelled) cancelled = &cancelledHere;
  *cancelled = false;
  const int skip = table->GetParamInt(u"@ADOSkipRecNum", 0);
  const int skipNames = table->GetParamInt(u"@ADOSkipRecFieldName", 0);
  // A cancel asked for during the load is confirmed with the user first.
  if (progress) progress->SetConfirmCancel(1);
  const std::vector<plat::OdbcColumn>& columns = recordset.cursor.Columns();
  if (columns.empty()) return 0;
  const bool noDecimal = QyGetProfileInt(kImportSection, u"NoDecimal", 0) != 0;
  const bool numericAsDecimal = QyGetProfileInt(kImportSection, u"NumericAsDecimal", 0) != 0;
  const int bulk = QyGetProfileInt(kImportSection, u"ADOBulk", 0);

  // The first rows come before the fields: a new field's size is its
  // column's value size in the first row.
  bool hasBinary = false;
  for (const plat::OdbcColumn& c : columns) hasBinary |= c.type == plat::OdbcColumnClass::kBinary;
  // Rows without binary columns are read from the cursor's bound buffers,
  // in blocks of "ADOBulk" rows or of the reader's own size; others row by row.
  plat::OdbcCursor& cursor = recordset.cursor;
  // A load under a byte cap holds no more values read ahead of the table
  // than one value may take.
  if (connection.caps != nullptr && connection.caps->maxBytes > 0)
    cursor.LimitHeldBytes(static_cast<size_t>(connection.caps->maxBytes / kOrvLinkValueShare));
  const bool bound = !hasBinary && cursor.CanReadBound();
  const bool blocks = bulk >= 1 && (bound || cursor.CanFetchArrays());
  const size_t blockRows = bulk >= 1 ? static_cast<size_t>(bulk) : kBoundBlockRows;
  std::vector<plat::OdbcRow> pending;
  plat::OdbcError failure;
  long long got = 0;
  if (bound) {
    got = cursor.ReadBound(blockRows, &failure);
  } else if (blocks) {
    got = cursor.NextBlock(static_cast<size_t>(bulk), &pending, &failure);
  } else {
    plat::OdbcRow row;
    got = cursor.Next(&row, &failure);
    if (got > 0) pending.push_back(std::move(row));
  }
  // The first row's value of a column, when it has one.
  auto firstValue = [&](size_t c, std::string_view* value) {
    if (bound) return got > 0 && cursor.BoundValue(0, c, value);
    if (pending.empty() || !pending.front()[c]) return false;
    *value = *pending.front()[c];
    return true;
  };

  std::vector<int> fieldOf(columns.size(), -1);
  std::vector<bool> binary(columns.size(), false);
  // A table that has fields of its own (a project's table whose link is
  // read in pages) keeps them on the first page too: its columns are
  // matched by name, as in an unpaged load.
  const bool byName = mode != 1 || table->GetFieldCount() > 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    const plat::OdbcColumn& column = columns[i];
    std::u16string name = plat::FromUtf8(column.name).substr(0, 255);
    if (name.empty()) {
      char text[16];
      std::snprintf(text, sizeof text, "@F%02d", static_cast<int>(i + 1));
      name = plat::FromUtf8(text);
    }
    if (byName) {
      const int found = table->FindField(name.c_str());
      if (found >= 0) {
        fieldOf[i] = found;
        binary[i] = table->GetField(found)->Type == kOrvFieldBlob;
        // A date field an earlier load defined with its format byte as its
        // separators too ("10.20.30", "10-20-30" between a time's numbers)
        // gets the default separators back.
        OrvDbField* kept = table->GetField(found);
        if (kept->Type == kOrvFieldDateTime && kept->DateTimeTypeEx == kept->DateTimeType &&
            (kept->DateTimeTypeEx & 0x0F) != 0)
          kept->DateTimeTypeEx = 0;
        continue;
      }
    }
    const TypeChoice t = dao ? ChooseDaoType(column, noDecimal) : ChooseType(column, noDecimal, numericAsDecimal);
    auto* field = new OrvDbField(t.type);
    std::string_view first;
    const int32_t size = dao ? static_cast<int32_t>(std::min<uint64_t>(column.size, 65535))
                         : firstValue(i, &first) ? CharCount(first)
                                                 : 0;
    field->CharSize = size > 0 ? size : 16;
    if (t.nullFlags) field->fieldFlags |= kImportNullFlags;
    if (t.disp1 >= 0) field->Disp1 = t.disp1;
    if (t.disp2 >= 0) field->Disp2 = t.disp2;
    if (t.currency) field->DispFlags = dao ? kOrvDispCurrency : field->DispFlags | kOrvDispCurrency;
    // (The separators keep their defaults, "/" and ":".)
    if (t.dateForm) field->DateTimeType = t.dateForm;
    // (A first page into a table without fields defines field i from
    // column i: the fields are appended in column order.)
    int target = -1;
    if (table->AttachField(field)) target = table->GetFieldCount() - 1;
    if (target >= 0) table->SetFieldName(target, name.c_str());
    fieldOf[i] = target;
    binary[i] = t.type == kOrvFieldBlob;
    hasBinary |= binary[i];
  }
  // Each column's rule of reading, and the cells of each left empty by it.
  const bool postgreSql = connection.db.DbmsName().find("PostgreSQL") != std::string::npos;
  std::vector<ValueRead> readOf(columns.size(), ValueRead::kAsText);
  for (size_t c = 0; c < columns.size(); ++c)
    if (fieldOf[c] >= 0 && !binary[c]) readOf[c] = ValueReadOf(columns[c], table->GetField(fieldOf[c]), postgreSql);
  struct alignas(64) ColumnUnread {
    OrvLinkUnreadCells cells;
  };
  std::vector<ColumnUnread> unread(columns.size());
  auto store = [&](size_t c, int32_t record, const std::optional<std::string>& value, bool cut) {
    if (readOf[c] == ValueRead::kAsText || !value) Store(table, fieldOf[c], record, value, binary[c], cut);
    else StoreRead(table, fieldOf[c], record, *value, readOf[c], &unread[c].cells);
  };
  if (mode != 2) table->SetRecordCount(0);
  const int32_t recordsBefore = table->GetCount(0);
  // A whole table over the MDBTools driver may come as one CSV export.
  if (!dao && mode == 0 && OrvDbImportBulkCsv(table, connection.connect, tableName, fieldOf, progress)) return 1;

  bool ok = got >= 0;
  int skipped = 0;
  auto tick = std::chrono::steady_clock::now();
  // The row path's test for a cancel, at most once every 1,500 ms.
  auto cancelNow = [&] {
    if (!progress) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - tick <= std::chrono::milliseconds(1500)) return false;
    tick = now;
    if (!progress->CheckCancel()) return false;
    *cancelled = true;
    return true;
  };
  // The rows read and their values counted against the load's caps: false
  // once a cap is passed.
  OrvLinkLoadCaps* caps = connection.caps;
  const OrvLinkLoadCaps capsBefore = caps != nullptr ? *caps : OrvLinkLoadCaps();
  auto withinCaps = [&](long long rows, long long bytes) {
    return caps == nullptr || caps->Charge(rows, bytes, rows * static_cast<long long>(columns.size()));
  };
  auto rowBytes = [&](const plat::OdbcRow& row) {
    long long bytes = 0;
    for (const std::optional<std::string>& value : row)
      if (value) bytes += static_cast<long long>(value->size());
    return bytes;
  };
  // Whether a row of the source is one of the rows to skip, counted as
  // skipped (the last row skipped gives the fields their titles when asked).
  // `valueOf(column, &value)` reads the row's value of a column.
  auto skipRow = [&](auto&& valueOf) {
    if (skipped >= skip) return false;
    std::string_view value;
    if (skipNames && skipped == skip - 1)
      for (size_t c = 0; c < columns.size(); ++c)
        if (fieldOf[c] >= 0 && !binary[c] && valueOf(c, &value)) {
          const std::u16string title = CutTrailingSpace(plat::FromUtf8(value));
          table->SetFieldTitle(fieldOf[c], title.c_str());
        }
    ++skipped;
    return true;
  };
  // The reader of a row's values for skipRow.
  auto valuesOf = [](const plat::OdbcRow& row) {
    return [&row](size_t c, std::string_view* value) {
      if (!row[c]) return false;
      *value = *row[c];
      return true;
    };
  };
  // A row of the source is skipped or becomes a new record: the record's
  // number, 0 for a skipped row, -1 when the user cancelled.
  auto startRow = [&](auto&& valueOf) -> int32_t {
    if (skipRow(valueOf)) return 0;
    table->AppendRecords(1, -9999);
    const int32_t record = table->GetCount(0);
    return cancelNow() ? -1 : record;
  };
  if (ok && bound) {
    // Rows in the bound buffers, block by block; a block's records are
    // stored on several threads where the table allows.
    // Each column's buffers on cache lines of their own: the threads write
    // them. A column's values of a block are stored in one call (its field
    // looked at once), a binary one's cell by cell.
    struct alignas(64) ColumnValues {
      std::vector<std::optional<std::string_view>> values;
    };
    std::vector<ColumnValues> held(columns.size());
    auto storeColumn = [&](size_t c, size_t from, size_t to, int32_t record, bool cut) {
      std::string_view value;
      if (binary[c] && cut) {
        for (size_t r = from; r < to; ++r)
          if (cursor.BoundValue(r, c, &value))
            StoreBlobView(table, fieldOf[c], record + static_cast<int32_t>(r - from), value);
        return;
      }
      std::vector<std::optional<std::string_view>>& values = held[c].values;
      cursor.BoundColumn(c, from, to, &values);
      if (readOf[c] != ValueRead::kAsText) {
        // (An empty text of a date field is no value: the cell stays empty.)
        for (size_t r = 0; r < values.size(); ++r)
          if (values[r] && !(readOf[c] == ValueRead::kReal && !IsNotANumber(*values[r]))) {
            StoreRead(table, fieldOf[c], record + static_cast<int32_t>(r), *values[r], readOf[c], &unread[c].cells);
            values[r].reset();
          }
      }
      table->SetCellsFromUtf8(fieldOf[c], record, values, cut);
    };
    OrvDbStoreTeam team(table, fieldOf, blocks ? 1 : StoreThreads(),
                        [&](const std::vector<size_t>& share, size_t from, size_t to, int32_t record) {
                          for (size_t c : share) storeColumn(c, from, to, record, true);
                        });
    while (ok && got > 0) {
      const size_t rows = static_cast<size_t>(got);
      if (caps != nullptr) {
        const auto bytes = static_cast<long long>(cursor.BoundBytes(rows));
        if (!withinCaps(static_cast<long long>(rows), bytes)) {
          ok = false;
          break;
        }
      }
      if (blocks) {
        // Each value as it came (a TAB or ESC kept).
        const int32_t first = table->GetCount(0) + 1;
        table->AppendRecords(static_cast<int32_t>(rows), -9999);
        for (size_t c = 0; c < columns.size(); ++c)
          if (fieldOf[c] >= 0) storeColumn(c, 0, rows, first, false);
      } else {
        // The rows still to skip, then the block's other rows as new records.
        size_t r = 0;
        for (; r < rows && skipped < skip; ++r)
          startRow([&](size_t c, std::string_view* value) { return cursor.BoundValue(r, c, value); });
        if (r < rows) {
          if (cancelNow()) {
            ok = false;
            break;
          }
          const int32_t first = table->GetCount(0) + 1;
          table->AppendRecords(static_cast<int32_t>(rows - r), -9999);
          if (!team.StoreBlock(r, rows, first)) {
            failure = plat::OdbcError::OutOfMemory();
            ok = false;
            break;
          }
        }
      }
      got = cursor.ReadBound(blockRows, &failure);
      if (got < 0) ok = false;
    }
  } else if (ok && blocks && !hasBinary) {
    // Blocks of "ADOBulk" rows, each value as it came (a TAB or ESC kept).
    while (!pending.empty()) {
      long long bytes = 0;
      for (const plat::OdbcRow& row : pending) bytes += rowBytes(row);
      if (!withinCaps(static_cast<long long>(pending.size()), bytes)) {
        ok = false;
        break;
      }
      const int32_t first = table->GetCount(0) + 1;
      table->AppendRecords(static_cast<int32_t>(pending.size()), -9999);
      for (size_t r = 0; r < pending.size(); ++r)
        for (size_t c = 0; c < columns.size() && c < pending[r].size(); ++c)
          if (fieldOf[c] >= 0) store(c, first + static_cast<int32_t>(r), pending[r][c], false);
      pending.clear();
      if (cursor.NextBlock(static_cast<size_t>(bulk), &pending, &failure) < 0) {
        ok = false;
        break;
      }
    }
  } else if (ok) {
    size_t next = 0;
    for (;;) {
      plat::OdbcRow row;
      if (next < pending.size()) {
        row = std::move(pending[next++]);
      } else {
        const int r = cursor.Next(&row, &failure);
        if (r < 0) {
          ok = false;
          break;
        }
        if (r == 0) break;
      }
      if (!withinCaps(1, rowBytes(row))) {
        ok = false;
        break;
      }
      const int32_t record = startRow(valuesOf(row));
      if (record < 0) {
        ok = false;
        break;
      }
      if (record == 0) continue;
      for (size_t c = 0; c < columns.size(); ++c)
        if (fieldOf[c] >= 0) store(c, record, row[c], true);
    }
  }
  // The pass after a failed read: the records it read removed, the query
  // run again and its rows read from the first (the rows to skip skipped
  // again, so that they never become records), a cell that cannot be read
  // left empty with its error in the error record (the last one stays).
  auto readAgain = [&](OrvDbErrorInfo* record) {
    table->SetRecordCount(recordsBefore);
    for (ColumnUnread& column : unread) column.cells = OrvLinkUnreadCells();
    if (caps != nullptr) {
      caps->rows = capsBefore.rows;
      caps->bytes = capsBefore.bytes;
    }
    skipped = 0;
    if (!cursor.Open(connection.db, recordset.query, recordset.values, &recordset.last)) {
      OrvDbErrorFromAdoRecordset(recordset, record);
      return false;
    }
    for (;;) {
      plat::OdbcRow row;
      size_t failedCells = 0;
      plat::OdbcError cellError;
      const int r = cursor.NextPastFailedCells(&row, &failedCells, &cellError, &failure);
      if (r == 0) return true;
      if (r < 0 || !withinCaps(1, rowBytes(row))) {
        recordset.last = r < 0 ? failure : plat::OdbcError();
        OrvDbErrorFromAdoRecordset(recordset, record);
        return false;
      }
      if (failedCells > 0) {
        recordset.last = cellError;
        OrvDbErrorFromAdoRecordset(recordset, record);
      }
      const int32_t at = startRow(valuesOf(row));
      if (at < 0) return false;
      if (at == 0) continue;
      for (size_t c = 0; c < columns.size() && c < row.size(); ++c)
        if (fieldOf[c] >= 0) store(c, at, row[c], true);
    }
  };
  // A read that failed is read once more, unless the user stopped it, the
  // memory ran out, a cap or the reader's guard stopped it, or its rows
  // cannot be read again from the first.
  if (!ok && !*cancelled) {
    OrvDbErrorInfo own;
    OrvDbErrorInfo* record = error ? error : &own;
    recordset.last = failure;
    OrvDbErrorFromAdoRecordset(recordset, record);
    if (!failure.IsOutOfMemory() && recordset.rereadable && connection.db.LinkReaderRefused().empty() &&
        OrvDbLinkStopOfFailure(connection, record) == OrvLinkLoadCaps::Stop::kNone)
      ok = readAgain(record);
  }
  for (const ColumnUnread& column : unread) connection.unreadCells.Merge(column.cells);
  if (skip > 0) {
    table->SetParamInt(u"@ADOSkipRecNum", skip);
    table->SetParamInt(u"@ADOSkipRecFieldName", skipNames);
  }
  return ok ? 1 : 0;
}
