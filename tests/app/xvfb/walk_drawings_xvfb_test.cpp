// The walk: a web-map drawing layer, quick shapes, drawing elements and a
// changed sketch in the sample project; closing the program saves the
// project, with the sketch beside it as KML; the next start finds the
// drawing layer, the quick shapes and the drawing elements as they were, and
// saving again writes the same KML and the same project sections.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>

#include "acceptance_walk.h"
#include "foundation/qy_mem_file.h"
#include "project/orv_mgr.h"
#include "../../support/project_section_image.h"
#include "shapes/cj_shape.h"
#include "shapes/orv_eshape.h"
#include "shapes/orv_qshape.h"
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

std::vector<uint8_t> SectionImage(const fs::path& path, int section) {
  return ProjectSectionImage(path.u16string(), section);
}

// A quick line with a measuring memo and a text; a drawing polygon and text.
void AddShapes(OrvMgr& project) {
  auto* quick = dynamic_cast<OrvQShape*>(project.GetQShape());
  ASSERT_NE(quick, nullptr);
  auto line = std::make_unique<QShapeV>();
  line->Type = QShapeElm::kArrow;
  line->Points = {{0, 0}, {30, 40}};
  line->Memo.Text = u"延長 @$LEN$ m";
  quick->InsertElement(1, std::move(line));
  auto text = std::make_unique<QShapeT>();
  text->Type = QShapeElm::kTextDefault;
  text->Text = u"注意";
  quick->InsertElement(2, std::move(text));
  auto* drawing = dynamic_cast<OrvEShape*>(project.GetEShape());
  ASSERT_NE(drawing, nullptr);
  auto area = std::make_unique<OrvEShapeElmArea>();
  area->Points = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
  area->SetKey(u"名称", u"資材置場", 2);
  drawing->AddElement(std::move(area));
  auto label = std::make_unique<OrvEShapeText>();
  label->Position = {5, 5};
  label->String = u"資材置場";
  drawing->AddElement(std::move(label));
  drawing->SetModified(1);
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
    AddShapes(*project);
    project->SetModified(1);
    dialog.close();  // the program asks, then saves
  });
  const fs::path kml = site / (project.stem().string() + "_shp.kml");
  ASSERT_TRUE(fs::exists(kml));
  EXPECT_EQ(std::system(("xmllint --noout '" + kml.string() + "'").c_str()), 0);
  EXPECT_NE(Output("ogrinfo -ro -al -q '" + kml.string() + "'").find("境界"), std::string::npos);

  std::vector<uint8_t> quickSection, drawingSection;
  for (int run = 0; run < 2; ++run) {
    if (run == 1) {
      quickSection = SectionImage(project, kOrvSectionQShape);
      drawingSection = SectionImage(project, kOrvSectionEShape);
      EXPECT_GT(quickSection.size(), 64u);
      EXPECT_GT(drawingSection.size(), 64u);
    }
    RunProgram([&](CVelunorDlg& dialog) {
      CJShape* drawing = FirstDrawing(dialog);
      ASSERT_NE(drawing, nullptr) << "start " << run + 2;
      EXPECT_EQ(dialog.GetProject()->GetCJShapeCount(), 1);
      ASSERT_EQ(drawing->GetElementCount(), 2);
      EXPECT_EQ(drawing->GetElement(1)->Name, u"立入禁止");
      EXPECT_EQ(KmlOf(*drawing), written);
      auto* quick = dynamic_cast<OrvQShape*>(dialog.GetProject()->GetQShape());
      ASSERT_NE(quick, nullptr);
      ASSERT_EQ(quick->GetCount(), 2);
      const std::u16string memo = quick->ExpandMemo(1);
      EXPECT_EQ(memo.substr(0, 3), u"延長 ");
      EXPECT_EQ(memo.substr(memo.size() - 2), u" m");
      EXPECT_EQ(memo.find(u"@$"), std::u16string::npos);
      auto* shapes = dynamic_cast<OrvEShape*>(dialog.GetProject()->GetEShape());
      ASSERT_NE(shapes, nullptr);
      ASSERT_EQ(shapes->GetElementCount(), 2);
      EXPECT_EQ(static_cast<OrvEShapeText*>(shapes->GetElement(2))->String, u"資材置場");
      if (run == 0) Shot("drawings_reopened");
      dialog.GetProject()->SetModified(1);
      dialog.close();
    });
  }
  // The second save of the reopened project writes both sections unchanged.
  EXPECT_EQ(SectionImage(project, kOrvSectionQShape), quickSection);
  EXPECT_EQ(SectionImage(project, kOrvSectionEShape), drawingSection);
}

}  // namespace
}  // namespace acceptance_walk
