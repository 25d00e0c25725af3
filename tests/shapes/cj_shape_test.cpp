// The web-map drawing layer: its elements, byte form, bounds and moves, and
// its KML, which xmllint accepts, ogrinfo lists, and which reads back and
// writes again to the same bytes.
#include "shapes/cj_shape.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_utf8.h"
#include "project/orv_sketch_codec.h"
#include "sketch_fixture.h"

namespace {

std::string KmlOf(CJShape& shape) {
  QyMemFile memory;
  EXPECT_EQ(shape.SaveBinary(&memory, nullptr, nullptr), 1);
  std::string text(static_cast<size_t>(memory.GetLength()), '\0');
  memory.SeekToBegin();
  memory.Read(text.data(), static_cast<unsigned>(text.size()));
  return text;
}

// A layer of every kind, with fields away from the defaults.
void Fill(CJShape& shape) {
  shape.SetTitle(u"ウェブ作図");
  shape.SetMemo(u"現地確認");
  shape.SetStatus(1);
  for (double scale : {1.0, 1.0, 2.0}) {
    auto p = std::make_unique<CJShape::CJPoint>();
    p->Href = u"http://example.com/icon.png";
    p->Scale = scale;
    p->Position = {139.1, 35.1, scale == 2.0 ? 12.34 : 0.0};
    p->Name = u"印";
    shape.AddElement(std::move(p));
  }
  auto t = std::make_unique<CJShape::CJText>();
  t->Name = u"注記 <A&B>";
  t->Position = {139.2, 35.2};
  t->BkColor = 0xff112233u;
  t->TFlag = 1;
  t->Valid = 2;
  shape.AddElement(std::move(t));
  auto l = std::make_unique<CJShape::CJLine>();
  l->Points = {{139.3, 35.3}, {139.31, 35.31}};
  l->LineStyle = 3, l->Width = 2.5;
  l->Attrs = u"{\"k\":\"v\"}";
  shape.AddElement(std::move(l));
  auto g = std::make_unique<CJShape::CJPolygon>();
  g->Points = {{139.4, 35.4}, {139.41, 35.4}, {139.41, 35.41}};
  g->Width = 1, g->FillStyle = 3, g->CFlag = 7, g->CFlag2 = 9;
  shape.AddElement(std::move(g));
  auto c = std::make_unique<CJShape::CJCircle>();
  c->Width = 1, c->FillStyle = 3;
  c->SetCentreRadius({139.5, 35.5}, 250.25);
  shape.AddElement(std::move(c));
}

class WebDrawing : public ::testing::Test {
 protected:
  TestScratch dir;
};

TEST_F(WebDrawing, ElementsCloseTheirRingsCountLiveOnesAndMoveCircles) {
  CJShape shape;
  auto open = std::make_unique<CJShape::CJPolygon>();
  open->Points = {{0, 0}, {1, 0}, {1, 1}};
  EXPECT_EQ(shape.AddElement(std::move(open)), 1);
  EXPECT_EQ(static_cast<CJShape::CJPolygon*>(shape.GetElement(1))->Points.size(), 4u);
  auto closed = std::make_unique<CJShape::CJPolygon>();
  closed->Points = {{0, 0}, {1, 0}, {0, 0}};
  shape.AddElement(std::move(closed));
  EXPECT_EQ(static_cast<CJShape::CJPolygon*>(shape.GetElement(2))->Points.size(), 3u);
  shape.GetElement(2)->Valid = 2;
  EXPECT_EQ(shape.GetLiveCount(), 1);
  EXPECT_EQ(shape.GetElementCount(), 2);
  EXPECT_EQ(shape.GetLiveElement(2), nullptr);
  // New polygons are filled without an outline.
  CJShape::CJPolygon fresh;
  EXPECT_EQ(fresh.Width, 0.0);
  EXPECT_EQ(fresh.FillColor, 0x7f00ff80u);
  CJShape::CJCircle circle;
  EXPECT_EQ(circle.SetCentreRadius({139, 35, 5}, 100), 181);
  circle.Offset(0.5, 0.25);
  EXPECT_EQ(circle.Center.x, 139.5);
  EXPECT_EQ(circle.Center.z, 0);
  EXPECT_EQ(circle.Points.size(), 181u);
  EXPECT_NEAR(circle.Points[0].x, 139.5, 1e-12);
  QyDRect box;
  EXPECT_EQ(circle.GetBounds(&box), 181);
  EXPECT_LT(box.y1, 35.25);
  EXPECT_GT(box.y2, 35.25);
}

TEST(WebDrawingHistories, ALayerOwnsAnUndoAndARedoHistoryThatStayEmpty) {
  CJShape layer;
  const CJShape::CJShapeHistory& undo = layer.GetUndoHistory();
  const CJShape::CJShapeHistory& redo = layer.GetRedoHistory();
  EXPECT_EQ(undo.owner, &layer);
  EXPECT_EQ(redo.owner, &layer);
  EXPECT_EQ(undo.kind, 0);
  EXPECT_EQ(redo.kind, 1);
  EXPECT_EQ(undo.partner, &redo);
  EXPECT_EQ(redo.partner, &undo);
  layer.AddElement(std::make_unique<CJShape::CJPoint>());
  EXPECT_TRUE(undo.steps.empty() && undo.groups.empty() && redo.steps.empty() && redo.groups.empty());
}

TEST_F(WebDrawing, TheByteFormKeepsEveryFieldButTheFillStyle) {
  CJShape shape;
  Fill(shape);
  for (int n = 1; n <= shape.GetElementCount(); ++n) {
    std::vector<uint8_t> bytes;
    const CJShape::CJElm& e = *shape.GetElement(n);
    ASSERT_GT(e.SaveToBytes(&bytes), 0);
    std::unique_ptr<CJShape::CJElm> back;
    switch (e.Kind) {
      case CJShape::kPoint: back = std::make_unique<CJShape::CJPoint>(); break;
      case CJShape::kText: back = std::make_unique<CJShape::CJText>(); break;
      case CJShape::kLine: back = std::make_unique<CJShape::CJLine>(); break;
      case CJShape::kPolygon: back = std::make_unique<CJShape::CJPolygon>(); break;
      default: back = std::make_unique<CJShape::CJCircle>(); break;
    }
    ASSERT_EQ(back->LoadFromBytes(bytes), static_cast<int>(bytes.size())) << e.Kind;
    std::vector<uint8_t> again;
    back->SaveToBytes(&again);
    EXPECT_EQ(again, bytes);
    // Cut forms are refused and leave the element as it was.
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
      std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_EQ(back->LoadFromBytes(part), 0) << e.Kind << " " << cut;
    }
  }
  // The point form: 4 x 4 + three texts, then Href, Scale and Position.
  CJShape::CJPoint point;
  point.Href = u"ab";
  std::vector<uint8_t> bytes;
  EXPECT_EQ(point.SaveToBytes(&bytes), 16 + 12 + (4 + 4) + 8 + 24);
  CJShape::CJPolygon polygon;
  polygon.FillStyle = 6;
  polygon.SaveToBytes(&bytes);
  CJShape::CJPolygon target;
  ASSERT_GT(target.LoadFromBytes(bytes), 0);
  EXPECT_EQ(target.FillStyle, 1);
}

