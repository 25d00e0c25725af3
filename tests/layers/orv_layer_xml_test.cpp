// The layer's XML form (.navex): a layer of every record kind, with tables,
// display records and image settings, written (xmllint accepts it) and read
// into a new layer gives the same block form byte for byte; the lines the
// writer makes; and what the reader does with partial, differently cased,
// out-of-range and unknown input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "layer_test_network.h"
#include "../support/layer_block_form.h"
#include "../support/test_scratch.h"
#include "../support/xml_generated_stamp.h"

namespace {

// One fixed time for the records, so that the written text does not depend on when the test runs.
constexpr int32_t kStamp = 1767225600 + 3600 * 9 + 61;  // 2026-01-01 09:01:01 UTC

// Drops the carriage return, so that both kinds of line ending compare alike. The line break
// ending the text adds no empty last entry; an empty entry stands for a real empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Cuts leading blanks only. Trailing ones must stay, because tests check line ends such as ", "
// and " >". A line of blanks gives an empty string.
std::string Trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

// Returns the shell's status, 0 when the file is well formed. Without xmllint installed the status
// is not 0 and the saving tests fail.
int Xmllint(const std::string& path) { return std::system(("xmllint --noout '" + path + "' 2>&1").c_str()); }


// The two squares with their island, two points, a normal point, a union of
// each member kind, a text field in each table, and every layer setting the
// form carries.
void FillLayer(OrvLayer& layer) {
  SetPlaneTolerance(layer, 1e-9);
  layer.Recompute();
  BuildTwoSquares(layer);
  // The coordinate element carries no tolerance: the layer's is derived.
  layer.Block().ToleranceFixed = 0;
  layer.Recompute();
  layer.SetTitle(u"街区 <現況> & 調査");
  layer.SetStatus(3);
  // Holds a line break and "]]>", which may not stand unescaped in XML text, so the round trip
  // fails if the writer lets either through unchanged.
  layer.SetMemo(u"一行目\r\n二行目 ]]> 済");
  const _FPOINT a(5, 5, 12), b(15, 7, -3);
  layer.AddPoint(1, &a, 0);
  layer.AddPoint(1, &b, 0);
  // Point 1 is deleted and a is added again as point 3. Packing below then moves points 2 and 3 to
  // 1 and 2, so the round trip also covers renumbered records and table rows.
  layer.DeletePoint(1);
  layer.AddPoint(1, &a, 0);
  // The record is filled in reserved room first; SetCount below then makes it part of the layer.
  layer.ReserveNormalPoints(1);
  OrvNormalPointRecord* normal = layer.GetNormalPoint(1, 1);
  // The flag has its top bit set, so it comes back right only if it is written and read as an
  // unsigned number.
  normal->Valid = 1, normal->CoordType = 3, normal->Flag = 0x80000004u;
  normal->P[0] = 7, normal->P[1] = 8, normal->P[2] = 9;
  // A short fraction, a very small negative number and a long one, to try how numbers are turned
  // into text and back.
  normal->R[0] = 0.125, normal->R[1] = -1e-7, normal->R[2] = 123456.789;
  normal->W = 2.5;
  layer.SetCount(kOrvKindNormalPoint, 1);
  // The temporary vector lives until the end of the statement, so its pointer is good for the call
  // and no longer.
  layer.AddUnion(kOrvKindArc, 1, 2, std::vector<int32_t>{1, 2}.data());
  layer.AddUnion(kOrvKindNode, 1, 1, std::vector<int32_t>{3}.data());
  layer.AddUnion(kOrvKindPolygon, 1, 2, std::vector<int32_t>{1, 2}.data());
  layer.AddUnion(kOrvKindPoint, 1, 2, std::vector<int32_t>{3, 2}.data());
  layer.GetAuxRecord(kOrvKindPoint, 1, 0)->Pilot = 2;
  for (int n = 1; n <= 3; ++n) {
    OrvPolygonRecord* polygon = layer.GetPolygon(n, 0);
    polygon->CP[0] = n, polygon->CP[1] = 2 * n, polygon->CP[2] = 1;
  }
  layer.GetArc(8, 0)->CP[0] = 3, layer.GetArc(8, 0)->CP[1] = 4, layer.GetArc(8, 0)->CP[2] = 1;
  layer.SetRecordFlags(kOrvKindArc, 2, 0, 0x10000);
  for (int kind = 1; kind <= 4; ++kind) {
    OrvDb* table = layer.GetKindDb(kind);
    table->AddFieldNamed(0, u"名称", 0, 16);
    const int count = layer.GetCount(kind, 1);
    // The rows must exist before their cells are set. Each text names its kind and row, such as
    // k4-3, so a row that ends up at the wrong record shows.
    table->SetRecordCount(count);
    for (int r = 1; r <= count; ++r)
      table->SetCellParsed(0, r, plat::FromUtf8("k" + std::to_string(kind) + "-" + std::to_string(r)).c_str(), 0);
  }
  layer.m_polType = 1, layer.m_polFillLevel = 2, layer.m_noTextAlign = 1, layer.m_textInScreen = 1;
  layer.m_noAttrInq = 1, layer.m_noQDisp = 1, layer.m_noQDispBk = 0;
  layer.SetPolCPosType(0x23);
  layer.SetKindTitle(kOrvKindArc, u"道路");
  layer.SetKindTitle(kOrvKindNode, u"節点");
  layer.SetKindTitle(kOrvKindPolygon, u"街区");
  layer.SetKindTitle(kOrvKindPoint, u"標識");
  ScaleDispControl scale;
  scale.Ctrl = 1, scale.MinDenomi = 50000, scale.MaxDenomi = 100;
  layer.SetScaleDispControl(scale);
  layer.GetDispFields(kOrvKindArc, 1)->FontColor = 0xFF;
  layer.GetDispFields(kOrvKindPoint, 0)->LDShape[3] = 7;
  LayerBkImage& image = layer.GetLayerBkImage();
  image.ImagePath = u"下図/photo.tif";
  image.Disp = 1, image.Level = 2, image.Preview = 0, image.Color = 0x102030;
  image.AlphaOn = 1, image.Alpha = 128;
  image.TransparentOn = 1, image.ColorTP = 0x00FF00;
  // Deleted records have no place in the form: the layer is packed.
  layer.PackRecords();
  layer.SetParam(u"@SurveyLayer", u"1");
  layer.SetParam(u"備考", u"一行\r\n二行 <&>");
  // Stamping comes after the record edits so that none of them leaves another time behind.
  // ClearModified comes last, since the calls before it may mark the layer.
  layer.StampAllRecords(kStamp);
  layer.UpdateBounds();
  layer.ClearModified();
}

// Gives each test a scratch directory and the two directions: Save from layer to text, Load from
// text to layer.
class LayerXml : public ::testing::Test {
 protected:
  // Saves, has xmllint accept the file and returns its text. The checks are EXPECT because ASSERT
  // cannot be used in a function that returns a value; after a failed save the test therefore runs
  // on.
  std::string Save(OrvLayer& layer, const std::string& name = "layer.navex") {
    int code = 0;
    EXPECT_EQ(1, layer.SaveFileSafely(dir.Wide(name), nullptr, 0, &code, nullptr)) << code;
    EXPECT_EQ(0, Xmllint(dir.Path(name)));
    return TestScratch::ReadFile(dir.Path(name));
  }
  // Hands back the answer of OpenFile unchecked, so that the caller decides what to expect.
  int Load(OrvLayer& layer, const std::string& xml, const std::string& name = "in.navex") {
    dir.Write(name, xml);
    int code = 0;
    return layer.OpenFile(dir.Wide(name), &code, nullptr);
  }
  static std::string Doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvLayer>\n" + body + "\n</OrvLayer>\n";
  }
  TestScratch dir;
};

