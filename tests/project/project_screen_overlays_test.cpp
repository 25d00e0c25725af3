// The project's screen overlays: saved into their section (an item table
// with a zero entry for an empty place, one record per overlay), reopened
// from the file, and the items the reader passes over.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../support/test_dib.h"
#include "../support/test_scratch.h"
#include "project_image.h"
#include "core/orv_block_header.h"
#include "core/orv_le.h"
#include "core/orv_screen_overlay.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"

namespace {

// The seed shifts every pixel value, so pictures with different seeds differ: with seed 1, the
// pixel at x = 2, top = 1 is 1 + 6 + 0x100 = 0x107.
PackedDib* Picture(int w, int h, uint8_t seed) {
  return test_support::MakeDib24(w, h, [seed](int x, int top) { return static_cast<uint32_t>(seed + x * 3 + top * 0x100); });
}

// Name, picture and rotation vary between overlays; the rest is fixed. The X and Y units of the
// screen anchor differ (1 and 2), so a reader that swapped them would be noticed.
OrvScreenOverlay* Overlay(const std::u16string& name, uint8_t seed, double rotation) {
  auto* overlay = new OrvScreenOverlay();
  overlay->SetShown(1);
  overlay->SetName(name);
  overlay->SetImagePath(name + u".png");
  overlay->SetImage(Picture(6, 4, seed), 0x80FFFFFF, 200);
  overlay->SetScreenAnchor(10, 20);
  overlay->SetScreenAnchorUnits(1, 2);
  overlay->SetImageAnchor(0.5, 1);
  overlay->SetImageAnchorUnits(0, 0);
  overlay->SetSize(64, 0.5, 1, 0);
  overlay->SetRotation(rotation);
  overlay->GetScaleDispControl() = ScaleDispControl{1, 100000.0f, 500.0f};
  return overlay;
}

void AddLayer(OrvMgr& project) {
  auto* layer = new OrvLayer();
  layer->SetTitle(u"base");
  project.AddLayer(layer);
}

std::vector<uint8_t> Image(OrvMgr& project) { return ProjectImage(project); }
OrvProjectHeader HeaderOf(std::vector<uint8_t>& image) { return ProjectHeaderOf(image); }

// Decodes the section's item table straight from the image's bytes, one entry per place, including
// the empty ones.
std::vector<OrvSectionEntry> Items(std::vector<uint8_t>& image, const OrvSectionEntry& section) {
  QyMemFile file(image.data(), image.size(), 0, false);
  std::vector<OrvSectionEntry> items;
  EXPECT_EQ(OrvReadItemTable(&file, section, 0, &items), 1);
  return items;
}

// Numbers are compared exactly, as a save and reopen must not alter them. The overlay's Number()
// is left out because it differs after a reopen.
void ExpectSame(const OrvScreenOverlay& a, const OrvScreenOverlay& b) {
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_EQ(a.ImagePath(), b.ImagePath());
  EXPECT_EQ(a.ScreenXUnits(), b.ScreenXUnits());
  EXPECT_EQ(a.ScreenYUnits(), b.ScreenYUnits());
  EXPECT_EQ(a.SizeX(), b.SizeX());
  EXPECT_EQ(a.SizeXUnits(), b.SizeXUnits());
  EXPECT_EQ(a.Rotation(), b.Rotation());
  EXPECT_EQ(a.Opacity(), b.Opacity());
  EXPECT_EQ(a.TransparentColor(), b.TransparentColor());
  // Stops here when no picture came back, before memcmp would read through a null pointer.
  ASSERT_NE(b.GetImage(), nullptr);
  EXPECT_EQ(std::memcmp(a.GetImage(), b.GetImage(), test_support::DibBytes(a.GetImage())), 0);
}

TEST(ProjectScreenOverlays, TheSectionHoldsATableAndOneRecordPerOverlay) {
  OrvMgr project;
  project.SetScreenOverlays({Overlay(u"logo", 1, 0), nullptr, Overlay(u"credit", 9, 30)});
  std::vector<uint8_t> image = Image(project);
  const OrvSectionEntry section = HeaderOf(image).sections[kOrvSectionScreenOverlay];
  EXPECT_EQ(section.count, 3) << "empty places counted";
  const std::vector<OrvSectionEntry> items = Items(image, section);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].count, 1);
  // The table comes first, 24 bytes per place: with 3 places the first record starts 72 bytes into
  // the section.
  EXPECT_EQ(items[0].offset, section.offset + 3 * 24);
  EXPECT_TRUE(items[1].IsEmpty());
  EXPECT_EQ(items[2].count, 1);
  // The empty place takes a table entry but no record bytes, so the third item's record begins
  // where the first one's ends.
  EXPECT_EQ(items[2].offset, items[0].offset + items[0].length);
  EXPECT_EQ(section.length, 3 * 24 + items[0].length + items[2].length);
  // A record opens with its own size, 636, as a little-endian 32-bit number; the reader test below
  // breaks this very word.
  for (const OrvSectionEntry* item : {&items[0], &items[2]})
    EXPECT_EQ(orv_le::GetI32(&image[static_cast<size_t>(item->offset)]), 636);

  // Without overlays the section is not written.
  OrvMgr bare;
  std::vector<uint8_t> none = Image(bare);
  EXPECT_TRUE(HeaderOf(none).sections[kOrvSectionScreenOverlay].IsEmpty());
}