TEST_F(WebDrawing, TheKmlPassesXmllintAndOgrinfoAndWritesAgainToTheSameBytes) {
  CJShape shape;
  Fill(shape);
  const std::string text = KmlOf(shape);
  const std::string path = dir.Path("drawing.kml");
  std::ofstream(path, std::ios::binary) << text;
  int status = -1;
  const std::string lint = ShellOutput("xmllint --noout '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;
  // Shared styles: two icons (scales 1 and 2), one polygon style for the
  // polygon and the circle.
  EXPECT_EQ(CountOf(text, "<Style id=\"ICON"), 2u);
  EXPECT_EQ(CountOf(text, "<Style id=\"ICON2_"), 1u);
  EXPECT_EQ(CountOf(text, "<Style id=\"POLY"), 1u);
  EXPECT_NE(text.find("<coordinates>139.1000000000,35.1000000000,12.3</coordinates>"), std::string::npos);
  EXPECT_NE(text.find("&quot;size&quot;:&quot;23,static&quot;"), std::string::npos);  // a text of scale 1
  EXPECT_NE(text.find("<visibility>0</visibility>"), std::string::npos);
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  const std::string listed = ShellOutput("ogrinfo -ro -al -q '" + path + "' 2>/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(CountOf(listed, "OGRFeature("), 7u);
  EXPECT_NE(listed.find("注記 <A&B>"), std::string::npos);
  EXPECT_NE(listed.find("LINESTRING (139.3 35.3,139.31 35.31)"), std::string::npos);

  CJShape back;
  ASSERT_EQ(back.OpenFile(plat::FromUtf8(path), nullptr, nullptr), 1);
  EXPECT_EQ(back.IsModified(), 0);
  ASSERT_EQ(back.GetElementCount(), 7);
  EXPECT_EQ(back.GetTitle(), u"ウェブ作図");
  EXPECT_EQ(back.GetMemo(), u"現地確認");
  EXPECT_EQ(back.GetElement(4)->Valid, 2);
  EXPECT_EQ(back.GetElement(4)->Kind, CJShape::kText);
  const auto* text4 = static_cast<CJShape::CJText*>(back.GetElement(4));
  EXPECT_EQ(text4->BkColor, 0xff112233u);
  EXPECT_EQ(text4->TFlag, 1);
  const auto* line = static_cast<CJShape::CJLine*>(back.GetElement(5));
  EXPECT_EQ(line->LineStyle, 3);
  EXPECT_EQ(line->Attrs, u"{\"k\":\"v\"}");
  const auto* polygon = static_cast<CJShape::CJPolygon*>(back.GetElement(6));
  EXPECT_EQ(polygon->FillStyle, 3);
  EXPECT_EQ(polygon->CFlag, 7);
  EXPECT_EQ(polygon->CFlag2, 9);
  const auto* circle = static_cast<CJShape::CJCircle*>(back.GetElement(7));
  ASSERT_EQ(circle->Kind, CJShape::kCircle);
  EXPECT_EQ(circle->Radius, 250.25);
  EXPECT_EQ(circle->Points.size(), 181u);
  EXPECT_EQ(circle->Center.z, 0);
  EXPECT_EQ(KmlOf(back), text);
  // Reading twice doubles the elements.
  ASSERT_EQ(back.OpenFile(plat::FromUtf8(path), nullptr, nullptr), 1);
  EXPECT_EQ(back.GetElementCount(), 14);
}

TEST_F(WebDrawing, StylesCountOnlyOnceReadAndMissingFilesAnswerZero) {
  const std::string path = dir.Path("late.kml");
  std::ofstream(path, std::ios::binary)
      << "<kml><Document><Folder><Placemark><styleUrl>#s</styleUrl><Point><coordinates>1,2</coordinates></Point>"
         "</Placemark></Folder><Style id=\"s\"><IconStyle><Icon><href>a.png</href></Icon></IconStyle></Style>"
         "<Folder><Placemark><styleUrl>#s</styleUrl><Point><coordinates>3,4</coordinates></Point></Placemark>"
         "<Placemark><Point><coordinates>5,6</coordinates></Point></Placemark></Folder></Document></kml>";
  CJShape shape;
  ASSERT_EQ(shape.OpenFile(plat::FromUtf8(path), nullptr, nullptr), 1);
  ASSERT_EQ(shape.GetElementCount(), 1);
  EXPECT_EQ(static_cast<CJShape::CJPoint*>(shape.GetElement(1))->Href, u"a.png");
  EXPECT_EQ(shape.OpenFile(plat::FromUtf8(dir.Path("none.kml")), nullptr, nullptr), 0);
  const std::vector<uint8_t> bytes = TestScratch::ReadBytes(path);
  // The project's block of the layer, read through the temporary file.
  const OrvSketchCodec codec = CJProjectDrawingCodec();
  CJShape fromBytes;
  EXPECT_EQ(codec.read(&fromBytes, 1, bytes), 1);
  EXPECT_EQ(fromBytes.GetElementCount(), 1);
  EXPECT_EQ(fromBytes.ReadEndedEarly(), 0);
  // A cut block is no drawing: the project then keeps it as it was stored.
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  CJShape fromCut;
  EXPECT_EQ(codec.read(&fromCut, 1, cut), 0);
  EXPECT_EQ(fromCut.ReadEndedEarly(), 1);
  int endedEarly = 0;
  std::ofstream(dir.Path("cut.kml"), std::ios::binary).write(reinterpret_cast<const char*>(cut.data()),
                                                              static_cast<std::streamsize>(cut.size()));
  EXPECT_EQ(fromCut.ReadKmlFile(plat::FromUtf8(dir.Path("cut.kml")), &endedEarly), 1);
  EXPECT_EQ(endedEarly, 1);
}

}  // namespace

namespace {

// The names in the temporary folder that begin with the prefix.
int TempFilesNamed(const std::string& prefix) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(plat::ToUtf8(QyGetTempFolder())))
    count += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

}  // namespace

// A drawing block read from an open file through a temporary file gives the
// layer that was written; a block cut by the end of the file reads nothing;
// neither leaves a temporary file behind.
TEST_F(WebDrawing, ABlockReadThroughATemporaryFileGivesTheLayerAndLeavesNoFile) {
  CJShape source;
  Fill(source);
  const std::string kml = KmlOf(source);
  QyMemFile file;
  file.Write("xyz", 3);
  file.Write(kml.data(), static_cast<unsigned>(kml.size()));
  const int before = TempFilesNamed("cjs");
  file.Seek(3, 0);
  CJShape read;
  ASSERT_EQ(read.CJCopyToTempFile(&file, kml.size(), nullptr, nullptr), 1);
  EXPECT_EQ(KmlOf(read), kml);
  file.Seek(3, 0);
  CJShape cut;
  EXPECT_EQ(cut.CJCopyToTempFile(&file, kml.size() + 1, nullptr, nullptr), 0);
  EXPECT_EQ(cut.GetElementCount(), 0);
  EXPECT_EQ(TempFilesNamed("cjs"), before);
}
