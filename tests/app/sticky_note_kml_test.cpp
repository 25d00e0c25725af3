// The map window's sticky-note export ("HusenKml"): only the notes that
// match the colour options become ground overlays of a KML file named after
// the project, which is opened and noticed; every picture's status is put
// back. xmllint checks the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/test_scratch.h"
#include "exchange/kml_export.h"
#include "mapview/map_command_services.h"
#include "mapview/map_sticky_notes.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

// Binary mode keeps the bytes as written, so the UTF-8 titles can be searched directly. A file
// that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// True only when xmllint runs and exits with 0, so the test needs the tool on the PATH. The quotes
// keep a path with spaces in one argument.
bool WellFormed(const std::string& path) { return std::system(("xmllint --noout '" + path + "'").c_str()) == 0; }

// A note over a degree rectangle.
OrvPicture* Note(const char16_t* title, double x1, double y1, double x2, double y2) {
  auto* image = new OrvImage();
  image->CreateDibFilled(4, 2, 24, 0, nullptr, 1, 0x30C0F0);
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  picture->SetTitle(title);
  // Starting from the picture's own block keeps the fields not set here. Only two opposite
  // corners, 0 and 2, are given, in degrees and without rotation.
  CoordBlock block = picture->GetBlock();
  block.Type = kCoordDegrees;
  block.DegRotMode = 0;
  block.Rotated = 0;
  block.DegQP[0] = _FPOINT(x1, y1, 0);
  block.DegQP[2] = _FPOINT(x2, y2, 0);
  picture->SetBlock(block);
  picture->Recompute();
  return picture;
}

// Records the notices and the opened documents in call order; the other calls do nothing or give
// fixed answers.
struct NoticeShell : MapCommandShell {
  std::vector<std::u16string> notices, opened;
  bool IsEditable() const override { return true; }
  bool SaveProject() override { return true; }
  bool Restart() override { return false; }
  void KillAllTracks() override {}
  int SplitCommandString(const std::u16string&, std::vector<std::u16string>&) override { return 0; }
  int TokenizeCommand(const std::u16string&, std::vector<std::u16string>&) override { return 0; }
  void ShowPopupNotice(const std::u16string& text, int) override { notices.push_back(text); }
  void OpenDocument(const std::u16string& path) override { opened.push_back(path); }
  void SetProjectModified() override {}
  bool IsRecordPaneHidden() const override { return false; }
  void CalcDbPaneSize(int) override {}
  bool AskRotation(double&) override { return false; }
};

// The three pictures carry the statuses 1, 0 and 2, all different, so a status that is not put
// back, or is put back on the wrong picture, shows at the end.
TEST(StickyNoteKml, TheExportWritesTheMatchingNotesAndPutsTheStatusesBack) {
  TestScratch scratch;
  OrvMgr project;
  project.SetPathName(plat::FromUtf8(scratch.Path("site.v1.orv")).c_str());
  project.AddPicture(Note(u"付箋紙R1", 139.5, 35.5, 139.6, 35.6));
  project.AddPicture(Note(u"付箋紙B2", 139.6, 35.5, 139.7, 35.6));
  OrvPicture* other = Note(u"航空写真", 139.5, 35.4, 139.7, 35.5);
  other->SetStatus(2);
  project.AddPicture(other);
  project.GetPicture(1)->SetStatus(0);

  // The saver is a process-wide setting; the earlier one is kept and put back at the end for the
  // tests that follow.
  MapPictureKmlSaver previous = MapSetPictureKmlSaver(&KmlSaveProjectPictures);
  NoticeShell shell;
  // The state is 0 when some note matches the options, here the red R1, and -1 when none does or
  // there is no project.
  EXPECT_EQ(MapHusenKmlState(&project, {u"-R"}), 0);
  EXPECT_EQ(MapHusenKmlState(&project, {u"-y"}), -1);
  EXPECT_EQ(MapHusenKmlState(nullptr, {}), -1);
  // No yellow note: nothing is written and nothing changes.
  EXPECT_EQ(MapHusenKml(&project, {u"-y"}, shell), 0);
  // An export without matches also answers 0, so the result alone does not tell whether a file was
  // written; the empty notice list does.
  EXPECT_TRUE(shell.notices.empty());
  EXPECT_EQ(MapHusenKml(nullptr, {}, shell), -3);

  // Every note: both are written, the hidden one too; the aerial photo not.
  EXPECT_EQ(MapHusenKml(&project, {}, shell), 0);
  // Exactly one document over all calls so far also shows that the two earlier ones opened
  // nothing.
  ASSERT_EQ(shell.opened.size(), 1u);
  const std::string path = plat::ToUtf8(shell.opened[0]);
  EXPECT_EQ(std::filesystem::path(path).parent_path().string(), scratch.Path());
  // rfind with start 0 tests for a prefix. Only this part is compared because the rest of the name
  // holds the time of the export.
  EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("sitev1orv付箋-", 0), 0u) << path;
  ASSERT_EQ(shell.notices.size(), 1u);
  EXPECT_EQ(shell.notices[0], shell.opened[0] + u" に保存しました\r\n");
  const std::string kml = ReadText(path);
  EXPECT_TRUE(WellFormed(path));
  EXPECT_NE(kml.find("付箋紙R1"), std::string::npos);
  EXPECT_NE(kml.find("付箋紙B2"), std::string::npos);
  EXPECT_EQ(kml.find("航空写真"), std::string::npos);
  EXPECT_EQ(project.GetPicture(0)->GetStatus(), 1);
  EXPECT_EQ(project.GetPicture(1)->GetStatus(), 0);
  EXPECT_EQ(project.GetPicture(2)->GetStatus(), 2);
  MapSetPictureKmlSaver(previous);
}

TEST(StickyNoteKml, PatternsAndFileNames) {
  EXPECT_EQ(MapStickyNotePattern({}), u"付箋紙");
  // The letters of the dash options are appended in their given order and in upper case; an
  // argument without a dash adds nothing.
  EXPECT_EQ(MapStickyNotePattern({u"-b", u"-R", u"x"}), u"付箋紙BR");
  EXPECT_EQ(MapIsStickyNote(u"付箋紙R3", u"付箋紙R"), 1);
  // The comparison of the title is case-sensitive, although the options are not.
  EXPECT_EQ(MapIsStickyNote(u"付箋紙r3", u"付箋紙R"), 0);
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 mean January 2026. Day, hour and
  // minute are padded to two digits, giving 20260105-0907, and the dots of the project's file name
  // are dropped: 現場.a.orv becomes 現場aorv.
  local.tm_year = 126, local.tm_mon = 0, local.tm_mday = 5, local.tm_hour = 9, local.tm_min = 7;
  EXPECT_EQ(MapStickyNoteKmlPath(u"/data/現場.a.orv", local), u"/data/現場aorv付箋-20260105-0907.kml");
}

}  // namespace
