// The reader's frame, tables and entities on small drawings written group by
// group: values read whole and decoded, names without case, line types,
// layer definitions, texts, polylines and meshes, groups, hatch layers and
// the hand-over of the project.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dxf_drawing_text.h"
#include "dxf_test_support.h"
#include "exchange/cad/dxf_line_reader.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_progress.h"
#include "platform/plat_file.h"
#include "render/symbology/symbol_records.h"

namespace {

struct Read {
  TestScratch scratch;
  std::unique_ptr<DxfImport> reader = std::make_unique<DxfImport>();
  std::unique_ptr<OrvMgr> project;
  int result = 0, code = 0;

  explicit Read(const DxfText& drawing, int hatchLayer = 0, const std::function<void(DxfImport&)>& configure = nullptr) {
    const std::string path = scratch.Path("d.dxf");
    drawing.Write(path);
    reader->SetCoordinateSystem(0, 9, 2, 1000.0);
    reader->SetScale(1.0, 1.0);
    reader->hatchLayerFlag = hatchLayer;
    reader->ankFontSizeFlag = 1;
    if (configure) configure(*reader);
    result = reader->Read(plat::FromUtf8(path), &code, nullptr);
    if (result) project.reset(reader->BuildProject(0, nullptr));
  }
  OrvLayer* Layer(const char16_t* title) const {
    for (int i = 0; project && i < project->GetLayerCount(); ++i)
      if (project->GetLayer(i, 1)->GetTitle() == title) return project->GetLayer(i, 1);
    return nullptr;
  }
};

std::u16string CellText(OrvLayer* layer, int kind, const char16_t* field, int record) {
  OrvDb* table = layer->GetKindDb(kind);
  char16_t text[1100] = {};
  table->GetCellText(table->FindField(field), record, text, 1100, 0);
  return text;
}
double CellDouble(OrvLayer* layer, int kind, const char16_t* field, int record) {
  OrvDb* table = layer->GetKindDb(kind);
  return table->GetCellDouble(table->FindField(field), record, 0);
}
int CellInt(OrvLayer* layer, int kind, const char16_t* field, int record) {
  OrvDb* table = layer->GetKindDb(kind);
  return table->GetCellInt(table->FindField(field), record, 0);
}

DxfText Entities(const std::function<void(DxfText&)>& body, const std::function<void(DxfText&)>& tables = nullptr) {
  DxfText d;
  if (tables) {
    d.Section("TABLES");
    tables(d);
    d.EndSection();
  }
  d.Section("ENTITIES");
  body(d);
  return d.EndSection().Eof();
}

TEST(DxfReader, GroupValuesAreCleanedDecodedAndReadWhole) {
  const std::string longValue(5000, 'x');
  Read r(Entities([&](DxfText& d) {
    d.G(0, "TEXT").G(8, "T").G(10, 1.0).G(20, 2.0).G(40, 1.0).G(1, "A\tB \\U+3042 \\u+3042");
    d.G(0, "LINE").G(8, "T").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 1.0).G(1000, longValue).G(1000, "end");
    d.G(0, "line").G(8, "t").G(10, 5.0).G(20, 5.0).G(11, 6.0).G(21, 6.0);
  }));
  ASSERT_EQ(r.result, 1);
  OrvLayer* layer = r.Layer(u"T");
  ASSERT_TRUE(layer);
  EXPECT_EQ(CellText(layer, 4, u"Text", 1), u"AB \u3042 \\u+3042");
  // The long extended-data value did not break the pairing of codes and
  // values: both lines (named in any case, on T and t) are there.
  EXPECT_EQ(layer->GetCount(1, 0), 2);
}

TEST(DxfReader, FilesThatGiveNothingFail) {
  TestScratch scratch;
  DxfImport reader;
  int code = 0;
  EXPECT_EQ(reader.Read(plat::FromUtf8(scratch.Path("missing.dxf")), &code, nullptr), 0);
  EXPECT_EQ(code, kDxfErrorOpen);
  std::ofstream(scratch.Path("prose.dxf")) << "This is not a drawing.\nIt has lines.\n";
  EXPECT_EQ(reader.Read(plat::FromUtf8(scratch.Path("prose.dxf")), &code, nullptr), 0);
  EXPECT_EQ(code, kDxfErrorNoData);
}

// A drawing read from its file a piece at a time gives the lines of the
// whole bytes split at every LF (a CR before it dropped), with lines far
// longer than a piece, lines across the pieces' edges and no last line end;
// a UTF-8 mark is passed over and a UTF-16 drawing reads as its UTF-8 text.
TEST(DxfLineReaderTest, AFileReadInPiecesGivesTheLinesOfItsWholeBytes) {
  TestScratch scratch;
  std::string text;
  for (int i = 0; text.size() < (size_t{5} << 20); ++i) {
    text += std::to_string(i % 1000) + (i % 3 ? "\r\n" : "\n");
    if (i % 50000 == 7) text += std::string(1500000 + i, 'x') + "\n";
    text += "value " + std::to_string(i) + std::string(i % 37, ' ') + "\n";
  }
  text += "last line without an end";
  // The lines of the whole text, split here.
  const auto split = [](const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
      size_t lf = bytes.find('\n', at);
      const size_t end = lf == std::string::npos ? bytes.size() : lf;
      std::string line = bytes.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      at = lf == std::string::npos ? bytes.size() : lf + 1;
    }
    return lines;
  };
  std::string utf16;
  utf16 += "\xFF\xFE";
  for (const char c : text.substr(0, 200000)) utf16 += std::string{c, '\0'};
  const struct {
    const char* what;
    std::string bytes, text;
  } cases[] = {{"plain", text, text}, {"UTF-8 mark", "\xEF\xBB\xBF" + text, text},
               {"UTF-16 mark", utf16, text.substr(0, 200000)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = scratch.Path("lines.dxf");
    std::ofstream(path, std::ios::binary) << c.bytes;
    DxfLineReader reader(std::unique_ptr<CFile>(QyOpenMemFile(plat::FromUtf8(path))));
    EXPECT_EQ(reader.GetLength(), c.bytes.size());
    const std::vector<std::string> want = split(c.text);
    size_t n = 0, differing = 0;
    for (std::string_view line; reader.ReadRawLine(line); ++n)
      if ((n >= want.size() || line != want[n]) && ++differing <= 3) ADD_FAILURE() << "line " << n;
    EXPECT_EQ(n, want.size());
    EXPECT_FALSE(reader.ReadFailed());
  }
}

