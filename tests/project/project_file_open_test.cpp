#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_block_header.h"
#include "foundation/qy_mem_file.h"
#include "project/project_file_layout.h"
#include "project/orv_mgr.h"
#include "../support/test_scratch.h"

namespace {

std::unique_ptr<OrvDb> TableOfRecords(int records) {
  auto table = std::make_unique<OrvDb>();
  table->SetTitle(u"Records");
  table->AttachField(new OrvDbField(1));
  table->AttachField(new OrvDbField(4));
  table->SetRecordCount(records);
  for (int r = 1; r <= records; ++r) {
    table->SetCellInt(0, r, r);
    table->SetCellDouble(1, r, r * 0.5);
  }
  return table;
}

std::vector<uint8_t> SavedProject(const TestScratch& scratch, const std::string& name) {
  OrvMgr project(1);  // owns the tables handed to it
  project.AddDb(TableOfRecords(10).release());
  int code = 0;
  EXPECT_EQ(project.SaveFile(scratch.Wide(name), &code, nullptr), 1) << code;
  return TestScratch::ReadBytes(scratch.Path(name));
}

int OpenCode(const std::u16string& path, int* result) {
  OrvMgr project(1);
  int code = 0;
  *result = project.OpenFile(path, &code, nullptr);
  return code;
}

TEST(ProjectFileOpen, MissingNotAProjectAndDamagedFilesGiveTheirCodes) {
  TestScratch scratch;
  int result = 1;
  EXPECT_EQ(OpenCode(scratch.Wide("missing.orv"), &result), 100);
  EXPECT_EQ(result, 0);

  scratch.Write("text.orv", "this is not a project file at all, just some words\n");
  EXPECT_EQ(OpenCode(scratch.Wide("text.orv"), &result), 1002);
  EXPECT_EQ(result, 0);

  // A block file of another kind (an attribute table) is not a project.
  {
    auto table = TableOfRecords(2);
    int code = 0;
    ASSERT_EQ(table->SaveFile(scratch.Wide("table.orv"), &code, nullptr), 1);
  }
  EXPECT_EQ(OpenCode(scratch.Wide("table.orv"), &result), 1002);

  const std::vector<uint8_t> good = SavedProject(scratch, "good.orv");
  ASSERT_GT(good.size(), 2000u);
  // A changed byte inside the checksummed block header.
  std::vector<uint8_t> flipped = good;
  flipped[400] ^= 0x5A;
  TestScratch::WriteBytes(scratch.Path("flipped.orv"), flipped);
  EXPECT_EQ(OpenCode(scratch.Wide("flipped.orv"), &result), 1006);
  EXPECT_EQ(result, 0);
  // A block header whose image length is too small to hold it is malformed.
  std::vector<uint8_t> malformed = good;
  malformed[16] = 40;
  malformed[17] = malformed[18] = malformed[19] = 0;
  TestScratch::WriteBytes(scratch.Path("malformed.orv"), malformed);
  EXPECT_EQ(OpenCode(scratch.Wide("malformed.orv"), &result), 1003);
  // A project header cut short.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 1200);
  TestScratch::WriteBytes(scratch.Path("cut.orv"), cut);
  OrvMgr project(1);
  int code = 0;
  EXPECT_EQ(project.OpenFile(scratch.Wide("cut.orv"), &code, nullptr), 0);
}

// A readable block header of another kind or of a version before the
// current layout goes to the older readers, whose outcome is the load's.
TEST(ProjectFileOpen, OtherKindsAndOlderVersionsAreHandedToTheOlderReaders) {
  struct Case {
    const char* what;
    int32_t kind;
    int32_t version;
    int code;
  } cases[] = {
      // The older readers know no layer image: not a project.
      {"layer image", kOrvKindLayer, 1792, 1002},
      // The version-6 reader takes it, and its project header is not of the
      // older size.
      {"project of version 1791", kOrvKindProject, 1791, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QyMemFile file;
    OrvBlockHeader block(c.kind);
    block.SetVersion(c.version);
    block.WriteTo(&file);
    OrvProjectHeader().WriteTo(&file);
    file.SeekToBegin();
    OrvMgr project(1);
    int code = -1;
    EXPECT_EQ(project.LoadBinary(&file, &code, nullptr), 0);
    EXPECT_EQ(code, c.code);
  }
}

TEST(ProjectFileOpen, PlainSavesCarryNoPasswordAndKeepTheProjects) {
  TestScratch scratch;
  OrvMgr project(1);  // owns the tables handed to it
  project.AddDb(TableOfRecords(3).release());
  project.SetPassword(u"secret", 3);
  int code = 0;
  ASSERT_EQ(project.SaveFile(scratch.Wide("plain.orv"), &code, nullptr), 1) << code;
  EXPECT_EQ(project.GetPassword(), u"secret");
  EXPECT_EQ(project.GetPasswordOptions(), 3);
  const std::vector<uint8_t> bytes = TestScratch::ReadBytes(scratch.Path("plain.orv"));
  const std::u16string secret = u"secret";
  const auto* raw = reinterpret_cast<const uint8_t*>(secret.data());
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), raw, raw + 2 * secret.size()), bytes.end());
  // A protected save without a password is refused by the framework.
  OrvMgr bare;
  EXPECT_EQ(bare.SaveFile(scratch.Wide("bare.ORVS"), &code, nullptr), 0);
  EXPECT_EQ(code, 1005);
  // .cmb is not read; the project takes the .orv name.
  OrvMgr cmb;
  EXPECT_EQ(cmb.OpenFile(scratch.Wide("drawing.cmb"), &code, nullptr), 0);
  EXPECT_EQ(cmb.GetPathName(), scratch.Wide("drawing.orv"));
}

// A save killed while it writes leaves the old project file as it was.
TEST(ProjectFileOpen, KilledSaveLeavesTheOldProjectIntact) {
  TestScratch scratch;
  const std::vector<uint8_t> old = SavedProject(scratch, "plan.orv");
  ASSERT_FALSE(old.empty());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OrvMgr big;
    big.AddDb(TableOfRecords(1500000).release());
    const char go = 1;
    if (write(ready[1], &go, 1) != 1) _exit(2);
    int code = 0;
    big.SaveFile(scratch.Wide("plan.orv"), &code, nullptr);
    _exit(0);
  }
  close(ready[1]);
  char go = 0;
  ASSERT_EQ(read(ready[0], &go, 1), 1);
  close(ready[0]);
  // Kill as soon as the save's temporary file beside the target has data.
  bool seen = false;
  const std::string temp = scratch.Path("plan-.orv");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!seen && std::chrono::steady_clock::now() < until) {
    std::error_code ignored;
    const auto size = std::filesystem::file_size(temp, ignored);
    seen = !ignored && size > 0;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(seen);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(TestScratch::ReadBytes(scratch.Path("plan.orv")), old);
  // The next save replaces it normally.
  OrvMgr next(1);  // owns the tables handed to it
  next.AddDb(TableOfRecords(4).release());
  int code = 0;
  EXPECT_EQ(next.SaveFile(scratch.Wide("plan.orv"), &code, nullptr), 1) << code;
  EXPECT_NE(TestScratch::ReadBytes(scratch.Path("plan.orv")), old);
}

}  // namespace
