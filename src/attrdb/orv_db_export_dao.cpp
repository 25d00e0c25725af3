#include "attrdb/orv_db_export_dao.h"


#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_export_odbc.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_field_types.h"
#include "core/orv_block_data.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

const char16_t kOrvDaoExistingFileText[] =
    u"既存のAccessデータベースには書き込めません。新しいファイル名で保存してください。";

namespace {

constexpr int kDaoValueLength = 8192;
constexpr int kDaoTextMostChars = 255;
const char16_t kDaoNoColumnText[] = u"出力先にフィールドがありません";
const char16_t kDaoMissingColumnText[] = u"フィールド [%s] 出力先テーブルに存在しません\r\n";
const char16_t kDaoTypeMismatchText[] = u"フィールド [%s] 出力先テーブルと型が一致しません\r\n";
const char16_t kDaoSource[] = u"DAO.Database";

plat::DaoException DaoError(int32_t code, const std::u16string& description) {
  plat::DaoException e;
  e.errorCode = code;
  e.source = kDaoSource;
  e.description = description;
  e.message = description;
  return e;
}

std::u16string WithName(const char16_t* pattern, const std::u16string& name) {
  std::u16string out = pattern;
  const size_t at = out.find(u"%s");
  if (at != std::u16string::npos) out.replace(at, 2, name);
  return out;
}

// The setter type a column is made from: rank, calculated and database-link
// fields by their type code, hexadecimal and currency displays as texts.
int32_t DaoSetterType(const OrvDbField& field) {
  int32_t t = field.GetSetterType();
  if (t == 97 || t == 98 || t == 99) t = field.Type;
  if (field.DispFlags & (kOrvDispHex | kOrvDispCurrency)) t = 0;
  return t;
}

// The field a column is typed and measured by, with the table that holds
// it: with the link switch or joined link texts, the field a link arrives
// at; otherwise the field itself.
const OrvDbField* DaoTypingField(OrvDb* table, int field, int linkSwitch, uint32_t options, OrvDb** owner) {
  *owner = table;
  if (linkSwitch || (options & kOrvExportJoinedLinks)) {
    OrvDbCellRef ref;
    if (table->ResolveCellField(field, &ref, 10) == 2 && ref.field != nullptr && ref.table != nullptr) {
      *owner = ref.table;
      return ref.field;
    }
  }
  return table->GetField(field);
}

std::u16string DaoCellText(OrvDb* table, int field, int32_t record, int linkSwitch, uint32_t options) {
  std::vector<char16_t> buffer(kDaoValueLength, 0);
  const int ok = (options & kOrvExportJoinedLinks)
                     ? table->GetCellTextJoined(field, record, buffer.data(), kDaoValueLength, 10)
                     : table->GetCellText(field, record, buffer.data(), kDaoValueLength, linkSwitch ? 10 : 0);
  if (!ok) return {};
  return std::u16string(buffer.data());
}

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

bool ParseDate(const std::string& text, std::string* value) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char sep1 = 0, sep2 = 0;
  int used = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c%d%n", &y, &sep1, &mo, &sep2, &d, &used) != 5) return false;
  if (sep1 != sep2 || (sep1 != '/' && sep1 != '-')) return false;
  std::string rest = Trimmed(text.substr(static_cast<size_t>(used)));
  if (!rest.empty()) {
    int n = 0;
    const int got = std::sscanf(rest.c_str(), "%d:%d:%d%n", &h, &mi, &s, &n);
    if (got == 2) {
      s = 0;
      n = 0;
      if (std::sscanf(rest.c_str(), "%d:%d%n", &h, &mi, &n) != 2) return false;
    } else if (got != 3) {
      return false;
    }
    if (static_cast<size_t>(n) != rest.size()) return false;
  }
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1]) return false;
  if (mo == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
  *value = out;
  return true;
}

}  // namespace

int32_t OrvDaoTypeOf(jet4::Kind kind) { return static_cast<int32_t>(kind); }