TEST(DxfReader, AFileThatStopsBeforeItsStatedLengthIsAReadFailure) {
  // A kernel attribute file states a length of a page but yields a few
  // bytes: the read stops in mid-file, as on a failing disk or a vanished
  // share, and must not pass for a whole drawing.
  const char* path = "/sys/devices/system/cpu/online";
  struct stat info {};
  if (::stat(path, &info) != 0 || info.st_size <= 64) GTEST_SKIP() << "no short-reading attribute file";
  DxfImport reader;
  int code = 0;
  EXPECT_EQ(reader.Read(plat::FromUtf8(path), &code, nullptr), 0);
  EXPECT_EQ(code, kDxfErrorReadFailed);
  EXPECT_EQ(reader.BuildProject(0, nullptr), nullptr);
}

// Asks to stop at its first report.
class StopAtOnce : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t total) override {
    reports.emplace_back(done, total);
    return 1;
  }
  std::vector<std::pair<int64_t, int64_t>> reports;
};

TEST(DxfReader, ACancelFromTheProgressObjectLeavesNoProject) {
  TestScratch scratch;
  DxfText d;
  d.Section("ENTITIES");
  for (int i = 0; i < 3000; ++i) d.Line("L", i, 0, i, 1);
  d.EndSection().Eof();
  d.Write(scratch.Path("many.dxf"));
  DxfImport reader;
  StopAtOnce progress;
  int code = 0;
  EXPECT_EQ(reader.Read(plat::FromUtf8(scratch.Path("many.dxf")), &code, &progress), 0);
  EXPECT_EQ(code, kDxfErrorCancelled);
  ASSERT_EQ(progress.reports.size(), 1u);
  EXPECT_EQ(progress.reports[0].second, static_cast<int64_t>(d.Text().size()));
  EXPECT_EQ(reader.BuildProject(0, nullptr), nullptr);
}

TEST(DxfReader, LayerDefinitionsAndLineTypes) {
  Read r(Entities(
      [](DxfText& d) {
        d.G(0, "LINE").G(8, "Wall").G(6, "DASHED").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0);
        d.G(0, "LINE").G(8, "WALL").G(6, "dividex2").G(10, 0.0).G(20, 1.0).G(11, 1.0).G(21, 1.0);
        d.G(0, "LINE").G(8, "OFF").G(6, "MINE").G(370, "25").G(10, 0.0).G(20, 2.0).G(11, 1.0).G(21, 2.0);
        d.G(0, "LINE").G(8, "OFF").G(10, 0.0).G(20, 3.0).G(11, 1.0).G(21, 3.0);
        d.G(0, "LINE").G(8, "Wall").G(10, 0.0).G(20, 0.0).G(11, 0.0).G(21, 0.0);  // collapses
      },
      [](DxfText& d) {
        d.G(0, "TABLE").G(2, "LTYPE");
        d.G(0, "LTYPE").G(2, "BYLAYER").G(0, "LTYPE").G(2, "mine").G(49, 2.0).G(49, -1.0);
        d.G(0, "LTYPE").G(2, "MINE").G(49, 9.0);
        d.G(0, "ENDTAB").G(0, "TABLE").G(2, "LAYER");
        d.G(0, "LAYER").G(2, "wall").G(62, "1").G(370, "-3");
        d.G(0, "LAYER").G(2, "OFF").G(62, "-3").G(6, "MINE").G(370, "50");
        d.G(0, "ENDTAB");
      }));
  ASSERT_EQ(r.result, 1);
  OrvLayer* wall = r.Layer(u"wall");  // titled by its definition
  ASSERT_TRUE(wall);
  EXPECT_EQ(r.project->GetLayerCount(), 2);
  EXPECT_EQ(wall->GetCount(1, 0), 2);
  EXPECT_EQ(CellInt(wall, 1, u"PenStyle", 1), 1);
  EXPECT_EQ(CellInt(wall, 1, u"PenStyle", 2), 24);
  EXPECT_EQ(CellInt(wall, 1, u"Color", 1), 0x0000FF);   // by layer: red
  EXPECT_DOUBLE_EQ(CellDouble(wall, 1, u"Width", 1), 0.25);  // the by-layer weight
  OrvLayer* off = r.Layer(u"OFF");
  ASSERT_TRUE(off);
  EXPECT_EQ(off->GetStatus(), 0);
  EXPECT_EQ(CellInt(off, 1, u"Color", 2), 0x00FF00);
  EXPECT_EQ(CellInt(off, 1, u"PenStyle", 1), 101);
  EXPECT_EQ(CellInt(off, 1, u"PenStyle", 2), 101);
  EXPECT_DOUBLE_EQ(CellDouble(off, 1, u"Width", 1), 0.25);
  EXPECT_DOUBLE_EQ(CellDouble(off, 1, u"Width", 2), 0.5);
  std::vector<ArcPen> pens;
  ASSERT_EQ(r.reader->GetLineTypes(pens), 1);
  EXPECT_EQ(pens[0].Range0, 101);
  EXPECT_EQ(pens[0].Style, 0x10007u);
  EXPECT_EQ(pens[0].DashCount, 2);
  EXPECT_FLOAT_EQ(pens[0].DashStyle[1], 1.0f);
}

