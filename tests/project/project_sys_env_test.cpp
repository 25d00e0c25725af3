// The project's system environment in the project file: written as its own
// record in section 7, reopened with the credit and the read-out units, and
// a record that does not read carried back unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "../support/test_scratch.h"
#include "platform/plat_logfont.h"
#include "project_image.h"
#include "core/orv_block_header.h"
#include "core/orv_le.h"
#include "core/orv_sys_env.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"

namespace {

// The tests build a project image in memory and use the section table in its header to find the
// system environment's bytes. Those bytes are parsed directly by OrvSysEnv, or altered and loaded
// into a second OrvMgr; one test goes through SaveFile and OpenFile on disk instead. An offset
// holds only for the image whose header gave it, so a rewritten image is looked up again.
std::vector<uint8_t> Image(OrvMgr& project) { return ProjectImage(project); }

OrvSectionEntry SysEnvSection(std::vector<uint8_t>& image) { return ProjectHeaderOf(image).sections[kOrvSectionSysEnv]; }

// Loads with every section bit set and returns what ReadProjectSections returns; the error code
// goes into a local and is dropped.
int ReadImage(OrvMgr* project, std::vector<uint8_t>& image) {
  QyMemFile file(image.data(), image.size(), 0, false);
  int code = 0;
  return project->ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu);
}

TEST(ProjectSysEnv, TheSectionIsTheRecordsForm) {
  OrvMgr project;
  project.SysEnv().creditText = u"出典：国土地理院";
  project.SysEnv().creditFlags = 0x21;
  std::vector<uint8_t> image = Image(project);
  const OrvSectionEntry section = SysEnvSection(image);
  ASSERT_GT(section.length, 288);
  EXPECT_EQ(1, section.count);
  const uint8_t* at = image.data() + section.offset;
  EXPECT_EQ(32, orv_le::GetI32(at));
  // The record's second word repeats the section length, so the record states its own size as well
  // as the section table does.
  EXPECT_EQ(section.length, orv_le::GetI32(at + 4));
  QyMemFile form(const_cast<uint8_t*>(at), static_cast<size_t>(section.length), 0, false);
  OrvSysEnv read;
  ASSERT_EQ(1, read.Read(&form, static_cast<uint64_t>(section.length)));
  EXPECT_EQ(u"出典：国土地理院", read.creditText);
  EXPECT_EQ(0x21, read.creditFlags);
}

TEST(ProjectSysEnv, ASavedProjectReopensWithItsCreditAndUnits) {
  TestScratch scratch;
  OrvMgr project;
  auto* layer = new OrvLayer();
  layer->SetTitle(u"base");
  project.AddLayer(layer);
  project.SysEnv().creditText = u"%TITLE%";
  project.SysEnv().creditPlace = 0x25;
  // A negative LOGFONT height asks for character height instead of cell height, so the sign has to
  // survive the round trip.
  project.SysEnv().creditFont->lfHeight = -9;
  project.SysEnv().LengthUnitText = u"(km)";
  project.SysEnv().LengthUnit = 0.001;
  project.SysEnv().AreaDecimal = 4;
  int code = 0;
  ASSERT_EQ(1, project.SaveFile(scratch.Wide("env.orv"), &code, nullptr)) << code;

  OrvMgr reopened;
  ASSERT_EQ(1, reopened.OpenFile(scratch.Wide("env.orv"), &code, nullptr)) << code;
  EXPECT_EQ(u"%TITLE%", reopened.SysEnv().creditText);
  EXPECT_EQ(0x25, reopened.SysEnv().creditPlace);
  EXPECT_EQ(-9, reopened.SysEnv().creditFont->lfHeight);
  EXPECT_EQ(u"(km)", reopened.MeasureSettings().LengthUnitText);
  EXPECT_EQ(0.001, reopened.MeasureSettings().LengthUnit);
  EXPECT_EQ(4, reopened.MeasureSettings().AreaDecimal);
  // 1500 times the stored factor 0.001 is 1.5; only the number and the unit text are searched for,
  // so spacing and trailing decimals stay free.
  const std::u16string length = reopened.FormatLength(1500, 1);
  EXPECT_NE(std::u16string::npos, length.find(u"1.5")) << "the read-outs use the stored unit";
  EXPECT_NE(std::u16string::npos, length.find(u"(km)"));
}

TEST(ProjectSysEnv, ARecordThatDoesNotReadIsCarriedBackUnchanged) {
  OrvMgr project;
  std::vector<uint8_t> image = Image(project);
  const OrvSectionEntry section = SysEnvSection(image);
  orv_le::PutI32(image.data() + section.offset, 40);  // not a record this reader knows
  // Copied after the first word is changed from 32 to 40, so the comparison at the end includes
  // the altered word.
  const std::vector<uint8_t> stored(image.begin() + section.offset, image.begin() + section.offset + section.length);
  OrvMgr other;
  // A value set beforehand shows that the failed read neither clears nor replaces the text in
  // memory.
  other.SysEnv().creditText = u"kept";
  ReadImage(&other, image);  // the image's checksum no longer matches; the sections still read
  EXPECT_EQ(u"kept", other.SysEnv().creditText);
  EXPECT_EQ(1u, other.GetCarriedSection(kOrvSectionSysEnv).size());
  std::vector<uint8_t> again = Image(other);
  const OrvSectionEntry written = SysEnvSection(again);
  ASSERT_EQ(section.length, written.length);
  EXPECT_EQ(stored, std::vector<uint8_t>(again.begin() + written.offset, again.begin() + written.offset + written.length));
}

TEST(ProjectSysEnv, ARecordOutsideTheSectionBitIsNotRead) {
  OrvMgr project;
  project.SysEnv().creditText = u"stored";
  std::vector<uint8_t> image = Image(project);
  OrvMgr partial;
  QyMemFile file(image.data(), image.size(), 0, false);
  int code = 0;
  // Bit 0x20 alone is cleared, so the stored text is in the image and stays unread because of the
  // mask.
  partial.ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu & ~0x20u);
  EXPECT_TRUE(partial.SysEnv().creditText.empty());
}

}  // namespace
