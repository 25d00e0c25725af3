// The SXF symbology a drawing's project is handed with: the built-in
// rendering parameters and display mode found among the program's
// resources, and the title block appended to the project's XML object.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "exchange/cad/sxf_import.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_resources.h"
#include "layers/orv_disp_mode.h"
#include "net/qy_xml_object.h"
#include "platform/plat_file.h"
#include "platform/plat_mem_file.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "sxf_fake_drawing.h"

namespace {

using namespace sxf_make;

class SxfSymbology : public SxfFakeTest {
 protected:
  // A drawing of one line, read; its project handed over.
  std::unique_ptr<OrvMgr> ReadProject() {
    fake.Table(kSxfTableLayers, 1, Layer("L", 1));
    fake.Assembly(kSxfAssemblySheet, 3, Sheet("S", 3, 1, 0, 0));
    fake.Feature("LINE", 31, Line(1, 1, 1, 1, 0, 0, 10, 10));
    reader.SetErrorPassDefault(1);
    if (reader.Read(plat::FromUtf8(drawing), u"", nullptr) != 1) return nullptr;
    return std::unique_ptr<OrvMgr>(reader.BuildProject(0));
  }
  SxfImport reader;
};

TEST_F(SxfSymbology, TheBuiltInDisplayModeAndRenderingParametersReachTheProject) {
  std::unique_ptr<OrvMgr> project = ReadProject();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(reader.BuildProject(0), nullptr) << "the same index a second time";
  EXPECT_EQ(reader.BuildProject(1), nullptr);
  EXPECT_EQ(reader.BuildProject(-1), nullptr);
  // The display mode is the resource's, copied into the project's own.
  OrvDispMode builtIn;
  std::unique_ptr<CFile> file(LoadResourceBlob(u"SXF_DISPMODE", u"ORVDISPMODE", nullptr));
  ASSERT_NE(file, nullptr);
  int code = 0;
  ASSERT_TRUE(builtIn.LoadBinary(file.get(), &code, nullptr));
  EXPECT_EQ(std::memcmp(project->GetDispMode()->GetSwitches().bytes, builtIn.GetSwitches().bytes,
                        OrvDispModeSwitches::kSize),
            0);
  EXPECT_EQ(project->GetDispMode()->GetSwitches().Get(kDmBkPicture), 1) << "background pictures are drawn";
  ASSERT_EQ(project->GetRenderParamsCount(), 1);
  RenderParams* set = project->GetRenderParamsAt(0);
  EXPECT_EQ(set->GetTitle(), u"SXF") << "the kind title of the drawing's layers";
  ASSERT_NE(set->FindPolBrush(23, 1, nullptr), nullptr) << "the brush of crossed diagonal hatches";
  EXPECT_EQ(set->FindPolBrush(23, 1, nullptr)->Color, 0x0000FFu);
  EXPECT_EQ(set->FindPolBrush(11, 1, nullptr)->Color, 0xC0DCC0u);
}

TEST_F(SxfSymbology, ResourcesAreLookedUpOnlyAmongTheProgramsOwn) {
  EXPECT_EQ(LoadResourceBlob(u"SXF_DISPMODE", u"ORVDISPMODE", fake.Handle()), nullptr)
      << "a library module carries no resources";
  EXPECT_EQ(LoadResourceBlob(u"NO_SUCH", u"ORVDISPMODE", nullptr), nullptr);
  std::unique_ptr<CFile> blob(LoadResourceBlob(u"SXF_RENDER", u"RenderParams", nullptr));
  ASSERT_NE(blob, nullptr);
  char head[8] = {};
  blob->Read(head, 7);
  EXPECT_EQ(std::string(head), "# SXF_R") << "the bytes of the resource file";

  // Without the program's resources the project keeps what it was made with.
  QyResources::SetMainFolder(scratch.Wide("empty/"));
  std::unique_ptr<OrvMgr> project = ReadProject();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->GetRenderParamsCount(), 0);
  OrvDispMode fresh;
  EXPECT_EQ(std::memcmp(project->GetDispMode()->GetSwitches().bytes, fresh.GetSwitches().bytes,
                        OrvDispModeSwitches::kSize),
            0);
}

TEST_F(SxfSymbology, ASetInBlockFileFormIsReadAsStored) {
  // The program's set written in block-file form to a resource folder of its own.
  RenderParams* builtIn = reader.library.LoadRenderParams();
  ASSERT_NE(builtIn, nullptr);
  builtIn->SetTitle(u"SXF");
  CMemFile memory;
  int code = 0;
  ASSERT_TRUE(builtIn->SaveBinary(&memory, &code, nullptr));
  const size_t size = static_cast<size_t>(memory.GetLength());
  uint8_t* bytes = memory.Detach();
  scratch.Write("binary/RenderParams/SXF_RENDER", std::string(reinterpret_cast<char*>(bytes), size));
  free(bytes);
  QyResources::SetMainFolder(scratch.Wide("binary/"));
  std::unique_ptr<RenderParams> loaded(reader.library.LoadRenderParams());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetTitle(), u"SXF");
  EXPECT_EQ(loaded->ArcPens().size(), builtIn->ArcPens().size());
  ASSERT_NE(loaded->FindPolBrush(25, 1, nullptr), nullptr);
  delete builtIn;
}

TEST_F(SxfSymbology, TheTitleBlockIsAppendedAfterTheProjectsOwnNodes) {
  SxfImport r;
  r.library.generation = 3;
  const std::string name = QyWideToMultiByteStr(u"工事", 932);
  std::memcpy(r.drawingAttributes + 257, name.data(), name.size());
  const int32_t day = 17;
  std::memcpy(r.drawingAttributes + 1808, &day, 4);
  OrvMgr project;
  project.SetXmlObject(new QyXmlObject(u"project"));
  project.GetXmlObject()->AddChild(new QyXmlObject(u"first", u"1"));
  project.GetXmlObject()->AddChild(new QyXmlObject(u"second", u"2"));
  r.StoreDrawingAttributes(&project);
  QyXmlObject* root = project.GetXmlObject();
  ASSERT_EQ(root->GetChildCount(), 3);
  EXPECT_EQ(root->GetChild(0)->GetName(), u"first");
  EXPECT_EQ(root->GetChild(1)->GetName(), u"second");
  const QyXmlObject* sxf = root->GetChild(2);
  EXPECT_EQ(sxf->GetName(), u"SXF");
  const char16_t* names[] = {u"事業名",     u"工事名",     u"契約区分",   u"図面名",     u"図面番号",   u"図面種別",
                             u"尺度",       u"図面作成年", u"図面作成月", u"図面作成日", u"受注会社名", u"発注事業者名"};
  ASSERT_EQ(sxf->GetChildCount(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(sxf->GetChild(i)->GetName(), names[i]) << i;
  EXPECT_EQ(sxf->GetChild(1)->GetData(), u"工事");
  EXPECT_EQ(sxf->GetChild(7)->GetData(), u"0");
  EXPECT_EQ(sxf->GetChild(9)->GetData(), u"17");

  // An empty block with a second-generation library adds nothing.
  SxfImport older;
  older.library.generation = 2;
  older.StoreDrawingAttributes(&project);
  EXPECT_EQ(root->GetChildCount(), 3);
}

}  // namespace