TEST(DxfReader, ProjectPensComeFirstAndSingleDashesAreSolid) {
  ArcPen a{}, b{};
  a.Caption[0] = u'A';
  b.Caption[0] = u'B';
  b.Style = 7;
  b.DashCount = 1;
  b.DashStyle[0] = 3;
  DxfImport reader;
  reader.SetLineTypes(101, {a, b});
  EXPECT_EQ(reader.FindLineType(u"b"), 102);
  std::vector<ArcPen> pens;
  ASSERT_EQ(reader.GetLineTypes(pens), 2);
  EXPECT_EQ(pens[1].Range1, 102);
  EXPECT_EQ(pens[1].Style, 0x10000u);
}

TEST(DxfReader, TextsTheirAlignmentSizeAndStyle) {
  Read r(Entities(
      [](DxfText& d) {
        d.G(0, "TEXT").G(8, "T").G(7, "V").G(10, 1.0).G(20, 2.0).G(11, 9.0).G(21, 9.0).G(40, 2.0).G(72, "3").G(1, "abc");
        d.G(0, "TEXT").G(8, "T").G(7, "H").G(10, 3.0).G(20, 4.0).G(40, 2.0).G(1, "a字c");
        d.G(0, "MTEXT").G(8, "T").G(10, 5.0).G(20, 6.0).G(11, 1.0).G(21, 1.0).G(40, 2.0).G(71, "5")
            .G(1, "{\\H2.5;\\S1/2; cm\\PHello}");
        d.G(0, "ATTRIB").G(8, "T").G(10, 7.0).G(20, 8.0).G(40, 1.0).G(70, "1").G(1, "hidden");
      },
      [](DxfText& d) { d.G(0, "TABLE").G(2, "STYLE").G(0, "STYLE").G(2, "V").G(70, "4").G(0, "ENDTAB"); }));
  ASSERT_EQ(r.result, 1);
  OrvLayer* t = r.Layer(u"T");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->GetCount(4, 0), 3);  // the invisible attribute adds nothing
  // An aligned text stands centred on its baseline between its two points.
  const OrvPointRecord* aligned = t->GetPoint(1, 0);
  EXPECT_EQ(aligned->P[0], 5.0);
  EXPECT_EQ(aligned->P[1], 5.5);
  EXPECT_EQ(CellInt(t, 4, u"Align", 1), 1 + 8);
  EXPECT_EQ(CellText(t, 4, u"FontStyle", 1), u"@V");
  EXPECT_EQ(CellText(t, 4, u"FontStyle", 2), u"H");
  EXPECT_EQ(CellText(t, 4, u"Text", 3), u"1/2 cm\\nHello");
  EXPECT_NEAR(CellDouble(t, 4, u"Rotation", 3), 45, 1e-12);
  EXPECT_EQ(CellInt(t, 4, u"Align", 3), 1 + 4);
  // Half-width texts are drawn twice as wide as texts with a full-width character.
  OrvDb* points = t->GetKindDb(4);
  struct Size {
    int32_t length, mode;
    uint8_t zero[8];
    double height, width, spacing;
  };
  const auto* wide = static_cast<const Size*>(points->GetCellString(points->FindField(u"Size"), 1, 0, nullptr));
  const auto* narrow = static_cast<const Size*>(points->GetCellString(points->FindField(u"Size"), 2, 0, nullptr));
  ASSERT_TRUE(wide && narrow);
  // A height of 2 is the height of the capitals: the font's em is 2 / 0.729.
  EXPECT_DOUBLE_EQ(wide->height, 2.0 / kDxfCapHeightPerEm);
  EXPECT_DOUBLE_EQ(wide->width, 2 * narrow->width);
  // The table's own reading of the value: height, width and pitch at 16, 24, 32.
  EXPECT_EQ(CellText(t, 4, u"Size", 1).substr(0, 16), u"2.74348:5.48697:");
}

// An MTEXT without a direction vector stands by its attachment point: the
// default top left hangs the text from the insertion point.
TEST(DxfReader, AnMTextWithoutDirectionKeepsItsAttachmentPoint) {
  struct Case {
    const char* attachment;  // group 71, or null for none
    int align;
  } const cases[] = {{"1", 0}, {"5", 1 + 4}, {"9", 2 + 8}, {"3", 2}, {nullptr, 8}};
  Read r(Entities([&](DxfText& d) {
    double x = 0;
    for (const Case& c : cases) {
      d.G(0, "MTEXT").G(8, "M").G(10, x).G(20, 2.0).G(40, 2.5);
      if (c.attachment) d.G(71, c.attachment);
      d.G(1, "境界\\P杭");
      x += 10;
    }
  }));
  ASSERT_EQ(r.result, 1);
  OrvLayer* m = r.Layer(u"M");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->GetCount(4, 0), static_cast<int>(std::size(cases)));
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    EXPECT_EQ(CellInt(m, 4, u"Align", i + 1), cases[i].align) << i;
    const OrvPointRecord* p = m->GetPoint(i + 1, 0);
    EXPECT_EQ(p->P[0], 10.0 * i) << "placed at its insertion point";
    EXPECT_EQ(p->P[1], 2.0);
  }
}

TEST(DxfReader, PolylinesShapesAndWidths) {
  Read r(Entities([](DxfText& d) {
    d.G(0, "LWPOLYLINE").G(8, "W0").G(90, "2").G(10, 0.0).G(20, 0.0).G(10, 1.0).G(20, 0.0);
    d.G(0, "LWPOLYLINE").G(8, "W5").G(43, 0.5).G(10, 0.0).G(20, 0.0).G(10, 1.0).G(20, 0.0);
    d.G(0, "LWPOLYLINE").G(8, "Z").G(10, 0.0).G(20, 0.0).G(42, 0.0).G(10, 1.0).G(20, 0.0).G(42, 0.0).G(10, 2.0).G(20, 1.0);
    d.G(0, "SOLID").G(8, "S").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0).G(12, 0.0).G(22, 1.0).G(13, 1.0).G(23, 1.0);
    d.G(0, "POLYLINE").G(8, "P").G(66, "1").G(70, "1");
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}})
      d.G(0, "VERTEX").G(10, x).G(20, y);
    d.G(0, "SEQEND");
  }));
  ASSERT_EQ(r.result, 1);
  EXPECT_DOUBLE_EQ(CellDouble(r.Layer(u"W0"), 1, u"Width", 1), 0.0);
  EXPECT_DOUBLE_EQ(CellDouble(r.Layer(u"W5"), 1, u"Width", 1), 0.5);
  const auto seen = DxfSeeProject(r.project.get());
  EXPECT_EQ(seen.at("Z").lines.size(), 1u);  // zero bulges only: one line
  EXPECT_EQ(seen.at("Z").lines[0].size(), 3u);
  const auto& solid = seen.at("S").lines.at(0);
  ASSERT_EQ(solid.size(), 5u);  // A, B, D, C, A
  EXPECT_EQ(solid[2].x, 1.0);
  EXPECT_EQ(solid[2].y, 1.0);
  EXPECT_EQ(seen.at("S").polygons, 1);
  EXPECT_EQ(seen.at("P").lines.at(0).size(), 5u);
}

