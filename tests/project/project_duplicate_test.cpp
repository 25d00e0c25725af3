// Copying a project through its binary image: the three modes with their
// section masks, the transfer file (owner-only, one name in the temporary
// folder, gone afterwards), a temporary folder that takes no file, and a
// copy whose image does not load or cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_trace.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "foundation/qy_temp_file.h"
#include "../support/test_scratch.h"
#include "foundation/qy_temp_name.h"

namespace {

namespace fs = std::filesystem;

// Returns a layer the caller must hand on, as the fixture does through AddLayer or AddItem. With
// points = 3 the points lie at (1,2), (2,2) and (3,2).
OrvLayer* PointLayer(const char16_t* title, int points) {
  auto* layer = new OrvLayer;
  layer->SetTitle(title);
  auto* table = new OrvDb;
  layer->SetKindDb(kOrvKindPoint, table, 1);
  table->AddFieldNamed(kOrvFieldString, u"UID", 0, 32);
  for (int i = 0; i < points; ++i) {
    const _FPOINT at(1.0 + i, 2.0);
    const int record = layer->AddPoint(1, &at, 0);
    // The cell below is addressed by the record number AddPoint returned, so the table must reach
    // that number first; it grows here only if it is still shorter.
    if (table->GetCount(0) < record) table->SetRecordCount(record);
    table->SetCellParsed(0, record, u"u", 0);
  }
  return layer;
}

// Records count from 1 while the field index counts from 0, so the loop runs to records inclusive.
// The caller takes over the table.
OrvDb* Table(const char16_t* title, int records) {
  auto* table = new OrvDb;
  table->SetTitle(title);
  table->AddFieldNamed(kOrvFieldString, u"Name", 0, 32);
  table->SetRecordCount(records);
  for (int r = 1; r <= records; ++r) table->SetCellParsed(0, r, u"n", 0);
  return table;
}

// The temporary folder set for the test's duration.
class TempFolderScope {
 public:
  explicit TempFolderScope(const std::string& folder) {
    // The old value is copied into a string at once, because the pointer getenv returns may no
    // longer hold it after setenv.
    if (const char* old = std::getenv("TMPDIR")) m_old = old, m_had = true;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  // Scopes can be nested: each puts back what it found, so an inner one ending first gives the
  // outer one's folder back.
  ~TempFolderScope() {
    if (m_had)
      setenv("TMPDIR", m_old.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::string m_old;
  // Tells a variable that was not set from one set to an empty text; the first must be unset
  // again, not set empty.
  bool m_had = false;
};

// The program's temporary folder: the process's own inside $TMPDIR.
std::string ProgramTemp() { return fs::path(plat::ToUtf8(QyGetTempFolder())).parent_path().string(); }

// A folder that is missing or cannot be opened counts as 0, since the error code variant yields
// the end iterator. A result of 0 therefore means no entry was found, not that the folder exists.
size_t FileCount(const std::string& folder) {
  std::error_code ignored;
  size_t count = 0;
  for (auto it = fs::directory_iterator(folder, ignored); it != fs::directory_iterator(); it.increment(ignored))
    ++count;
  return count;
}

// A project with a layer in the root, one in a subfolder, two tables, a
// changed environment, a memo and a password.
class ProjectDuplicate : public ::testing::Test {
 protected:
  // TMPDIR already points to the tmp folder when the body creates it. The folder has to exist
  // before a test asks for a temporary file, or the copy would take the way through memory.
  ProjectDuplicate() : source(1), temp(scratch.Path("tmp")) {
    fs::create_directories(scratch.Path("tmp"));
    source.SetTitle(u"元");
    source.AddLayer(PointLayer(u"Roads", 3));
    auto* water = new OrvFolder<OrvLayer>(0);
    water->SetTitle(u"Water");
    source.GetLayerFolder()->AddSubfolder(water);
    water->AddItem(PointLayer(u"River", 2));
    // River went straight into its folder and not through AddLayer, so the project's flat layer
    // list is built again before anything counts or indexes layers.
    source.RebuildLayerList();
    source.AddDb(Table(u"Poles", 4));
    source.AddDb(Table(u"Signs", 1));
    source.SysEnv().LengthDecimal = 5;
    source.SetMemo(u"覚え書き");
    source.SetPassword(u"secret", 3);
    // Clears the marks the setup left, so that a test finding the source modified afterwards knows
    // the copy did it.
    source.ClearModified();
  }

  // The order of these members matters: temp needs the scratch path and so comes after it. On the
  // way out TMPDIR is restored first, then the project goes, then the scratch folder.
  TestScratch scratch;
  OrvMgr source;
  TempFolderScope temp;
};

TEST_F(ProjectDuplicate, ModeTwoWithTheNewProjectMaskCopiesPaletteEnvironmentAndStructure) {
  // 0x30 joins the bits 0x10 and 0x20. Bit 0x1, which selects the layer section, is clear, yet the
  // layers and tables below still arrive, without their points and records.
  std::unique_ptr<OrvMgr> copy(source.Duplicate(0x30));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->SysEnv().LengthDecimal, 5);
  EXPECT_EQ(copy->GetMemo(), u"");  // the memo's section is not in the mask
  ASSERT_EQ(copy->GetLayerCount(), 2);
  OrvLayer* river = copy->FindLayer(u"Water\\River");
  ASSERT_NE(river, nullptr);
  EXPECT_EQ(river->GetTitle(), u"River");
  EXPECT_EQ(river->GetCount(kOrvKindPoint, 0), 0);  // layers travel as their structure
  EXPECT_NE(river->GetKindDb(kOrvKindPoint), nullptr);
  EXPECT_EQ(river->GetOwnerProject(), copy.get());
  // The same path must lead to two objects, or the copy would share the layer with its source.
  EXPECT_NE(river, source.FindLayer(u"Water\\River"));
  ASSERT_EQ(copy->GetDbCount(), 2);
  EXPECT_EQ(copy->GetDbAt(0)->GetTitle(), u"Poles");
  EXPECT_EQ(copy->GetDbAt(0)->GetCount(0), 0);
  EXPECT_EQ(copy->GetDbAt(0)->GetFieldCount(), 1);
  EXPECT_EQ(copy->GetPassword(), u"");
  EXPECT_EQ(copy->GetPathName(), u"");
  // The copy counts as modified although the source was unmodified when it was taken.
  EXPECT_EQ(copy->IsModified(), 1);
  // The source is as it was.
  EXPECT_EQ(source.GetPassword(), u"secret");
  EXPECT_EQ(source.GetPasswordOptions(), 3);
  EXPECT_EQ(source.IsModified(), 0);
  EXPECT_EQ(source.FindLayer(u"Roads")->GetCount(kOrvKindPoint, 0), 3);
  EXPECT_EQ(FileCount(ProgramTemp()), 0u);
}

TEST_F(ProjectDuplicate, ModeOneWritesLayersKeptInFilesInline) {
  OrvLayer* roads = source.FindLayer(u"Roads");
  int code = 0;
  // Saving gives the layer a path name of its own, which makes it a layer kept in a file. The
  // project is saved only after the layer and the display mode have theirs.
  ASSERT_EQ(roads->SaveFile(scratch.Wide("roads.nav"), &code, nullptr), 1) << code;
  // A saved display mode kept in a file of its own travels inline too.
  auto* mode = new OrvDispMode();
  mode->SetTitle(u"閲覧");
  mode->SetPathName(scratch.Wide("view.dmd").c_str());
  mode->SetModified(1);
  source.AddDisplayMode(mode, 0);
  ASSERT_EQ(source.SaveFile(scratch.Wide("p.orv"), &code, nullptr), 1) << code;
  std::unique_ptr<OrvMgr> copy(source.DuplicateWithMode(1, 0xFFFFFFFFu));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->FindDisplayMode(u"閲覧"), nullptr);
  EXPECT_EQ(copy->FindDisplayMode(u"閲覧")->GetPathName(), u"");
  EXPECT_EQ(mode->GetPathName(), scratch.Wide("view.dmd"));
  OrvLayer* copied = copy->FindLayer(u"Roads");
  ASSERT_NE(copied, nullptr);
  // An empty path name together with the three points shows that the layer came inside the image
  // and not as a reference to roads.nav.
  EXPECT_EQ(copied->GetPathName(), u"");
  EXPECT_EQ(copied->GetCount(kOrvKindPoint, 0), 3);
  EXPECT_EQ(copy->GetMemo(), u"覚え書き");
  EXPECT_EQ(roads->GetPathName(), scratch.Wide("roads.nav"));
  EXPECT_EQ(roads->GetCount(kOrvKindPoint, 0), 3);
  EXPECT_EQ(source.GetPassword(), u"secret");
}

TEST_F(ProjectDuplicate, ModeZeroGivesAbsolutePathsAndKeepsTheSourcesRelativeOnes) {
  OrvLayer* roads = source.FindLayer(u"Roads");
  int code = 0;
  fs::create_directories(scratch.Path("proj/layers"));
  ASSERT_EQ(roads->SaveFile(scratch.Wide("proj/layers/roads.nav"), &code, nullptr), 1) << code;
  // The layer is saved under its full path first, and only then is its path made relative. From
  // the folder of proj/p.orv, layers/roads.nav leads to proj/layers/roads.nav, the path expected
  // in the copy.
  source.SetPathName(scratch.Wide("proj/p.orv").c_str());
  roads->SetPathName(u"layers/roads.nav");
  source.SetRelativePathWord(1);
  std::unique_ptr<OrvMgr> copy(source.DuplicateWithMode(0, 0xFFFFFFFFu));
  ASSERT_NE(copy, nullptr);
  OrvLayer* copied = copy->FindLayer(u"Roads");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetPathName(), scratch.Wide("proj/layers/roads.nav"));
  // The copy's paths are absolute, so its word for relative paths must be 0 while the source keeps
  // 1.
  EXPECT_EQ(copy->GetRelativePathWord(), 0);
  EXPECT_EQ(roads->GetPathName(), u"layers/roads.nav");
  EXPECT_EQ(source.GetRelativePathWord(), 1);
}

TEST_F(ProjectDuplicate, TheTransferFileIsOwnerOnlyWithOneSafeNameAndGoesAway) {
  std::u16string name;
  std::unique_ptr<CFile> file(QyCreateTempMemFile(name, 0));
  ASSERT_NE(file, nullptr);
  ASSERT_FALSE(name.empty());
  const fs::path path(plat::ToUtf8(name));
  EXPECT_EQ(path.parent_path(), fs::path(ProgramTemp()));
  const std::string leaf = path.filename().string();
  EXPECT_EQ(leaf.rfind("ORV", 0), 0u);
  // On POSIX a backslash is an ordinary character in a file name and filename() does not split at
  // it, so it has to be looked for here.
  EXPECT_EQ(leaf.find_first_of("/\\"), std::string::npos);
  struct stat info {};
  // lstat does not follow a symbolic link, so a link under this name would fail the test for a
  // regular file.
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // The mask drops the file type bits; 0600 leaves reading and writing to the owner and nothing to
  // group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  file->Write("abc", 3);
  file->SeekToBegin();
  char back[3] = {};
  EXPECT_EQ(file->Read(back, 3), 3u);
  file->Close();
  // Removed by hand so that the count at the end speaks of the copy's own file and not of this
  // one.
  fs::remove(path);

  // Every copy leaves the temporary folder as it found it.
  std::unique_ptr<OrvMgr> copy(source.Duplicate(0xFFFFFFFFu));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(FileCount(ProgramTemp()), 0u);
}

TEST_F(ProjectDuplicate, ATemporaryFolderThatTakesNoFileCopiesThroughMemory) {
  // Lies over the fixture's scope and ends before it. The folder is deliberately not created.
  TempFolderScope missing(scratch.Path("no-such-folder"));
  // Starts non-empty, so that the empty name expected below shows it was cleared and not just left
  // alone.
  std::u16string name = u"x";
  std::unique_ptr<CFile> memory(QyCreateTempMemFile(name, 0));
  ASSERT_NE(dynamic_cast<QyMemFile*>(memory.get()), nullptr);
  EXPECT_EQ(name, u"");
  // The first try already goes through memory: nothing is retried.
  ASSERT_EQ(QyTraceOpen(scratch.Wide("trace.log").c_str(), 0), 1);
  std::unique_ptr<OrvMgr> copy(source.DuplicateWithMode(1, 0xFFFFFFFFu));
  // Closed before the assertion that could leave the test early, and before the log is read.
  QyTraceClose();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetLayerCount(), 2);
  EXPECT_FALSE(fs::exists(scratch.Path("no-such-folder")));
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("trace.log")).find("retry"), std::string::npos);
}

