// The attachment strip's rules: classification, the folder scan in display
// order, the grid, the menus, the direction arcs, drops and deletes.
#include "survey/attachment_strip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <fstream>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

namespace fs = std::filesystem;

// The extension is compared without regard to case. "jpeg" counts as an ordinary file, not an
// image. A name without an extension or ending in a dot is not listed, and ".thum.nai" excludes a
// name even when another extension follows it.
TEST(AttachmentStrip, ClassifiesFilesByExtension) {
  const struct {
    const char16_t* name;
    AttachmentKind kind;
  } cases[] = {
      {u"A.JPG", AttachmentKind::kImage},        {u"b.png", AttachmentKind::kImage},
      {u"c.Tif", AttachmentKind::kImage},        {u"d.jp2", AttachmentKind::kImage},
      {u"e.jpeg", AttachmentKind::kOther},       {u"f.mp4", AttachmentKind::kVideo},
      {u"g.AVI", AttachmentKind::kVideo},        {u"h.mov", AttachmentKind::kVideo},
      {u"i.wav", AttachmentKind::kVoice},        {u"notes.txt", AttachmentKind::kOther},
      {u"a.jpg.thum.nai", AttachmentKind::kNotListed}, {u"readme", AttachmentKind::kNotListed},
      {u"trailing.", AttachmentKind::kNotListed}, {u".", AttachmentKind::kNotListed},
      {u"..", AttachmentKind::kNotListed},       {u"x.thum.nai.txt", AttachmentKind::kNotListed},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyAttachment(c.name), c.kind) << plat::ToUtf8(c.name);
}

// Ten files go in, in mixed order, and eight come out: the thumbnail file and the name without
// extension are dropped. Kinds come as images, videos, voice memos, others; within a kind the
// relative path decides, which is why "sub\deeper\y.png" stands before "sub\x.jpg".
TEST(AttachmentStrip, ScanListsKindsInDisplayOrderAndSubfolderFilesByRelativePath) {
  TestScratch scratch;
  for (const char* name : {"notes.txt", "memo.wav", "clip.mp4", "b.png", "A.JPG", "a.jpg.thum.nai", "readme",
                           "sub/x.jpg", "sub/deeper/y.png", "sub/z.txt"})
    scratch.Write(std::string("rec/") + name);
  const std::vector<AttachmentItem> items = ScanAttachmentFolder(scratch.Wide("rec"));
  std::vector<std::u16string> names;
  for (const AttachmentItem& item : items) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A.JPG", u"b.png", u"sub\\deeper\\y.png", u"sub\\x.jpg",
                                                u"clip.mp4", u"memo.wav", u"notes.txt", u"sub\\z.txt"}));
  // The name carries backslashes for display, while the path stays usable on this file system.
  EXPECT_EQ(items[3].path, scratch.Wide("rec/sub/x.jpg"));
  // An image in a subfolder counts as a field photo; one directly in the record's folder does not.
  EXPECT_TRUE(items[3].IsFieldPhoto());
  EXPECT_FALSE(items[0].IsFieldPhoto());
  EXPECT_EQ(items[4].kind, AttachmentKind::kVideo);
  EXPECT_EQ(items[5].kind, AttachmentKind::kVoice);
  EXPECT_EQ(items[7].kind, AttachmentKind::kOther);
  // The label loses only the extension and keeps the subfolder, so equal file names in different
  // folders stay distinguishable.
  EXPECT_EQ(AttachmentLabel(items[3].name), u"sub\\x");
  EXPECT_EQ(AttachmentLabel(u"notes.txt"), u"notes");
  EXPECT_EQ(AttachmentLabel(u"abc"), u"abc");
  EXPECT_EQ(AttachmentThumbnailPath(u"/r/a.jpg"), u"/r/a.jpg.thum.nai");
}

// A missing folder, an empty path and an empty folder all give an empty list, so callers need no
// check of their own beforehand.
TEST(AttachmentStrip, MissingOrEmptyFolderListsNothing) {
  TestScratch scratch;
  EXPECT_TRUE(ScanAttachmentFolder(scratch.Wide("nothing-here")).empty());
  EXPECT_TRUE(ScanAttachmentFolder(u"").empty());
  fs::create_directories(scratch.Path("empty"));
  EXPECT_TRUE(ScanAttachmentFolder(scratch.Wide("empty")).empty());
}

