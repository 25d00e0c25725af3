// A table linked to a PostgreSQL table over ODBC (psqlODBC), against a server
// this test starts on a private socket in a scratch folder and stops again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/pg_test_server.h"

namespace {

std::u16string Text(OrvDb& table, int field, int record) {
  char16_t buffer[256];
  table.GetCellText(field, record, buffer, 256, 0);
  return buffer;
}

// The record whose id field (field 0) holds the value, 0 when none does.
int32_t RecordOf(OrvDb& table, int32_t id) {
  for (int32_t r = 1; r <= table.GetCount(0); ++r)
    if (table.GetCellInt(0, r, 1) == id) return r;
  return 0;
}

TEST(OrvDbOdbcPostgres, ALinkedTableLoadsRefreshesAndKeepsItsLinkThroughSaves) {
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  FakeDbLinkAsker asker(true);
  ASSERT_TRUE(server.Sql(
      "CREATE TABLE \"境界 杭\" (id integer, name text, x double precision, big bigint, day date);\n"
      "INSERT INTO \"境界 杭\" VALUES (1, '杭 \"北\", 1', 12.5, 9000000000, '2026-12-17'),"
      " (2, NULL, -0.25, 1, NULL), (3, 'plain', 1000, 2, '2027-01-02');\n"));
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8(server.Connect());
  link.User = u"postgres";
  // (A password cannot hold ";": some drivers split the text at every one.)
  link.Password = u"unused, by {trust}";
  link.TableName = u"境界 杭";
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbOdbcRefreshAdo(&table, link, &error), 1) << plat::ToUtf8(error.description);
  ASSERT_EQ(table.GetFieldCount(), 5);
  EXPECT_EQ(table.GetField(0)->Type, 1);
  EXPECT_EQ(table.GetField(2)->Type, 4);
  EXPECT_EQ(table.GetField(3)->Type, 3);
  ASSERT_EQ(table.GetCount(0), 3);
  EXPECT_EQ(Text(table, 1, 1), u"杭 \"北\", 1");
  EXPECT_EQ(table.GetCellInt64(3, 1, 1), 9000000000LL);
  EXPECT_DOUBLE_EQ(table.GetCellDouble(2, 2, 1), -0.25);

  table.SetAdoLink(link, 1, 1);
  QyMemFile file;
  int code = 0;
  ASSERT_EQ(table.SaveBinary(&file, &code, nullptr), 1);
  ASSERT_TRUE(server.Sql("UPDATE \"境界 杭\" SET name = '更新' WHERE id = 2;\n"));
  file.SeekToBegin();
  OrvDb loaded;
  ASSERT_EQ(loaded.LoadBinary(&file, &code, nullptr), 1);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(loaded.GetCount(0), 3);
  // The server hands an updated row back after the others.
  EXPECT_EQ(Text(loaded, 1, RecordOf(loaded, 2)), u"更新");

  ASSERT_TRUE(server.Sql("INSERT INTO \"境界 杭\" VALUES (4, '四', 4, 4, '2027-04-04');\n"));
  ASSERT_EQ(OrvDbOdbcRefreshAdo(&loaded, loaded.GetAdoLink(), &error), 1);
  EXPECT_EQ(loaded.GetCount(0), 4);
  EXPECT_EQ(Text(loaded, 1, RecordOf(loaded, 4)), u"四");

  // A folder without the socket fails with the driver's message, the password nowhere in it.
  link.Connect = plat::FromUtf8("Driver={PostgreSQL Unicode};Server=" + server.Socket() + "/nowhere;Database=postgres;");
  link.Password = u"s3cret-word";
  OrvDb refused;
  EXPECT_EQ(OrvDbOdbcRefreshAdo(&refused, link, &error), 0);
  EXPECT_NE(error.code, 0);
  EXPECT_EQ(plat::ToUtf8(error.description).find("s3cret-word"), std::string::npos);
}

}  // namespace
