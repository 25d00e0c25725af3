// Projects of the version-6 layout, written byte by byte from the stored
// layout (version6_project_writer.h) and opened through the project's own
// open command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "net/net_connect_params.h"
#include "project/orv_mgr.h"
#include "../layers/legacy_layer_writer.h"
#include "../render/symbology/older_symbology_writer.h"
#include "render/symbology/render_params.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_scrambler.h"
#include "project_file_target.h"
#include "protected_container_writer.h"
#include "version6_project_sample.h"

namespace project_version6_test {

using Bytes = std::vector<uint8_t>;

// Checks the two layers and the table for both the older form and the saved one. It returns void
// because the ASSERT macros need that; a failed one leaves this helper, while the calling test
// goes on.
void ExpectSampleLayers(OrvMgr& project) {
  ASSERT_EQ(project.GetLayerCount(), 2);
  EXPECT_EQ(project.GetLayerAt(0)->GetTitle(), u"埋め込み");
  EXPECT_EQ(project.GetLayerAt(1)->GetTitle(), u"道路");
  for (int i = 0; i < 2; ++i) {
    OrvLayer* layer = project.GetLayerAt(i);
    EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 1);
    EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), 1);
    ASSERT_NE(layer->GetArc(1, 0), nullptr);
    EXPECT_EQ(layer->GetArc(1, 0)->PointCount, 3);
  }
  ASSERT_EQ(project.GetDbCount(), 1);
  EXPECT_EQ(project.GetDbAt(0)->GetTitle(), u"旧表");
}

// Reads every kind of member the sample holds, then saves the project and opens the result, so
// that the older data is also shown to survive being written in the current form.
TEST(ProjectVersion6, OpensWithItsLayersTablesDisplayModeAndSettings) {
  TestScratch scratch;
  const std::u16string path = WriteSample(scratch, SampleProject());
  OrvMgr project(1);
  int code = -1;
  ASSERT_EQ(project.OpenFile(path, &code, nullptr), 1) << code;
  // The code started at -1, so the 0 shows that a successful open stores a code too.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(project.GetTitle(), u"旧い計画");
  EXPECT_EQ(project.GetMemo(), u"版6のメモ");
  EXPECT_EQ(project.GetSerialWord(), 4711);
  EXPECT_EQ(project.GetDataVersion(), 600);
  ExpectSampleLayers(project);
  // A layer keeps the data version of its own bytes: the inline one has 600 like the project,
  // while the one read by path is an older layer file with 500.
  EXPECT_EQ(project.GetLayerAt(0)->GetDataVersion(), 600);
  EXPECT_EQ(project.GetLayerAt(1)->GetDataVersion(), 500);
  EXPECT_EQ(project.GetLayerAt(1)->GetStatus(), 3);
  ASSERT_NE(project.GetDispMode(), nullptr);
  EXPECT_EQ(project.GetDispMode()->GetTitle(), u"表示1");
  OrvFolder<RenderParams>* symbology = project.GetRenderParamsFolder();
  ASSERT_EQ(symbology->CountItems(9999), 1);
  RenderParams* params = symbology->GetItem(0, 1);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->GetDataVersion(), 600);
  EXPECT_EQ(params->GetTitle(), u"版6記号");
  ASSERT_EQ(params->GetArcPenCount(), 1);
  EXPECT_EQ(std::u16string(params->ArcPens()[0].Rec.Caption), u"Road");
  EXPECT_NE(params->ArcPens()[0].Rec.VSymbol, nullptr);
  ASSERT_EQ(project.LoadedPathPairs().size(), 2u);
  EXPECT_EQ(project.LoadedPathPairs()[1], u"bk.tif");
  EXPECT_FALSE(project.IsModified());

  // Saved again, it reopens in the current form with the same members.
  ASSERT_EQ(project.SaveFile(scratch.Wide("saved.orv"), &code, nullptr), 1) << code;
  OrvMgr again(1);
  ASSERT_EQ(again.OpenFile(scratch.Wide("saved.orv"), &code, nullptr), 1) << code;
  // Saving converts the project: both it and its symbology were read as 600 and now carry 700,
  // while titles, layers and pen counts stay the same.
  EXPECT_EQ(again.GetDataVersion(), 700);
  EXPECT_EQ(again.GetTitle(), u"旧い計画");
  ExpectSampleLayers(again);
  ASSERT_EQ(again.GetRenderParamsFolder()->CountItems(9999), 1);
  RenderParams* reread = again.GetRenderParamsFolder()->GetItem(0, 1);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->GetDataVersion(), 700);
  EXPECT_EQ(reread->GetArcPenCount(), 1);
}

