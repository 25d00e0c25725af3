// Tables linked to outside databases under a real X server: the sample
// project's survey point table is linked to an SQLite table, then to a
// PostgreSQL table and to a PostgreSQL SQL text (a server of the scene's own
// on a private socket); each time the program opens the project, fetches
// the records from the database and the record pane lists the points with
// the database's values, which equal what sqlite3 and psql read.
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

TEST_F(AcceptanceWalk, ProjectsWhoseTablesLinkToDatabasesShowTheirRecords) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  const std::string database = (site / "調査点.sqlite").string();
  Rows sqliteRows, pgRows;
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
    LinkPointTable(dialog, pane, sqliteLink);
  });
  ASSERT_GE(sqliteRows.marked, 0);

  struct Case {
    const char* shot;
    OrvAdoLink link;   // the link the project holds as it opens
    std::string expected;
    OrvAdoLink next;   // the link saved for the next case
  };
  OrvAdoLink pgTable;
  pgTable.Mode = 1;
  pgTable.Connect = plat::FromUtf8(server.Connect());
  pgTable.User = u"postgres";
  pgTable.TableName = u"調査 点";
  OrvAdoLink pgSql = pgTable;
  pgSql.Mode = 2;
  pgSql.TableName.clear();
  pgSql.SQL = u"SELECT * FROM \"調査 点\" ORDER BY ctid";
  const std::string marked = Name(sqliteRows.names[sqliteRows.marked]);
  const Case cases[] = {
      {"linked-tables-1-sqlite", sqliteLink,
       Output("sqlite3 -list '" + database + "' 'SELECT " + marked + " FROM \"調査 点\" ORDER BY rowid'"), pgTable},
      {"linked-tables-2-postgresql-table", pgTable, server.Psql("SELECT " + marked + " FROM \"調査 点\" ORDER BY ctid"),
       pgSql},
      {"linked-tables-3-postgresql-sql", pgSql, server.Psql("SELECT " + marked + " FROM \"調査 点\" ORDER BY ctid"),
       OrvAdoLink{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    RunProgram([&](CVelunorDlg& dialog) {
      DbListWnd& pane = dialog.GetDbListWnd()->Pane();
      ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
      OrvDb& table = *pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
      EXPECT_EQ(table.GetAdoLink().Mode, c.link.Mode);
      std::string shown;
      for (const std::string& mark : ShownMarks(pane, sqliteRows)) shown += mark + "\n";
      EXPECT_EQ(shown, c.expected);
      Shot(c.shot);
      if (c.next.Mode != 0) LinkPointTable(dialog, pane, c.next);
    });
  }
}

}  // namespace
}  // namespace acceptance_walk
