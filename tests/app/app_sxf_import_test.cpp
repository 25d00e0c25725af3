// An SXF drawing read into an existing project: its layers merged by title
// or added, and the drawing's own line types in the project's symbology.
#include <gtest/gtest.h>

#include <memory>

#include "app/app_sxf_import.h"
#include "foundation/qy_codepage.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "../exchange/cad/sxf_fake_drawing.h"

namespace {

using namespace sxf_make;

// Builds on the fake SXF library of the base fixture, so each test decides what the drawing holds
// before the import reads it.
class AppSxfImport : public SxfFakeTest {
 protected:
  // Puts one line on each of two layers. The line on the first layer carries 30, the code under
  // which MY_LINE is entered in the line type table.
  void FeedDrawing() {
    // The title goes in as code page 932 bytes, so it matches the project's UTF-16 title only once
    // the import has decoded it.
    fake.Table(kSxfTableLayers, 1, Layer(QyWideToMultiByteStr(u"道路", 932), 1));
    fake.Table(kSxfTableLayers, 2, Layer("NEW", 1));
    fake.Table(kSxfTableUserLineTypes, 30, LineType("MY_LINE", {2.0, 0.5, 0.5, 0.5}));
    fake.Assembly(kSxfAssemblySheet, 1, Sheet("S", 3, 1, 0, 0));
    fake.Feature("LINE", 11, Line(1, 2, 30, 3, 10, 20, 30, 40));
    fake.Feature("LINE", 12, Line(2, 2, 1, 3, 0, 0, 5, 5));
  }
};

TEST_F(AppSxfImport, LayersAndTheDrawingsLineTypesReachTheProject) {
  FeedDrawing();
  std::unique_ptr<OrvMgr> target(OrvNewProject());
  auto* road = new OrvLayer();
  road->SetTitle(u"道路");
  road->Block().Type = kCoordPaper;
  road->Block().PaperScaleDenomi = 1000;
  road->Block().PaperResolution = road->Block().PaperResolutionY = 1e5;
  road->Recompute();
  const _FPOINT ends[2] = {_FPOINT(0, 0), _FPOINT(1, 1)};
  // One arc is here beforehand, so the count of 2 after the import is this arc plus the drawing's
  // one line on that layer.
  road->AddArc(ends, 2, 0, 0);
  target->AddLayer(road);
  // Counted with the road layer already added, so the one extra layer expected later can only be
  // NEW.
  const int before = target->GetLayerCount();

  std::u16string message;
  ASSERT_EQ(AppImportSxfDrawing(target.get(), plat::FromUtf8(drawing), &message), 1) << std::string(message.begin(), message.end());
  EXPECT_EQ(target->GetLayerCount(), before + 1) << "道路 is merged, NEW is added";
  // Read through the pointer kept from before the import: the merge has to add to this very layer
  // object, not put another in its place.
  EXPECT_EQ(road->GetCount(kOrvKindArc, 0), 2);
  ASSERT_NE(target->FindLayerInFolders(u"NEW"), nullptr);
  EXPECT_EQ(target->FindLayerInFolders(u"NEW")->GetCount(kOrvKindArc, 0), 1);

  const ArcPen* mine = nullptr;
  for (int i = 0; i < target->GetRenderParamsCount(); ++i)
    for (const auto& entry : target->GetRenderParamsAt(i)->ArcPens())
      if (entry.Rec.Range0 == 30) mine = &entry.Rec;
  ASSERT_NE(mine, nullptr) << "the user-defined line type reaches the final project";
  EXPECT_EQ(std::u16string(mine->Caption), u"MY_LINE");
  // One dash entry for each of the four pitches 2.0, 0.5, 0.5, 0.5.
  EXPECT_EQ(mine->DashCount, 4);
}

// FeedDrawing is not called, so the first import finds a drawing without content. The second runs
// after the library folder setting is cleared and must give a different message.
TEST_F(AppSxfImport, WithoutALibraryOrASheetTheUserIsTold) {
  std::unique_ptr<OrvMgr> target(OrvNewProject());
  std::u16string message;
  EXPECT_EQ(AppImportSxfDrawing(target.get(), plat::FromUtf8(drawing), &message), 0);
  EXPECT_EQ(message, u"SxfImport: " + plat::FromUtf8(drawing) + u"　有効なデータがありませんでした");
  QyWriteProfileString(u"SxfImport", u"LibraryFolder", u"");
  EXPECT_EQ(AppImportSxfDrawing(target.get(), plat::FromUtf8(drawing), &message), 0);
  EXPECT_EQ(message, u"SxfImport: " + plat::FromUtf8(drawing) + u" 失敗しました");
  EXPECT_EQ(target->GetLayerCount(), 0);
}

}  // namespace
