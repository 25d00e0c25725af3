// Access tables through the MDB tools: the tool's output as mdb-tables and
// mdb-export print it (scripts standing in for them first on the PATH),
// system tables left out, quoted values with commas and line breaks kept,
// the paths passed as single words.
#include "tools/access_tables.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "platform/plat_utf8.h"

namespace {

class AccessTools : public ::testing::Test {
 protected:
  void SetUp() override {
    log = scratch.Path("calls.log");
    Script("mdb-tables", "printf 'MSysObjects\\n地点\\n工事履歴\\n'");
    // Rows end in the separator the reader asks for (after -R).
    Script("mdb-export", "printf '\"番号\",\"名称\",\"備考\"\\0361,\"街灯\",\"東側, 北\"\\0362,\"消火栓\",\"二行\\n目\"\\036'");
    path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (scratch.Path("bin") + ":" + path).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", path.c_str(), 1); }
  void Script(const std::string& name, const std::string& body) {
    const std::string file = scratch.Write("bin/" + name, "#!/bin/sh\nfor a in \"$@\"; do echo \"" + name +
                                                            " [$a]\" >> '" + log + "'; done\n" + body + "\n");
    ::chmod(file.c_str(), 0755);
  }
  std::string Logged() {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  TestScratch scratch;
  std::string log, path;
};

TEST_F(AccessTools, UserTablesAreListedAndATableIsReadWithItsHeadings) {
  const std::u16string file = scratch.Wide("台帳 $(x).mdb");
  std::vector<std::u16string> names;
  EXPECT_EQ(ListAccessTables(file, names), 2);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"地点", u"工事履歴"}));
  std::unique_ptr<OrvDb> table(ReadAccessTable(file, u"地点"));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->GetTitle(), u"地点");
  ASSERT_EQ(table->GetFieldCount(), 3);
  EXPECT_EQ(std::u16string(table->GetFieldName(1)), u"名称");
  ASSERT_EQ(table->GetCount(0), 2);
  EXPECT_EQ(table->CellText(0, 1), u"1");
  EXPECT_EQ(table->CellText(2, 1), u"東側, 北");
  EXPECT_EQ(table->CellText(1, 2), u"消火栓");
  EXPECT_EQ(table->CellText(2, 2), u"二行\n目");
  const std::string calls = Logged();
  EXPECT_NE(calls.find("mdb-tables [" + scratch.Path("台帳 $(x).mdb") + "]"), std::string::npos) << calls;
  EXPECT_NE(calls.find("mdb-export [地点]"), std::string::npos) << calls;
}

TEST_F(AccessTools, AFailingToolGivesNothing) {
  Script("mdb-tables", "exit 1");
  Script("mdb-export", "exit 1");
  std::vector<std::u16string> names;
  EXPECT_EQ(ListAccessTables(scratch.Wide("a.mdb"), names), 0);
  EXPECT_EQ(ReadAccessTable(scratch.Wide("a.mdb"), u"地点"), nullptr);
}

}  // namespace