TEST(ProjectVersion6, ConnectionParametersOfAServerProject) {
  v6_project::Project p = SampleProject();
  p.layers.resize(1);  // the inline layer only: paths would go to the server
  // The order is address, user name, password and path on the server. It is the order in which the
  // writer of the linked project's test gives them as well.
  p.connection = {u"http://127.0.0.1:9/old/project.orv", u"調査員", u"pw!", u"/old/project.orv"};
  const std::vector<uint8_t> bytes = v6_project::Write(p);
  // The memory file takes a pointer to bytes it may change, so it gets a copy and the written
  // bytes stay const.
  std::vector<uint8_t> copy = bytes;
  QyMemFile file(copy.data(), copy.size(), 0, false);
  OrvMgr project(1);
  int code = -1;
  ASSERT_EQ(project.ReadVersion6Sections(&file, &code, nullptr, 0xFFFFFFFFu), 1) << code;
  NetConnectParams* params = project.GetNetConnectParams();
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->Url, u"http://127.0.0.1:9/old/project.orv");
  EXPECT_EQ(params->UserName, u"調査員");
  EXPECT_EQ(params->Password, u"pw!");
  EXPECT_EQ(params->HttpOrgPath, u"/old/project.orv");
  EXPECT_EQ(project.GetLayerCount(), 1);
}

