// The sections of a project's file image: a map service made from its
// stored text, the items of a list section, the project read back from an
// image, and the sections written the same again.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "project/orv_map_service_member.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "render/symbology/render_params.h"
#include "render/symbology/system_palette_text.h"
#include "project_image.h"
#include "../support/block_save_stamps.h"

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A new map service of the installed maker read from the text, which it
// keeps as its stored item.
inline OrvMapServiceMember* Service(int32_t section, const std::string& text) {
  OrvMapServiceMember* service = OrvMakeMapServiceMember(section);
  EXPECT_NE(service, nullptr);
  service->ReadItem(Bytes(text));
  service->SetStoredItem(1, Bytes(text));
  return service;
}

// The item entries of a present item-list section.
inline std::vector<OrvSectionEntry> ItemsOf(std::vector<uint8_t>& image, int section) {
  const OrvProjectHeader header = ProjectHeaderOf(image);
  QyMemFile file(image.data(), image.size(), 0, false);
  std::vector<OrvSectionEntry> items;
  EXPECT_EQ(OrvReadItemTable(&file, header.sections[section], 0, &items), 1) << section;
  return items;
}

inline std::vector<uint8_t> ItemBytes(const std::vector<uint8_t>& image, const OrvSectionEntry& item) {
  const auto from = image.begin() + item.offset;
  return std::vector<uint8_t>(from, from + item.length);
}

// The project read from the image (a project without layers reads every
// section and then answers 1010).
inline std::unique_ptr<OrvMgr> ReadImage(std::vector<uint8_t>& image, const std::u16string& openedAs = u"") {
  auto project = std::make_unique<OrvMgr>(1);
  if (!openedAs.empty()) {
    project->SetPathName(openedAs.c_str());
    project->SetOpenedFileName(openedAs);
  }
  QyMemFile file(image.data(), image.size(), 0, false);
  int code = 0;
  project->ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu);
  EXPECT_TRUE(code == 0 || code == kOrvErrorNoLayers) << code;
  return project;
}

// The image written from the project read back from its own image, twice:
// in the two later images the sections are the same bytes (with the save
// stamps of every block header blanked, since each header records the second
// it was written; the items of a list compared one by one, since their
// offsets count from the image's base).
// The source gets a system palette of a pen, a brush and a point pattern
// first (the least a stored palette needs to be taken back), so that the
// whole image reads back the same.
inline void ExpectStableSections(OrvMgr& source, const std::vector<int>& sections, const std::u16string& openedAs = u"") {
  std::string error;
  RenderParams* palette =
      ReadSystemPaletteText("pen 1 線 0 000000\nbrush 1 面 00FF00\nsymbol 1 点\n line FF0000 0 0,0 1,1\n", &error);
  ASSERT_NE(palette, nullptr) << error;
  source.SetSystemPalette(palette);
  std::vector<uint8_t> first = ProjectImage(source);
  std::unique_ptr<OrvMgr> copy = ReadImage(first, openedAs);
  copy->SetPathName(source.GetPathName().c_str());
  std::vector<uint8_t> second = ProjectImage(*copy);
  std::unique_ptr<OrvMgr> again = ReadImage(second, openedAs);
  again->SetPathName(source.GetPathName().c_str());
  std::vector<uint8_t> third = ProjectImage(*again);
  ZeroSaveStamps(second);
  ZeroSaveStamps(third);
  EXPECT_EQ(second.size(), third.size());
  const OrvProjectHeader a = ProjectHeaderOf(second), b = ProjectHeaderOf(third);
  for (int section : sections) {
    SCOPED_TRACE(section);
    ASSERT_GT(a.sections[section].count, 0);
    EXPECT_EQ(a.sections[section].count, b.sections[section].count);
    EXPECT_EQ(a.sections[section].length, b.sections[section].length);
    if (OrvGetProjectSectionInfo(section).form != OrvSectionForm::kItemList) {
      EXPECT_EQ(ItemBytes(second, a.sections[section]), ItemBytes(third, b.sections[section]));
      continue;
    }
    const std::vector<OrvSectionEntry> ia = ItemsOf(second, section), ib = ItemsOf(third, section);
    ASSERT_EQ(ia.size(), ib.size());
    for (size_t i = 0; i < ia.size(); ++i) {
      EXPECT_EQ(ia[i].count, ib[i].count);
      EXPECT_EQ(ItemBytes(second, ia[i]), ItemBytes(third, ib[i]));
    }
  }
}
