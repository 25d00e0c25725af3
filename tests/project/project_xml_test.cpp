// The project's XML form: every ".orvex" written passes xmllint; each member
// the form carries comes back to the same binary section bytes; writing
// leaves the open project as it was; background projects and print
// settings read back; the reader's edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/orv_mgr_xml.h"
#include "project/orv_print_info_member.h"
#include "net/qy_xml_parser.h"
#include "platform/plat_utf8.h"
#include "project/project_file_layout.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "../raster/tin/tin_fixture.h"
#include "../raster/mesh/mesh_test_util.h"
#include "../support/block_save_stamps.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "../support/fake_quick_shapes.h"
#include "../support/layer_block_form.h"
#include "../support/object_xml_text.h"
#include "../support/plane_blocks.h"
#include "../support/test_scratch.h"

namespace {

// The project's whole binary image, with the mask open for all sections. The tests use it as the
// yardstick for what the XML form keeps.
std::vector<uint8_t> Image(OrvMgr& project) {
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.WriteProjectSections(&file, &code, nullptr, 0xFFFFFFFFu), 1) << code;
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  // For an empty vector data() may be null, so the read is skipped.
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// Reads just the head of the image: the block header and the project header with its table of
// sections.
OrvProjectHeader HeaderOf(const std::vector<uint8_t>& image) {
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  OrvBlockHeader block;
  OrvProjectHeader header;
  int code = 0;
  EXPECT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 1);
  return header;
}

// The section's bytes; for an item list the items' kinds and bytes (the
// table holds offsets that move with everything before it).
std::vector<std::vector<uint8_t>> SectionParts(const std::vector<uint8_t>& image, int section) {
  const OrvProjectHeader header = HeaderOf(image);
  const OrvSectionEntry& entry = header.sections[section];
  // The offsets in the section table and in the item table both count from the start of the image,
  // so one lambda serves sections and items alike.
  auto bytesOf = [&](const OrvSectionEntry& e) {
    return std::vector<uint8_t>(image.begin() + e.offset, image.begin() + e.offset + e.length);
  };
  // A section that is not an item list is returned whole, as a single part.
  if (OrvGetProjectSectionInfo(section).form != OrvSectionForm::kItemList) return {bytesOf(entry)};
  std::vector<std::vector<uint8_t>> parts;
  // An empty list has no parts, and its table is not read at all.
  if (entry.count == 0) return parts;
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  std::vector<OrvSectionEntry> items;
  EXPECT_EQ(OrvReadItemTable(&file, entry, 0, &items), 1);
  for (const OrvSectionEntry& item : items) {
    // In an item's entry the count field holds the item's kind. Each item therefore gives two
    // parts, first its kind and then its bytes: with two items, part 3 is the content of the
    // second.
    parts.push_back({static_cast<uint8_t>(item.count)});
    parts.push_back(bytesOf(item));
  }
  return parts;
}

// The parts with the save stamp of each object image among them blanked.
std::vector<std::vector<uint8_t>> WithoutSaveStamps(std::vector<std::vector<uint8_t>> parts) {
  // The parts come in by value, so blanking changes this copy and not the caller's. The one-byte
  // kind parts pass through BlankSaveStamps as well.
  for (std::vector<uint8_t>& image : parts) BlankSaveStamps(image);
  return parts;
}

int Xmllint(const std::string& path) {
  // The quotes are needed because file names made from case names contain spaces, such as "area
  // map.orvex". With the error output joined to the normal one, xmllint's messages land in the
  // test log.
  const std::string command = "xmllint --noout '" + path + "' 2>&1";
  return std::system(command.c_str());
}

// Saves the project's XML form, checks it with xmllint, and opens it into
// a new project.
std::unique_ptr<OrvMgr> ThroughXml(OrvMgr& source, const TestScratch& scratch, const std::string& name) {
  // The checks here are EXPECT and not ASSERT, because ASSERT can only be used in a function that
  // returns nothing. A failed save is therefore reported and the steps after it still run.
  int code = 0;
  EXPECT_EQ(source.SaveFile(scratch.Wide(name), &code, nullptr), 1) << code;
  EXPECT_EQ(Xmllint(scratch.Path(name)), 0) << TestScratch::ReadFile(scratch.Path(name));
  auto copy = std::make_unique<OrvMgr>(1);
  EXPECT_EQ(copy->OpenFile(scratch.Wide(name), &code, nullptr), 1) << code;
  // Opening gives the project the path it was read from.
  EXPECT_EQ(copy->GetPathName(), scratch.Wide(name));
  return copy;
}

// A survey-like layer: points with a record each, a line and the layer's
// parameters, in a plane zone (coordinates in whole millimetres).
OrvLayer* SurveyLayer(const char16_t* title, int points) {
  // Returns a new layer that the caller must place in a project or folder.
  auto* layer = new OrvLayer();
  layer->SetTitle(title);
  layer->SetCoordBlock(TestPlaneBlock(-1000, -2000, 1000, 2000));
  layer->Recompute();
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(0, u"UID", 0, 16);
  for (int i = 0; i < points; ++i) {
    // The positions are multiples of an eighth, which a double holds exactly, so no rounding blurs
    // the comparison. For i = 2 the point is at (-480.125, 1194.5).
    const _FPOINT at(-500.125 + 10 * i, 1200.5 - 3 * i, 21);
    const int n = layer->AddPoint(1, &at, 0);
    // AddPoint's result serves both as the new number of records and as the record to fill, so
    // records count from 1. The table has to grow to n before cell n can be written.
    table->SetRecordCount(n);
    table->SetCellParsed(0, n, plat::FromUtf8("P-" + std::to_string(i)).c_str(), 0);
  }
  const _FPOINT line[] = {{0, 0, 0}, {100.5, 0, 0}, {100.5, 250.75, 0}};
  layer->AddArc(line, 3, 0, 0);
  // The node rebuild follows the line, as it has to see the line's ends.
  layer->RebuildNodes(0, nullptr);
  layer->SetParam(u"@SurveyLayer", u"1");
  // One fixed stamp on all records keeps the clock out of what is compared later.
  layer->StampAllRecords(1767225600);
  layer->UpdateBounds();
  // This comes last, because the steps above are edits and would leave the layer marked as
  // modified.
  layer->ClearModified();
  return layer;
}