TEST(DxfReader, PolyfaceMeshLeavesTheLayerDefaultsAlone) {
  Read r(Entities(
      [](DxfText& d) {
        d.G(0, "POLYLINE").G(8, "M").G(62, "1").G(6, "DASHED").G(5, "AB").G(100, "AcDbPolyFaceMesh").G(66, "1")
            .G(70, "64").G(71, "4").G(72, "1");
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {2.0, 2.0}, {0.0, 2.0}})
          d.G(0, "VERTEX").G(10, x).G(20, y).G(70, "192");
        d.G(0, "VERTEX").G(10, 0.0).G(20, 0.0).G(70, "128").G(71, "1").G(72, "2").G(73, "3").G(74, "4");
        d.G(0, "SEQEND");
        d.G(0, "LINE").G(8, "M").G(10, 5.0).G(20, 5.0).G(11, 6.0).G(21, 6.0);
      },
      [](DxfText& d) { d.G(0, "TABLE").G(2, "LAYER").G(0, "LAYER").G(2, "M").G(62, "5").G(0, "ENDTAB"); }));
  ASSERT_EQ(r.result, 1);
  OrvLayer* m = r.Layer(u"M");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetCount(3, 0), 1);
  EXPECT_EQ(CellInt(m, 1, u"Color", 1), 0x0000FF);
  EXPECT_EQ(CellInt(m, 1, u"PenStyle", 1), 1);
  // The line drawn by layer after the mesh takes the layer's own colour and
  // line type, not the mesh's.
  EXPECT_EQ(CellInt(m, 1, u"Color", 2), 0xFF0000);
  EXPECT_EQ(CellInt(m, 1, u"PenStyle", 2), 0);
  EXPECT_EQ(CellInt(m, 1, u"Color", 0), 0xFF0000);
}

TEST(DxfReader, HatchLayerIsMadeEmpty) {
  Read r(Entities([](DxfText& d) {
           d.Line("A", 50, 50, 60, 60);
           for (int k = 0; k < 2; ++k) {
             d.G(0, "HATCH").G(8, "A").G(91, "1").G(92, "2").G(72, "1").G(73, "1").G(93, "4");
             for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}})
               d.G(10, x + 3 * k).G(20, y);
             d.G(97, "0");
           }
         }),
         1);
  ASSERT_EQ(r.result, 1);
  OrvLayer* hatch = r.Layer(u"AHT");
  ASSERT_TRUE(hatch);
  EXPECT_EQ(hatch->GetCount(3, 0), 2);
  EXPECT_EQ(hatch->GetCount(1, 0), 2);  // the two rings, not the line of A
  EXPECT_EQ(r.Layer(u"A")->GetCount(1, 0), 1);
}

// A hatch bounded by line edges: each boundary path's arcs close an area,
// which becomes a polygon with the hatch's own colour; the inner path's
// square nests as an island of the outer one, and the area left between
// them is the area GDAL gives the hatch.
TEST(DxfReader, HatchEdgePathsBecomePolygonsWithTheirIsland) {
  auto square = [](DxfText& d, double x0, double y0, double side) {
    const double xs[5] = {x0, x0 + side, x0 + side, x0, x0}, ys[5] = {y0, y0, y0 + side, y0 + side, y0};
    d.G(92, "1").G(93, "4");
    for (int i = 0; i < 4; ++i) d.G(72, "1").G(10, xs[i]).G(20, ys[i]).G(11, xs[i + 1]).G(21, ys[i + 1]);
    d.G(97, "0");
  };
  const DxfText drawing = Entities([&](DxfText& d) {
    d.G(0, "HATCH").G(5, "2F").G(8, "H").G(62, "3").G(10, 0.0).G(20, 0.0).G(2, "SOLID").G(70, "1").G(71, "0");
    d.G(91, "2");
    square(d, 100, 200, 10);
    square(d, 103, 203, 4);
    d.G(75, "0").G(76, "1").G(98, "0");
  });
  Read r(drawing);
  ASSERT_EQ(r.result, 1);
  OrvLayer* layer = r.Layer(u"H");
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 0), 8);
  ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 0), 2);
  // The first path's square and, inside it, the second's.
  const OrvPolygonRecord* outer = layer->GetPolygon(1, 0);
  const OrvPolygonRecord* inner = layer->GetPolygon(2, 0);
  ASSERT_TRUE(outer && inner);
  EXPECT_EQ(outer->BoundaryCount, 4);
  EXPECT_EQ(inner->BoundaryCount, 4);
  EXPECT_EQ(inner->PAR, 1);
  ASSERT_EQ(outer->ChildCount, 1);
  EXPECT_EQ(outer->PCH[0], 2);
  EXPECT_EQ(layer->FindPolygonAt(_FPOINT(101, 201), 0, 0), 1);
  EXPECT_EQ(layer->FindPolygonAt(_FPOINT(105, 205), 0, 0), 2);
  EXPECT_EQ(layer->FindPolygonAt(_FPOINT(111, 205), 0, 0), 0);
  EXPECT_NEAR(layer->GetPolygonArea(2, 1, 0), 16, 1e-9);
  // Each polygon takes the record of its path's first arc.
  for (int polygon : {1, 2}) {
    EXPECT_EQ(CellInt(layer, kOrvKindPolygon, u"Color", polygon), CellInt(layer, kOrvKindArc, u"Color", 1)) << polygon;
  }
  EXPECT_NE(CellInt(layer, kOrvKindPolygon, u"Color", 1), CellInt(layer, kOrvKindPolygon, u"Color", 0));
  if (!OgrAvailable()) return;
  const std::string path = r.scratch.Path("d.dxf");
  const std::string area = RunCommand("ogrinfo -ro -q -sql \"SELECT OGR_GEOM_AREA AS a FROM entities WHERE Layer = 'H'\" '" +
                                      path + "' | sed -n 's/^ *a (Real) = //p'");
  ASSERT_FALSE(area.empty()) << "ogrinfo gave no area";
  EXPECT_NEAR(layer->GetPolygonArea(1, 1, 0), std::stod(area), 1e-9);
  EXPECT_NEAR(std::stod(area), 84, 1e-9);
}