TEST(AttachmentStrip, GridTakesTheFirstRowCountWithCellsWiderThanTall) {
  // One row: cells 50 x 100; two rows: 100 x 50.
  EXPECT_EQ(ChooseStripGrid(12, 600, 100).columns, 6);
  EXPECT_EQ(ChooseStripGrid(12, 600, 100).rows, 2);
  // Even nine rows give cells taller than wide: everything in one row.
  EXPECT_EQ(ChooseStripGrid(3, 30, 1000).columns, 3);
  // With nine rows the three items need one column, and a cell is 30 wide but about 111 tall, so
  // no row count tried meets the condition.
  EXPECT_EQ(ChooseStripGrid(3, 30, 1000).rows, 1);
  EXPECT_EQ(ChooseStripGrid(1, 300, 100).columns, 1);
  // No items give zero columns, a case anything dividing by the column count has to treat apart.
  EXPECT_EQ(ChooseStripGrid(0, 300, 100).columns, 0);
}

TEST(AttachmentStrip, CellsFillTheAreaBelowTheBandRowByRow) {
  // Client 605 x 124, band 20: area (2, 22) to (602, 122) is 600 x 100.
  const std::vector<PaneRect> cells = LayoutStripCells(12, 605, 124, 20);
  // The twelve cells form 6 columns and 2 rows, so the pitch is 600 / 6 = 100 by 100 / 2 = 50.
  // Each cell gives 2 pixels of its pitch to the gap, leaving 98 x 48. Cell 6 opens the second row
  // at y = 22 + 50 = 72.
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[0], (PaneRect{2, 22, 98, 48}));
  EXPECT_EQ(cells[1], (PaneRect{102, 22, 98, 48}));
  EXPECT_EQ(cells[6], (PaneRect{2, 72, 98, 48}));
  // The point lies in column 1 of row 1, so the index is 6 + 1 = 7. The next point misses because
  // cell 0 ends at x = 99 and cell 1 begins at 102.
  EXPECT_EQ(HitTestStripCells(cells, 105, 75), 7);
  EXPECT_EQ(HitTestStripCells(cells, 101, 30), -1);  // the gap between cells
  EXPECT_EQ(HitTestStripCells(cells, 5, 5), -1);     // the band
  EXPECT_TRUE(LayoutStripCells(0, 605, 124, 20).empty());
  EXPECT_EQ(StripBandHeight(16), 20);
}

// Reduces a menu to its command ids, so one comparison checks both which items are present and
// their order.
std::vector<int> Ids(const std::vector<StripMenuItem>& items) {
  std::vector<int> ids;
  for (const StripMenuItem& item : items) ids.push_back(item.id);
  return ids;
}

TEST(AttachmentStrip, MenusFollowKindDirectionAndMode) {
  using namespace strip_menu;
  // The third value is the direction arc: a positive number names an arc, 0 is a photo that has
  // none yet, -1 an image to which directions do not apply. The fourth allows editing and the
  // fifth is the admin mode.
  StripMenuInput photo{AttachmentKind::kImage, false, 3, true, false, {u"情報シートA", u"情報シートB"}};
  std::vector<StripMenuItem> items = PlanStripMenu(photo);
  // The titles become paste commands with consecutive ids from 10010 in list order; only the first
  // of them gets a separator.
  EXPECT_EQ(Ids(items), (std::vector<int>{kOpen, kDelete, kDrawDirection, kDeleteDirection, 10010, 10011}));
  EXPECT_EQ(items[0].text, u"この写真を見る");
  EXPECT_EQ(items[1].text, u"この写真を削除する");
  EXPECT_TRUE(items[1].separatorBefore && items[2].separatorBefore && items[3].separatorBefore);
  EXPECT_EQ(items[4].text, u"情報シートAを貼り付ける");
  EXPECT_TRUE(items[4].separatorBefore);
  EXPECT_FALSE(items[5].separatorBefore);

  // With direction 0 there is nothing to delete yet, so only drawing is offered.
  StripMenuInput photoWithoutArc{AttachmentKind::kImage, false, 0, true, false, {}};
  EXPECT_EQ(Ids(PlanStripMenu(photoWithoutArc)), (std::vector<int>{kOpen, kDelete, kDrawDirection}));
  // Direction -1 removes the drawing command and also changes the wording from photo to image.
  StripMenuInput image{AttachmentKind::kImage, false, -1, true, false, {}};
  items = PlanStripMenu(image);
  EXPECT_EQ(Ids(items), (std::vector<int>{kOpen, kDelete}));
  EXPECT_EQ(items[0].text, u"この画像を見る");
  EXPECT_EQ(items[1].text, u"この画像を削除する");

  // The field photo flag outranks the rest: neither arc 4 nor the title adds an item.
  StripMenuInput field{AttachmentKind::kImage, true, 4, true, false, {u"情報シートA"}};
  items = PlanStripMenu(field);
  EXPECT_EQ(Ids(items), (std::vector<int>{kOpen, kDelete}));
  EXPECT_EQ(items[0].text, u"この個別フィールドの写真を見る");
  EXPECT_EQ(items[1].text, u"この個別フィールドの写真を削除する");

  // For a voice memo the id kDrawDirection stands for the conversion to text, so a handler has to
  // look at the kind as well as the id. The item appears in admin mode only and comes before the
  // delete command.
  StripMenuInput voice{AttachmentKind::kVoice, false, -1, true, true, {}};
  items = PlanStripMenu(voice);
  EXPECT_EQ(Ids(items), (std::vector<int>{kOpen, kDrawDirection, kDelete}));
  EXPECT_EQ(items[1].text, u"このボイスメモをテキスト変換する");
  EXPECT_FALSE(items[1].separatorBefore);
  voice.admin = false;
  EXPECT_EQ(Ids(PlanStripMenu(voice)), (std::vector<int>{kOpen, kDelete}));

  StripMenuInput video{AttachmentKind::kVideo, false, -1, true, false, {}};
  EXPECT_EQ(PlanStripMenu(video)[1].text, u"この動画を削除する");
  // Other files can only be opened, even with editing and admin mode on. The text ends in a
  // full-width blank, which is part of the expected string.
  StripMenuInput other{AttachmentKind::kOther, false, -1, true, true, {}};
  items = PlanStripMenu(other);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, u"このファイルを開く　");
}