TEST_F(LayerXml, ALayerOfEveryKindComesBackToTheSameBlockForm) {
  OrvLayer layer;
  FillLayer(layer);
  Save(layer);
  OrvLayer copy;
  ASSERT_EQ(1, copy.OpenFile(dir.Wide("layer.navex"), nullptr, nullptr));
  // Reading sets nearly everything in the copy, yet must not leave it marked as modified.
  EXPECT_EQ(0, copy.IsModified());
  EXPECT_EQ(layer.GetTitle(), copy.GetTitle());
  EXPECT_EQ(layer.GetMemo(), copy.GetMemo());
  EXPECT_EQ(layer.GetKindDb(kOrvKindPoint)->CellText(0, 2), copy.GetKindDb(kOrvKindPoint)->CellText(0, 2));
  // Row 2 carries the text given to row 3, because packing removed the deleted point 1 together
  // with its row.
  EXPECT_EQ(u"k4-3", copy.GetKindDb(kOrvKindPoint)->CellText(0, 2));
  EXPECT_EQ(1, copy.GetParamInt(u"@SurveyLayer", 0));
  // The block forms come with their save stamps blanked, so that they
  // compare whenever each was made.
  const std::vector<uint8_t> before = LayerBlockForm(layer);
  const std::vector<uint8_t> after = LayerBlockForm(copy);
  ASSERT_EQ(before.size(), after.size());
  // Stops at the first difference: its offset is enough to find the field, and a shift would
  // otherwise report every byte after it.
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) {
      ADD_FAILURE() << "first difference at byte " << i << " of " << before.size();
      break;
    }
  // Written again, the copy gives the same text (but for the minute each
  // was written in).
  EXPECT_EQ(WithoutGeneratedStamp(Save(layer, "first.navex")), WithoutGeneratedStamp(Save(copy, "second.navex")));
}