// A polyline boundary path's bulges are arcs of the area, as GDAL reads
// them: a square whose top side is a half circle (bulge -1).
TEST(DxfReader, AHatchPolylinePathTakesItsBulgesAsArcs) {
  const DxfText drawing = Entities([&](DxfText& d) {
    d.G(0, "HATCH").G(5, "3A").G(8, "B").G(62, "5").G(10, 0.0).G(20, 0.0).G(2, "SOLID").G(70, "1").G(71, "0");
    d.G(91, "1").G(92, "2").G(72, "1").G(73, "1").G(93, "4");
    d.G(10, 0.0).G(20, 0.0).G(42, 0.0);
    d.G(10, 10.0).G(20, 0.0).G(42, 0.0);
    d.G(10, 10.0).G(20, 10.0).G(42, -1.0);
    d.G(10, 0.0).G(20, 10.0).G(42, 0.0);
    d.G(97, "0").G(75, "0").G(76, "1").G(98, "0");
  });
  Read r(drawing);
  ASSERT_EQ(r.result, 1);
  OrvLayer* layer = r.Layer(u"B");
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 0), 1);
  const double ours = layer->GetPolygonArea(1, 1, 0);
  EXPECT_GT(std::fabs(ours - 100), 30) << "the bulge was drawn as a straight side";
  if (!OgrAvailable()) return;
  const std::string area = RunCommand("ogrinfo -ro -q -sql \"SELECT OGR_GEOM_AREA AS a FROM entities WHERE Layer = 'B'\" '" +
                                      r.scratch.Path("d.dxf") + "' | sed -n 's/^ *a (Real) = //p'");
  ASSERT_FALSE(area.empty()) << "ogrinfo gave no area";
  EXPECT_NEAR(ours, std::stod(area), 0.005 * std::stod(area));
}

TEST(DxfReader, GroupsNameTheirMembers) {
  DxfText d;
  d.Section("ENTITIES");
  d.G(0, "LINE").G(5, "1A").G(8, "L").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0);
  d.G(0, "LINE").G(5, "1B").G(8, "L").G(10, 0.0).G(20, 1.0).G(11, 1.0).G(21, 1.0);
  d.EndSection().Section("OBJECTS");
  d.G(0, "DICTIONARY").G(3, "walls").G(350, "G1").G(3, "*A1").G(350, "G2");
  d.G(0, "GROUP").G(5, "G1").G(340, "1A").G(340, "1b");
  d.G(0, "GROUP").G(5, "G2").G(340, "1A");
  d.EndSection().Eof();
  Read r(d);
  ASSERT_EQ(r.result, 1);
  OrvLayer* l = r.Layer(u"L");
  EXPECT_EQ(CellText(l, 1, u"Group", 1), u"walls");
  EXPECT_EQ(CellText(l, 1, u"Group", 2), u"walls");
  EXPECT_EQ(l->GetKindDb(1)->FindField(u"Handle"), -1);
}

TEST(DxfReader, AnOffsetMovesEveryLayerWithItsCurvesAndFrame) {
  const DxfText drawing = Entities([](DxfText& d) {
    d.Line("L", 0, 0, 10, 5);
    d.G(0, "CIRCLE").G(8, "C").G(10, 3.0).G(20, 4.0).G(40, 2.0);
    d.G(0, "POINT").G(8, "P").G(10, 1.0).G(20, 2.0).G(30, 3.0);
  });
  TestScratch scratch;
  const std::string path = scratch.Path("d.dxf");
  drawing.Write(path);
  std::unique_ptr<OrvMgr> projects[2];
  const _FPOINT offset(100, 200, 5);
  for (int i = 0; i < 2; ++i) {
    DxfImport reader;
    reader.SetCoordinateSystem(0, 9, 2, 1000.0);
    reader.SetScale(1.0, 1.0);
    ASSERT_EQ(reader.Read(plat::FromUtf8(path), nullptr, nullptr), 1);
    projects[i].reset(reader.BuildProject(0, i ? &offset : nullptr));
    ASSERT_TRUE(projects[i]);
  }
  OrvLayer* lines = projects[1]->FindLayerInFolders(u"L");
  ASSERT_TRUE(lines);
  const OrvArcRecord* line = lines->GetArc(1, 0);
  EXPECT_EQ((std::vector<double>{100, 200, 5, 110, 205, 5}), std::vector<double>(line->AP, line->AP + 6));
  EXPECT_EQ(100, line->Bounds[0]);
  EXPECT_EQ(205, line->Bounds[3]);
  const OrvNodeRecord* start = lines->GetNode(line->N1, 0);
  EXPECT_EQ(100, start->P[0]);
  EXPECT_EQ(200, start->P[1]);
  const CoordBlock& before = projects[0]->FindLayerInFolders(u"L")->GetBlock();
  EXPECT_EQ(double(before.RectQP[0].x) + 100, double(lines->GetBlock().RectQP[0].x));
  EXPECT_EQ(double(before.RectQP[2].y) + 200, double(lines->GetBlock().RectQP[2].y));
  // The circle's definition moves with its arc and stays current.
  OrvLayer* circles = projects[1]->FindLayerInFolders(u"C");
  const OrvArcCurve* curve =
      circles->GetColorMap()->FindCurrent(1, static_cast<uint32_t>(circles->GetArc(1, 0)->TM));
  ASSERT_NE(nullptr, curve);
  EXPECT_NEAR(103, curve->points[0].x, 1e-9);
  EXPECT_NEAR(204, curve->points[0].y, 1e-9);
  const OrvPointRecord* point = projects[1]->FindLayerInFolders(u"P")->GetPoint(1, 0);
  EXPECT_EQ((std::vector<double>{101, 202, 8}), std::vector<double>(point->P, point->P + 3));
}