TEST(AttachmentStrip, ReadOnlyMenusShowOnlyTheirFirstItem) {
  // The inputs also carry an arc, a title and admin mode, to show that none of these brings an
  // item back once editing is off.
  for (StripMenuInput input : {StripMenuInput{AttachmentKind::kImage, false, 3, false, true, {u"T"}},
                               StripMenuInput{AttachmentKind::kImage, true, 0, false, true, {}},
                               StripMenuInput{AttachmentKind::kVideo, false, -1, false, true, {}},
                               StripMenuInput{AttachmentKind::kVoice, false, -1, false, true, {}}}) {
    EXPECT_EQ(Ids(PlanStripMenu(input)), (std::vector<int>{strip_menu::kOpen}));
  }
}

TEST(AttachmentStrip, DeleteQuestionsNameTheKind) {
  // Direction 0 already makes the image a photo in the question; only -1 gives the image wording.
  EXPECT_EQ(StripDeleteQuestion(AttachmentKind::kImage, 0), u"この写真を削除します\r\n　よろしいですか？");
  EXPECT_EQ(StripDeleteQuestion(AttachmentKind::kImage, -1), u"この画像を削除します\r\n　よろしいですか？");
  EXPECT_EQ(StripDeleteQuestion(AttachmentKind::kVideo, -1), u"この動画を削除します\r\n　よろしいですか？");
  EXPECT_EQ(StripDeleteQuestion(AttachmentKind::kVoice, -1), u"このボイスメモを削除します\r\n　よろしいですか？");
}

// A survey layer whose arc table has the UID and the photo name.
struct ArcLayer {
  OrvLayer layer;
  OrvDb* arcs = new OrvDb;
  ArcLayer() {
    arcs->AddFieldNamed(kOrvFieldString, u"UID", 0, 32);
    arcs->AddFieldNamed(kOrvFieldString, u"Photo", 0, 128);
    layer.SetKindDb(kOrvKindArc, arcs, 1);
  }
  // Adds an arc and fills its attribute row under the same number. The columns are addressed by
  // index, 0 for the UID and 1 for the photo, so the order of the AddFieldNamed calls matters.
  int Add(const char16_t* uid, const char16_t* photo, double x) {
    // The tests pass x values at least 20 apart while a line spans only 10, so no two arcs have an
    // end point in common.
    const _FPOINT line[2] = {_FPOINT(x, 0), _FPOINT(x + 10, 10)};
    const int n = layer.AddArc(line, 2, -999, 0);
    // Row n exists only when the table holds n + 1 records.
    if (arcs->GetCount(0) < n) arcs->SetRecordCount(n + 1);
    arcs->SetCellParsed(0, n, uid, 0);
    arcs->SetCellParsed(1, n, photo, 0);
    return n;
  }
};

