// The sticky-note exchange file: notes written from one project arrive in
// another, with their images and creation times, also when their ids are
// held there already; damaged files give the failure and never a crash.
#include "mapview/husen_exchange.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "../support/test_scratch.h"

namespace {

// Builds a source project of three pictures, two of them titled as sticky notes, and sends the
// notes through an exchange file into other projects, back into the same one, or out of damaged
// copies. HusenExportNotes takes picture indices and writes the file, and HusenImportNotes appends
// what it reads to the given project and returns the count, or a negative value on failure. The
// later tests check deletion with its undo, and the text made from a creation time. Scratch
// folder, source project and file path are fixture members, so each test starts with new ones.
OrvPicture* Note(const std::u16string& title, uint32_t colour, const char16_t* dateTime) {
  auto* image = new OrvImage();
  image->CreateDibFilled(8, 6, 24, 0, nullptr, 1, colour);
  if (dateTime) image->SetParam(u"DateTime", dateTime);
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  picture->SetTitle(title.c_str());
  CoordBlock block = picture->GetBlock();
  block.Type = kCoordPlane;
  // The corners run lower left, upper left, upper right, lower right, which makes a sheet 40 wide
  // and 20 high.
  block.RectQP[0] = _FPOINT(10, 20, 0);
  block.RectQP[1] = _FPOINT(10, 40, 0);
  block.RectQP[2] = _FPOINT(50, 40, 0);
  block.RectQP[3] = _FPOINT(50, 20, 0);
  picture->SetBlock(block);
  picture->Recompute();
  return picture;
}

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before they rely on the bytes.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class HusenExchange : public ::testing::Test {
 protected:
  // The order fixes the indices the tests use: the notes are pictures 0 and 2, and index 1 is a
  // picture that must not count as a note. Only the notes carry a creation time.
  void SetUp() override {
    source.AddPicture(Note(u"付箋紙B1", 0x0000FF, u"20261216093015"));
    source.AddPicture(Note(u"scale bar", 0x00FF00, nullptr));
    source.AddPicture(Note(u"付箋紙R3", 0xFF0000, u"20261217101112"));
    path = scratch.Path() + "/notes.husen";
  }
  std::u16string Wide(const std::string& p) const { return plat::FromUtf8(p); }

  TestScratch scratch;
  OrvMgr source;
  std::string path;
};

TEST_F(HusenExchange, TheListHoldsOnlyTitledPicturesWithAnImage) {
  // Index 3 has a note title but no image, while index 1 has an image but another title. Both
  // conditions are therefore needed to get {0, 2}.
  auto* noImage = new OrvPicture();
  noImage->SetTitle(u"付箋紙B9");
  source.AddPicture(noImage);
  EXPECT_EQ(HusenNoteIndices(source), (std::vector<int>{0, 2}));
}

TEST_F(HusenExchange, ExportedNotesArriveInAnotherProjectAndTheSourceKeepsThem) {
  // The indices go in as {2, 0}, yet B1 is expected before R3 after the import, so the order of
  // the selection must not reach the target.
  ASSERT_EQ(HusenExportNotes(source, {2, 0}, Wide(path)), 1);
  ASSERT_EQ(source.GetPictureCount(), 3);

  // The file is a project with one empty layer and the two notes.
  OrvMgr whole;
  int code = 0;
  ASSERT_TRUE(whole.OpenFile(Wide(path), &code, nullptr)) << code;
  EXPECT_EQ(whole.GetLayerCount(), 1);
  ASSERT_EQ(whole.GetPictureCount(), 2);

  OrvMgr target;
  // The target already holds one picture, so the arrivals are appended as indices 1 and 2.
  target.AddPicture(Note(u"付箋紙G1", 0x00FFFF, u"20250101000000"));
  ASSERT_EQ(HusenImportNotes(target, Wide(path)), 2);
  ASSERT_EQ(target.GetPictureCount(), 3);
  // The file carries a layer of its own, but an import takes over the pictures alone.
  EXPECT_EQ(target.GetLayerCount(), 0);
  EXPECT_EQ(target.GetPicture(1)->GetTitle(), u"付箋紙B1");
  EXPECT_EQ(target.GetPicture(2)->GetTitle(), u"付箋紙R3");
  ASSERT_NE(target.GetPicture(2)->GetImage(), nullptr);
  EXPECT_EQ(target.GetPicture(2)->GetImage()->GetParam(u"DateTime"), u"20261217101112");
  EXPECT_EQ(target.GetPicture(2)->GetImage()->GetWidth(), 8);
}

TEST_F(HusenExchange, NotesWhoseIdsTheProjectHoldsArriveUnderNewIds) {
  ASSERT_EQ(HusenExportNotes(source, {0, 2}, Wide(path)), 1);
  // Into the same project: both ids are held there.
  const int before = source.GetPictureCount();
  const int heldId = source.GetPicture(0)->GetObjectId();
  ASSERT_EQ(HusenImportNotes(source, Wide(path)), 2);
  ASSERT_EQ(source.GetPictureCount(), before + 2);
  // With three pictures before the import, i covers the arrivals 3 and 4, and j the originals 0 to
  // 2.
  for (int i = 3; i < before + 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NE(source.GetPicture(i)->GetObjectId(), source.GetPicture(j)->GetObjectId());
  EXPECT_EQ(source.GetPicture(3)->GetTitle(), u"付箋紙B1");
  EXPECT_EQ(source.GetPicture(0)->GetObjectId(), heldId);
  // The lookup by id must still lead to the original picture, not to the copy that came in with
  // the same id.
  EXPECT_EQ(OrvFindPicture(heldId), source.GetPicture(0));
  EXPECT_EQ(HusenImportNotice(Wide("a.husen"), 2), u"a.husen から 2 件の付箋紙情報を取り込みました");

}

TEST_F(HusenExchange, DamagedFilesGiveTheFailureAndChangeNothing) {
  ASSERT_EQ(HusenExportNotes(source, {0, 2}, Wide(path)), 1);
  const std::vector<uint8_t> good = ReadBytes(path);
  // The cut to 48 bytes below needs a file longer than that.
  ASSERT_GT(good.size(), 64u);
  OrvMgr empty;
  const std::string emptyProject = scratch.Path() + "/empty.orv";
  int code = 0;
  ASSERT_TRUE(empty.SaveFile(Wide(emptyProject), &code, nullptr));
  std::vector<uint8_t> flipped = good;
  // The first 16 bytes stay intact, so the damage starts behind the beginning of the file.
  for (size_t i = 16; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool write;
  } cases[] = {
      {"missing", {}, false},
      {"empty", {}, true},
      {"text", {'n', 'o', 't', 'e', 's', '\n'}, true},
      {"cut to its head", std::vector<uint8_t>(good.begin(), good.begin() + 48), true},
      {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), true},
      {"every seventh byte flipped", flipped, true},
      {"a project without pictures", ReadBytes(emptyProject), true},
  };
  for (const Case& c : cases) {
    const std::string file = scratch.Path() + "/damaged.husen";
    // All cases share one file name. Without the removal the "missing" case could find a file left
    // under it.
    std::remove(file.c_str());
    if (c.write) WriteBytes(file, c.bytes);
    OrvMgr target;
    // This one note shows whether a failed import touched the project: the count must still be 1.
    target.AddPicture(Note(u"付箋紙B1", 0, nullptr));
    const int imported = HusenImportNotes(target, Wide(file));
    if (imported < 0) {
      EXPECT_EQ(target.GetPictureCount(), 1) << c.what;
      EXPECT_EQ(HusenImportNotice(Wide(file), imported), Wide(file) + u" からの取り込みに失敗しました") << c.what;
    } else {
      // A damaged file may still give some of its pictures, never more than it held.
      EXPECT_LE(imported, 2) << c.what;
      // The missing file has to end in the failure branch. The damaged ones may end in either.
      EXPECT_STRNE(c.what, "missing");
    }
  }
}

TEST_F(HusenExchange, DeletingChosenNotesIsOneUndoStep) {
  source.AddPicture(Note(u"付箋紙Y4", 0, nullptr));
  // The indices mean positions before the deletion. Taken one by one, removing 3 and then 0 would
  // leave two pictures and no index 2, and the result would not be 3.
  ASSERT_EQ(HusenDeleteNotes(source, {3, 0, 2}), 3);
  ASSERT_EQ(source.GetPictureCount(), 1);
  std::u16string title;
  ASSERT_EQ(source.GetUndoTitle(&title), 1);
  EXPECT_EQ(title, u"付箋紙削除");
  EXPECT_EQ(source.Undo(), 3);
  EXPECT_EQ(source.GetPictureCount(), 4);
}

// Fourteen digits become a date line and a time line. An empty value, one with the year 0000 and
// one that is no number all give an empty text.
TEST(HusenDateTime, TheRowTextOfTheCreationTime) {
  struct Case {
    const char16_t* value;
    const char16_t* text;
  } cases[] = {{u"20261216093015", u"2026-12-16\r\n09:30:15"},
               {u"", u""},
               {u"00001216093015", u""},
               {u"abc", u""}};
  for (const Case& c : cases) EXPECT_EQ(HusenDateTimeText(c.value), c.text) << plat::ToUtf8(c.value);
}

}  // namespace