TEST(DxfReader, BlockInsertsTransformAndAreListed) {
  DxfText d;
  d.Section("BLOCKS").G(0, "BLOCK").G(2, "B").G(10, 1.0).G(20, 1.0).G(0, "ARC").G(8, "0").G(10, 2.0).G(20, 1.0)
      .G(40, 1.0).G(50, 0.0).G(51, 90.0).G(0, "ENDBLK").G(0, "BLOCK").G(2, "EMPTY").G(0, "ENDBLK").EndSection();
  d.Section("ENTITIES");
  for (int k = 0; k < 3; ++k) d.G(0, "INSERT").G(8, "I").G(2, "B").G(10, 10.0 * k).G(20, 0.0).G(41, 2.0).G(42, 2.0).G(50, 90.0);
  d.G(0, "INSERT").G(8, "I").G(2, "EMPTY").G(10, 0.0).G(20, 0.0);
  d.EndSection().Eof();
  TestScratch scratch;
  d.Write(scratch.Path("b.dxf"));
  DxfImport reader;
  reader.SetCoordinateSystem(0, 9, 2, 1000.0);
  ASSERT_EQ(reader.Read(plat::FromUtf8(scratch.Path("b.dxf")), nullptr, nullptr), 1);
  std::unique_ptr<OrvMgr> project(reader.BuildProject(1, nullptr));
  const auto seen = DxfSeeProject(project.get());
  EXPECT_EQ(seen.at("@BlockInfo").points.size(), 4u);
  const auto& arc = seen.at("I").lines.at(0);
  // Centre (2, 1) - base (1, 1) = (1, 0), scaled by 2 and turned by 90
  // degrees: (0, 2); radius 2; the arc turned from 90 to 180 degrees.
  EXPECT_NEAR(arc.front().x, 0, 1e-9);
  EXPECT_NEAR(arc.front().y, 4, 1e-9);
  EXPECT_NEAR(arc.back().x, -2, 1e-9);
  EXPECT_NEAR(arc.back().y, 2, 1e-9);
}

// Nothing of a drawing is left out unsaid: entities the reader cannot draw,
// a dimension without its picture block, an insert of a block that is not
// defined and copies of an array beyond the cap are each counted, by kind,
// in the message the user is shown; a drawing of drawable entities only has
// nothing to say.
TEST(DxfReader, EverythingLeftOutIsCountedInTheMessage) {
  DxfText d;
  d.Section("BLOCKS").G(0, "BLOCK").G(2, "CELL").G(10, 0.0).G(20, 0.0);
  d.Line("0", 0, 0, 1, 0).G(0, "ENDBLK").EndSection();
  d.Section("ENTITIES");
  d.Line("L", 0, 0, 5, 5);
  for (int i = 0; i < 2; ++i) d.G(0, "REGION").G(8, "L").G(1, "ACIS data");
  d.G(0, "XLINE").G(8, "L").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0);
  d.G(0, "3DSOLID").G(8, "L");
  d.G(0, "VIEWPORT").G(8, "0").G(10, 0.0).G(20, 0.0);  // a view: nothing to draw, nothing to say
  d.G(0, "DIMENSION").G(8, "L").G(2, "*D9").G(10, 0.0).G(20, 0.0);
  d.G(0, "INSERT").G(8, "L").G(2, "NOWHERE").G(10, 0.0).G(20, 0.0);
  // An MLINE of 20 elements (a style holds 16): the first 16 drawn.
  d.G(0, "MLINE").G(8, "M").G(2, "STANDARD").G(71, "1").G(72, "2").G(73, "20");
  for (int v = 0; v < 2; ++v) {
    d.G(11, 10.0 * v).G(21, 0.0).G(31, 0.0).G(12, 1.0).G(22, 0.0).G(32, 0.0).G(13, 0.0).G(23, 1.0).G(33, 0.0);
    for (int e = 0; e < 20; ++e) d.G(74, "1").G(41, static_cast<double>(e)).G(75, "0");
  }
  // 200 x 100 copies: the cap places 10000 of them.
  d.G(0, "INSERT").G(8, "A").G(2, "CELL").G(10, 0.0).G(20, 0.0).G(70, "200").G(71, "100").G(44, 2.0).G(45, 2.0);
  d.EndSection().Eof();
  Read r(d);
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.Layer(u"A")->GetCount(1, 0), static_cast<int>(kDxfMaxArrayCopies));
  EXPECT_EQ(r.Layer(u"M")->GetCount(1, 0), 16);
  const std::vector<std::pair<std::u16string, int>> expected = {
      {u"REGION", 2}, {u"XLINE", 1}, {u"3DSOLID", 1}, {u"DIMENSION", 1}, {u"INSERT", 1},
      {u"MLINE (17 番目以降の要素)", 1}};
  EXPECT_EQ(r.reader->GetSkippedEntities(), expected);
  EXPECT_EQ(r.reader->GetCutInsertCount(), 200 * 100 - kDxfMaxArrayCopies);
  const std::string message = plat::ToUtf8(r.reader->ReadMessage());
  for (const char* part : {"REGION 2 件", "XLINE 1 件", "3DSOLID 1 件", "DIMENSION 1 件", "INSERT 1 件",
                           "ブロック挿入 (入れ子が深すぎる・自分自身を挿入する・配列や図面全体の上限を超える) 10000 件", "d.dxf"})
    EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
  EXPECT_EQ(message.find("VIEWPORT"), std::string::npos) << message;

  // Arrays inside arrays: 10000 copies of a block of 10000 copies stop at
  // the drawing's budget of copies (here 25,000), and every copy not placed
  // is counted (the copies inside a copy never placed are not tried).
  DxfText nested;
  nested.Section("BLOCKS").G(0, "BLOCK").G(2, "DOT").G(10, 0.0).G(20, 0.0).G(0, "POINT").G(8, "0").G(10, 0.0)
      .G(20, 0.0).G(0, "ENDBLK");
  nested.G(0, "BLOCK").G(2, "ROW").G(10, 0.0).G(20, 0.0).G(0, "INSERT").G(8, "0").G(2, "DOT").G(10, 0.0).G(20, 0.0)
      .G(70, "100").G(71, "100").G(44, 1.0).G(45, 1.0).G(0, "ENDBLK").EndSection();
  nested.Section("ENTITIES").G(0, "INSERT").G(8, "N").G(2, "ROW").G(10, 0.0).G(20, 0.0).G(70, "100").G(71, "100")
      .G(44, 200.0).G(45, 200.0).EndSection().Eof();
  Read many(nested, 0, [](DxfImport& reader) { reader.maxPlacedBlocks = 25000; });
  ASSERT_EQ(many.result, 1);
  EXPECT_EQ(many.reader->placedBlocks, 25000);
  // 3 rows and 24,997 dots placed (the third row's first 4,997), the rest of
  // that row's dots and the other 9,997 rows cut.
  EXPECT_EQ(many.reader->GetCutInsertCount(), (10000 - 4997) + (10000 - 3));
  EXPECT_EQ(many.Layer(u"N")->GetCount(4, 0), 24997);

  Read plain(Entities([](DxfText& e) { e.Line("L", 0, 0, 1, 1); }));
  ASSERT_EQ(plain.result, 1);
  EXPECT_EQ(plain.reader->ReadMessage(), u"");
}