TEST_F(LayerXml, TheLinesAsWritten) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  layer.Recompute();
  std::vector<_FPOINT> long_arc;
  // A zigzag of 25 vertices, enough for two full lines of ten and a short one.
  for (int i = 0; i < 25; ++i) long_arc.push_back(_FPOINT(i, i % 2, 0));
  layer.AddArc(long_arc.data(), 25, 0, 0);
  // Gives the arc its end nodes, which the arc line below shows as N1 and N2.
  layer.RebuildNodes(0, nullptr);
  layer.StampAllRecords(kStamp);
  const std::vector<std::string> lines = Lines(Save(layer));
  // Index of the first line that starts with the given text, leading blanks aside, or lines.size()
  // when there is none. rfind from position 0 can match at the start only.
  auto find = [&](const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (Trimmed(lines[i]).rfind(start, 0) == 0) return i;
    return lines.size();
  };
  // The arc takes seven lines: its tag, <AP>, three lines of vertices, </AP> and </Arc>. The last
  // is at arc + 6, which must lie inside the list.
  const size_t arc = find("<Arc ID=\"1\"");
  ASSERT_LT(arc + 6, lines.size());
  _FPOINT unit;
  // The form holds view coordinates, so the expected numbers are converted by the layer itself
  // instead of being written out here.
  layer.CoordToView(_FPOINT(1, 1, 0), unit);
  _FPOINT origin;
  layer.CoordToView(_FPOINT(0, 0, 0), origin);
  // An arc without a label anchor keeps the blank before the bracket.
  EXPECT_EQ(" >", Trimmed(lines[arc]).substr(Trimmed(lines[arc]).size() - 2)) << lines[arc];
  EXPECT_NE(std::string::npos, lines[arc].find("N1=\"1\" N2=\"2\" RA=\"0\" LA=\"0\" >")) << lines[arc];
  EXPECT_EQ("<AP>", Trimmed(lines[arc + 1]));
  // 25 vertices in lines of 10, 10 and 5; the first two end in ", ".
  const std::string first = Trimmed(lines[arc + 2]);
  EXPECT_EQ(", ", lines[arc + 2].substr(lines[arc + 2].size() - 2));
  EXPECT_EQ(", ", lines[arc + 3].substr(lines[arc + 3].size() - 2));
  EXPECT_NE(',', lines[arc + 4].back()) << lines[arc + 4];
  // The last line has 14 commas between 15 numbers, and 15 / 3 gives the 5 vertices left.
  EXPECT_EQ(5u, static_cast<size_t>(std::count(lines[arc + 4].begin(), lines[arc + 4].end(), ',') + 1) / 3);
  EXPECT_EQ("</AP>", Trimmed(lines[arc + 5]));
  EXPECT_EQ("</Arc>", Trimmed(lines[arc + 6]));
  std::ostringstream expectFirst;
  expectFirst << static_cast<long>(origin.x) << "," << static_cast<long>(origin.y) << ",0, "
              << static_cast<long>(unit.x) << "," << static_cast<long>(unit.y) << ",0, ";
  EXPECT_EQ(0u, first.rfind(expectFirst.str(), 0)) << first;
  // The tag's levels: the element at the writer's level, its parts one in.
  EXPECT_EQ("<OrvLayer>", lines[1]);
  EXPECT_EQ(" <Nodes>", lines[find("<Nodes>")]);
  // The 35 characters end at the opening quote of TM, which keeps the value itself out of the
  // comparison.
  EXPECT_EQ("  <Node ID=\"1\" Flag=\"00000000\" TM=\"", lines[find("<Node ID=\"1\"")].substr(0, 35));
  // No polygons: the container is empty.
  const size_t pols = find("<Pols>");
  EXPECT_EQ("</Pols>", Trimmed(lines[pols + 1]));
  EXPECT_EQ("<Unions>", Trimmed(lines[find("</NrmPnts>") + 1]));
  // The two lines must be neighbours. If both were missing, find would give the same number twice
  // and the + 1 would still make this fail.
  EXPECT_EQ(find("<PntRender>") + 1, find("<ScaleDispControl Ctrl=\"0\""));
  // An empty line ends the element.
  const size_t end = find("</OrvLayer>");
  ASSERT_LT(end + 1, lines.size());
  EXPECT_EQ("", lines[end + 1]);
}

