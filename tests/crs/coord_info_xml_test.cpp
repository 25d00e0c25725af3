// The <CoordInfo> element: its exact text, and write-read-write round trips
// that give the same bytes again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "crs/coord_info.h"
#include "foundation/qy_mem_file.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_write.h"

namespace {

std::string XmlOf(const CoordInfo& ci, int level = 1) {
  QyMemFile file;
  QyXmlWrite writer;
  writer.SetFile(&file);
  ci.WriteXml(&writer, level);
  std::string bytes(file.GetLength(), '\0');
  file.Seek(0, CFile::begin);
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// Parses the text and reads its first element into a fresh CoordInfo.
int ReadBack(const std::string& xml, CoordInfo& ci) {
  QyXmlParser parser;
  std::string copy = xml;
  if (!parser.ParseBuffer(reinterpret_cast<unsigned char*>(copy.data()),
                          static_cast<uint32_t>(copy.size())))
    return -1;
  auto* element = static_cast<COXParserElement*>(parser.GetRoot()->GetObject(0));
  return ci.ReadXml(element);
}

CoordBlock Block(int type, int datum) {
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  b.Type = static_cast<uint8_t>(type);
  b.JGD = static_cast<uint8_t>(datum);
  return b;
}

TEST(CoordInfoXml, PlaneElementText) {
  CoordInfo ci;
  CoordBlock b = Block(kCoordPlane, 2);
  b.RectQP[0] = _FPOINT(-12345.5, 67890.25);
  b.RectQP[2] = _FPOINT(-10000, 70000);
  ci.SetBlock(b);
  EXPECT_EQ(XmlOf(ci),
            "\t<CoordInfo>\r\n"
            "\t\t<CoordType Type=\"1\" JGD=\"2\"/>\r\n"
            "\t\t<RectQP>67890.25,-12345.5,70000,-10000</RectQP>\r\n"
            "\t\t<RectResolution>1000</RectResolution>\r\n"
            "\t\t<RectKei>9</RectKei>\r\n"
            "\t\t<RectScaleDenomi>2500</RectScaleDenomi>\r\n"
            "\t\t<CoordZ Offset=\"0\" Factor=\"1.00000000000000e-03\"/>\r\n"
            "\t\t<Projection Projection=\"0\" OrgPos=\"0,0\" iEP=\"1\" MO=\"0.999900\"/>\r\n"
            "\t</CoordInfo>\r\n");
}

TEST(CoordInfoXml, RoundTripsGiveTheSameBytes) {
  CoordBlock plane = Block(kCoordPlane, 1);
  plane.RectQP[0] = _FPOINT(-35000.125, -12000.75);
  plane.RectQP[2] = _FPOINT(-33000.5, -10500.0625);
  plane.RectKei = 10;
  plane.CoordZOffset = 12.5;
  plane.CoordZFactor = 0.01;
  CoordBlock utm = Block(kCoordPlane, 1);
  utm.RectKei = 0;
  utm.UtmZone = 54;
  utm.RectQP[0] = _FPOINT(380000, 3900000);
  utm.RectQP[2] = _FPOINT(400000, 3920000);
  CoordBlock degrees = Block(kCoordDegrees, 2);
  degrees.DegQP[0] = _FPOINT(139.25, 35.5);
  degrees.DegQP[2] = _FPOINT(139.375, 35.583333333333336);
  degrees.Projection = 1;
  CoordBlock paper = Block(kCoordPaper, 0);
  paper.PaperOrigin = _FPOINT(100, 200);
  CoordBlock own = Block(kCoordPlane, 1);
  own.RectKei = 0;
  own.Projection = 2;
  own.OrgPos = _FPOINT(140.5, 36.25);
  own.MO = 0.9996;
  own.iEP = 0;
  const CoordBlock cases[] = {plane, utm, degrees, paper, own};
  for (const CoordBlock& b : cases) {
    CoordInfo first;
    first.SetBlock(b);
    std::string xml = XmlOf(first);
    CoordInfo second;
    ASSERT_EQ(ReadBack(xml, second), 1) << xml;
    EXPECT_EQ(XmlOf(second), xml);
    EXPECT_EQ(second.GetBlock().Type, b.Type);
    EXPECT_EQ(second.GetBlock().JGD, b.JGD);
    EXPECT_EQ(second.GetBlock().Projection, first.GetBlock().Projection);
    EXPECT_EQ(double(second.GetBlock().CoordZFactor), double(first.GetBlock().CoordZFactor));
    if (b.Type == kCoordPlane) {
      EXPECT_EQ(double(second.GetBlock().RectQP[0].x), double(first.GetBlock().RectQP[0].x));
      EXPECT_EQ(double(second.GetBlock().RectQP[1].y), double(first.GetBlock().RectQP[2].y));
      EXPECT_EQ(second.GetBlock().RectKei, first.GetBlock().RectKei);
      EXPECT_EQ(second.GetBlock().UtmZone, first.GetBlock().UtmZone);
    }
    if (b.Type == kCoordDegrees) {
      EXPECT_NEAR(second.GetBlock().DegQP[2].y, b.DegQP[2].y, 1e-9);
      EXPECT_NEAR(second.GetBlock().VerticalUnit, b.VerticalUnit, 1e-12);
    }
  }
}

TEST(CoordInfoXml, PaperOriginAndOwnOriginAreWrittenYFirst) {
  CoordInfo paper;
  CoordBlock b = Block(kCoordPaper, 0);
  b.PaperOrigin = _FPOINT(100, 200);
  paper.SetBlock(b);
  EXPECT_NE(XmlOf(paper).find("<PaperOrigin>200,100</PaperOrigin>"), std::string::npos);
  CoordInfo own;
  b = Block(kCoordPlane, 1);
  b.Projection = 2;
  b.OrgPos = _FPOINT(140.5, 36.25);
  b.MO = 0.9996;
  own.SetBlock(b);
  EXPECT_NE(XmlOf(own).find("OrgPos=\"36.25,140.5\" iEP=\"1\" MO=\"0.999600\""), std::string::npos);
}

TEST(CoordInfoXml, ReadingRepairsAndSkips) {
  CoordInfo ci;
  EXPECT_EQ(ReadBack("<coordinfo><CoordType Type=\"1\" JGD=\"1\"/></coordinfo>", ci), 0);
  EXPECT_EQ(ci.GetBlock().Type, kCoordPaper);
  const std::string xml =
      "<CoordInfo>\r\n"
      "<CoordType type=\"1\" jgd=\"1\" Unknown=\"5\"/>\r\n"
      "<Whatever>1</Whatever>\r\n"
      "<RectQP>100, 200</RectQP>\r\n"
      "<CoordZ Offset=\"3\" Factor=\"0\"/>\r\n"
      "</CoordInfo>\r\n";
  ASSERT_EQ(ReadBack(xml, ci), 1);
  EXPECT_EQ(ci.GetBlock().Type, kCoordPlane);
  EXPECT_EQ(ci.GetBlock().JGD, 1);
  EXPECT_EQ(double(ci.GetBlock().RectQP[0].y), 100);
  EXPECT_EQ(double(ci.GetBlock().RectQP[0].x), 200);
  EXPECT_EQ(double(ci.GetBlock().RectQP[2].x), 2000);  // later numbers missing: kept
  EXPECT_EQ(double(ci.GetBlock().CoordZFactor), 1);
  EXPECT_EQ(double(ci.GetBlock().CoordZOffset), 3);
  EXPECT_EQ(ci.GetRectKei(), 0);  // a plane element without a zone has zone 0
}

TEST(CoordInfoXml, RotatedExtentComesBackAxisAligned) {
  CoordInfo rotated;
  CoordBlock b = Block(kCoordPlane, 1);
  b.Rotated = 1;
  b.RectQP[0] = _FPOINT(0, 0);
  b.RectQP[1] = _FPOINT(-10, 100);
  b.RectQP[2] = _FPOINT(90, 110);
  b.RectQP[3] = _FPOINT(100, 10);
  rotated.SetBlock(b);
  CoordInfo back;
  ASSERT_EQ(ReadBack(XmlOf(rotated), back), 1);
  EXPECT_EQ(double(back.GetBlock().RectQP[1].x), 0);
  EXPECT_EQ(double(back.GetBlock().RectQP[1].y), 110);
  EXPECT_EQ(double(back.GetBlock().RectQP[3].x), 90);
}

}  // namespace