TEST(DxfReader, HeaderCommentsAndUnits) {
  DxfText d;
  d.G(999, "CoordRectKei: 7").Section("HEADER").G(9, "$EXTMIN").G(10, 10.0).G(20, 10.0).G(9, "$EXTMAX").G(10, 5.0)
      .G(20, 20.0).EndSection();
  d.Section("ENTITIES").Line("L", 1000, 2000, 3000, 4000).EndSection().Eof();
  Read r(d);
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.reader->headerRangeFlags, 0);
  OrvLayer* l = r.Layer(u"L");
  EXPECT_EQ(l->GetBlock().RectKei, 7);
  EXPECT_EQ(double(l->GetBlock().RectQP[0].x), 1000);
  EXPECT_EQ(double(l->GetBlock().RectQP[2].y), 4000);
  DxfImport inches;
  inches.SetCoordinateSystem(2, 9, 2, 1000.0);
  EXPECT_DOUBLE_EQ(inches.ConvertUnits(10), 0.254);
  DxfImport paper;
  paper.SetCoordinateSystem(1, 0, 2, 1000.0);
  EXPECT_EQ(paper.ConvertUnits(12.5), 12.5);
}

}  // namespace

namespace {

// An insert whose layer is left empty (its block draws nothing there) still
// gets its insertion point, on a layer of the built project: the empty layer
// removed at the end of the read is not used afterwards.
TEST(DxfReader, InsertPointsOfALayerLeftEmptyLandOnALayerOfTheProject) {
  DxfText d;
  d.Section("BLOCKS");
  d.G(0, "BLOCK").G(8, "0").G(2, "B1").G(70, "0").G(10, 0.0).G(20, 0.0);
  d.G(0, "ENDBLK");
  d.EndSection();
  d.Section("ENTITIES");
  d.Line("A", 0, 0, 10, 5);
  d.G(0, "INSERT").G(8, "E").G(2, "B1").G(10, 5.0).G(20, 6.0);
  d.EndSection().Eof();
  TestScratch scratch;
  const std::string path = scratch.Path("inserts.dxf");
  d.Write(path);
  DxfImport reader;
  reader.SetCoordinateSystem(0, 9, 2, 1000.0);
  int code = 0;
  ASSERT_EQ(reader.Read(plat::FromUtf8(path), &code, nullptr), 1) << code;
  std::unique_ptr<OrvMgr> project(reader.BuildProject(2, nullptr));
  ASSERT_TRUE(project);
  int points = 0;
  for (int i = 0; i < project->GetLayerCount(); ++i)
    if (project->GetLayer(i, 1)->GetTitle() == u"E") points += project->GetLayer(i, 1)->GetCount(kOrvKindPoint, 0);
  EXPECT_EQ(points, 1);
}

}  // namespace

namespace {

std::vector<_FPOINT> ArcVertices(OrvLayer* layer, int a) {
  const OrvArcRecord* arc = layer->GetArc(a, 0);
  std::vector<_FPOINT> points;
  for (int i = 0; arc && i < arc->PointCount; ++i) points.emplace_back(arc->AP[3 * i], arc->AP[3 * i + 1]);
  return points;
}

// Circles drawn in metres into a 1:1000 plane layer, where the curve
// tolerance of 0.025 paper millimetres is 25 mm on the ground.
DxfText Circles() {
  return Entities([](DxfText& d) {
    d.G(0, "CIRCLE").G(8, "SMALL").G(10, 0.0).G(20, 0.0).G(40, 1.0);
    d.G(0, "CIRCLE").G(8, "LARGE").G(10, 0.0).G(20, 0.0).G(40, 100.0);
    d.G(0, "ARC").G(8, "ARC").G(10, 10.0).G(20, 0.0).G(40, 1.0).G(50, 0.0).G(51, 180.0);
    // Straight polylines are never thinned, however many vertices they have.
    d.G(0, "LWPOLYLINE").G(8, "STRAIGHT").G(90, "5");
    for (double x : {0.0, 1.0, 2.0, 3.0, 4.0}) d.G(10, x).G(20, 0.0);
  });
}

}  // namespace

