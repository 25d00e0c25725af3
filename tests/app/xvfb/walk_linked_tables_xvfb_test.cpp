// Tables linked to outside databases under a real X server: the sample
// project's survey point table is linked to an SQLite table, then to a
// PostgreSQL table, SQL text and procedure (a server of the scene's own on a
// private socket), to a workbook's sheet through a DAO link whose workbook
// has moved beside the project, and last, once the layer has as many points,
// to a large PostgreSQL table read in pages; each time the program opens the
// project, fetches the records and the record pane lists the points with
// the source's values, which equal what sqlite3, psql and openpyxl read.
// Two users who each register an edit of a record of the table linked to
// SQLite, then to PostgreSQL, are told that the linked table's records
// cannot be edited; the databases keep their rows and every later start
// shows what they hold.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "acceptance_walk.h"
#include "app/app_services.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_command_codes.h"
#include "survey/field_check_script.h"
#include "walk_message_box_shot.h"
#include "walk_record_list.h"
#include "../../support/pg_test_server.h"

namespace acceptance_walk {
namespace {


// An SQL string literal.
std::string Literal(const std::u16string& text) {
  std::string out = "'";
  for (char c : plat::ToUtf8(text)) {
    out += c;
    if (c == '\'') out += c;
  }
  return out + "'";
}

std::string Name(const std::u16string& text) {
  std::string out = "\"";
  for (char c : plat::ToUtf8(text)) {
    out += c;
    if (c == '"') out += c;
  }
  return out + "\"";
}

// The stored (not computed) fields of the point table and, per record, their
// texts; the first text field gets a marker of the database it came from.
struct Rows {
  std::vector<int> fields;
  std::vector<std::u16string> names;
  std::vector<std::vector<std::u16string>> texts;
  int marked = -1;  // index into fields
};

Rows RowsOf(OrvDb& table, const std::u16string& marker) {
  Rows rows;
  for (int f = 0; f < table.GetFieldCount(); ++f) {
    if (table.IsFieldComputed(f)) continue;
    rows.fields.push_back(f);
    rows.names.push_back(table.GetFieldName(f));
    if (rows.marked < 0 && table.GetField(f)->Type == kOrvFieldString) rows.marked = static_cast<int>(rows.fields.size()) - 1;
  }
  for (int r = 1; r <= table.GetCount(0); ++r) {
    std::vector<std::u16string> texts;
    for (size_t i = 0; i < rows.fields.size(); ++i) {
      std::u16string text = table.CellText(rows.fields[i], r);
      if (static_cast<int>(i) == rows.marked) text = marker + u" " + plat::FromUtf8(std::to_string(r));
      texts.push_back(text);
    }
    rows.texts.push_back(texts);
  }
  return rows;
}

// The script that makes the table with the rows, every column text.
std::string CreateScript(const Rows& rows, const std::u16string& table) {
  std::string sql = "CREATE TABLE " + Name(table) + " (";
  for (size_t i = 0; i < rows.names.size(); ++i) sql += (i ? ", " : "") + Name(rows.names[i]) + " TEXT";
  sql += ");\nBEGIN;\n";
  for (const auto& texts : rows.texts) {
    sql += "INSERT INTO " + Name(table) + " VALUES (";
    for (size_t i = 0; i < texts.size(); ++i) sql += (i ? ", " : "") + Literal(texts[i]);
    sql += ");\n";
  }
  return sql + "COMMIT;\n";
}

// Links the point table of the running program's survey layer and saves
// the project as the program does.
void LinkPointTable(CVelunorDlg& dialog, DbListWnd& pane, const OrvAdoLink& link) {
  OrvLayer* survey = pane.GetSurveyLayer();
  survey->GetKindDb(kOrvKindPoint)->SetAdoLink(link, 1, 1);
  survey->SetModified(1);
  EXPECT_EQ(dialog.SaveProject(nullptr, 1, 0), 1);
}

// Links the point table to a workbook's sheet through a DAO link instead.
void LinkPointTableToWorkbook(CVelunorDlg& dialog, DbListWnd& pane, const OrvDaoLink& link) {
  OrvLayer* survey = pane.GetSurveyLayer();
  OrvDb* table = survey->GetKindDb(kOrvKindPoint);
  table->SetAdoLink(OrvAdoLink{}, 1, 1);
  table->SetDaoLink(link, 1, 1);
  survey->SetModified(1);
  EXPECT_EQ(dialog.SaveProject(nullptr, 1, 0), 1);
}

// Every field of the point table (computed ones too, so that the sheet's
// columns stand where the table's fields do) as tab-separated lines under
// the field names, the marked field holding "<marker> <record>".
std::string SheetText(OrvDb& table, int markedField, const std::u16string& marker) {
  std::string text;
  for (int f = 0; f < table.GetFieldCount(); ++f) text += (f ? "\t" : "") + plat::ToUtf8(table.GetFieldName(f));
  text += "\n";
  for (int r = 1; r <= table.GetCount(0); ++r) {
    for (int f = 0; f < table.GetFieldCount(); ++f) {
      std::u16string cell = f == markedField ? marker + u" " + plat::FromUtf8(std::to_string(r)) : table.CellText(f, r);
      for (char16_t& c : cell)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
      text += (f ? "\t" : "") + plat::ToUtf8(cell);
    }
    text += "\n";
  }
  return text;
}

// The survey layer with copies of its points added until it has `count`.
void GrowPoints(OrvLayer& layer, int count) {
  const int first = layer.GetCount(kOrvKindPoint, 1);
  for (int n = first + 1; n <= count; ++n) {
    const OrvPointRecord* model = layer.GetPoint((n - 1) % first + 1, 1);
    const _FPOINT at{model->P[0], model->P[1], model->P[2]};
    layer.AddPoint(model->Valid, &at, -999);
  }
}

// The first line where two texts differ, with its number.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0, line = 1;
  while (at < a.size() && at < b.size() && a[at] == b[at]) line += a[at++] == '\n';
  const size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  return "line " + std::to_string(line) + ": \"" + a.substr(start, a.find('\n', start) - start) + "\" against \"" +
         b.substr(start, b.find('\n', start) - start) + "\"";
}

// The marked texts of the point table as the record pane's layer holds them,
// in record order; every record is listed in the pane.
std::vector<std::string> ShownMarks(DbListWnd& pane, const Rows& rows) {
  std::vector<std::string> marks;
  OrvDb& table = *pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
  for (int record = 1; record <= table.GetCount(0); ++record)
    marks.push_back(plat::ToUtf8(table.CellText(rows.fields[rows.marked], record)));
  EXPECT_EQ(ListedRecords(pane).size(), marks.size());
  return marks;
}

TEST_F(AcceptanceWalk, EditsOfALinkedTableAreRefusedWithTheReason) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  const std::string database = (site / "調査点.sqlite").string();
  OrvAdoLink sqliteLink;
  sqliteLink.Mode = 1;
  sqliteLink.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + database + ";");
  sqliteLink.TableName = u"調査 点";
  OrvAdoLink pgLink;
  pgLink.Mode = 1;
  pgLink.Connect = plat::FromUtf8(server.Connect());
  pgLink.User = u"postgres";
  pgLink.TableName = u"調査 点";
  Rows rows;
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    rows = RowsOf(*pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint), u"共有");
    ASSERT_GE(rows.marked, 0);
    {
      std::ofstream script(site / "make.sql");
      script << CreateScript(rows, u"調査 点");
    }
    ASSERT_EQ(std::system(("sqlite3 '" + database + "' < '" + (site / "make.sql").string() + "'").c_str()), 0);
    ASSERT_TRUE(server.Sql(CreateScript(rows, u"調査 点")));
    LinkPointTable(dialog, pane, sqliteLink);
  });
  const std::string marked = Name(rows.names[rows.marked]);
  const std::string sqliteQuery = "sqlite3 -list '" + database + "' 'SELECT " + marked + " FROM \"調査 点\" ORDER BY rowid'";
  const std::string pgQuery = "SELECT " + marked + " FROM \"調査 点\" ORDER BY ctid";
  const std::string sqliteBefore = Output(sqliteQuery);
  const std::string pgBefore = server.Psql(pgQuery);
  ASSERT_FALSE(sqliteBefore.empty());

  // Each user selects the first record, types an observation into its
  // marked field and registers it.
  struct Turn {
    const char* shot;
    const char16_t* typed;
    bool relinkAfter;  // the table is linked to PostgreSQL once this turn is done
  };
  const Turn turns[] = {
      {"linked-tables-7-sqlite-edit-refused", u"所見 A", false},
      {"", u"所見 B", true},
      {"linked-tables-8-postgresql-edit-refused", u"所見 A", false},
      {"", u"所見 B", false},
  };
  for (const Turn& turn : turns) {
    SCOPED_TRACE(plat::ToUtf8(turn.typed));
    std::vector<std::u16string> told;
    const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
      if (request.text.find(u"リンクされています") == std::u16string::npos) return mb::kIdYes;
      told.push_back(request.text);
      return *turn.shot ? ShowBoxAndAnswer(request, turn.shot) : mb::kIdOk;
    });
    RunProgram([&](CVelunorDlg& dialog) {
      DbListWnd& pane = dialog.GetDbListWnd()->Pane();
      ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
      OrvDb& table = *pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
      ASSERT_TRUE(table.IsAdoLinked());
      const std::vector<int> listed = ListedRecords(pane);
      ASSERT_FALSE(listed.empty());
      pane.SelectRecord(listed[0]);
      const int field = rows.fields[rows.marked];
      const std::u16string before = table.CellText(field, listed[0]);
      table.SetCellParsed(field, kEditRowRecord, turn.typed, 0);
      pane.SetEditFlag(1);
      EXPECT_EQ(pane.RunCommandString(301, u"AttachAttr -NoValidate"), command_result::kCancelled);
      EXPECT_EQ(table.CellText(field, listed[0]), before) << "the record took the refused edit";
      if (turn.relinkAfter) LinkPointTable(dialog, pane, pgLink);
    });
    SetMessageBoxPresenter(previous);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(u"「調査 点」にリンクされています"), std::u16string::npos) << plat::ToUtf8(told[0]);
    EXPECT_NE(told[0].find(u"書き戻されない"), std::u16string::npos) << plat::ToUtf8(told[0]);
  }
  // The databases hold their rows as they were, and the next start shows
  // what the PostgreSQL table holds.
  EXPECT_EQ(Output(sqliteQuery), sqliteBefore);
  EXPECT_EQ(server.Psql(pgQuery), pgBefore);
  EXPECT_EQ(server.Log().find("UPDATE"), std::string::npos);
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    std::string shown;
    for (const std::string& mark : ShownMarks(pane, rows)) shown += mark + "\n";
    EXPECT_EQ(shown, pgBefore);
  });
}