// A file that hands back other bytes than were written to it.
class GarblingFile : public QyMemFile {
 public:
  // Only the bytes really read are changed, so a short read leaves the rest of the buffer alone.
  // Writing and the length stay true: a stored 0x41 comes back as 0x1B.
  unsigned Read(void* buffer, unsigned count) override {
    const unsigned got = QyMemFile::Read(buffer, count);
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (unsigned i = 0; i < got; ++i) bytes[i] ^= 0x5A;
    return got;
  }
};

TEST_F(ProjectDuplicate, AnImageThatDoesNotLoadIsNoCopy) {
  // Set to 1 so that a failed copy which cleared the mark, or did not put it back, would show.
  source.SetModified(1);
  GarblingFile file;
  EXPECT_EQ(source.DuplicateThroughFile(0xFFFFFFFFu, 2, &file), nullptr);
  // A length above 0 shows that the image was written and that the failure came on reading it
  // back.
  EXPECT_GT(file.GetLength(), 0u);
  EXPECT_EQ(source.GetPassword(), u"secret");
  EXPECT_EQ(source.IsModified(), 1);
  EXPECT_EQ(source.DuplicateThroughFile(0xFFFFFFFFu, 2, nullptr), nullptr);
}

// A layer whose stored form cannot be written.
class UnwritableLayer : public OrvLayer {
 public:
  // Fails with code 101 before anything is written; the caller may pass no place for the code.
  int SaveBinary(CFile*, int* code, QyProgress*) override {
    if (code) *code = 101;
    return 0;
  }
};

