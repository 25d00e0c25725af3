/*
 * Checks that a project's TINs, their folders, the TIN block values and the colour map survive
 * being written to an in-memory image and read into another OrvMgr. FillProject builds the sample,
 * Write and Read move it through the image, and HeaderOf supplies the section offsets used to
 * inspect or damage single bytes. Images are compared byte by byte only after the save times in
 * them have been blanked. Other cases cover missing TINs, damaged TINs, TINs kept in separate
 * files and the progress log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/orv_block_header.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_file.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_colormap.h"
#include "platform/plat_utf8.h"
#include "foundation/qy_progress.h"
#include "../raster/tin/tin_fixture.h"
#include "../support/test_scratch.h"
#include "../support/block_save_stamps.h"

namespace {

// The same two bits go to the writer and the reader; together they cover the TINs, the folder tree
// and the colour map.
constexpr uint32_t kTinSections = 0x2000 | 0x800;

// Writing leaves the position at the end of the file, hence the seek before reading back. The
// check is an EXPECT because a fatal gtest assertion cannot be used in a function that returns a
// value; after a failure the bytes written so far are still returned.
std::vector<uint8_t> Write(OrvMgr& project, uint32_t mask) {
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.WriteProjectSections(&file, &code, nullptr, mask), 1) << code;
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// The result is not checked, so callers judge a load by what the project holds afterwards; this
// also lets the damaged images go through here.
void Read(OrvMgr& project, const std::vector<uint8_t>& bytes, uint32_t mask) {
  QyMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
  int code = 0;
  project.ReadProjectSections(&file, &code, nullptr, mask);
}

OrvProjectHeader HeaderOf(const std::vector<uint8_t>& image) {
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  OrvBlockHeader block;
  OrvProjectHeader header;
  int code = 0;
  EXPECT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 1);
  return header;
}

// The image with the common block header of every inline TIN cleared: it
// records the moment the TIN was saved.
std::vector<uint8_t> WithoutTinSaveTimes(std::vector<uint8_t> image) {
  // The image is a by-value copy, so the caller's bytes stay as they are. The first TIN is found
  // through its own section and the others through the item table of the list section.
  const OrvProjectHeader header = HeaderOf(image);
  std::vector<int64_t> starts;
  if (header.sections[kOrvSectionTin].count > 0) starts.push_back(header.sections[kOrvSectionTin].offset);
  if (header.sections[kOrvSectionTinList].count > 0) {
    QyMemFile file(image.data(), image.size(), 0, false);
    std::vector<OrvSectionEntry> items;
    EXPECT_EQ(OrvReadItemTable(&file, header.sections[kOrvSectionTinList], 0, &items), 1);
    for (const OrvSectionEntry& item : items) starts.push_back(item.offset);
  }
  for (int64_t record : starts) {
    const size_t at = static_cast<size_t>(record) + OrvTinRecord::kSize;
    if (at + 20 > image.size()) continue;
    // Little-endian offset of the body, counted from the block header; the check above guarantees
    // that its four bytes exist. If it is 32, bytes 0 to 39 and 44 to 47 are cleared and 40 to 43
    // keep their value, so a difference there still shows.
    const uint32_t body = static_cast<uint32_t>(image[at + 16]) | (image[at + 17] << 8) | (image[at + 18] << 16) |
                          (static_cast<uint32_t>(image[at + 19]) << 24);
    // The header up to the body, and the body's second word.
    for (size_t i = at; i < std::min(image.size(), at + body + 16); ++i)
      if (i < at + body + 8 || i >= at + body + 12) image[i] = 0;
  }
  return image;
}

// A 100 by 100 square cut along one diagonal, with corners numbered from 1. A height of 10 gives
// corner heights 10, 20, 30 and 40, so mixed-up points show. The caller receives a released
// pointer and must hand it to an owner.
OrvTin* SquareTin(double height) {
  return MakeTin({{0, 0, height}, {100, 0, height + 10}, {100, 100, height + 20}, {0, 100, height + 30}},
                 {{1, 2, 3}, {1, 3, 4}})
      .release();
}

void FillProject(OrvMgr& project) {
  project.AddTin(SquareTin(10));
  project.AddTin(SquareTin(50));
  auto* sub = new OrvFolder<OrvTin>(0);
  sub->SetTitle(u"地形");
  project.GetTinFolder()->AddSubfolder(sub);
  OrvTin* third = SquareTin(90);
  // This TIN goes straight into the folder and not through AddTin, so its owner project is set by
  // hand.
  third->SetOwnerProject(&project);
  sub->AddItem(third);
  project.TinBlock()[0] = 7;
  project.TinBlock()[2] = -3;
  auto* colormap = new TinColormap();
  colormap->DisplayFlags = TinColormap::kDrawSurface | TinColormap::kCells3;
  colormap->Opacity = 128;
  project.SetTinColormap(colormap);
}

TEST(ProjectTins, TinsTheirFoldersAndTheColourMapRoundTripByteForByte) {
  OrvMgr source;
  FillProject(source);
  ASSERT_EQ(source.GetTinCount(), 3);
  // Read back and written again, twice: the second and third images are the
  // same bytes but for the moments the project and its TINs were saved (the
  // TINs' own times, and the second every block header records, blanked).
  const std::vector<uint8_t> first = Write(source, kTinSections);
  auto copy = std::make_unique<OrvMgr>(1);
  Read(*copy, first, kTinSections);
  std::vector<uint8_t> second = Write(*copy, kTinSections);
  auto again = std::make_unique<OrvMgr>(1);
  Read(*again, second, kTinSections);
  std::vector<uint8_t> third = Write(*again, kTinSections);
  // Blanking waits until the second image has been loaded into the third project, so the reader
  // gets the real bytes.
  second = WithoutTinSaveTimes(second);
  third = WithoutTinSaveTimes(third);
  ZeroSaveStamps(second);
  ZeroSaveStamps(third);
  const OrvProjectHeader header = HeaderOf(second);
  // The first image is compared by size alone. Equal sizes also keep the shared index in the loop
  // below within both images.
  ASSERT_EQ(first.size(), second.size());
  ASSERT_EQ(second.size(), third.size());
  // The folder tree holds each folder's attribute TIN, saved with its own
  // moment too: the tree keeps its length, every other byte is the same.
  const OrvSectionEntry& tree = header.sections[kOrvSectionTinFolders];
  EXPECT_EQ(HeaderOf(third).sections[kOrvSectionTinFolders].length, tree.length);
  // Stops at the first difference outside the folder tree and looks up the section that contains
  // it for the message. A byte in no section is reported as section -1, with its distance counted
  // from the start of section 0.
  for (size_t i = 0; i < second.size(); ++i) {
    const auto at = static_cast<int64_t>(i);
    if (second[i] == third[i] || (at >= tree.offset && at < tree.offset + tree.length)) continue;
    int section = -1;
    for (int n = 0; n < 64; ++n)
      if (header.sections[n].length > 0 && static_cast<int64_t>(i) >= header.sections[n].offset &&
          static_cast<int64_t>(i) < header.sections[n].offset + header.sections[n].length)
        section = n;
    ADD_FAILURE() << "the third image differs at byte " << i << " (" << i - header.sections[section < 0 ? 0 : section].offset
                  << " into section " << section << ")";
    break;
  }

  // The three TINs split into one in the first section and two in the list; the folder count of 2
  // is the root and its subfolder.
  EXPECT_EQ(header.sections[kOrvSectionTin].count, 1);
  EXPECT_EQ(header.sections[kOrvSectionTinList].count, 2);
  EXPECT_EQ(header.sections[kOrvSectionTinFolders].count, 2);
  EXPECT_EQ(header.sections[kOrvSectionTinColormap].count, 1);

  ASSERT_EQ(copy->GetTinCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    OrvTin* a = source.GetTin(i);
    OrvTin* b = copy->GetTin(i);
    ASSERT_EQ(b->GetPointCount(), a->GetPointCount());
    ASSERT_EQ(b->GetTriangleCount(), a->GetTriangleCount());
    for (int k = 1; k <= a->GetPointCount(); ++k) EXPECT_EQ(b->GetPoints()[k].z, a->GetPoints()[k].z);
    // The point lies in the triangle of corners 1, 3 and 4. For the first TIN, the plane through
    // heights 10, 30 and 40 is 30 there.
    _FPOINT inside(25, 75);
    double za = 0, zb = 0;
    EXPECT_EQ(a->HeightAt(&inside, &za), 1);
    EXPECT_EQ(b->HeightAt(&inside, &zb), 1);
    EXPECT_DOUBLE_EQ(za, zb);
  }
  // The third TIN stays in its subfolder; the first is the read-outs' TIN.
  EXPECT_EQ(copy->GetTinFolder()->CountItems(0), 2);
  EXPECT_EQ(copy->GetFirstTin()->GetPoints()[1].z, 10);
  EXPECT_EQ(copy->TinBlock()[0], 7);
  EXPECT_EQ(copy->TinBlock()[2], -3);
  ASSERT_NE(copy->GetTinColormap(), nullptr);
  EXPECT_EQ(copy->GetTinColormap()->DisplayFlags, 3);
  EXPECT_EQ(copy->GetTinColormap()->Opacity, 128);
  // Loading must not leave the project marked as changed.
  EXPECT_EQ(copy->IsModified(), 0);
}

// All section bits are requested, so the empty entries come from the project having no TINs and
// not from the mask.
TEST(ProjectTins, AProjectWithoutTinsWritesNoTinSection) {
  OrvMgr project;
  const OrvProjectHeader header = HeaderOf(Write(project, 0xFFFFFFFFu));
  for (int section : {kOrvSectionTin, kOrvSectionTinList, kOrvSectionTinFolders, kOrvSectionTinColormap}) {
    SCOPED_TRACE(section);
    EXPECT_EQ(header.sections[section].count, 0);
    EXPECT_EQ(header.sections[section].length, 0);
  }
}

TEST(ProjectTins, OneTinWritesNoFurtherTinListAndSetTinReplacesTheFirst) {
  OrvMgr project;
  project.AddTin(SquareTin(10));
  const OrvProjectHeader header = HeaderOf(Write(project, kTinSections));
  EXPECT_EQ(header.sections[kOrvSectionTin].count, 1);
  EXPECT_EQ(header.sections[kOrvSectionTinList].count, 0);
  EXPECT_EQ(header.sections[kOrvSectionTinColormap].count, 0);

  project.SetTin(SquareTin(40));
  ASSERT_EQ(project.GetTinCount(), 1);
  EXPECT_EQ(project.GetFirstTin()->GetPoints()[1].z, 40);
  // With one TIN, index 0 is the last valid one; indexes past either end give null.
  EXPECT_EQ(project.GetTin(1), nullptr);
  EXPECT_EQ(project.GetTin(-1), nullptr);
}

TEST(ProjectTins, ADamagedFirstTinIsDroppedAndTheRestOfTheImageReads) {
  OrvMgr source;
  FillProject(source);
  std::vector<uint8_t> image = Write(source, kTinSections);
  const OrvProjectHeader header = HeaderOf(image);
  // The first TIN's block marker, just behind its 76-byte record.
  const size_t at = static_cast<size_t>(header.sections[kOrvSectionTin].offset) + OrvTinRecord::kSize;
  // XOR with 0xFF changes each byte whatever it held. The image keeps its size and offsets, so the
  // sections behind can still be located.
  for (size_t i = at; i < at + 8; ++i) image[i] ^= 0xFF;
  OrvMgr copy(1);
  Read(copy, image, kTinSections);
  EXPECT_EQ(copy.GetTinCount(), 2);
  ASSERT_NE(copy.GetTinColormap(), nullptr);
}

// The TIN section's lap names the first TIN read, or says "NG" when it did
// not read.
// TINs kept in files of their own (the first in its section, the second in
// the further list): one whose file is gone is named as not loaded and kept
// as a read-only placeholder with BrokenLinkMode above 0, dropped with 0.
TEST(ProjectTins, ATinWhoseFileIsGoneIsAPlaceholderOrDropped) {
  struct Case {
    const char* what;
    int brokenLinkMode;
    bool gone;
    int tins;
  } cases[] = {
      {"both files there", 0, false, 2},
      {"files gone, dropped", 0, true, 0},
      {"files gone, placeholders", 1, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestScratch scratch;
    const std::u16string paths[] = {scratch.Wide("first.ptn"), scratch.Wide("second.ptn")};
    OrvMgr source;
    for (const std::u16string& path : paths) {
      OrvTin* tin = SquareTin(10);
      // Saved before it joins the project, so it already has a path of its own when the image is
      // written; the loaded copy must report that same path.
      ASSERT_EQ(tin->SaveFile(path, nullptr, nullptr), 1);
      source.AddTin(tin);
    }
    const std::vector<uint8_t> image = Write(source, kTinSections);
    ASSERT_TRUE(std::filesystem::exists(scratch.Path("second.ptn")));
    if (c.gone)
      for (const char* name : {"first.ptn", "second.ptn"}) std::filesystem::remove(scratch.Path(name));
    // This setting is global. It is put back to 0 right after the load and before the assertions,
    // because a failing ASSERT leaves the test and would carry the mode into later ones.
    OrvBrokenLinkMode = c.brokenLinkMode;
    OrvMgr copy(1);
    Read(copy, image, kTinSections);
    OrvBrokenLinkMode = 0;
    ASSERT_EQ(copy.GetTinCount(), c.tins);
    // Both missing files are reported in either mode, even when the TINs themselves are dropped.
    EXPECT_EQ(copy.GetUnloadedMembers().size(), c.gone ? 2u : 0u);
    for (int i = 0; i < c.tins; ++i) {
      EXPECT_EQ(copy.GetTin(i)->GetPathName(), paths[i]);
      EXPECT_EQ(copy.GetTin(i)->IsReadOnly(), c.gone ? 1 : 0);
    }
  }
}

TEST(ProjectTins, TheTinLapNamesTheFirstTinOrSaysNg) {
  OrvMgr source;
  FillProject(source);
  source.GetFirstTin()->SetTitle(u"地形面");
  std::vector<uint8_t> image = Write(source, kTinSections);
  const OrvProjectHeader header = HeaderOf(image);
  // The lap carries the section's length in decimal, taken from the header, and ends with the
  // title or NG.
  const std::u16string lap = u"OrvMgr::_Read  OrvTin <1> <" + plat::FromUtf8(std::to_string(header.sections[kOrvSectionTin].length)) + u"> ";
  // The intact pass must come first: the damage is done in the shared image and never undone. It
  // leaves the header alone, so the same lap prefix fits both passes.
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged);
    if (damaged) {
      const size_t at = static_cast<size_t>(header.sections[kOrvSectionTin].offset) + OrvTinRecord::kSize;
      for (size_t i = at; i < at + 8; ++i) image[i] ^= 0xFF;
    }
    QyMemFile file(image.data(), image.size(), 0, false);
    struct LapLog : QyProgress {
      // Timing is started before the log is handed to the reader.
      LapLog() { StartTiming(); }
    } log;
    OrvMgr copy(1);
    int code = 0;
    copy.ReadProjectSections(&file, &code, &log, kTinSections);
    const std::u16string text = log.GetLog();
    // The leading line break pins the lap to the start of a line.
    EXPECT_NE(text.find(u"\r\n" + lap + (damaged ? u"NG" : u"地形面")), std::u16string::npos) << plat::ToUtf8(text);
  }
}

}  // namespace