OrvPrintInfoMember* PrintSetting(const char16_t* title) {
  OrvPrintInfoMember* info = OrvMakePrintInfoMember();
  EXPECT_NE(info, nullptr);  // the tests' environment installs a maker
  info->SetTitle(title);
  return info;
}

// One kind of member to carry through the XML form: fill puts it into a new project, and the
// result is checked by sections, by compare, or by both. Each of the two may be left empty.
struct MemberCase {
  const char* name;
  std::function<void(OrvMgr&)> fill;
  std::vector<int> sections;  // compared byte for byte
  // Members whose stored forms carry what the form does not (object ids,
  // save stamps) are compared by their carried fields.
  std::function<void(OrvMgr& source, OrvMgr& copy)> compare;
};

}  // namespace

// Each case saves a project with one kind of member, opens the file into a new project and
// compares the two. To cover a new member, add a case; the loop at the end does the rest.
TEST(ProjectXml, EveryCarriedMemberComesBackToTheSameBinarySection) {
  const MemberCase cases[] = {
      {"memo", [](OrvMgr& p) { p.SetMemo(u"現地調査 2026\r\n<&> ]]> 済"); }, {kOrvSectionMemo}},
      {"system environment",
       [](OrvMgr& p) {
         p.SysEnv().LengthDecimal = 4;
         p.SysEnv().AreaDecimal = 1;
         p.SysEnv().Separator = u"／";
         p.SysEnv().MaxTextSize = 72.5;
       },
       {kOrvSectionSysEnv}},
      {"current display mode",
       [](OrvMgr& p) {
         p.GetDispMode()->SetTitle(u"現地");
         p.GetDispMode()->GetSwitches().Set(kDmGrid, 1);
         p.GetDispMode()->GetSwitches().Set(kDmGridType, 2);
         p.GetDispMode()->GetDrawOrder() = {{0, 0, 42}, {1, 0, 8201}};
       },
       {},
       [](OrvMgr& a, OrvMgr& b) {
         OrvDispMode* x = a.GetDispMode();
         OrvDispMode* y = b.GetDispMode();
         EXPECT_EQ(x->GetTitle(), y->GetTitle());
         // The switches are compared as a whole block of bytes, so a switch the case does not set
         // must also come back unchanged.
         EXPECT_EQ(0, std::memcmp(x->GetSwitches().bytes, y->GetSwitches().bytes, OrvDispModeSwitches::kSize));
         ASSERT_EQ(x->GetDrawOrder().size(), y->GetDrawOrder().size());
         for (size_t i = 0; i < x->GetDrawOrder().size(); ++i) {
           EXPECT_EQ(x->GetDrawOrder()[i].code, y->GetDrawOrder()[i].code);
           EXPECT_EQ(x->GetDrawOrder()[i].skip, y->GetDrawOrder()[i].skip);
         }
       }},
      {"saved display modes after the current one",
       [](OrvMgr& p) {
         p.GetDispMode()->SetTitle(u"現在");
         for (const char16_t* title : {u"測量", u"閲覧"}) {
           auto* mode = new OrvDispMode();
           mode->SetTitle(title);
           // The first character decides: the mode titled 測量 gets the grid, 閲覧 does not. As the
           // two differ, modes read back in the wrong order or with mixed-up switches would fail.
           mode->GetSwitches().Set(kDmGrid, title[0] == u'測' ? 1 : 0);
           p.AddDisplayMode(mode, 0);
         }
       },
       {},
       [](OrvMgr& a, OrvMgr& b) {
         // The current mode is not one of the saved ones: three modes go into the file, and the
         // folder counts two.
         EXPECT_EQ(b.GetDispMode()->GetTitle(), u"現在");
         ASSERT_EQ(b.GetDisplayModeCount(), 2);
         for (int i = 0; i < 2; ++i) {
           EXPECT_EQ(b.GetDisplayModeAt(i)->GetTitle(), a.GetDisplayModeAt(i)->GetTitle());
           EXPECT_EQ(b.GetDisplayModeAt(i)->GetSwitches().Get(kDmGrid), a.GetDisplayModeAt(i)->GetSwitches().Get(kDmGrid));
           EXPECT_EQ(b.GetDisplayModeAt(i)->GetOwnerProject(), &b);
         }
         // Putting the modes into their folder while reading must not leave the folder marked as
         // changed.
         EXPECT_EQ(b.GetDispModeFolder()->IsModified(0), 0);
       }},
      {"plain script", [](OrvMgr& p) { p.SetScriptText(u"function OnOpen() {\r\n  return \"]]>\";\r\n}", 0); },
       {kOrvSectionScript}},
      {"encoded script", [](OrvMgr& p) { p.SetScriptText(u"var 点 = 1;\r\nvar b = '<x/>';", 1); }, {},
       [](OrvMgr& a, OrvMgr& b) {
         // The form keeps the text; the reader keeps its own project's flag.
         EXPECT_EQ(b.GetScriptFlags(), 0);
         // The flag shapes the stored bytes, so the copy is given the source's flag first; after
         // that both projects must write the same script section.
         b.SetScriptText(b.GetScriptText().c_str(), a.GetScriptFlags());
         EXPECT_EQ(SectionParts(Image(a), kOrvSectionScript), SectionParts(Image(b), kOrvSectionScript));
       }},
      {"print settings",
       [](OrvMgr& p) {
         // AddItem reports 1 when the folder has taken the setting.
         EXPECT_EQ(p.GetPrintInfoFolder()->AddItem(PrintSetting(u"A4 横")), 1);
         EXPECT_EQ(p.GetPrintInfoFolder()->AddItem(PrintSetting(u"A3 縦")), 1);
       },
       {},
       [](OrvMgr& a, OrvMgr& b) {
         std::vector<OrvPrintInfoMember*> x, y;
         a.GetPrintInfoFolder()->CollectItems(x);
         b.GetPrintInfoFolder()->CollectItems(y);
         ASSERT_EQ(x.size(), 2u);
         ASSERT_EQ(x.size(), y.size());
         for (size_t i = 0; i < x.size(); ++i) {
           EXPECT_EQ(x[i]->GetTitle(), y[i]->GetTitle());
           // Titles alone would miss lost fields, so the full XML text of the two settings is
           // compared too.
           EXPECT_EQ(ObjectXmlText(*x[i]), ObjectXmlText(*y[i]));
         }
       }},
      {"quick shapes",
       [](OrvMgr& p) {
         auto* shapes = new FakeQuickShapes();
         // The text has angle brackets and an ampersand, which must be escaped in XML and come
         // back as they were.
         shapes->Shapes = u"line 7 <0,0> <2,-1> <4,-2> & <6,-3> <8,-4>";
         p.SetDrawingMember(kOrvSectionQShape, shapes, {});
       },
       {kOrvSectionQShape}},
      {"pictures",
       [](OrvMgr& p) {
         auto* image = new OrvImage();
         image->CreateDibFilled(4, 3, 24, 0, nullptr, 1, 0x202020u);
         auto* picture = new OrvPicture();
         picture->SetImage(image, kOrvPictureReleaseOld);
         picture->SetTitle(u"付箋紙R1");
         p.AddPicture(picture);
         auto* bar = new OrvPicture();
         // This picture has a kind but no image, so the form has to carry pictures without a
         // bitmap.
         bar->SetType(kOrvPictureScaleBar, kOrvPictureReleaseOld);
         bar->SetTitle(u"縮尺");
         p.AddPicture(bar);
       },
       {},
       [](OrvMgr& a, OrvMgr& b) {
         ASSERT_EQ(b.GetPictureCount(), a.GetPictureCount());
         for (int i = 0; i < a.GetPictureCount(); ++i) {
           EXPECT_EQ(b.GetPicture(i)->GetTitle(), a.GetPicture(i)->GetTitle());
           EXPECT_EQ(b.GetPicture(i)->Type, a.GetPicture(i)->Type);
           EXPECT_EQ(b.GetPicture(i)->GetOwnerProject(), &b);
         }
       }},
      {"TIN",
       [](OrvMgr& p) {
         // A square of side 100 cut along its diagonal into two triangles. The corner numbers in
         // the triangles count from 1.
         std::unique_ptr<OrvTin> tin =
             MakeTin({{0, 0, 10}, {100, 0, 20}, {100, 100, 30}, {0, 100, 40}}, {{1, 2, 3}, {1, 3, 4}});
         tin->SetTitle(u"地形");
         p.AddTin(tin.release());
       },
       {},
       [](OrvMgr& a, OrvMgr& b) {
         ASSERT_EQ(b.GetTinCount(), 1);
         const OrvTin* x = a.GetFirstTin();
         const OrvTin* y = b.GetFirstTin();
         EXPECT_EQ(y->GetTitle(), x->GetTitle());
         EXPECT_EQ(y->GetPointCount(), x->GetPointCount());
         EXPECT_EQ(y->GetTriangleCount(), x->GetTriangleCount());
         // The point lies in the triangle of corners 1, 2 and 3, whose plane is 10 + x/10 + y/10,
         // so the height is 10 + 5 + 2.5 = 17.5. Each call has a point of its own, so nothing one
         // call might write there can reach the other.
         _FPOINT at(50, 25, 0), there(50, 25, 0);
         double hx = 0, hy = 0;
         EXPECT_EQ(const_cast<OrvTin*>(x)->HeightAt(&at, &hx), const_cast<OrvTin*>(y)->HeightAt(&there, &hy));
         EXPECT_DOUBLE_EQ(hx, hy);
         // Two lookups that both found nothing would also agree, with the heights still at 0; this
         // check rules that out.
         EXPECT_GT(hy, 10.0);
       }},
      {"elevation meshes",
       [](OrvMgr& p) {
         auto* manager = new OrvHMeshMgr();
         manager->SetTitle(u"標高");
         auto* mesh = new OrvHMesh();
         // The height of each cell is its column plus its row, so the mesh is not flat.
         mesh_test::FillMesh(mesh, 5, 4, QyDRect(-500, 2500, -400, 2600), kHMeshPlane, 1,
                             [](int c, int r) { return c + r; });
         mesh->KEI = 9;
         manager->AddMesh(mesh);
         manager->SetBlendLevel(128);
         manager->Rebuild(0);
         p.AddHMeshMgr(manager);
       },
       {},
       [](OrvMgr& a, OrvMgr& b) {
         ASSERT_EQ(b.GetHMeshMgrCount(), 1);
         EXPECT_EQ(b.GetHMeshMgr(0)->GetTitle(), a.GetHMeshMgr(0)->GetTitle());
         EXPECT_EQ(b.GetHMeshMgr(0)->GetCount(), 1);
       }},
      {"layers in folders",
       [](OrvMgr& p) {
         p.GetLayerFolder()->AddItem(SurveyLayer(u"街区現況調査", 7));
         auto* folder = new OrvFolder<OrvLayer>(0);
         folder->SetTitle(u"下図");
         p.GetLayerFolder()->AddSubfolder(folder);
         OrvLayer* second = SurveyLayer(u"道路", 2);
         folder->AddItem(second);
         // The layer in the subfolder is made current, not the first one, because a project
         // without a stored position falls back to the first layer and a lost position would go
         // unnoticed.
         p.SetCurrentLayer(static_cast<uint32_t>(second->GetObjectId()), 0);
       },
       {},
       [](OrvMgr& a, OrvMgr& b) {
         ASSERT_EQ(b.GetLayerCount(), 2);
         for (int i = 0; i < 2; ++i) {
           SCOPED_TRACE(i);
           // The layers are paired by place in the list, since object ids are not carried by the
           // form.
           OrvLayer* x = a.GetLayerAt(i);
           OrvLayer* y = b.GetLayerAt(i);
           EXPECT_EQ(y->GetTitle(), x->GetTitle());
           EXPECT_EQ(y->GetOwnerProject(), &b);
           EXPECT_EQ(y->GetParamInt(u"@SurveyLayer", 0), 1);
           EXPECT_EQ(LayerBlockForm(*y), LayerBlockForm(*x));
         }
         EXPECT_EQ(b.GetLayerFolder()->CountSubfolders(0), 1);
         // The current layer is the one at the same place in the tree.
         for (int i = 0; i < 2; ++i) {
           // Just the place of the source's current layer is checked; ids are compared within one
           // project, never between the two.
           if (static_cast<int>(a.GetCurrentLayerId()) == a.GetLayerAt(i)->GetObjectId()) {
             EXPECT_EQ(static_cast<int>(b.GetCurrentLayerId()), b.GetLayerAt(i)->GetObjectId()) << i;
           }
         }
       }},
      {"area map",
       [](OrvMgr& p) {
         // The area map is a whole project inside the project, with its own title, memo and
         // settings, and it must come back with all three.
         auto* areaMap = new OrvMgr(1);
         areaMap->SetTitle(u"Overview");
         areaMap->SetMemo(u"広域");
         areaMap->SysEnv().LengthDecimal = 3;
         p.SetAreaMap(areaMap);
       },
       {},
       [](OrvMgr& a, OrvMgr& b) {
         ASSERT_NE(b.GetAreaMap(), nullptr);
         EXPECT_EQ(b.GetAreaMap()->GetTitle(), u"Overview");
         // The outer project's section is not compared. The two inner projects are written out on
         // their own, and two of their sections are matched.
         const std::vector<uint8_t> x = Image(*a.GetAreaMap()), y = Image(*b.GetAreaMap());
         for (int section : {kOrvSectionMemo, kOrvSectionSysEnv})
           EXPECT_EQ(SectionParts(x, section), SectionParts(y, section)) << section;
       }},
  };
  TestScratch scratch;
  for (const MemberCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new project per case, so that no member from an earlier case can hide a loss.
    OrvMgr source(1);
    source.SetTitle(u"検査");
    c.fill(source);
    // This image is taken before the save, so it shows the project as filled, whatever saving
    // might do to it.
    const std::vector<uint8_t> before = Image(source);
    std::unique_ptr<OrvMgr> copy = ThroughXml(source, scratch, std::string(c.name) + ".orvex");
      EXPECT_EQ(copy->GetTitle(), u"検査");
    // The copy's image has to be taken before compare runs, because a compare may change the copy,
    // as the one for the encoded script does.
    const std::vector<uint8_t> after = Image(*copy);
    if (c.compare) c.compare(source, *copy);
    for (int section : c.sections) {
      SCOPED_TRACE(section);
      const auto a = SectionParts(before, section), b = SectionParts(after, section);
      EXPECT_EQ(a, b);
      // EXPECT_EQ already fails on a difference. This search adds the place: the first differing
      // byte of each part, and then it stops for that part. The smaller size bounds both loops,
      // since a failed comparison may have parts of unequal number or length.
      for (size_t part = 0; part < std::min(a.size(), b.size()); ++part)
        for (size_t i = 0; i < std::min(a[part].size(), b[part].size()); ++i)
          if (a[part][i] != b[part][i]) {
            ADD_FAILURE() << "part " << part << " byte " << i << " of " << a[part].size();
            break;
          }
    }
    // A project that was just opened must not ask to be saved.
    EXPECT_EQ(copy->IsModified(), 0);
  }
}