TEST(DxfReader, CurvesAreThinnedByTheCurveToleranceOnPaper) {
  struct Case {
    const char16_t* layer;
    double tolerance;  // paper millimetres
    bool thinned;
  };
  const Case cases[] = {{u"SMALL", 0.025, true},  {u"LARGE", 0.025, false}, {u"ARC", 0.025, true},
                        {u"STRAIGHT", 0.025, false}, {u"SMALL", 0.0, false}, {u"ARC", 0.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.layer) + " " + std::to_string(c.tolerance));
    Read r(Circles(), 0, [&](DxfImport& reader) { reader.SetCurveThresholds(c.tolerance, c.tolerance); });
    ASSERT_EQ(r.result, 1);
    OrvLayer* layer = r.Layer(c.layer);
    ASSERT_TRUE(layer);
    const std::vector<_FPOINT> points = ArcVertices(layer, 1);
    const size_t full = std::u16string(c.layer) == u"STRAIGHT" ? 5u : std::u16string(c.layer) == u"ARC" ? 45u + 1 : 91u;
    if (!c.thinned) {
      EXPECT_EQ(full, points.size());
      continue;
    }
    EXPECT_LT(points.size(), full);
    EXPECT_GT(points.size(), 4u);
    // What is left still follows the curve: every chord stays within the
    // tolerance of the circle it cuts.
    const _FPOINT centre = std::u16string(c.layer) == u"ARC" ? _FPOINT(10, 0) : _FPOINT(0, 0);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const double mx = (points[i].x + points[i + 1].x) / 2 - centre.x, my = (points[i].y + points[i + 1].y) / 2 - centre.y;
      // (plus the tessellation's own sagitta, below 1 mm)
      EXPECT_LT(1.0 - std::hypot(mx, my), 0.026) << i;
      // Thinning puts each run of vertices on its strip's centre line, which
      // stays within the tolerance of the circle.
      EXPECT_NEAR(1.0, std::hypot(points[i].x - centre.x, points[i].y - centre.y), c.tolerance) << i;
    }
  }
}

TEST(DxfReader, CurveDefinitionsKeepTheConstructionPoints) {
  const DxfText drawing = Entities([](DxfText& d) {
    d.G(0, "CIRCLE").G(8, "CIRCLE").G(10, 3.0).G(20, 4.0).G(40, 2.0);
    d.G(0, "ARC").G(8, "ARC").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(50, 0.0).G(51, 90.0);
    d.G(0, "ELLIPSE").G(8, "ELLIPSE").G(10, 0.0).G(20, 0.0).G(11, 2.0).G(21, 0.0).G(40, 0.5).G(41, 0.0).G(42, 6.283185307179586);
    d.G(0, "ELLIPSE").G(8, "HALF").G(10, 0.0).G(20, 0.0).G(11, 0.0).G(21, 2.0).G(40, 0.5).G(41, 0.0).G(42, 3.141592653589793);
    d.G(0, "POLYLINE").G(8, "FIT").G(66, "1").G(70, "2");
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {4.0, 2.0}, {8.0, 0.0}, {12.0, 2.0}})
      d.G(0, "VERTEX").G(10, x).G(20, y);
    d.G(0, "SEQEND");
    // A bulge of 1 is a half circle from (0, 0) to (2, 0) about (1, 0).
    d.G(0, "LWPOLYLINE").G(8, "BULGE").G(90, "2").G(10, 0.0).G(20, 0.0).G(42, 1.0).G(10, 2.0).G(20, 0.0);
  });
  struct Case {
    const char16_t* layer;
    int kind;
    std::vector<_FPOINT> leading;  // the first points of the definition
    size_t count;
    bool always;  // kept whatever the reader's setting
  };
  const Case cases[] = {
      {u"CIRCLE", kOrvCurveCircle, {{3, 4}, {5, 4}}, 2, false},
      {u"ARC", kOrvCurveArc, {{0, 0}, {1, 0}, {0, 1}}, 4, false},
      {u"ELLIPSE", kOrvCurveEllipse, {{0, 0}, {2, 0}, {0, 1}, {2, 0}}, 4, false},
      {u"HALF", kOrvCurveEllipticArc, {{0, 0}, {0, 2}, {-1, 0}, {0, 2}, {0, -2}}, 6, false},
      {u"FIT", kOrvCurveFitted, {{0, 0}, {4, 2}, {8, 0}, {12, 2}}, 4, false},
      // A bulge is a circular arc by nature.
      {u"BULGE", kOrvCurveArc, {{1, 0}, {0, 0}, {2, 0}}, 4, true},
  };
  for (int keep : {1, 0}) {
    Read r(drawing, 0, [&](DxfImport& reader) { reader.SetKeepCurveDefinitions(keep); });
    ASSERT_EQ(r.result, 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(plat::ToUtf8(c.layer) + " keep " + std::to_string(keep));
      OrvLayer* layer = r.Layer(c.layer);
      ASSERT_TRUE(layer);
      const OrvArcCurve* definition = layer->GetColorMap()->Find(1);
      if (!keep && !c.always) {
        EXPECT_EQ(nullptr, definition);
        continue;
      }
      ASSERT_NE(nullptr, definition);
      EXPECT_EQ(c.kind, definition->kind);
      EXPECT_EQ(static_cast<uint32_t>(layer->GetArc(1, 0)->TM), definition->time);
      ASSERT_EQ(c.count, definition->points.size());
      for (size_t i = 0; i < c.leading.size(); ++i) {
        EXPECT_NEAR(c.leading[i].x, definition->points[i].x, 1e-9) << i;
        EXPECT_NEAR(c.leading[i].y, definition->points[i].y, 1e-9) << i;
      }
    }
  }
}
