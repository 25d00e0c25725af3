// The members a version-6 project keeps in sections of their own (the
// wide-area image and line sets, the print settings, the quick shapes inline
// and in a file of their own, the map bookmarks), in a file that a script
// lays out from the version-6 tables, opened through the project's open
// command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/fake_print_info.h"
#include "../support/plane_blocks.h"
#include "../support/test_scratch.h"
#include "core/orv_bookmark.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/orv_project_wai.h"
#include "project/orv_project_waline.h"
#include "project/orv_sketch_codec.h"
#include "raster/orv_wai.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "quick_shapes_stub.h"
#include "version6_project_sample.h"

namespace project_version6_test {
namespace {

const std::string kWriter = std::string(VELUNOR_SOURCE_DIR) + "/tests/project/scripts/version6_project.py";

// Goes back to the start before reading, since the file was just written and its position is at
// the end. The result is a copy that outlives the file.
std::vector<uint8_t> BytesOf(QyMemFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

struct Fixture {
  TestScratch scratch;
  int files = 0;
  // Writes the bytes to a new numbered file and returns the path already in JSON quotes, ready to
  // be joined into a description. The counter keeps the names apart: member1.bin, member2.bin and
  // so on.
  std::string File(const std::vector<uint8_t>& bytes) {
    const std::string path = scratch.Path("member" + std::to_string(++files) + ".bin");
    TestScratch::WriteBytes(path, bytes);
    return "\"" + path + "\"";
  }
  // The project written by the script from the description; its path.
  std::u16string Write(const std::string& description) {
    // The stream is a temporary that closes at the end of this statement, so the description is
    // completely on disk before the script reads it.
    std::ofstream(scratch.Path("project.json")) << description;
    const std::string command = "/usr/bin/python3 '" + kWriter + "' '" + scratch.Path("project.json") + "' '" +
                                scratch.Path("old.orv") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return scratch.Wide("old.orv");
  }
};

TEST(ProjectVersion6, WideAreaSetsPrintSettingsQuickShapesAndBookmarksOfTheirSections) {
  // The codec is set for the whole process, so it must be in place before a project is opened, and
  // the one it replaced is kept to be put back at the end.
  const OrvSketchCodec before = OrvSetQuickShapeCodec(StubQuickShapes::Codec());
  Fixture f;
  // Section 12: a wide-area image set with one image in its first layer.
  std::vector<uint8_t> wai;
  {
    OrvMgr source;
    BITMAPINFOHEADER header{};
    header.biSize = 40, header.biWidth = 256, header.biHeight = 128, header.biPlanes = 1, header.biBitCount = 24;
    source.GetWai()->GetLayer(0)->SetTitle(u"旧航空写真");
    // This adds only a record that names the image; the test writes no such picture file and later
    // checks just the stored path.
    source.GetWai()->GetLayer(0)->AddImageRecord(u"bk/old.tif", TestPlaneBlock(0, 0, 256, 128), header, 1);
    QyMemFile file;
    OrvSaveProjectWai(source.GetWai(), &file);
    wai = BytesOf(file);
  }
  // Section 13: a wide-area line set with one layer entry in its second slot.
  std::vector<uint8_t> waline;
  {
    OrvMgr source;
    OrvWvecSlot& slot = *source.GetWaLine()->GetSlot(1);
    _OrvLayerInfoSt info{};
    info.Status = 1;
    // The entry holds its texts as numbers given out by this slot, so path and title are interned
    // in the same slot before the entry is added to it.
    info.Path = static_cast<int32_t>(slot.InternText(u"bk/old_roads.nav"));
    info.title = static_cast<int32_t>(slot.InternText(u"旧道路網"));
    slot.AddOrReplaceLayerInfo(info);
    QyMemFile file;
    OrvSaveProjectWaLine(source.GetWaLine(), &file);
    waline = BytesOf(file);
  }
  // Section 22: three print settings; the first is the current one.
  std::vector<std::string> prints;
  // The three differ in every field, with PrintView 10 to 12 and CurType 0 to 2, so the checks
  // below can tell which setting ended up where.
  for (int i = 0; i < 3; ++i) {
    FakePrintInfo print;
    print.SetTitle((u"印刷" + std::u16string(1, static_cast<char16_t>(u'1' + i))).c_str());
    print.PrintView = 10 + i;
    print.CurType = i;
    prints.push_back(f.File(Saved(print)));
  }
  const std::string layer = f.File(legacy_layer::WriteV6(SmallLayer(u"旧層")));
  // The part of the description that all cases share; only the quick shapes are added per case.
  // Whole sections and item lists are keyed by section number, and the second bookmark leaves out
  // several values on purpose of variety in its entries.
  const std::string common = "\"title\": \"版6の部材\", \"layers\": [{\"file\": " + layer + "}],"
                             " \"whole\": {\"12\": " + f.File(wai) + ", \"13\": " + f.File(waline) + "},"
                             " \"items\": {\"22\": [" + prints[0] + ", " + prints[1] + ", " + prints[2] + "]},"
                             " \"bookmarks\": [{\"title\": \"駅前\", \"view\": [100.5, 200.25, 300, 150, 0.5],"
                             " \"epsg\": 6677, \"scale\": 2500, \"selected\": 1},"
                             " {\"title\": \"河口\", \"view\": [-50, 75, 20, 10, 0], \"value\": 7}],"
                             " \"bookmarkTitle\": \"旧しおり\"";

  struct Case {
    const char* name;
    std::string shapes;  // the section-28 description
    std::u16string expected;
  };
  // Written to the folder that also receives the project, so the bare name "shapes.qsh" in the
  // description can be found beside it.
  TestScratch::WriteBytes(f.scratch.Path("shapes.qsh"), StubQuickShapes::Bytes(u"別ファイルの図形"));
  const Case cases[] = {
      {"inline quick shapes", "{\"file\": " + f.File(StubQuickShapes::Bytes(u"埋め込み図形")) + "}", u"埋め込み図形"},
      {"quick shapes by path", "{\"path\": \"shapes.qsh\"}", u"別ファイルの図形"},
      {"quick shapes by a path that is gone", "{\"path\": \"gone.qsh\"}", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = f.Write("{" + common + ", \"quickShapes\": " + c.shapes + "}");
    OrvMgr project(1);
    int code = -1;
    // Success is required in all three cases, so a quick shape file that cannot be found must not
    // stop the project from opening.
    ASSERT_EQ(project.OpenFile(path, &code, nullptr), 1) << code;
    EXPECT_EQ(project.GetDataVersion(), 600);
    EXPECT_EQ(project.GetTitle(), u"版6の部材");
    ASSERT_EQ(project.GetLayerCount(), 1);

    const OrvWaiLayer* images = project.GetWai()->GetLayer(0);
    EXPECT_EQ(images->GetTitle(), u"旧航空写真");
    ASSERT_EQ(images->GetImageCount(), 1);
    EXPECT_EQ(std::u16string(images->GetImagePath(images->GetImage(0))), u"bk/old.tif");

    OrvWvecSlot& lines = *project.GetWaLine()->GetSlot(1);
    ASSERT_EQ(lines.GetLayerCount(), 1);
    EXPECT_EQ(lines.GetLayerTitle(lines.GetLayerInfo(0)), u"旧道路網");

    auto* current = dynamic_cast<FakePrintInfo*>(project.GetPrintInfo());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetTitle(), u"印刷1");
    EXPECT_EQ(current->PrintView, 10);
    OrvFolder<OrvPrintInfoMember>* printFolder = project.GetPrintInfoFolder();
    // Three settings were written and the first became the current one, which leaves two here.
    // Index 1 is therefore the third setting, whose CurType is 2.
    ASSERT_EQ(printFolder->CountItems(9999), 2) << "the later settings go flat into the folder";
    EXPECT_EQ(printFolder->GetItem(0, 1)->GetTitle(), u"印刷2");
    EXPECT_EQ(dynamic_cast<FakePrintInfo*>(printFolder->GetItem(1, 1))->CurType, 2);
    EXPECT_EQ(printFolder->GetTitle(), u"版6の部材");

    OrvBookMarkList* marks = project.GetBookmarkList();
    ASSERT_EQ(marks->GetBookMarkCount(), 2);
    const OrvBookMark* first = marks->GetBookMark(0);
    EXPECT_EQ(first->title, u"駅前");
    EXPECT_EQ(first->epsg, 6677);
    EXPECT_DOUBLE_EQ(first->view.cx, 100.5);
    EXPECT_DOUBLE_EQ(first->view.cy, 200.25);
    EXPECT_DOUBLE_EQ(first->view.angle, 0.5);
    EXPECT_DOUBLE_EQ(first->scale, 2500);
    EXPECT_EQ(first->selected, 1);
    EXPECT_EQ(marks->GetBookMark(1)->title, u"河口");
    EXPECT_EQ(marks->GetBookMark(1)->valueByte, 7);
    EXPECT_EQ(marks->title, u"旧しおり");

    auto* shapes = dynamic_cast<StubQuickShapes*>(project.GetQShape());
    // With the file gone, either no shapes object or one without shapes is accepted.
    if (c.expected.empty()) {
      EXPECT_TRUE(shapes == nullptr || shapes->Shapes.empty());
    } else {
      ASSERT_NE(shapes, nullptr);
      EXPECT_EQ(shapes->Shapes, c.expected);
      EXPECT_EQ(shapes->GetOwnerProject(), &project);
    }
    // Reading an older format and filling the project from it must not count as a change by the
    // user.
    EXPECT_FALSE(project.IsModified());

    // The sections left out by the mask stay unread.
    std::vector<uint8_t> bytes = TestScratch::ReadBytes(plat::ToUtf8(path));
    // The memory file is built on the vector's own bytes, so the vector is declared first and
    // lives longer than the file.
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    OrvMgr some(1);
    // The mask has all bits set but three. The image set, the print settings and the bookmarks
    // come out empty, while the line set, whose bit is still set, is read with its one layer.
    ASSERT_EQ(some.ReadVersion6Sections(&file, &code, nullptr, 0xFFFFFFFFu & ~0x100u & ~0x20000u & ~0x1000000u), 1)
        << code;
    EXPECT_EQ(some.GetWai()->GetLayer(0)->GetImageCount(), 0);
    EXPECT_EQ(some.GetPrintInfoFolder()->CountItems(9999), 0);
    EXPECT_EQ(some.GetBookmarkList()->GetBookMarkCount(), 0);
    EXPECT_EQ(some.GetWaLine()->GetSlot(1)->GetLayerCount(), 1);
  }
  OrvSetQuickShapeCodec(before);
}

}  // namespace
}  // namespace project_version6_test