// The XML form leaves out the per-layer records of the display modes. This test makes sure that
// saving leaves them in the open project, and in its background project as well.
TEST(ProjectXml, WritingLeavesTheOpenProjectAsItWas) {
  TestScratch scratch;
  OrvMgr source(1);
  source.SetTitle(u"Keep");
  LayerDispMode record;
  // Two records although no layer was added here: if saving rebuilt the list from the layers
  // instead of leaving it alone, the count would no longer be 2.
  source.GetDispMode()->AppendLayerDispMode(record);
  source.GetDispMode()->AppendLayerDispMode(record);
  OrvMgr* background = new OrvMgr(1);
  background->GetDispMode()->AppendLayerDispMode(record);
  int code = 0;
  // The background project needs a file of its own first, because a project refers to its
  // background projects by path.
  ASSERT_EQ(background->SaveFile(scratch.Wide("back.orv"), &code, nullptr), 1) << code;
  source.AddBackgroundProject(background);
  // Adding refreshes the background project: its current display mode
  // holds a record per layer of its own from then on.
  const int backgroundRecords = background->GetDispMode()->GetLayerRecordCount();
  EXPECT_EQ(backgroundRecords, background->GetLayerCount());
  source.ClearModified();
  const std::vector<uint8_t> before = Image(source);
  ASSERT_EQ(source.SaveFile(scratch.Wide("keep.orvex"), &code, nullptr), 1) << code;
  EXPECT_EQ(source.GetDispMode()->GetLayerRecordCount(), 2);
  EXPECT_EQ(background->GetDispMode()->GetLayerRecordCount(), backgroundRecords);
  EXPECT_EQ(source.IsModified(), 0);
  const std::vector<uint8_t> after = Image(source);
  // The two images are written at different moments and each display mode carries a save stamp, so
  // the stamps are blanked before the bytes are compared.
  EXPECT_EQ(WithoutSaveStamps(SectionParts(before, kOrvSectionDispModes)),
            WithoutSaveStamps(SectionParts(after, kOrvSectionDispModes)));
  // The form itself holds the modes without their per-layer records.
  const std::string text = TestScratch::ReadFile(scratch.Path("keep.orvex"));
  // The tag is searched without its closing bracket, so it would be found with attributes too.
  EXPECT_EQ(text.find("<LayerDispMode"), std::string::npos);
}