bool OrvDaoColumnAccepts(int32_t daoType, int32_t setterType) {
  auto in = [setterType](std::initializer_list<int32_t> list) {
    return std::find(list.begin(), list.end(), setterType) != list.end();
  };
  switch (daoType) {
    case kOrvDaoBoolean: return in({5, 14});
    case kOrvDaoByte: case kOrvDaoInteger: case kOrvDaoLong: return in({1, 2, 15});
    case kOrvDaoCurrency: return in({4});
    case kOrvDaoSingle: case kOrvDaoDouble: return in({1, 2, 3, 4, 8, 15, 16});
    case kOrvDaoDate: return in({23});
    case kOrvDaoBigInt: return in({3});
    case kOrvDaoDecimal: return in({8});
    default: return true;
  }
}

bool OrvDaoConvertValue(const jet4::Column& column, const std::u16string& text, std::string* value,
                        plat::DaoException* refusal) {
  const std::string utf8 = plat::ToUtf8(text);
  const std::string t = Trimmed(utf8);
  auto refuse = [&](int32_t code) {
    *refusal = DaoError(code, code == kOrvDaoFieldTooSmall
                                  ? u"The field is too small to accept the amount of data you attempted to add."
                                  : u"Data type conversion error.");
    return false;
  };
  switch (column.kind) {
    case jet4::Kind::kText:
      if (static_cast<int>(text.size()) > column.textChars) return refuse(kOrvDaoFieldTooSmall);
      *value = utf8;
      return true;
    case jet4::Kind::kMemo: case jet4::Kind::kOle:
      *value = utf8;
      return true;
    case jet4::Kind::kByte: case jet4::Kind::kInteger: case jet4::Kind::kLong: {
      errno = 0;
      char* end = nullptr;
      const long long v = std::strtoll(t.c_str(), &end, 10);
      if (t.empty() || errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return refuse(kOrvDaoConversion);
      *value = std::to_string(v);
      return true;
    }
    case jet4::Kind::kDouble: case jet4::Kind::kCurrency: {
      char* end = nullptr;
      const double v = std::strtod(t.c_str(), &end);
      if (t.empty() || *end != '\0' || !std::isfinite(v)) return refuse(kOrvDaoConversion);
      char out[40];
      std::snprintf(out, sizeof out, "%.17g", v);
      *value = column.kind == jet4::Kind::kCurrency ? t : out;
      return true;
    }
    case jet4::Kind::kBoolean: {
      char* end = nullptr;
      const double v = std::strtod(t.c_str(), &end);
      if (!t.empty() && *end == '\0') *value = v != 0 ? "1" : "0";
      else if (t == "TRUE" || t == "True" || t == "true" || t == "Yes") *value = "1";
      else if (t == "FALSE" || t == "False" || t == "false" || t == "No") *value = "0";
      else return refuse(kOrvDaoConversion);
      return true;
    }
    case jet4::Kind::kDateTime:
      if (!ParseDate(t, value)) return refuse(kOrvDaoConversion);
      return true;
  }
  return refuse(kOrvDaoConversion);
}

int OrvDb::ExportDao(const std::u16string& databasePath, const std::u16string& connect,
                     const std::u16string& tableName, int linkSwitch, uint32_t options,
                     const std::vector<int>* fields, OrvDbErrorInfo* error) {
  auto fail = [error](const plat::DaoException& e) {
    if (error != nullptr) error->FromDaoException(e);
    return 0;
  };
  // Step 1: the database. A connection text names an installable format of
  // DAO, which this system has not; an existing file is not read back.
  if (!connect.empty()) return fail(DaoError(kOrvDaoCannotOpen, kOrvNoAccessWriteText));
  if (plat::PathExists(databasePath)) return fail(DaoError(kOrvDaoCannotOpen, kOrvDaoExistingFileText));
  // Opening answers 3024 (not found): the database is created in memory,
  // with the general sort order of the writer, and written at the commit.
  std::vector<jet4::Table> database;
  // Steps 3-4: the table definition.
  std::u16string name = tableName;
  auto findTable = [&database](const std::u16string& n) {
    const std::string key = plat::ToUtf8(n);
    for (size_t i = 0; i < database.size(); ++i)
      if (database[i].name == key) return static_cast<int>(i);
    return -1;
  };
  int target = -1;
  if (options & kOrvExportKeepTable) {
    target = findTable(name);
    if (target < 0) return fail(DaoError(kOrvDaoItemNotFound, u"Item not found in this collection."));
  } else {
    const std::vector<std::u16string> system = {u"MSysObjects", u"MSysACEs", u"MSysQueries", u"MSysRelationships"};
    auto create = [&](const std::u16string& n, plat::DaoException* failure) {
      const int old = findTable(n);
      if (old >= 0) database.erase(database.begin() + old);
      if (std::find(system.begin(), system.end(), n) != system.end() || n.empty()) {
        *failure = DaoError(kOrvDaoTableExists, u"Table '" + n + u"' already exists.");
        return false;
      }
      jet4::Table definition;
      definition.name = plat::ToUtf8(n);
      CreateDaoFields(&definition, linkSwitch, options, fields);
      if (definition.columns.size() > kOrvDaoMostColumns) {
        *failure = DaoError(kOrvDaoTooManyFields, u"Too many fields defined.");
        return false;
      }
      database.push_back(std::move(definition));
      return true;
    };
    plat::DaoException failure;
    if (!create(name, &failure)) {
      if (failure.errorCode != kOrvDaoTableExists) return fail(failure);
      for (char16_t& c : name)
        if (c == u'-' || c == u':') c = u'_';
      if (!create(name, &failure)) return fail(failure);
    }
    target = findTable(name);
  }
  // Steps 5-7: the rows through a table-type recordset, then the commit.
  OrvDaoRecordset recordset;
  recordset.table = &database[static_cast<size_t>(target)];
  // A table without one column to write is a failed export: no file.
  if (!WriteDaoRecords(&recordset, linkSwitch, options, fields, error)) return 0;
  // Written under the safe-save name beside the target and renamed onto it,
  // so that a kill during the write leaves no half database at the path
  // (which every later export would refuse as an existing file).
  const std::u16string tempPath = OrvSafeSaveTempName(databasePath);
  std::string why;
  if (!jet4::WriteMdb(plat::ToUtf8(tempPath), database, &why) || !plat::MoveFileReplace(tempPath, databasePath)) {
    std::remove(plat::ToUtf8(tempPath).c_str());
    return fail(DaoError(kOrvDaoCannotOpen, plat::FromUtf8(why.empty() ? "cannot write " + plat::ToUtf8(databasePath) : why)));
  }
  return 1;
}

int OrvDb::CreateDaoFields(jet4::Table* definition, int linkSwitch, uint32_t options, const std::vector<int>* fields) {
  const bool addOne = QyGetProfileInt(u"SystemEnvMgr", u"NoAddLSize", 0) == 0;
  const bool joined = (options & kOrvExportJoinedLinks) != 0;
  for (int index : OrvDbExportFields(this, options, fields)) {
    jet4::Column column;
    column.name = plat::ToUtf8(GetField(index)->Name);
    OrvDb* owner = nullptr;
    const OrvDbField* field = DaoTypingField(this, index, linkSwitch, options, &owner);
    const int average = std::max(1, OrvDbAverageCharWidth(owner));
    const int32_t setter = DaoSetterType(*field);
    bool text = joined;
    if (!joined) {
      switch (setter) {
        case 0: text = true; break;
        case 1: case 2: case 15: column.kind = jet4::Kind::kLong; break;
        case 3: case 4: case 8: case 16: column.kind = jet4::Kind::kDouble; break;
        case 5: case 14: column.kind = jet4::Kind::kBoolean; break;
        case kOrvFieldDateTime: column.kind = jet4::Kind::kDateTime; break;
        case 30: column.kind = jet4::Kind::kOle; break;
        default: column.kind = jet4::Kind::kMemo; break;
      }
    }
    if (text) {
      int width = field->FieldSize / average + (addOne ? 1 : 0);
      for (int32_t r = 1; r <= GetCount(0); ++r)
        width = std::max(width, static_cast<int>(DaoCellText(this, index, r, linkSwitch, options).size()));
      if (width > kDaoTextMostChars) {
        column.kind = jet4::Kind::kMemo;
      } else {
        column.kind = jet4::Kind::kText;
        column.textChars = std::max(1, width);
      }
    }
    definition->columns.push_back(column);
  }
  return 1;
}

int OrvDb::WriteDaoRecords(OrvDaoRecordset* recordset, int linkSwitch, uint32_t options,
                           const std::vector<int>* fields, OrvDbErrorInfo* error) {
  RefreshFieldStates(0xFFFF);
  const std::vector<int> list = OrvDbExportFields(this, options, fields);
  jet4::Table& target = *recordset->table;
  if (target.columns.empty()) {
    if (error != nullptr) error->message = kDaoNoColumnText;
    return 0;
  }
  std::vector<int> columnOf(list.size(), -1);
  // The field each value is typed by (the one its link reaches with the
  // link switch).
  std::vector<const OrvDbField*> typedBy(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    OrvDb* owner = nullptr;
    typedBy[i] = DaoTypingField(this, list[i], linkSwitch, options, &owner);
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const OrvDbField* field = GetField(list[i]);
    const std::string name = plat::ToUtf8(field->Name);
    for (size_t c = 0; c < target.columns.size() && columnOf[i] < 0; ++c)
      if (target.columns[c].name == name) columnOf[i] = static_cast<int>(c);
    if (columnOf[i] < 0) {
      if (error != nullptr) error->message += WithName(kDaoMissingColumnText, field->Name);
    } else if (!OrvDaoColumnAccepts(OrvDaoTypeOf(target.columns[static_cast<size_t>(columnOf[i])].kind),
                                    DaoSetterType(*typedBy[i]))) {
      if (error != nullptr) error->message += WithName(kDaoTypeMismatchText, field->Name);
    }
  }
  const bool useNull = QyGetProfileInt(u"SystemEnvMgr", u"ADOUseNULL", 1) != 0;
  RefreshFieldStates(0xFFFF);
  const bool selected = (options & kOrvExportSelected) != 0;
  const bool keep = (options & kOrvExportKeepTable) != 0;
  const int32_t rows = selected ? CountValidSelected() : GetCount(2);
  bool refused = false;
  recordset->current = 0;
  for (int32_t row = 0; row < rows; ++row) {
    int32_t record = 0;
    if (selected ? !GetSelectedRecord(row, &record) : !GetRowRecord(row, &record)) continue;
    // Edit the current row while the kept table has rows left, else add one.
    if (!keep || recordset->AtEnd()) {
      target.rows.emplace_back(target.columns.size());
      recordset->current = target.rows.size() - 1;
    }
    jet4::Row& out = target.rows[recordset->current];
    out.resize(target.columns.size());
    for (size_t i = 0; i < list.size(); ++i) {
      plat::DaoException refusal;
      bool stored = false;
      if (columnOf[i] >= 0) {
        const jet4::Column& column = target.columns[static_cast<size_t>(columnOf[i])];
        jet4::Cell& cell = out[static_cast<size_t>(columnOf[i])];
        if (typedBy[i]->GetTypeStorage() == 30 && !(options & kOrvExportJoinedLinks)) {
          // A binary cell: null, or its bytes when it holds any.
          cell.reset();
          std::vector<uint8_t> bytes;
          if (GetCellBytes(list[i], record, &bytes, 10)) cell = std::string(bytes.begin(), bytes.end());
          stored = true;
        } else {
          const std::u16string text = DaoCellText(this, list[i], record, linkSwitch, options);
          if (text.empty() && useNull) {
            cell.reset();
            stored = true;
          } else {
            std::string value;
            stored = OrvDaoConvertValue(column, text, &value, &refusal);
            if (stored) cell = value;
          }
        }
      } else {
        // A field without a column: its store fails, but its message stays
        // in the record (named by the column check above).
        stored = true;
      }
      if (!stored && !refused) {
        refused = true;
        if (error != nullptr) error->FromDaoException(refusal);
      }
    }
    ++recordset->current;
  }
  // A kept table loses the rows after the last one written.
  if (keep && recordset->current < target.rows.size()) target.rows.resize(recordset->current);
  return 1;
}
