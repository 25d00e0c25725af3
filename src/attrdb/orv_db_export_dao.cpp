#include "attrdb/orv_db_export_dao.h"


#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_average_char_width.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_export_odbc.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_field_types.h"
#include "core/orv_block_data.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

std::u16string OrvDaoExistingFileText(const std::u16string& path) {
  return u"「" + path +
         u"」は既にあるAccessデータベースのため書き込めません。このシステムは既存のAccessデータベースを読み戻せず、"
         u"表の置き換えも既存の表への上書きもできません(書き直すと中の他の表やクエリが失われます)。"
         u"新しいファイル名で保存してください。";
}

std::u16string OrvDaoConnectText(const std::u16string& path, const std::u16string& connect) {
  return u"「" + path + u"」へ接続文字列「" + connect +
         u"」で書き込むことはできません。このシステムにはDAOの接続先(ODBCデータソースや他形式のデータベース)を開く"
         u"仕組みがなく、書き込めるのは新しいAccessファイル(.mdb)だけです。";
}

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

// The value texts of cells, each read into one buffer of the value length
// kept for the whole export (not cleared: a text read ends with its zero),
// as a view that holds until the next read.
class DaoCellTexts {
 public:
  DaoCellTexts(OrvDb* table, int linkSwitch, uint32_t options)
      : table_(table), linkSwitch_(linkSwitch), options_(options) {}
  std::u16string_view Read(int field, int32_t record) {
    const int ok = (options_ & kOrvExportJoinedLinks)
                       ? table_->GetCellTextJoined(field, record, buffer_.get(), kDaoValueLength, 10)
                       : table_->GetCellText(field, record, buffer_.get(), kDaoValueLength, linkSwitch_ ? 10 : 0);
    if (!ok) return {};
    const char16_t* end = std::find(buffer_.get(), buffer_.get() + kDaoValueLength, u'\0');
    return std::u16string_view(buffer_.get(), static_cast<size_t>(end - buffer_.get()));
  }

 private:
  OrvDb* table_;
  int linkSwitch_;
  uint32_t options_;
  std::unique_ptr<char16_t[]> buffer_ = std::make_unique_for_overwrite<char16_t[]>(kDaoValueLength);
};

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// A date text as the writer takes it ("YYYY-MM-DD HH:MM:SS"), read as the
// table's own date texts are read (every form the table writes, eras
// included); a time alone is that time of 1899-12-30, the day of serial 0,
// as Jet keeps times. False for a text that holds no date.
bool DaoDateText(std::u16string_view text, std::string* value) {
  const std::u16string own(text);
  OrvDateParts parts;
  if (!OrvDateToParts(OrvParseDateTime(own.c_str(), 0), parts)) return false;
  size_t numbers = 0;
  for (size_t i = 0; i < own.size(); ++i)
    if (own[i] >= u'0' && own[i] <= u'9' && (i == 0 || own[i - 1] < u'0' || own[i - 1] > u'9')) ++numbers;
  if (numbers <= 3 && own.find(u':') != std::u16string::npos) {
    // The reader puts a time alone on today.
    parts.year = 1899;
    parts.month = 12;
    parts.day = 30;
  }
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(parts.year),
                static_cast<int>(parts.month), static_cast<int>(parts.day), static_cast<int>(parts.hour),
                static_cast<int>(parts.minute), static_cast<int>(parts.second));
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

bool OrvDaoConvertValue(const jet4::Column& column, std::u16string_view text, std::string* value,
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
      if (!DaoDateText(text, value)) return refuse(kOrvDaoConversion);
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
  // Step 1: the database. A connection text names an ODBC source or an
  // installable format of DAO, which this system has not; an existing file
  // is not read back.
  if (!connect.empty()) return fail(DaoError(kOrvDaoCannotOpen, OrvDaoConnectText(databasePath, connect)));
  if (plat::PathExists(databasePath)) return fail(DaoError(kOrvDaoCannotOpen, OrvDaoExistingFileText(databasePath)));
  // Opening answers 3024 (not found): the database is created in memory,
  // with the general sort order of the writer, and written at the commit.
  std::vector<jet4::Table> database;
  // Steps 3-4: the table definition. The new database holds no user table,
  // so a kept table is not found there and no old definition is deleted.
  // A name DAO refuses as existing is a system table's, in any case (or the
  // empty name): it holds no '-' or ':' for the mended name to change, so
  // a second attempt under that name would be refused alike.
  if (options & kOrvExportKeepTable) return fail(DaoError(kOrvDaoItemNotFound, u"Item not found in this collection."));
  const std::vector<std::string> system = jet4::SystemTableNames();
  const std::string name = plat::ToUtf8(tableName);
  auto sameName = [&name](const std::string& other) {
    return std::equal(name.begin(), name.end(), other.begin(), other.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  if (name.empty() || std::any_of(system.begin(), system.end(), sameName))
    return fail(DaoError(kOrvDaoTableExists, u"Table '" + tableName + u"' already exists."));
  jet4::Table definition;
  definition.name = name;
  CreateDaoFields(&definition, linkSwitch, options, fields);
  if (definition.columns.size() > kOrvDaoMostColumns) return fail(DaoError(kOrvDaoTooManyFields, u"Too many fields defined."));
  database.push_back(std::move(definition));
  // Steps 5-7: the rows through a table-type recordset, then the commit.
  OrvDaoRecordset recordset;
  recordset.table = &database.front();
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
  DaoCellTexts texts(this, linkSwitch, options);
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
        width = std::max(width, static_cast<int>(texts.Read(index, r).size()));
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
  DaoCellTexts texts(this, linkSwitch, options);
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
          const std::u16string_view text = texts.Read(list[i], record);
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