TEST_F(AcceptanceWalk, ProjectsWhoseTablesLinkToDatabasesShowTheirRecords) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  if (std::system("/usr/bin/python3 -c 'import openpyxl' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "openpyxl (python3-openpyxl) is not installed";
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  // Tables of more than 10,000 rows are read in pages of 10,000.
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileInt(u"SystemEnvMgr", u"ADOBigData", 1);
  QyWriteProfileInt(u"SystemEnvMgr", u"ADOBigDataStep", 10000);
  QyResetProfileStore();
  const std::string database = (site / "調査点.sqlite").string();
  Rows sqliteRows, pgRows;
  std::vector<int32_t> fieldTypes;  // the point table's, which every load keeps
  OrvAdoLink sqliteLink;
  sqliteLink.Mode = 1;
  sqliteLink.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + database + ";");
  sqliteLink.TableName = u"調査 点";
  // The survey points' table copied into an SQLite file beside the project
  // and into the PostgreSQL server, its first text field marked with the
  // database's name; the table is then linked to the SQLite copy.
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvDb& table = *pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
    for (int f = 0; f < table.GetFieldCount(); ++f) fieldTypes.push_back(table.GetField(f)->Type);
    sqliteRows = RowsOf(table, u"SQLite");
    pgRows = RowsOf(table, u"PostgreSQL");
    ASSERT_GE(sqliteRows.marked, 0) << "the point table has no text field";
    ASSERT_GE(sqliteRows.texts.size(), 5u);
    {
      std::ofstream script(site / "make.sql");
      script << CreateScript(sqliteRows, u"調査 点");
    }
    ASSERT_EQ(std::system(("sqlite3 '" + database + "' < '" + (site / "make.sql").string() + "'").c_str()), 0);
    ASSERT_TRUE(server.Sql(CreateScript(pgRows, u"調査 点")));
    std::ofstream(site / "sheet.tsv") << SheetText(table, sqliteRows.fields[sqliteRows.marked], u"Excel");
    LinkPointTable(dialog, pane, sqliteLink);
  });
  ASSERT_GE(sqliteRows.marked, 0);
  const std::string marked = Name(sqliteRows.names[sqliteRows.marked]);

  // A procedure that gives the table's rows, and a large table: the points'
  // rows over and over, each marked with its row number.
  std::string columns;
  for (size_t i = 0; i < sqliteRows.names.size(); ++i)
    columns += std::string(i ? ", " : "") +
               (static_cast<int>(i) == sqliteRows.marked ? "'PostgreSQL 頁 ' || g AS " + marked : Name(sqliteRows.names[i]));
  const int points = static_cast<int>(sqliteRows.texts.size());
  ASSERT_TRUE(server.Sql(
      "CREATE FUNCTION \"調査点一覧\"() RETURNS SETOF \"調査 点\" LANGUAGE sql AS $$SELECT * FROM \"調査 点\" ORDER BY ctid$$;\n"
      "CREATE TABLE \"調査 点 大\" AS SELECT " + columns +
      " FROM (SELECT row_number() OVER (ORDER BY ctid) AS k, * FROM \"調査 点\") p"
      " JOIN generate_series(1, 12345) g ON p.k = (g - 1) % " + std::to_string(points) + " + 1 ORDER BY g;\n"));

  // The workbook, made by openpyxl from the sheet's text, lies beside the
  // project; the link still names the folder it came from.
  const std::string book = (site / "調査点.xlsx").string();
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys, openpyxl\n"
                         "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '調査点'\n"
                         "for line in open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]:"
                         " ws.append(line.split('\\t'))\n"
                         "wb.save(sys.argv[2])\" '" + (site / "sheet.tsv").string() + "' '" + book + "'")
                            .c_str()),
            0);
  const std::string sheetMarks =
      Output("/usr/bin/python3 -c \"import sys, openpyxl\n"
             "ws = openpyxl.load_workbook(sys.argv[1], read_only=True)['調査点']\n"
             "rows = list(ws.iter_rows(values_only=True)); k = rows[0].index(sys.argv[2])\n"
             "for row in rows[1:]: print(row[k])\" '" + book + "' '" +
             plat::ToUtf8(sqliteRows.names[sqliteRows.marked]) + "'");

  struct Case {
    const char* shot;
    int mode;              // the ADO link's mode as the project opens (0: the DAO link)
    std::string expected;
    OrvAdoLink next;       // the link saved for the next case
    OrvDaoLink nextDao;    // or this one when `next` has no mode
    const char* logged;    // what the server's log shows of the load ("" nothing asked)
    int grow;              // the points the layer is grown to before the next link
  };
  OrvAdoLink pgTable;
  pgTable.Mode = 1;
  pgTable.Connect = plat::FromUtf8(server.Connect());
  // (A link's SQL text or procedure never runs as a superuser.)
  ASSERT_TRUE(server.Sql("CREATE ROLE fieldwork LOGIN PASSWORD 'field-word';\n"
                         "GRANT SELECT ON ALL TABLES IN SCHEMA public TO fieldwork;\n"));
  pgTable.User = u"fieldwork";
  pgTable.Password = u"field-word";
  pgTable.TableName = u"調査 点";
  OrvAdoLink pgSql = pgTable;
  pgSql.Mode = 2;
  pgSql.TableName.clear();
  pgSql.SQL = u"SELECT * FROM \"調査 点\" ORDER BY ctid";
  OrvAdoLink pgProcedure = pgTable;
  pgProcedure.Mode = 3;
  pgProcedure.TableName.clear();
  pgProcedure.ProcName = u"調査点一覧";
  OrvAdoLink pgPages = pgTable;
  pgPages.TableName = u"調査 点 大";
  OrvDaoLink workbook;
  workbook.Mode = 0;
  workbook.Path = u"/where/it/was/調査点.xlsx";
  workbook.TableName = u"調査点";
  // The large table's rows need as many points: the layer's table holds one
  // record per point.
  constexpr int kLarge = 12345;
  const Case cases[] = {
      {"linked-tables-1-sqlite", 1,
       Output("sqlite3 -list '" + database + "' 'SELECT " + marked + " FROM \"調査 点\" ORDER BY rowid'"), pgTable, {},
       "", 0},
      {"linked-tables-2-postgresql-table", 1, server.Psql("SELECT " + marked + " FROM \"調査 点\" ORDER BY ctid"),
       pgSql, {}, "SELECT * FROM \"調査 点\"\n", 0},
      {"linked-tables-3-postgresql-sql", 2, server.Psql("SELECT " + marked + " FROM \"調査 点\" ORDER BY ctid"),
       pgProcedure, {}, "SELECT * FROM \"調査 点\" ORDER BY ctid", 0},
      {"linked-tables-4-postgresql-procedure", 3, server.Psql("SELECT " + marked + " FROM \"調査点一覧\"()"),
       OrvAdoLink{}, workbook, "調査点一覧", 0},
      {"linked-tables-5-workbook", 0, sheetMarks, pgPages, {}, "", kLarge},
      {"linked-tables-6-postgresql-pages", 1, server.Psql("SELECT " + marked + " FROM \"調査 点 大\" ORDER BY ctid"),
       OrvAdoLink{}, {}, "ORDER BY \"tableoid\", \"ctid\" LIMIT 10000 OFFSET 10000", 0},
  };
  ASSERT_EQ(std::count(cases[5].expected.begin(), cases[5].expected.end(), '\n'), kLarge);
  ASSERT_EQ(std::count(sheetMarks.begin(), sheetMarks.end(), '\n'), points);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    const size_t logged = server.Log().size();
    RunProgram([&](CVelunorDlg& dialog) {
      DbListWnd& pane = dialog.GetDbListWnd()->Pane();
      ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
      OrvDb& table = *pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
      EXPECT_EQ(table.GetAdoLink().Mode, c.mode);
      EXPECT_EQ(static_cast<bool>(table.IsDaoLinked()), c.mode == 0);
      std::vector<int32_t> types;
      for (int f = 0; f < table.GetFieldCount(); ++f) types.push_back(table.GetField(f)->Type);
      EXPECT_EQ(types, fieldTypes);
      std::string shown;
      for (const std::string& mark : ShownMarks(pane, sqliteRows)) shown += mark + "\n";
      // (Compared line by line: the large table's text is long.)
      EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), std::count(c.expected.begin(), c.expected.end(), '\n'));
      EXPECT_TRUE(shown == c.expected) << FirstDifference(shown, c.expected);
      Shot(c.shot);
      if (c.grow) GrowPoints(*pane.GetSurveyLayer(), c.grow);
      if (c.next.Mode != 0) LinkPointTable(dialog, pane, c.next);
      else if (!c.nextDao.Path.empty()) LinkPointTableToWorkbook(dialog, pane, c.nextDao);
    });
    // The statements the load ran: the large table's second page among them.
    const std::string log = server.Log().substr(logged);
    if (*c.logged) EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace acceptance_walk