TEST(AttachmentStrip, DirectionArcIsTheFirstArcOfTheUidNamingThePhoto) {
  ArcLayer a;
  // The first arc names the right photo under another UID and must be passed over. The second
  // matches although its UID differs in case and its photo text merely contains the file name. It
  // also wins over the exact match added last, because the lowest arc number is taken.
  const int other = a.Add(u"r2", u"p.jpg", 0);
  const int mine = a.Add(u"R1", u"dir of p.jpg", 20);
  a.Add(u"r1", u"p.jpg", 40);
  ASSERT_GT(other, 0);
  EXPECT_EQ(FindPhotoDirectionArc(&a.layer, u"r1", u"p.jpg"), mine);
  // 0 means that the photo could have an arc but has none; -1 means that directions do not apply,
  // here for a PNG or without a layer.
  EXPECT_EQ(FindPhotoDirectionArc(&a.layer, u"r1", u"q.jpg"), 0);
  EXPECT_EQ(FindPhotoDirectionArc(&a.layer, u"r1", u"p.png"), -1);
  EXPECT_EQ(FindPhotoDirectionArc(nullptr, u"r1", u"p.jpg"), -1);
}

TEST(AttachmentStrip, HighlightMarksTheArcAndItsEndNodesOnly) {
  ArcLayer a;
  const int first = a.Add(u"r1", u"a.jpg", 0);
  const int second = a.Add(u"r1", u"b.jpg", 100);
  // The result tells whether any flag changed, so repeating the call answers false.
  EXPECT_TRUE(HighlightDirectionArc(&a.layer, second));
  const OrvArcRecord* arc = a.layer.GetArc(second, 0);
  EXPECT_TRUE(a.layer.IsRecordFlagged(kOrvKindArc, second, 1));
  EXPECT_FALSE(a.layer.IsRecordFlagged(kOrvKindArc, first, 1));
  EXPECT_TRUE(a.layer.IsRecordFlagged(kOrvKindNode, arc->N1, 1));
  EXPECT_TRUE(a.layer.IsRecordFlagged(kOrvKindNode, arc->N2, 1));
  // The same arc again changes nothing; none clears.
  EXPECT_FALSE(HighlightDirectionArc(&a.layer, second));
  // Arc number 0 stands for no arc: the call clears the flags of the previous arc and of its end
  // nodes.
  EXPECT_TRUE(HighlightDirectionArc(&a.layer, 0));
  EXPECT_FALSE(a.layer.AnyArcFlagged(1));
  EXPECT_FALSE(a.layer.IsRecordFlagged(kOrvKindNode, arc->N1, 1));
  EXPECT_FALSE(HighlightDirectionArc(&a.layer, 0));
}

TEST(AttachmentStrip, DropsCopyIntoTheFolderReplacingSameNames) {
  TestScratch scratch;
  const std::string one = scratch.Write("in/one.jpg", "new");
  const std::string two = scratch.Write("in/two.txt", "2");
  scratch.Write("rec/one.jpg", "old");
  // The third path does not exist. It is skipped without being counted and does not stop the
  // others, so three paths give a result of 2.
  const std::vector<std::u16string> dropped{plat::FromUtf8(one), plat::FromUtf8(two),
                                            scratch.Wide("in/missing.png")};
  EXPECT_EQ(CopyDroppedFiles(u"", dropped), 0);
  EXPECT_EQ(CopyDroppedFiles(scratch.Wide("rec"), dropped), 2);
  std::ifstream in(scratch.Path("rec/one.jpg"));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  // A folder not made yet is made with its parents.
  EXPECT_EQ(CopyDroppedFiles(scratch.Wide("a/b/c"), dropped), 2);
  EXPECT_TRUE(fs::exists(scratch.Path("a/b/c/two.txt")));
}

TEST(AttachmentStrip, DeletingAPhotoTrashesItsThumbnailToo) {
  TestScratch scratch;
  // The trash lies under XDG_DATA_HOME, so pointing it into the scratch folder keeps the test out
  // of the user's own trash and lets the last check look inside.
  ScopedEnv dataHome("XDG_DATA_HOME", scratch.Path("data"));
  scratch.Write("rec/x.jpg");
  scratch.Write("rec/x.jpg.thum.nai");
  scratch.Write("rec/y.jpg");
  std::vector<AttachmentItem> items = ScanAttachmentFolder(scratch.Wide("rec"));
  // Three files give two items, since the thumbnail is not listed; its removal therefore has to
  // come from deleting the photo.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(DeleteAttachment(items[0]));
  EXPECT_FALSE(fs::exists(scratch.Path("rec/x.jpg")));
  EXPECT_FALSE(fs::exists(scratch.Path("rec/x.jpg.thum.nai")));
  EXPECT_TRUE(fs::exists(scratch.Path("rec/y.jpg")));
  EXPECT_TRUE(fs::exists(scratch.Path("data/Trash/files/x.jpg")));
}

}  // namespace