TEST(ProjectXml, BackgroundProjectsAndPrintSettingsReadBack) {
  TestScratch scratch;
  int code = 0;
  OrvMgr* background = new OrvMgr(1);
  background->SetTitle(u"背景図");
  background->SetMemo(u"下図");
  // The background file lies in a subfolder next to the saved project, so its path has to be
  // resolved and not just taken as a file name.
  std::filesystem::create_directories(scratch.Path("sub"));
  ASSERT_EQ(background->SaveFile(scratch.Wide("sub/back.orv"), &code, nullptr), 1) << code;
  // Status and display mode are changed after the background project's own save. Its file does not
  // have them, so they can only come back from the project that refers to it.
  background->SetStatus(0);
  background->GetDispMode()->SetTitle(u"背景モード");
  OrvMgr source(1);
  source.AddBackgroundProject(background);
  source.GetPrintInfoFolder()->AddItem(PrintSetting(u"A4"));
  std::unique_ptr<OrvMgr> copy = ThroughXml(source, scratch, "with-back.orvex");
  ASSERT_EQ(copy->GetBackgroundProjectCount(), 1);
  OrvMgr* read = copy->GetBackgroundProject(0);
  // Title and memo were set before that save and are read from the background project's own file,
  // while the status and the mode title below come from the referring one.
  EXPECT_EQ(read->GetTitle(), u"背景図");
  EXPECT_EQ(read->GetMemo(), u"下図");
  EXPECT_EQ(read->GetStatus(), 0);
  EXPECT_EQ(read->GetDispMode()->GetTitle(), u"背景モード");
  // Opening turns the stored reference back into the full path.
  EXPECT_EQ(read->GetPathName(), scratch.Wide("sub/back.orv"));
  // An empty list means that the background file was found and loaded.
  EXPECT_TRUE(copy->GetUnloadedMembers().empty());
  std::vector<OrvPrintInfoMember*> settings;
  copy->GetPrintInfoFolder()->CollectItems(settings);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0]->GetTitle(), u"A4");
  EXPECT_EQ(copy->IsModified(), 0);
}