TEST_F(ProjectDuplicate, AnImageThatCannotBeWrittenFailsBothTriesAndLeavesNoFile) {
  auto* layer = new UnwritableLayer();
  layer->SetTitle(u"Broken");
  source.AddLayer(layer);
  // Adding the layer changed the project, so the mark is cleared again for the check at the end.
  source.ClearModified();
  ASSERT_EQ(QyTraceOpen(scratch.Wide("trace.log").c_str(), 0), 1);
  EXPECT_EQ(source.DuplicateWithMode(1, 0xFFFFFFFFu), nullptr);
  QyTraceClose();
  EXPECT_EQ(FileCount(ProgramTemp()), 0u);
  const std::string trace = TestScratch::ReadFile(scratch.Path("trace.log"));
  // The trace must hold both steps: the first try that fails and is retried, and the second,
  // through QyMemFile, that fails for good.
  EXPECT_NE(trace.find(") failed & retry."), std::string::npos) << trace;
  EXPECT_NE(trace.find("OrvMgr::Dup(") , std::string::npos) << trace;
  EXPECT_NE(trace.find(") failed [QyMemFile]"), std::string::npos) << trace;
  EXPECT_EQ(source.GetPassword(), u"secret");
  EXPECT_EQ(source.IsModified(), 0);
}

}  // namespace