TEST_F(LayerXml, PolygonZeroComesFirstWithItsIdAlone) {
  OrvLayer layer;
  FillLayer(layer);
  const std::vector<std::string> lines = Lines(Save(layer));
  size_t at = 0;
  while (at < lines.size() && Trimmed(lines[at]) != "<Pols>") ++at;
  ASSERT_LT(at + 4, lines.size());
  // Polygon 0 has its child list but neither flag nor time. Its element takes five lines, at + 1
  // to at + 5, so polygon 1 starts at at + 6.
  EXPECT_EQ("<Pol ID=\"0\">", Trimmed(lines[at + 1]));
  EXPECT_EQ("<PCH>", Trimmed(lines[at + 2]));
  EXPECT_EQ("</Pol>", Trimmed(lines[at + 5]));
  EXPECT_EQ(0u, Trimmed(lines[at + 6]).rfind("<Pol ID=\"1\" Flag=\"00000000\" TM=\"2026/ 1/ 1", 0)) << lines[at + 6];
  // The arc with an anchor: two blanks before it.
  bool anchored = false;
  for (const std::string& line : lines) anchored = anchored || line.find("LA=\"1\"  CP=\"") != std::string::npos;
  EXPECT_TRUE(anchored);
}

TEST_F(LayerXml, NoDataLeavesOutTheRecordsButKeepsTheSettings) {
  OrvLayer layer;
  FillLayer(layer);
  QyMemFile file;
  OrvXmlWrite writer;
  writer.SetFile(&file);
  // The option has to be set before WriteXml runs, as it decides what is written.
  writer.SetOption(u"NoData", 1);
  EXPECT_EQ(1, layer.WriteXml(&writer, 0, 0));
  std::string text(static_cast<size_t>(file.GetLength()), '\0');
  // Writing leaves the position at the end of the memory file, so it goes back to the start before
  // reading.
  file.SeekToBegin();
  file.Read(text.data(), static_cast<unsigned>(text.size()));
  // The blank after each name matters: "<Node " matches a record, but not the container <Nodes>,
  // which has to stay.
  for (const char* absent : {"<Node ", "<Arc ", "<Pol ", "<Pnt ", "<NrmPnt ", "<Union "})
    EXPECT_EQ(std::string::npos, text.find(absent)) << absent;
  for (const char* present : {"<Nodes>", "</Unions>", "<ArcDb>", "<LayerDisp Type=\"PNT\" BK=\"1\">", "<Alpha>128</Alpha>",
                              "<ColorTP>0,255,0</ColorTP>", "<PntRender>標識</PntRender>", "<ScaleDispControl"})
    EXPECT_NE(std::string::npos, text.find(present)) << present;
}

// One input for the reader: the name shown with a failure, the elements placed inside the layer
// element, and the checks on the layer read.
struct ReadCase {
  const char* name;
  std::string body;
  std::function<void(OrvLayer&)> check;
};