// A project file that lists itself would be read without end if nothing limited the nesting.
// Neither that nor a missing file may make the opening of the outer project fail.
TEST(ProjectXml, ABackgroundProjectThatNamesItselfStopsAndAMissingOneIsReported) {
  TestScratch scratch;
  const std::string self = scratch.Path("self.orvex");
  TestScratch::WriteBytes(self, "<?xml version=\"1.0\"?>\n<OrvProject><Title>S</Title><BkProjects><BkProject>"
                                "<Status>1</Status><FilePath>self.orvex</FilePath></BkProject>"
                                "<BkProject><FilePath>gone.orv</FilePath></BkProject></BkProjects></OrvProject>\n");
  OrvMgr project(1);
  int code = 0;
  ASSERT_EQ(project.OpenFile(scratch.Wide("self.orvex"), &code, nullptr), 1);
  // The missing file still gets its entry, so both elements count.
  ASSERT_EQ(project.GetBackgroundProjectCount(), 2);
  // Each level reads the same file again until the nesting stops.
  int depth = 0;
  // The walk follows the first background project at each level. The count covers levels that have
  // one: the opened project and three nested ones do, the fourth nested one has none, which gives
  // 4.
  for (OrvMgr* level = &project; level->GetBackgroundProjectCount() > 0; level = level->GetBackgroundProject(0))
    ++depth;
  EXPECT_EQ(depth, 4);
  ASSERT_FALSE(project.GetUnloadedMembers().empty());
  // The file named no folder for gone.orv; it is reported with the folder of the project that
  // names it.
  EXPECT_EQ(project.GetUnloadedMembers().back(), scratch.Wide("gone.orv"));
}