// The password stored in the file is compared with the one set on the project before the open.
// Without a stored password the project's own is not looked at; otherwise it must match exactly,
// and a refusal gives code 1005.
TEST(ProjectVersion6, PasswordProof) {
  struct Case {
    const char* what;
    std::u16string stored;      // text 4
    std::u16string projectPassword;
    // Spoils the stored proof while the password itself stays right, so that row fails on the
    // proof alone.
    bool damageProof;
    int result;
    int code;
  } cases[] = {
      {"no stored password opens whatever the project holds", u"", u"anything", false, 1, 0},
      {"the right password", u"Secret", u"Secret", false, 1, 0},
      {"no password given", u"Secret", u"", false, 0, 1005},
      {"letter case differs", u"Secret", u"secret", false, 0, 1005},
      {"damaged proof", u"Secret", u"Secret", true, 0, 1005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v6_project::Project p = SampleProject();
    p.password = c.stored;
    p.damageProof = c.damageProof;
    TestScratch scratch;
    const std::u16string path = WriteSample(scratch, p);
    OrvMgr project(1);
    // The password has to be set before OpenFile, which is where the proof is checked.
    project.SetPassword(c.projectPassword.c_str(), 0);
    int code = -1;
    EXPECT_EQ(project.OpenFile(path, &code, nullptr), c.result);
    EXPECT_EQ(code, c.code);
    // A refused open must leave the project empty, so no layer may have been added by the time it
    // fails.
    EXPECT_EQ(project.GetLayerCount(), c.result ? 2 : 0);
  }
}

// Calls the section reader directly, because the mask is an argument there. A missing layer is an
// error only if the layers were asked for: the same project without layers gives 1010 with mask
// 0xFFFFFFFF and succeeds with 0xFFFFFFFE.
TEST(ProjectVersion6, SectionMasksAndCodes) {
  struct Case {
    const char* what;
    // Changes the sample before it is written. A null edit leaves the sample as it is.
    std::function<void(v6_project::Project&)> edit;
    // Bit 0 stands for the layers, 0x1000 for the pictures and 0x800000 for the background
    // projects, which is the bit missing from 0xFF7FFFFF.
    uint32_t mask;
    int result;
    int code;
  } cases[] = {
      {"all but the background projects", nullptr, 0xFF7FFFFFu, 1, 0},
      {"only the pictures", nullptr, 0x1000u, 1, 0},
      {"no layers while layers are asked for", [](v6_project::Project& p) { p.layers.clear(); }, 0xFFFFFFFFu, 0,
       1010},
      {"no layers, layers not asked for", [](v6_project::Project& p) { p.layers.clear(); }, 0xFFFFFFFEu, 1, 0},
      {"project header of another size", [](v6_project::Project& p) { p.headerSize = 1000; }, 0xFFFFFFFFu, 0, 102},
      {"a block file of another kind", [](v6_project::Project& p) { p.kind = 2; }, 0xFFFFFFFFu, 0, 1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v6_project::Project p = SampleProject();
    // Calling an empty std::function throws, so the rows without an edit must be passed over here.
    if (c.edit) c.edit(p);
    TestScratch scratch;
    const std::u16string path = WriteSample(scratch, p);
    std::vector<uint8_t> bytes = TestScratch::ReadBytes(scratch.Path("old.orv"));
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    OrvMgr project(1);
    int code = -1;
    EXPECT_EQ(project.ReadVersion6Sections(&file, &code, nullptr, c.mask), c.result);
    EXPECT_EQ(code, c.result ? code : c.code);
    if (!c.result) EXPECT_EQ(code, c.code);
    // The bytes are read from memory, so the project has no path to look for the second layer
    // against. That is why one layer is expected here and two after OpenFile.
    if (c.result && (c.mask & 1)) EXPECT_EQ(project.GetLayerCount(), 1);  // the inline one; paths need the file
  }
  // The open command answers the short header with 102 too.
  v6_project::Project p = SampleProject();
  p.headerSize = 1000;
  TestScratch scratch;
  const std::u16string path = WriteSample(scratch, p);
  OrvMgr project(1);
  // Starting from 0 makes sure that the 102 was stored by this open.
  int code = 0;
  EXPECT_EQ(project.OpenFile(path, &code, nullptr), 0);
  EXPECT_EQ(code, 102);
}

// Wraps one project body in both container forms. A wrong password or a damaged check block gives
// 1005, while the right password over a changed body gives 1015 from the digest.
TEST(ProjectVersion6, ProtectedContainerInBothForms) {
  // The writer needs a cipher that openssl may not offer on the machine at hand, so the whole test
  // is skipped there and does not fail.
  if (!protected_container::OpensslHasRc4()) GTEST_SKIP() << "no openssl with the legacy provider";
  TestScratch scratch;
  protected_container::Writer writer(scratch);
  v6_project::Project p = SampleProject();
  const std::vector<uint8_t> body = v6_project::Write(p);
  // The digest is taken from the plain body before the edit, so it does not match the edited one.
  const std::vector<uint8_t> digest = writer.Sha1(body);
  std::vector<uint8_t> edited = body;
  // Flips one bit in the middle and keeps the length, so the digest is what has to notice the
  // change.
  edited[body.size() / 2] ^= 1;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::u16string password;
    int result;
    int code;
  } cases[] = {
      {"enciphered, right password", writer.Enciphered("Secret", body), u"Secret", 1, 0},
      {"enciphered, wrong password", writer.Enciphered("Secret", body), u"SecreT", 0, 1005},
      {"enciphered, damaged check block", writer.Enciphered("Secret", body, "VelunorLocX"), u"Secret", 0, 1005},
      {"enciphered, edited body", writer.Enciphered("Secret", edited), u"Secret", 0, 0},
      {"scrambled, right password", protected_container::Writer::Scrambled(u"pass", "pass", body, digest), u"pass", 1, 0},
      {"scrambled, wrong password", protected_container::Writer::Scrambled(u"pass", "pass", body, digest), u"pas", 0, 1005},
      {"scrambled, edited body", protected_container::Writer::Scrambled(u"pass", "pass", edited, digest), u"pass", 0, 1015},
  };
  // The edited enciphered body is checked against the digest of the edit
  // itself: fix it to the original digest so that only the body differs.
  {
    // The index 3 means the row of the enciphered, edited body. Adding or moving rows in the table
    // above means changing it here as well.
    std::vector<uint8_t>& file = cases[3].file;
    // The digest takes 20 bytes, the length of a SHA-1 value, from offset 16 of the enciphered
    // file. Overwriting it in place leaves the rest of the container as it was.
    std::memcpy(&file[16], digest.data(), 20);
    // The 0 in the table only held the place; 1015 is what this row expects once its digest is
    // that of the unedited body.
    cases[3].code = 1015;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sample names its second layer by path, so the layer file has to lie beside the container
    // for the successful rows to reach two layers.
    TestScratch::WriteBytes(scratch.Path("road.orl"), legacy_layer::WriteV5(SmallLayer(u"道路")));
    TestScratch::WriteBytes(scratch.Path("locked.orv"), c.file);
    OrvMgr project(1);
    project.SetPassword(c.password.c_str(), 0);
    int code = -1;
    EXPECT_EQ(project.OpenFile(scratch.Wide("locked.orv"), &code, nullptr), c.result);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(project.GetLayerCount(), c.result ? 2 : 0);
    if (c.result) EXPECT_EQ(project.GetTitle(), u"旧い計画");
  }
}

// Damaged version-6 projects: cut, flipped and with directory entries
// pointing elsewhere, read through the fuzz target's passes.
TEST(ProjectVersion6, FuzzTargetRunsOverDamagedProjects) {
  v6_project::Project p = SampleProject();
  p.password = u"pw";
  const std::vector<uint8_t> bytes = v6_project::Write(p);
  // Takes every 211th byte, which spreads the damage over the whole file while keeping the number
  // of runs small. Nothing is compared; the test passes when the reader gets through each input.
  for (size_t step = 0; step < bytes.size(); step += 211) {
    std::vector<uint8_t> flipped = bytes;
    // Each step starts from a fresh copy, so exactly one byte differs, with all eight of its bits
    // turned over.
    flipped[step] ^= 0xFF;
    project_test::RunProjectReader(flipped.data(), flipped.size());
    // Reads just the first step bytes, so the cut moves through the file from an empty input at
    // step 0 up to near the end.
    project_test::RunProjectReader(bytes.data(), step);
  }
  // Section entries pointed back at the header.
  for (int section : {0, 1, 5, 8, 14, 20}) {
    std::vector<uint8_t> pointed = v6_project::Write(SampleProject());
    // The directory starts 32 bytes after the older header. Each entry has 16 bytes with its
    // 64-bit offset at byte 8, so section 5 has its offset at 32 + 80 + 8 = 120 bytes past that
    // header.
    const size_t at = core_test::OlderHeader(1, 1538, u"").size() + 32 + 16 * static_cast<size_t>(section) + 8;
    v6_project::PutI64(pointed, at, 0);
    project_test::RunProjectReader(pointed.data(), pointed.size());
  }
}

// Writes the version-6 layout as cases of the project reader's fuzz target
// (run with --gtest_also_run_disabled_tests when the layout changes).
TEST(ProjectVersion6, DISABLED_WriteFuzzCases) {
  const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "../data/project/project_file_cases";
  // Writes one case under its name and replaces any file of that name. The folder must already be
  // there.
  auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
  };
  put("version6_project", v6_project::Write(SampleProject()));
  v6_project::Project protectedProject = SampleProject();
  // The password makes the writer add a proof, which gives the fuzz target a case with that part
  // of the layout filled.
  protectedProject.password = u"pw";
  put("version6_project_with_proof", v6_project::Write(protectedProject));
  std::vector<uint8_t> cut = v6_project::Write(SampleProject());
  // Keeps the first two thirds unchanged, so the header and the directory still describe data that
  // lies beyond the new end.
  cut.resize(cut.size() * 2 / 3);
  put("version6_project_cut", cut);
}

}  // namespace project_version6_test