TEST_F(LayerXml, ReaderEdgeCases) {
  const std::string node = "<Node ID=\"%\" Flag=\"1\" TM=\"2026/1/1 9:0:0\" P=\"1000,2000,0\" A=\"\"/>";
  // Puts the ID in place of the % and wraps the node in a container of its own, so two results
  // joined also test a repeated container.
  auto nodeAt = [&](const std::string& id) {
    std::string text = node;
    text.replace(text.find('%'), 1, id);
    return "<Nodes>" + text + "</Nodes>";
  };
  const ReadCase cases[] = {
      {"a node without ID goes after the last",
       "<Nodes><Node P=\"1,1,0\"/><Node P=\"2,2,0\"/></Nodes>",
       [](OrvLayer& l) {
         // Neither node has an ID, so they take numbers 1 and 2 in the order they come.
         EXPECT_EQ(2, l.RawCount(kOrvKindNode));
         EXPECT_EQ(1, l.GetNode(2, 0)->Valid);
       }},
      {"an ID past the end grows the array with empty records",
       "<Nodes><Node ID=\"1\"/><Node ID=\"2\"/><Node ID=\"3\"/><Node ID=\"10\" A=\"4\"/></Nodes>",
       [](OrvLayer& l) {
         EXPECT_EQ(10, l.RawCount(kOrvKindNode));
         // Nodes 4 to 9 were never in the input. They are fetched with 1 as the second argument,
         // which also returns records that are not valid.
         for (int n = 4; n <= 9; ++n) EXPECT_EQ(0, l.GetNode(n, 1)->Valid) << n;
         ASSERT_EQ(1, l.GetNode(10, 0)->ArcCount);
         EXPECT_EQ(4, l.GetNode(10, 0)->Arcs[0]);
       }},
      {"the same ID twice: the last one wins", nodeAt("2") + nodeAt("2").replace(nodeAt("2").find("1000"), 4, "3000"),
       [](OrvLayer& l) {
         // The second node differs in x alone, 3000 instead of 1000, so this x shows which of the
         // two was kept.
         _FPOINT expected;
         l.ViewToCoord(_FPOINT(3000, 2000, 0), expected);
         EXPECT_DOUBLE_EQ(expected.x, l.GetNode(2, 0)->P[0]);
       }},
      {"IDs far past the end and below 1 are not taken",
       "<Nodes><Node ID=\"2000000000\"/><Node ID=\"0\"/><Node ID=\"-4\"/></Nodes><Pnts><Pnt ID=\"5000000\"/></Pnts>",
       [](OrvLayer& l) {
         EXPECT_EQ(0, l.RawCount(kOrvKindNode));
         EXPECT_EQ(0, l.RawCount(kOrvKindPoint));
         // The count alone would not show room made for a refused ID; the small capacity does.
         EXPECT_LT(l.GetCapacity(kOrvKindNode), 1000);
       }},
      {"polygon 0 in an empty layer makes room and leaves the count 0",
       "<Pols><Pol ID=\"0\"><PCH>1, 2</PCH><PCH>3</PCH></Pol></Pols>",
       [](OrvLayer& l) {
         EXPECT_EQ(0, l.RawCount(kOrvKindPolygon));
         ASSERT_NE(nullptr, l.GetPolygon(0, 1));
         // The two child lists join: 1 and 2 from the first, 3 from the second.
         EXPECT_EQ(3, l.GetPolygon(0, 1)->ChildCount);
         EXPECT_EQ(3, l.GetPolygon(0, 1)->PCH[2]);
       }},
      {"union member types ignore case; unknown types are ignored",
       "<Unions><Union ID=\"9\" Flag=\"10\" Pilot=\"2\"><UnionMember Type=\"pol\">4, 5</UnionMember></Union>"
       "<Union><UnionMember Type=\"LINE\">1</UnionMember></Union>"
       "<Union><UnionMember Type=\"Arc\">7</UnionMember><UnionMember Type=\"x\">8</UnionMember></Union></Unions>",
       [](OrvLayer& l) {
         // The written ID 9 is not used: the union becomes number 1 of its kind. The union of type
         // LINE gives no record at all.
         ASSERT_EQ(1, l.RawCount(kOrvKindPolygonUnion));
         const OrvUnionRecord* onion = l.GetAuxRecord(kOrvKindPolygon, 1, 1);
         EXPECT_EQ(2, onion->MemberCount);
         EXPECT_EQ(5, onion->Members[1]);
         EXPECT_EQ(2, onion->Pilot);
         // Flags are read as hexadecimal, so the text "10" means 16.
         EXPECT_EQ(0x10u, onion->Flag);
         // A later unknown type keeps the kind found before it.
         ASSERT_EQ(1, l.RawCount(kOrvKindArcUnion));
         EXPECT_EQ(2, l.GetAuxRecord(kOrvKindArc, 1, 1)->MemberCount);
       }},
      {"a title in any case directly inside the layer",
       "<TITLE>上</TITLE>", [](OrvLayer& l) { EXPECT_EQ(u"上", l.GetTitle()); }},
      {"a title inside another element is not the layer's",
       "<Other><Title>違う</Title></Other>", [](OrvLayer& l) { EXPECT_NE(u"違う", l.GetTitle()); }},
      {"the transparent colour switches itself on; BitMask is not read",
       "<LayerImage><Flags Disp=\"1\" Color=\"1,2,3\" BitMask=\"FF\"/><ColorTP>4,5,6</ColorTP>"
       "<ImagePath>a.png</ImagePath></LayerImage>",
       [](OrvLayer& l) {
         const LayerBkImage& image = l.GetLayerBkImage();
         EXPECT_EQ(1, image.TransparentOn);
         // The first number goes into the lowest byte: 4,5,6 gives 0x060504.
         EXPECT_EQ(0x060504u, image.ColorTP);
         EXPECT_EQ(0x030201u, image.Color);
         EXPECT_EQ(0, image.DispParams.BitMask);
         EXPECT_EQ(0, image.AlphaOn);
         EXPECT_EQ(u"a.png", image.ImagePath);
       }},
      {"a position of one number is x alone; none is the origin",
       "<Pnts><Pnt ID=\"1\" P=\"5000\"/><Pnt ID=\"2\" P=\"\"/></Pnts>",
       [](OrvLayer& l) {
         _FPOINT expected;
         // The numbers left out count as 0 in view coordinates, before the conversion; the
         // expected y is therefore the converted 0.
         l.ViewToCoord(_FPOINT(5000, 0, 0), expected);
         EXPECT_DOUBLE_EQ(expected.x, l.GetPoint(1, 0)->P[0]);
         EXPECT_DOUBLE_EQ(expected.y, l.GetPoint(1, 0)->P[1]);
         l.ViewToCoord(_FPOINT(0, 0, 0), expected);
         EXPECT_DOUBLE_EQ(expected.x, l.GetPoint(2, 0)->P[0]);
       }},
      {"several vertex lists join; an incomplete triple is dropped; boxes are fresh",
       "<Arcs><Arc ID=\"1\" N1=\"0\" N2=\"0\"><AP>0,0,0, 1000,0,0</AP><AP>1000,3000,0, 7</AP></Arc></Arcs>",
       [](OrvLayer& l) {
         const OrvArcRecord* arc = l.GetArc(1, 1);
         // Two vertices come from the first list and one from the second, where the lone 7 is no
         // full triple. Index 7 below is the y of the third vertex, 2 * 3 + 1.
         ASSERT_EQ(3, arc->PointCount);
         _FPOINT low, high;
         l.ViewToCoord(_FPOINT(0, 0, 0), low);
         l.ViewToCoord(_FPOINT(1000, 3000, 0), high);
         EXPECT_DOUBLE_EQ(high.y, arc->AP[7]);
         // The input gives no box, so the bounds must have been worked out from the vertices: y
         // runs from 0 to 3000 in the view.
         EXPECT_DOUBLE_EQ(high.y - low.y, arc->Bounds[3] - arc->Bounds[1]);
         EXPECT_EQ(0, arc->CP[2]);
       }},
      {"unknown elements and attributes are skipped",
       "<Widget a=\"1\"/><Pnts><Pnt ID=\"1\" Colour=\"9\" Flag=\"zz\"/></Pnts>",
       [](OrvLayer& l) {
         EXPECT_EQ(1, l.RawCount(kOrvKindPoint));
         // "zz" is not a hexadecimal number; the flag becomes 0 and the point is still taken.
         EXPECT_EQ(0u, l.GetPoint(1, 0)->Flag);
       }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new layer for each case, so that no records carry over from the one before.
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    layer.Recompute();
    EXPECT_EQ(1, Load(layer, Doc(c.body)));
    c.check(layer);
    EXPECT_EQ(0, layer.IsModified());
  }
}

TEST_F(LayerXml, AChildOfALowerCaseLayerElementIsNotADirectChild) {
  OrvLayer layer;
  const std::u16string title = layer.GetTitle();
  // The file still opens with the root name in lower case, but its title is not taken and the
  // layer keeps the one it had.
  EXPECT_EQ(1, Load(layer, "<?xml version=\"1.0\"?>\n<orvlayer><Title>下</Title></orvlayer>\n"));
  EXPECT_EQ(title, layer.GetTitle());
}

}  // namespace