// Each case is a small project text with one oddity. All of them must open with result 1: the
// reader skips or corrects what it cannot use instead of refusing the file.
TEST(ProjectXml, ReaderEdgeCases) {
  TestScratch scratch;
  struct Case {
    const char* name;
    const char* body;
    std::function<void(OrvMgr&)> check;
  };
  const Case cases[] = {
      {"title only directly inside the project",
       "<OrvProject><Title>P</Title><OrvDispModes><OrvDispMode><Title>M</Title></OrvDispMode></OrvDispModes>"
       "<X><Title>not me</Title></X></OrvProject>",
       [](OrvMgr& p) {
         // Three titles stand in the file. The one in the display mode goes to that mode, the one
         // in X goes nowhere, and neither may replace P.
         EXPECT_EQ(p.GetTitle(), u"P");
         EXPECT_EQ(p.GetDispMode()->GetTitle(), u"M");
       }},
      {"unknown parts and attributes are ignored, names ignore case",
       "<OrvProject><title>Q</title><Unknown A=\"1\"><OrvLayers CurLayerPos=\"x\" "
       "Other=\"2\"></OrvLayers></Unknown></OrvProject>",
       [](OrvMgr& p) {
         EXPECT_EQ(p.GetTitle(), u"Q");
         // The layer list stands inside an unknown element, so it is passed over together with
         // that element.
         EXPECT_EQ(p.GetLayerCount(), 0);
       }},
      {"the position tests keep the case of the names",
       "<orvproject><Title>R</Title></orvproject>",
       [](OrvMgr& p) { EXPECT_NE(p.GetTitle(), u"R"); }},
      {"a display mode inside a background project's modes makes nothing of the project's",
       "<OrvProject><BkProjects><BkProject><BkProjectDispModes><OrvDispMode><Title>B</Title></OrvDispMode>"
       "</BkProjectDispModes></BkProject></BkProjects></OrvProject>",
       [](OrvMgr& p) {
         EXPECT_NE(p.GetDispMode()->GetTitle(), u"B");
         // The background element gives no file path, so no background project comes of it.
         EXPECT_EQ(p.GetBackgroundProjectCount(), 0);
       }},
      {"layers are made by their elements and placed by the folder counts in tree order",
       "<OrvProject><OrvLayers CurLayerPos=\"2\"><OrvLayer><X/></OrvLayer><OrvLayer><X/></OrvLayer>"
       "<OrvLayer><X/></OrvLayer></OrvLayers><RootLayerFolder Title=\"L\" Items=\"1\" Childs=\"1\">"
       "<LayerFolder Title=\"Sub\" Items=\"2\" Childs=\"0\"></LayerFolder></RootLayerFolder></OrvProject>",
       [](OrvMgr& p) {
         // Layers are made first, in file order, and then dealt out by the Items counts: one stays
         // in the root, the next two go to Sub.
         ASSERT_EQ(p.GetLayerCount(), 3);
         EXPECT_EQ(p.GetLayerFolder()->GetTitle(), u"L");
         OrvFolder<OrvLayer>* sub = p.GetLayerFolder()->FindSubfolder(u"Sub", 0);
         ASSERT_NE(sub, nullptr);
         EXPECT_EQ(sub->CountItems(0), 2);
         // Positions count from 0 over the whole tree, so position 2 is the last of the three
         // layers, the second one in Sub.
         EXPECT_EQ(p.GetCurrentLayerIndex(), 2);
         EXPECT_EQ(p.GetLayerAt(2)->GetOwnerProject(), &p);
         EXPECT_EQ(p.IsModified(), 0);
       }},
      {"a current-layer position past the last layer changes nothing",
       "<OrvProject><OrvLayers CurLayerPos=\"7\"><OrvLayer><X/></OrvLayer><OrvLayer><X/></OrvLayer></OrvLayers>"
       "<RootLayerFolder Title=\"L\" Items=\"2\" Childs=\"0\"></RootLayerFolder></OrvProject>",
       [](OrvMgr& p) {
         ASSERT_EQ(p.GetLayerCount(), 2);
         EXPECT_EQ(p.GetCurrentLayerIndex(), 0);  // the first layer, as for any project without one
       }},
      {"more items claimed than layers made: the folders take what there is",
       "<OrvProject><OrvLayers><OrvLayer><X/></OrvLayer></OrvLayers>"
       "<RootLayerFolder Title=\"L\" Items=\"4\" Childs=\"1\"><LayerFolder Title=\"S\" Items=\"3\"/>"
       "</RootLayerFolder></OrvProject>",
       [](OrvMgr& p) {
         // The root claims four items and S three, but one layer was made. The root comes first
         // and takes it, and S stays empty.
         EXPECT_EQ(p.GetLayerCount(), 1);
         EXPECT_EQ(p.GetLayerFolder()->CountItems(0), 1);
       }},
      {"an encoded script whose key text is wrong reads as no script",
       "<OrvProject><ProjectScript><Script Encode=\"1\">not letters</Script></ProjectScript></OrvProject>",
       [](OrvMgr& p) { EXPECT_EQ(p.GetScriptText(), u""); }},
      {"the last of several scripts wins, an absent Encode is plain",
       "<OrvProject><ProjectScript><Script><![CDATA[one]]></Script><Script><![CDATA[two]]></Script>"
       "</ProjectScript></OrvProject>",
       [](OrvMgr& p) { EXPECT_EQ(p.GetScriptText(), u"two"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch.Path("edge.orvex");
    // All cases write the same file name; each overwrites the text of the one before.
    TestScratch::WriteBytes(path, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + c.body + "\n");
    OrvMgr project(1);
    int code = 0;
    EXPECT_EQ(project.OpenFile(scratch.Wide("edge.orvex"), &code, nullptr), 1);
    c.check(project);
  }
}

TEST(ProjectXml, AnEmptyProjectAndTheWritersOptions) {
  TestScratch scratch;
  OrvMgr source(1);
  source.GetDispMode()->SetTitle(u"現在");
  int code = 0;
  ASSERT_EQ(source.SaveFile(scratch.Wide("empty.orvex"), &code, nullptr), 1);
  const std::string text = TestScratch::ReadFile(scratch.Path("empty.orvex"));
  // Without layers there is no current one, and the position is written as -1.
  EXPECT_NE(text.find("<OrvLayers CurLayerPos=\"-1\">"), std::string::npos);
  // The root folder's title is taken from the project, so the test does not depend on what a new
  // project calls it.
  const std::string root = "<RootLayerFolder Title=\"" + plat::ToUtf8(source.GetLayerFolder()->GetTitle()) +
                           "\" Items=\"0\" Childs=\"0\">";
  EXPECT_NE(text.find(root), std::string::npos) << text;
  EXPECT_NE(text.find("<OrvEx Version=\"1.01\" />"), std::string::npos);
  EXPECT_NE(text.find("<OrvDispModes>"), std::string::npos);

  // Flag 0x200 leaves out the display modes: the reader keeps its own.
  ASSERT_EQ(source.SaveXmlFile(scratch.Wide("nomode.orvex"), &code, 0, 0x200), 1);
  EXPECT_EQ(Xmllint(scratch.Path("nomode.orvex")), 0);
  // The file saved without flags has this element, so its absence here comes from the flag.
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("nomode.orvex")).find("<OrvDispModes>"), std::string::npos);
  OrvMgr copy(1);
  ASSERT_EQ(copy.OpenFile(scratch.Wide("nomode.orvex"), &code, nullptr), 1);
  // The expected title is the one any new project has. Had the modes been written after all, the
  // copy would show 現在 instead.
  EXPECT_EQ(copy.GetDispMode()->GetTitle(), OrvMgr(1).GetDispMode()->GetTitle());
}

// The key for encoded scripts is looked up in the profile when a file is saved and again when it
// is opened, so a file can be read just under the key it was written with.
TEST(ProjectXml, TheScriptKeyIsASetting) {
  TestScratch scratch;
  OrvMgr source(1);
  source.SetScriptText(u"var a = 1;", 1);
  int code = 0;
  ASSERT_EQ(source.SaveFile(scratch.Wide("default-key.orvex"), &code, nullptr), 1);
  // From here until the setting is removed, both saving and opening use this key. The order of the
  // steps below depends on it.
  QyWriteProfileString(u"OrvMgr", u"XmlScriptKey", u"SiteKey42");
  ASSERT_EQ(source.SaveFile(scratch.Wide("site-key.orvex"), &code, nullptr), 1);
  const std::string byDefault = TestScratch::ReadFile(scratch.Path("default-key.orvex"));
  const std::string bySite = TestScratch::ReadFile(scratch.Path("site-key.orvex"));
  // The script must not be readable in the file.
  EXPECT_EQ(bySite.find("var a"), std::string::npos);
  OrvMgr site(1);
  ASSERT_EQ(site.OpenFile(scratch.Wide("site-key.orvex"), &code, nullptr), 1);
  EXPECT_EQ(site.GetScriptText(), u"var a = 1;");
  EXPECT_EQ(site.GetScriptFlags(), 0);  // the reader keeps the project's own flag
  OrvMgr other(1);
  // The file itself opens with result 1 even though its script was encoded under the other key;
  // only the script text is lost.
  ASSERT_EQ(other.OpenFile(scratch.Wide("default-key.orvex"), &code, nullptr), 1);
  EXPECT_NE(other.GetScriptText(), u"var a = 1;");
  // Null removes the setting and the default key applies again. It also keeps the setting from
  // reaching tests that run later.
  QyWriteProfileString(u"OrvMgr", u"XmlScriptKey", nullptr);
  OrvMgr again(1);
  ASSERT_EQ(again.OpenFile(scratch.Wide("default-key.orvex"), &code, nullptr), 1);
  // The same file that gave no usable script a moment ago is read correctly now, so the key made
  // the difference and not the file.
  EXPECT_EQ(again.GetScriptText(), u"var a = 1;");
  EXPECT_NE(byDefault, bySite);
}

namespace {

// The folder form of a tree, as text.
std::string FolderText(const OrvFolderBase* folder, const OrvFolderXmlNames& names) {
  QyMemFile file;
  OrvXmlWrite writer;
  writer.SetFile(&file);
  // The top folder is written under the name in names.root; for layers that gives the
  // RootLayerFolder element.
  OrvWriteFolderXml(&writer, 0, folder, names.root, names);
  std::string text(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  if (!text.empty()) file.Read(text.data(), static_cast<unsigned>(text.size()));
  return text;
}

// The tree's shape: each folder's title and its items' titles, depth first.
std::string Shape(const OrvFolderBase* folder) {
  // Items come before subfolders. A folder Water with item C and a subfolder Deep holding D gives
  // "[Water C[Deep D]]", so one string comparison covers titles, order and nesting.
  std::string out = "[" + plat::ToUtf8(folder->GetTitle());
  for (const OrvFolderBase::Entry& entry : folder->GetEntries()) out += " " + plat::ToUtf8(entry.item->GetTitle());
  for (int i = 0; i < folder->CountSubfolders(0); ++i) out += Shape(folder->GetSubfolderAt(i));
  return out + "]";
}

}  // namespace

TEST(ProjectXml, FolderTreesReadBackFromTheirFormInTreeOrder) {
  struct Case {
    const char* name;
    int extraMembers;  // members beyond those the counts give a place
    const char* expected;
  };
  // The tree: root {A, B; Water {C; Deep {D}}; Empty {}}.
  OrvFolder<OrvLayer> source(0);
  // This title and the one of Deep contain characters that must be escaped in an attribute, which
  // the checks on the text and on the tree read back both cover.
  source.SetTitle(u"Root <1>");
  auto add = [](OrvFolder<OrvLayer>* folder, const char16_t* title) {
    auto* layer = new OrvLayer();
    layer->SetTitle(title);
    folder->AddItem(layer);
  };
  add(&source, u"A");
  add(&source, u"B");
  auto* water = new OrvFolder<OrvLayer>(0);
  source.AddSubfolder(water);
  water->SetTitle(u"Water");
  add(water, u"C");
  auto* deep = new OrvFolder<OrvLayer>(0);
  water->AddSubfolder(deep);
  deep->SetTitle(u"Deep & \"cold\"");
  add(deep, u"D");
  auto* empty = new OrvFolder<OrvLayer>(0);
  source.AddSubfolder(empty);
  empty->SetTitle(u"Empty");
  const std::string text = FolderText(&source, kOrvLayerFolderXml);
  // The counts cover just the folder's direct content: items A and B, subfolders Water and Empty.
  // C, D and Deep are counted in their own folders.
  EXPECT_NE(text.find("<RootLayerFolder Title=\"Root &lt;1&gt;\" Items=\"2\" Childs=\"2\">"), std::string::npos) << text;
  // The index of an item starts at 0 within its folder.
  EXPECT_NE(text.find("<LayerItem Index=\"1\">B</LayerItem>"), std::string::npos) << text;

  const Case cases[] = {
      {"as written", 0, "[Root <1> A B[Water C[Deep & \"cold\" D]][Empty]]"},
      {"more members than the counts claim stay in the root", 2, "[Root <1> A B E0 E1[Water C[Deep & \"cold\" D]][Empty]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QyXmlParser parser;
    const std::u16string wide = plat::FromUtf8(text);
    ASSERT_EQ(parser.ParseText(wide.c_str()), 1);
    const COXParserElement* element = nullptr;
    // The parsed root may also hold nodes that are not elements, so the folder element is picked
    // out by its type.
    for (int i = 0; i < parser.GetRoot()->NumObjects(); ++i)
      if (parser.GetRoot()->GetObject(i)->IsElement()) element = static_cast<COXParserElement*>(parser.GetRoot()->GetObject(i));
    ASSERT_NE(element, nullptr);
    // The reader's tree holds the members made for the elements, in order.
    OrvFolder<OrvLayer> read(0);
    // The reader makes no layers. It is given a root that already holds them all in tree order and
    // moves them by the counts: A and B stay, C goes to Water, D to Deep.
    for (const char16_t* title : {u"A", u"B", u"C", u"D"}) add(&read, title);
    // E0 and E1 come after the four that the counts ask for. No folder claims them, so they remain
    // in the root behind B.
    for (int k = 0; k < c.extraMembers; ++k) add(&read, (u"E" + std::u16string(1, char16_t(u'0' + k))).c_str());
    OrvReadFolderTreeXml(element, &read, kOrvLayerFolderXml);
    EXPECT_EQ(Shape(&read), c.expected);
    // Moving members while reading must leave the root and all folders below it unmodified.
    EXPECT_EQ(read.IsModified(kOrvFolderAllLevels), 0);
  }
}

// An area map can have an area map of its own. Seven are nested here, and five must survive the
// way through the file.
TEST(ProjectXml, AreaMapsNestFiveDeepAtMost) {
  TestScratch scratch;
  OrvMgr source(1);
  OrvMgr* level = &source;
  for (int depth = 1; depth <= 7; ++depth) {
    auto* areaMap = new OrvMgr(1);
    areaMap->SetTitle(plat::FromUtf8("level" + std::to_string(depth)).c_str());
    // The new map is attached to the one made before it, so the chain grows downward from the
    // source.
    level->SetAreaMap(areaMap);
    level = areaMap;
  }
  std::unique_ptr<OrvMgr> copy = ThroughXml(source, scratch, "nested.orvex");
  const std::string text = TestScratch::ReadFile(scratch.Path("nested.orvex"));
  size_t count = 0;
  // The search goes on one character past the last hit, so that it does not find the same tag
  // again.
  for (size_t at = text.find("<AreaMap>"); at != std::string::npos; at = text.find("<AreaMap>", at + 1)) ++count;
  EXPECT_EQ(count, 5u);
  int depth = 0;
  for (OrvMgr* read = copy->GetAreaMap(); read != nullptr; read = read->GetAreaMap()) {
    ++depth;
    // The titles show which ones were kept: level1 to level5, the outer five. The nesting is cut
    // off at the bottom, not at the top.
    EXPECT_EQ(read->GetTitle(), plat::FromUtf8("level" + std::to_string(depth)));
  }
  EXPECT_EQ(depth, 5);
}