TEST(ProjectScreenOverlays, ASavedProjectReopensWithItsTwoOverlays) {
  TestScratch scratch;
  OrvScreenOverlay* logo = Overlay(u"ロゴ", 1, 0);
  OrvScreenOverlay* credit = Overlay(u"credit", 9, 30);
  OrvMgr project;
  AddLayer(project);
  project.SetScreenOverlays({logo, credit});
  int code = 0;
  ASSERT_EQ(project.SaveFile(scratch.Wide("overlays.orv"), &code, nullptr), 1) << code;

  OrvMgr reopened;
  ASSERT_EQ(reopened.OpenFile(scratch.Wide("overlays.orv"), &code, nullptr), 1) << code;
  std::vector<OrvScreenOverlay*> overlays;
  ASSERT_EQ(reopened.GetScreenOverlays(&overlays), 2);
  ExpectSame(*logo, *overlays[0]);
  ExpectSame(*credit, *overlays[1]);
  EXPECT_NE(overlays[0]->Number(), logo->Number()) << "numbers are never stored";

  // A read without the overlays' section bit leaves them out.
  OrvMgr partial;
  std::vector<uint8_t> image = TestScratch::ReadBytes(scratch.Path("overlays.orv"));
  QyMemFile file(image.data(), image.size(), 0, false);
  // The mask clears bit 20 alone and leaves every other section to be read, so the missing
  // overlays are due to that bit.
  partial.ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu & ~0x100000u);
  EXPECT_EQ(partial.GetScreenOverlays(&overlays), 0);
}

// Items of kind 0 or less and records that do not read are passed over;
// items of any kind above 0 are read.
TEST(ProjectScreenOverlays, ItemsOfKindZeroAndRecordsThatDoNotReadArePassedOver) {
  // A twin of the third overlay, built from the same arguments and kept apart from the writer, to
  // compare with what the reader returns. Change both together.
  std::unique_ptr<OrvScreenOverlay> kept(Overlay(u"kept", 4, 15));
  OrvMgr writer;
  writer.SetScreenOverlays(
      {Overlay(u"kind 0", 1, 0), Overlay(u"foreign", 2, 0), Overlay(u"kept", 4, 15), Overlay(u"kind -1", 3, 0)});
  std::vector<uint8_t> image = Image(writer);
  const OrvSectionEntry section = HeaderOf(image).sections[kOrvSectionScreenOverlay];
  const std::vector<OrvSectionEntry> items = Items(image, section);
  ASSERT_EQ(items.size(), 4u);
  // An item's kind is the first word of its 24-byte table entry, so the kind of item 2 lies 48
  // bytes into the section.
  auto kindAt = [&](int i) { return static_cast<size_t>(section.offset) + 24 * static_cast<size_t>(i); };
  // The saved image is altered in place, so all four records are well formed until here. Items 0
  // and 3 lose their kind, while item 2 gets kind 2 to show that kinds other than 1 are read too.
  orv_le::PutI32(&image[kindAt(0)], 0);
  orv_le::PutI32(&image[kindAt(2)], 2);
  orv_le::PutI32(&image[kindAt(3)], -1);
  // Item 1 keeps its valid kind and fails only through its record's size word, which tests the
  // second reason for passing an item over.
  orv_le::PutI32(&image[static_cast<size_t>(items[1].offset)], 100);  // not a 636-byte record

  OrvMgr reader;
  QyMemFile file(image.data(), image.size(), 0, false);
  int code = 0;
  reader.ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu);
  std::vector<OrvScreenOverlay*> overlays;
  // Only item 2 is left of the four, and it moves up to index 0: items passed over leave no empty
  // place in the list.
  ASSERT_EQ(reader.GetScreenOverlays(&overlays), 1);
  ExpectSame(*kept, *overlays[0]);
  // Nothing of the section is held as a carried section either, although three of its items were
  // dropped.
  EXPECT_TRUE(reader.GetCarriedSection(kOrvSectionScreenOverlay).empty());
}

}  // namespace
