// The walk: a web-map drawing layer and a changed sketch in the sample
// project; closing the program saves the project, with the sketch beside it
// as KML; the next start finds the drawing layer as it was, and saving it
// again writes the same KML.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>

#include "acceptance_walk.h"
#include "foundation/qy_mem_file.h"
#include "project/orv_mgr.h"
#include "shapes/cj_shape.h"
#include "shapes/zq_shape.h"

namespace acceptance_walk {
namespace {

std::string KmlOf(CJShape& drawing) {
  QyMemFile memory;
  drawing.SaveBinary(&memory, nullptr, nullptr);
  std::string text(static_cast<size_t>(memory.GetLength()), '\0');
  memory.SeekToBegin();
  memory.Read(text.data(), static_cast<unsigned>(text.size()));
  return text;
}

CJShape* FirstDrawing(CVelunorDlg& dialog) {
  OrvMgr* project = dialog.GetProject();
  return project->GetCJShapeCount() > 0 ? dynamic_cast<CJShape*>(project->GetCJShape(0)) : nullptr;
}

TEST_F(AcceptanceWalk, AWebMapDrawingAndASketchSurviveSavingAndReopening) {
  std::string written;
  RunProgram([&](CVelunorDlg& dialog) {
    OrvMgr* project = dialog.GetProject();
    auto* drawing = new CJShape();
    drawing->SetTitle(u"ウェブ作図");
    auto text = std::make_unique<CJShape::CJText>();
    text->Name = u"立入禁止";
    text->Position = {139.7, 35.6};
    drawing->AddElement(std::move(text));
    auto circle = std::make_unique<CJShape::CJCircle>();
    circle->SetCentreRadius({139.71, 35.61}, 120);
    drawing->AddElement(std::move(circle));
    project->AddCJShape(drawing);
    written = KmlOf(*drawing);
    // A sketch line in the first sketch layer.
    ZQShape* sketch = ZQGetProjectShape(*project, 0);
    if (sketch == nullptr) {
      sketch = new ZQShape();
      project->AddZQShape(sketch);
    }
    auto line = std::make_unique<ZQShape::ZQLine>();
    line->Name = u"境界";
    line->Points = {{139.7, 35.6}, {139.72, 35.62}};
    sketch->AddElement(std::move(line));
    project->SetModified(1);
    dialog.close();  // the program asks, then saves
  });
  const fs::path kml = site / (project.stem().string() + "_shp.kml");
  ASSERT_TRUE(fs::exists(kml));
  EXPECT_EQ(std::system(("xmllint --noout '" + kml.string() + "'").c_str()), 0);
  EXPECT_NE(Output("ogrinfo -ro -al -q '" + kml.string() + "'").find("境界"), std::string::npos);

  for (int run = 0; run < 2; ++run) {
    RunProgram([&](CVelunorDlg& dialog) {
      CJShape* drawing = FirstDrawing(dialog);
      ASSERT_NE(drawing, nullptr) << "start " << run + 2;
      EXPECT_EQ(dialog.GetProject()->GetCJShapeCount(), 1);
      ASSERT_EQ(drawing->GetElementCount(), 2);
      EXPECT_EQ(drawing->GetElement(1)->Name, u"立入禁止");
      EXPECT_EQ(KmlOf(*drawing), written);
      if (run == 0) Shot("drawings_reopened");
      dialog.GetProject()->SetModified(1);
      dialog.close();
    });
  }
}

}  // namespace
}  // namespace acceptance_walk
