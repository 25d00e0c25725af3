// The TIN's stored forms: the binary block file, the XML object file and the
// triangle text files with their .prj, read back by the program and by GDAL
// and xmllint; damaged files answer their codes and never crash.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../../support/run_command.h"
#include "../../support/test_scratch.h"
#include "core/orv_block_header.h"
#include "core/orv_le.h"
#include "foundation/qy_file.h"
#include "platform/plat_utf8.h"
#include "tin_fixture.h"
#include "../../support/xml_generated_stamp.h"

namespace {

// Two triangles sharing an edge and a third beside them.
std::unique_ptr<OrvTin> SampleTin() {
  // Corners are numbered from 1. Triangles 1 and 2 share the edge 1-3, triangles 1 and 3 the edge
  // 2-3. The coordinates are exact binary fractions, so they can be compared with == after a trip
  // through text as well as through binary.
  auto tin = MakeTin({{-12.5, 40.25, 3.5}, {100.125, 40.25, 7.25}, {100.125, 150.5, 1.0}, {-12.5, 150.5, 2.0},
                      {220.0, 40.25, 9.0}},
                     {{1, 2, 3}, {1, 3, 4}, {2, 5, 3}});
  // Characters beyond ASCII make the title test the encoding of each stored form too.
  tin->SetTitle(u"地形 TIN");
  tin->SetDisp(5);
  return tin;
}

// Compares points and corner numbers exactly. The counts are asserted first because the loops run
// by the first TIN's counts and index both tables. A failed assertion leaves only this helper, and
// the calling test goes on.
void ExpectSameContent(const OrvTin& a, const OrvTin& b) {
  ASSERT_EQ(a.GetPointCount(), b.GetPointCount());
  ASSERT_EQ(a.GetTriangleCount(), b.GetTriangleCount());
  // Records start at index 1, so the loops run to the count inclusive.
  for (int k = 1; k <= a.GetPointCount(); ++k) {
    EXPECT_EQ(a.GetPoints()[k].x, b.GetPoints()[k].x);
    EXPECT_EQ(a.GetPoints()[k].y, b.GetPoints()[k].y);
    EXPECT_EQ(a.GetPoints()[k].z, b.GetPoints()[k].z);
  }
  for (int i = 1; i <= a.GetTriangleCount(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.GetTriangles()[i].P[k], b.GetTriangles()[i].P[k]);
}

// The bytes of a block file after its header image, with the TIN header's
// object id (written, never read) blanked.
std::vector<uint8_t> Body(const std::vector<uint8_t>& file) {
  // The length of the header image stands at byte 16, and the TIN header starts 8 bytes after the
  // image. The object id is at bytes 4 to 7 of that header. The file must be a complete one, as
  // nothing here checks its length.
  const uint32_t image = orv_le::GetU32(file.data() + 16);
  std::vector<uint8_t> body(file.begin() + image + 8, file.end());
  std::memset(body.data() + 4, 0, 4);
  return body;
}

// The sample TIN's block file in the scratch folder, as bytes.
std::vector<uint8_t> SavedSample(const TestScratch& scratch) {
  auto tin = SampleTin();
  int code = 0;
  EXPECT_EQ(tin->SaveFileSafely(scratch.Wide("good.ptn"), nullptr, 0, &code, nullptr), 1);
  return TestScratch::ReadBytes(scratch.Path("good.ptn"));
}

// Opens the file with a TIN of its own, so nothing carries over from one damaged file to the next.
// The code is zeroed first, otherwise a refusal that sets none would show the code of the case
// before.
int OpenCode(const std::string& path, int* code) {
  OrvTin tin;
  *code = 0;
  return tin.OpenFile(plat::FromUtf8(path), code, nullptr);
}

TEST(TinBinary, RoundTripsByteForByte) {
  TestScratch scratch;
  auto tin = SampleTin();
  int code = 0;
  // A path with another extension is written as .ptn.
  ASSERT_EQ(tin->SaveFileSafely(scratch.Wide("surface.dat"), nullptr, 0, &code, nullptr), 1) << code;
  ASSERT_TRUE(TestScratch::Exists(scratch.Path("surface.ptn")));
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("surface.dat")));
  OrvTin back;
  ASSERT_EQ(back.OpenFile(scratch.Wide("surface.ptn"), &code, nullptr), 1) << code;
  ExpectSameContent(*tin, back);
  EXPECT_EQ(back.GetTitle(), u"地形 TIN");
  EXPECT_EQ(back.GetDisp(), 5);
  EXPECT_EQ(back.GetBlock().RectKei, 9);
  // Compares the three triangle records whole, so what they hold beside the corner numbers must
  // come back bit for bit too. Both pointers skip the unused record 0.
  EXPECT_EQ(std::memcmp(back.GetTriangles() + 1, tin->GetTriangles() + 1, 3 * sizeof(TinTriangle)), 0);
  const auto first = TestScratch::ReadBytes(scratch.Path("surface.ptn"));
  // Written again by the TIN read from it, and once more by one read from
  // that: the two files are the same bytes (the stored path now included).
  ASSERT_EQ(back.SaveFileSafely(scratch.Wide("surface.ptn"), nullptr, 0, &code, nullptr), 1);
  const auto second = TestScratch::ReadBytes(scratch.Path("surface.ptn"));
  OrvTin third;
  ASSERT_EQ(third.OpenFile(scratch.Wide("surface.ptn"), &code, nullptr), 1);
  ASSERT_EQ(third.SaveFileSafely(scratch.Wide("surface.ptn"), nullptr, 0, &code, nullptr), 1);
  const auto again = TestScratch::ReadBytes(scratch.Path("surface.ptn"));
  const auto a = Body(second), b = Body(again);
  // The loop below is bounded by the first body's size alone, so unequal sizes have to stop the
  // test here.
  ASSERT_EQ(a.size(), b.size());
  size_t differs = 0;
  while (differs < a.size() && a[differs] == b[differs]) ++differs;
  EXPECT_EQ(differs, a.size()) << "first difference at body byte " << differs;
  // Header record 468 bytes, then the title, then the 2116-byte coordinate record.
  const uint32_t image = orv_le::GetU32(first.data() + 16);
  // The TIN header opens with its own length, 468, and holds the Disp value 5 given by SampleTin
  // at its byte 16.
  EXPECT_EQ(orv_le::GetI32(first.data() + image + 8), 468);
  EXPECT_EQ(orv_le::GetI32(first.data() + image + 8 + 16), 5);
}

// A TIN with no points and no triangles is a valid file: it saves and opens with success, and its
// title and plane zone 9 survive although both tables are empty.
TEST(TinBinary, EmptyTinKeepsItsTitleAndSystem) {
  TestScratch scratch;
  auto tin = MakeTin({}, {});
  tin->SetTitle(u"empty");
  int code = 0;
  ASSERT_EQ(tin->SaveFileSafely(scratch.Wide("empty.ptn"), nullptr, 0, &code, nullptr), 1);
  OrvTin back;
  ASSERT_EQ(back.OpenFile(scratch.Wide("empty.ptn"), &code, nullptr), 1) << code;
  EXPECT_EQ(back.GetPointCount(), 0);
  EXPECT_EQ(back.GetTriangleCount(), 0);
  EXPECT_EQ(back.GetTitle(), u"empty");
  EXPECT_EQ(back.GetBlock().RectKei, 9);
}

TEST(TinBinary, DamagedFilesAnswerTheirCodes) {
  TestScratch scratch;
  int code = 0;
  const auto good = SavedSample(scratch);
  const uint32_t image = orv_le::GetU32(good.data() + 16);
  // Offset of the TIN header in the file. The damage below is placed relative to it, so it follows
  // a change in the header image's length.
  const size_t head = image + 8;
  // One damaged file and the codes it may answer. More than one is listed where the place of the
  // damage does not settle which check meets it first.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::set<int> codes;
  };
  std::vector<Case> cases;
  cases.push_back({"cut inside the block header", {good.begin(), good.begin() + 200}, {102}});
  cases.push_back({"cut inside the TIN header", {good.begin(), good.begin() + static_cast<long>(head) + 100}, {102}});
  // Losing the last 200 bytes may show as a short read, 102, or as a malformed record, 1003, so
  // both are accepted.
  cases.push_back({"cut inside the triangles", {good.begin(), good.end() - 200}, {102, 1003}});
  auto wrongSize = good;
  // The header's length field says 400 in place of 468 while the bytes themselves are all there,
  // which gives 1003 and not 102.
  orv_le::PutI32(wrongSize.data() + head, 400);
  cases.push_back({"TIN header of the wrong size", wrongSize, {1003}});
  auto wrongForm = good;
  orv_le::PutI32(wrongForm.data() + head + 20, 7);
  cases.push_back({"triangle form 7", wrongForm, {1003}});
  // A corner naming point 99 of five: the last triangle's first corner.
  auto outOfRange = good;
  // The search goes byte by byte, so it needs no knowledge of where the triangle table starts. The
  // bound of 128 bytes keeps all the reads below inside the file.
  for (size_t at = head; at + 128 <= good.size(); ++at) {
    // Find triangle record 3 by its number and first corner.
    if (orv_le::GetI32(good.data() + at) == 3 && orv_le::GetI32(good.data() + at + 4) == 0 &&
        orv_le::GetI32(good.data() + at + 8) >= 1 && orv_le::GetI32(good.data() + at + 8) <= 5 &&
        orv_le::GetI32(good.data() + at + 20) == -1) {
      // The search reads the good bytes and the change goes into the copy at the same offset.
      // Corner 2 of triangle {2, 5, 3} becomes 99, and everything else stays valid.
      orv_le::PutI32(outOfRange.data() + at + 8, 99);
      break;
    }
  }
  // Shows that the search found its record. Without this a miss would add an undamaged file to the
  // cases.
  ASSERT_NE(outOfRange, good);
  cases.push_back({"corner outside the point table", outOfRange, {1003}});
  for (const Case& c : cases) {
    const std::string path = scratch.Path("bad.ptn");
    TestScratch::WriteBytes(path, c.bytes);
    EXPECT_EQ(OpenCode(path, &code), 0) << c.what;
    EXPECT_TRUE(c.codes.count(code)) << c.what << ": code " << code;
  }
  // Another kind of block file.
  {
    // Puts the sample's valid TIN records behind the header of a layer file. The name keeps the
    // .ptn extension, so the kind in the header is what has to be refused, with 1002.
    std::unique_ptr<QyFile> file(QyCreateOutputFile(scratch.Wide("layer.ptn")));
    OrvBlockHeader header(kOrvKindLayer);
    header.WriteTo(file.get());
    file->Write(good.data() + head, static_cast<unsigned>(good.size() - head));
    // The file is closed before it is opened again by its path, so that all its bytes are on disk.
    file->Close();
  }
  EXPECT_EQ(OpenCode(scratch.Path("layer.ptn"), &code), 0);
  EXPECT_EQ(code, 1002);
}

// Damages the saved sample in 300 ways and opens each result. Opening may succeed or fail. After a
// success the TIN must be usable, and after a failure the code must be one of the known ones.
TEST(TinBinary, FuzzedFilesNeverCrash) {
  TestScratch scratch;
  int code = 0;
  const auto good = SavedSample(scratch);
  const uint32_t image = orv_le::GetU32(good.data() + 16);
  // A fixed seed gives the same damage on every run, so the round number in a failure message is
  // enough to repeat it.
  std::mt19937 random(65);
  const std::set<int> allowed = {0, 90, 102, 1002, 1003, 1006};
  for (int round = 0; round < 300; ++round) {
    auto bytes = good;
    // Every third round also cuts the file, to a length between 0 and one byte less than the
    // whole. The loop below therefore has to cope with empty data.
    if (round % 3 == 0) bytes.resize(random() % bytes.size());
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int f = 0; f < flips && !bytes.empty(); ++f) {
      // Mostly the TIN's own records, where the header's checksum does not guard.
      const size_t from = round % 2 ? image + 8 : 0;
      // A cut may end before the TIN's records. Then there is nothing to change, and the remainder
      // below would be taken by zero or by a wrapped size.
      if (bytes.size() <= from) break;
      // The new byte may equal the old one, so a round can leave the file as it was. That is one
      // reason why a successful open is accepted.
      bytes[from + random() % (bytes.size() - from)] = static_cast<uint8_t>(random());
    }
    TestScratch::WriteBytes(scratch.Path("fuzz.ptn"), bytes);
    OrvTin back;
    code = 0;
    const int ok = back.OpenFile(scratch.Wide("fuzz.ptn"), &code, nullptr);
    if (ok) {
      // A file that opens must have its corners within the point table, since the height lookup
      // below reads points through them.
      EXPECT_EQ(back.CornersInRange(), 1);
      double z;
      const _FPOINT p(50, 90);
      // The place (50, 90) lies inside the undamaged sample, so the lookup has triangles to work
      // on. The height is ignored, because damaged coordinates may give any value: the call only
      // has to return.
      back.HeightAt(&p, &z);
    } else {
      EXPECT_TRUE(allowed.count(code)) << "round " << round << " code " << code;
    }
  }
}

// Does the same for the two text forms, XML in even rounds and triangle text in odd ones. A
// refusal is accepted with any code, and a TIN that opens must have valid corners and answer a
// height lookup.
TEST(TinXmlAndText, FuzzedFilesNeverCrash) {
  TestScratch scratch;
  auto tin = SampleTin();
  int code = 0;
  ASSERT_EQ(tin->SaveFileSafely(scratch.Wide("s.ptnex"), nullptr, 0, &code, nullptr), 1);
  ASSERT_EQ(tin->SaveFileSafely(scratch.Wide("s.txt"), nullptr, 0, &code, nullptr), 1);
  const std::string xml = TestScratch::ReadFile(scratch.Path("s.ptnex"));
  const std::string text = TestScratch::ReadFile(scratch.Path("s.txt"));
  std::mt19937 random(2405);
  // Characters that numbers, separators and tags are made of, so damaged text often still parses
  // and reaches the checks behind the parser.
  const char alphabet[] = "0123456789-.,<>/=\" \n\t e";
  for (int round = 0; round < 200; ++round) {
    const bool isXml = round % 2 == 0;
    std::string bytes = isXml ? xml : text;
    // Rounds divisible by 5 also cut the text. As 5 is odd, these fall on both forms in turn:
    // round 0 cuts XML, round 5 text, round 10 XML again.
    if (round % 5 == 0) bytes.resize(random() % bytes.size());
    // Replaces up to six characters. The array's size counts its terminating zero, so one is taken
    // off to keep that out of the text.
    for (int f = 0; f < 6 && !bytes.empty(); ++f) bytes[random() % bytes.size()] = alphabet[random() % (sizeof alphabet - 1)];
    const std::string name = isXml ? "fuzz.ptnex" : "fuzz.txt";
    scratch.Write(name, bytes);
    OrvTin back;
    code = 0;
    if (back.OpenFile(scratch.Wide(name), &code, nullptr)) {
      EXPECT_EQ(back.CornersInRange(), 1) << round;
      double z;
      const _FPOINT p(50, 90);
      back.HeightAt(&p, &z);
    }
  }
}

TEST(TinXml, RoundTripsAndPassesXmllint) {
  TestScratch scratch;
  auto tin = SampleTin();
  int code = 0;
  ASSERT_EQ(tin->SaveFileSafely(scratch.Wide("surface.ptnex"), nullptr, 0, &code, nullptr), 1) << code;
  const std::string text = TestScratch::ReadFile(scratch.Path("surface.ptnex"));
  // These texts are matched exactly, so the order of the attributes, the blank before the closing
  // slash and the shortest form of the numbers are all part of the format tested.
  EXPECT_NE(text.find("<Params Disp=\"5\" Points=\"5\" Triangles=\"3\" />"), std::string::npos);
  EXPECT_NE(text.find("<Point POS=\"-12.5,40.25,3.5\" />"), std::string::npos);
  EXPECT_NE(text.find("<Title>地形 TIN</Title>"), std::string::npos);
  // The shell prints xmllint's exit status after its messages, which are joined to the output.
  // Only a document that parses without a word gives exactly "0" and a line end.
  EXPECT_EQ(RunCommand("xmllint --noout '" + scratch.Path("surface.ptnex") + "' 2>&1; echo $?"), "0\n");
  OrvTin back;
  ASSERT_EQ(back.OpenFile(scratch.Wide("surface.ptnex"), &code, nullptr), 1);
  ExpectSameContent(*tin, back);
  EXPECT_EQ(back.GetDisp(), 5);
  EXPECT_EQ(back.GetTitle(), u"地形 TIN");
  EXPECT_EQ(back.GetBlock().RectKei, 9);
  ASSERT_EQ(back.SaveFileSafely(scratch.Wide("again.ptnex"), nullptr, 0, &code, nullptr), 1);
  // The same document but for the minute each was written in.
  EXPECT_EQ(WithoutGeneratedStamp(TestScratch::ReadFile(scratch.Path("again.ptnex"))), WithoutGeneratedStamp(text));
}

// The announced triangle count is not a limit: with 1 announced, all three are read. A corner
// number beyond the points is refused, and the TIN is left without triangles.
TEST(TinXml, MoreTrianglesThanAnnouncedAndCornersOutOfRange) {
  TestScratch scratch;
  auto tin = SampleTin();
  int code = 0;
  ASSERT_EQ(tin->SaveFileSafely(scratch.Wide("s.ptnex"), nullptr, 0, &code, nullptr), 1);
  std::string text = TestScratch::ReadFile(scratch.Path("s.ptnex"));
  std::string more = text;
  // The 13 characters replaced are the whole attribute with its quotes. If the writer's form
  // changed, the search would fail and replace would throw, so the test cannot pass on unchanged
  // text.
  more.replace(more.find("Triangles=\"3\""), 13, "Triangles=\"1\"");
  TestScratch::WriteBytes(scratch.Path("more.ptnex"), more);
  OrvTin back;
  ASSERT_EQ(back.OpenFile(scratch.Wide("more.ptnex"), &code, nullptr), 1);
  EXPECT_EQ(back.GetTriangleCount(), 3);
  std::string bad = text;
  // Only the third triangle starts with corner 2. Its first corner becomes 9, where the file has
  // five points.
  bad.replace(bad.find("<Triangle POS=\"2,"), 17, "<Triangle POS=\"9,");
  TestScratch::WriteBytes(scratch.Path("bad.ptnex"), bad);
  OrvTin refused;
  code = 0;
  EXPECT_EQ(refused.OpenFile(scratch.Wide("bad.ptnex"), &code, nullptr), 0);
  EXPECT_EQ(code, 1003);
  EXPECT_EQ(refused.GetTriangleCount(), 0);
}

// Writes the triangles as text and lets GDAL read both the table and its .prj, so the files are
// checked by another program's rules as well as by the TIN's own reader.
TEST(TinText, CsvAndPrjReadInGdal) {
  TestScratch scratch;
  auto tin = SampleTin();
  int code = 0;
  ASSERT_EQ(tin->SaveFileSafely(scratch.Wide("tri.CSV"), nullptr, 0, &code, nullptr), 1);
  const std::string csv = TestScratch::ReadFile(scratch.Path("tri.CSV"));
  // The first triangle turned clockwise: corners 1, 3, 2 as northing, easting, height.
  EXPECT_EQ(csv.substr(0, 130),
            "    40.25000000,   -12.50000000,     3.500,   150.50000000,   100.12500000,     1.000,"
            "    40.25000000,   100.12500000,     7.250\r\n");
  EXPECT_NE(csv.find("\r\n"), std::string::npos);
  const std::string prj = TestScratch::ReadFile(scratch.Path("tri.prj"));
  // Searching backwards from position 0 can match only at the start, so this tests how the text
  // begins.
  EXPECT_EQ(prj.rfind("PROJCS[\"JGD2011_Japan_Zone_9\",GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\"", 0), 0u) << prj;
  EXPECT_NE(prj.find("PARAMETER[\"Central_Meridian\",139.8333333333333]"), std::string::npos) << prj;
  EXPECT_NE(prj.find("PARAMETER[\"Latitude_Of_Origin\",36]"), std::string::npos) << prj;
  // GDAL has to derive the origin of plane zone 9, 36 degrees north and 139.8333 east, with the
  // scale 0.9999 from the .prj text alone.
  const std::string info = RunCommand("gdalsrsinfo -o proj4 '" + scratch.Path("tri.prj") + "' 2>&1");
  EXPECT_NE(info.find("+proj=tmerc +lat_0=36 +lon_0=139.833333333333"), std::string::npos) << info;
  EXPECT_NE(info.find("+k=0.9999"), std::string::npos) << info;
  EXPECT_NE(info.find("+ellps=GRS80"), std::string::npos) << info;
  const std::string wkt = RunCommand("gdalsrsinfo -o wkt1 '" + scratch.Path("tri.prj") + "' 2>&1");
  EXPECT_NE(wkt.find("JGD2011"), std::string::npos) << wkt;
  const std::string ogr =
      RunCommand("ogrinfo -ro -al -so -oo HEADERS=NO '" + scratch.Path("tri.CSV") + "' 2>&1");
  // Without the HEADERS option the driver might take the first triangle for column names and count
  // two. The ninth field shows that each line has three corners of three values.
  EXPECT_NE(ogr.find("Feature Count: 3"), std::string::npos) << ogr;
  EXPECT_NE(ogr.find("field_9: String"), std::string::npos) << ogr;
  // Read back: shared corners become one point.
  OrvTin back;
  ASSERT_EQ(back.OpenFile(scratch.Wide("tri.CSV"), &code, nullptr), 1);
  EXPECT_EQ(back.GetTriangleCount(), 3);
  // Three triangles give nine corners at five different places.
  EXPECT_EQ(back.GetPointCount(), 5);
  EXPECT_EQ(back.GetBlock().JGD, 2);
  EXPECT_EQ(back.GetBlock().RectKei, 9);
  EXPECT_EQ(back.GetBlock().Type, kCoordPlane);
  // Blanks for .txt.
  ASSERT_EQ(tin->SaveFileSafely(scratch.Wide("tri2.txt"), nullptr, 0, &code, nullptr), 1);
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("tri2.txt")).find(','), std::string::npos);
}

// Exports the sample in UTM zone 54, then shows that the export fails as a whole when only its
// .prj cannot be written.
TEST(TinText, UtmWritesItsZoneAndAnUnwritablePrjFails) {
  TestScratch scratch;
  auto tin = SampleTin();
  CoordBlock block = tin->GetBlock();
  // The plane zone is cleared, so the block names a single zone for the .prj.
  block.RectKei = 0;
  block.UtmZone = 54;
  block.JGD = 1;
  tin->SetBlock(block);
  tin->Recompute();
  ASSERT_EQ(tin->ExportTrianglesText(scratch.Wide("utm.txt"), 0, nullptr), 1);
  const std::string info = RunCommand("gdalsrsinfo -o proj4 '" + scratch.Path("utm.prj") + "' 2>&1");
  EXPECT_NE(info.find("+proj=utm +zone=54"), std::string::npos) << info;
  // A directory under the name of the .prj keeps a file from being created there. The path of the
  // text file itself is free, so the 0 comes from the .prj.
  std::filesystem::create_directory(scratch.Path("blocked.prj"));
  EXPECT_EQ(tin->ExportTrianglesText(scratch.Wide("blocked.txt"), 0, nullptr), 0);
}

// Reads one triangle text beside five .prj texts that name their system by different words, and
// checks both the triangles and the system taken. Commas, tabs and blanks all separate numbers,
// and numbers after the ninth on a line are ignored.
TEST(TinText, ReadingLinesAndPrjKeywords) {
  TestScratch scratch;
  // Line 1: a triangle; line 2: eight numbers (skipped); line 3: twelve
  // numbers sharing an edge, one corner repeating (0,0) with another z.
  scratch.Write("in.txt",
                "0 0 1  0 10 2  10 0 3\r\n1 2 3 4 5 6 7 8\r\n0,10,9\t10,10,4 10,0,5 7 7 7\r\n");
  const struct {
    const char* prj;
    int type, datum, plane, utm;
  } cases[] = {
      {"PROJCS[\"WGS_1984_UTM_Zone_54N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\"]]]", 1, 1, 0, 54},
      {"GEOGCS[\"GCS_Tokyo\",DATUM[\"D_Tokyo\"]]", 2, 0, 0, 0},
      {"PROJCS[\"JGD2011_Japan_Zone_12\",GEOGCS[\"GCS_JGD_2011\"]]", 1, 2, 12, 0},
      {"PROJCS[\"JGD_2000_Japan_Zone_44\"]", 0, 1, 9, 0},
      {"PROJCS[\"x\",PARAMETER[\"Central_Meridian\",139.8333333],PARAMETER[\"Latitude_Of_Origin\",36]]", 1, 2, 9, 0},
  };
  for (const auto& c : cases) {
    scratch.Write("in.prj", c.prj);
    auto tin = MakeTin({}, {});
    CoordBlock before = tin->GetBlock();
    // The type is cleared before each import, so a type found afterwards was taken from the .prj.
    // The text with zone 44, which is no plane zone, has to leave it at 0 while its datum is still
    // taken.
    before.Type = 0;
    tin->SetBlock(before);
    ASSERT_EQ(tin->ImportTrianglesText(scratch.Wide("in.txt"), 0, nullptr), 1);
    EXPECT_EQ(tin->GetTriangleCount(), 2);
    // The two triangles have six corners, but (0,10) and (10,0) occur in both lines, which leaves
    // four points. Their heights differ between the lines, so corners are joined by place alone.
    EXPECT_EQ(tin->GetPointCount(), 4);
    EXPECT_EQ(tin->GetPoints()[1].z, 1);  // the first z read wins
    EXPECT_EQ(tin->GetBlock().Type, c.type) << c.prj;
    EXPECT_EQ(tin->GetBlock().JGD, c.datum) << c.prj;
    // The plane zone is compared only where a projected system is expected, so the 9 in the row
    // with zone 44 is not tested.
    if (c.type == 1) EXPECT_EQ(tin->GetBlock().RectKei, c.plane) << c.prj;
    if (c.utm) EXPECT_EQ(tin->GetBlock().UtmZone, c.utm) << c.prj;
  }
  // Three numbers are too few for a triangle. A file that gives none fails like a file that does
  // not exist.
  scratch.Write("none.txt", "1 2 3\n");
  OrvTin empty;
  EXPECT_EQ(empty.ImportTrianglesText(scratch.Wide("none.txt"), 0, nullptr), 0);
  EXPECT_EQ(empty.ImportTrianglesText(scratch.Wide("missing.txt"), 0, nullptr), 0);
}

// The .prj beside a triangle file is read by the one WKT reader: GDAL's WKT 1
// and WKT 2 and ESRI's texts name their zone by words, parameters or codes;
// a Lambert conic, whose origin lies at a plane zone's, is no plane zone and
// leaves the system as it was (only its datum is taken).
TEST(TinText, PrjTextsOfGdalAndProjectionsTheRecordCannotHold) {
  // One triangle is enough here, since an import without any would fail. The test is about the
  // .prj written beside it for each case.
  TestScratch scratch;
  scratch.Write("in.txt", "0 0 1  0 10 2  10 0 3\r\n");
  const struct {
    std::string srs, format;
    int type, datum, plane, utm;
  } cases[] = {
      {"EPSG:6677", "wkt1", 1, 2, 9, 0},
      {"EPSG:6677", "wkt2", 1, 2, 9, 0},
      {"EPSG:2451", "wkt_esri", 1, 1, 9, 0},
      {"EPSG:3100", "wkt_esri", 1, 1, 0, 54},
      {"EPSG:4301", "wkt2", 2, 0, 0, 0},
      // Written here (no format): a Lambert conic of JGD2011 from zone IX's origin.
      {"PROJCS[\"JGD_2011_Lambert\",GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID[\"GRS_1980\",6378137.0,"
       "298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
       "PROJECTION[\"Lambert_Conformal_Conic\"],PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
       "PARAMETER[\"Central_Meridian\",139.8333333333333],PARAMETER[\"Standard_Parallel_1\",35.0],"
       "PARAMETER[\"Standard_Parallel_2\",37.0],PARAMETER[\"Latitude_Of_Origin\",36.0],UNIT[\"Meter\",1.0]]",
       "", 0, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.srs + " " + c.format);
    // A case without a format holds the text itself. For the others GDAL writes it from the code,
    // with its warnings dropped so that they do not end up in the .prj.
    const std::string text =
        c.format.empty() ? c.srs : RunCommand("gdalsrsinfo -o " + c.format + " " + c.srs + " 2>/dev/null");
    // Stops when the tool gave no WKT, for instance because it is not installed. An empty .prj
    // would otherwise look like a fault of the reader.
    ASSERT_NE(text.find('['), std::string::npos) << text;
    scratch.Write("in.prj", text);
    auto tin = MakeTin({}, {});
    CoordBlock before = tin->GetBlock();
    // Type, datum and plane zone all start at 0, so any other value comes from the text. The
    // Lambert case has to end with type 0, datum 2 and plane zone 0.
    before.Type = 0;
    before.JGD = 0;
    before.RectKei = 0;
    tin->SetBlock(before);
    ASSERT_EQ(tin->ImportTrianglesText(scratch.Wide("in.txt"), 0, nullptr), 1);
    EXPECT_EQ(tin->GetBlock().Type, c.type) << text;
    EXPECT_EQ(tin->GetBlock().JGD, c.datum) << text;
    EXPECT_EQ(tin->GetBlock().RectKei, c.plane) << text;
    // The UTM zone is not cleared above, so it is compared only where the text is expected to give
    // a projected system.
    if (c.type == kCoordPlane) {
      EXPECT_EQ(tin->GetBlock().UtmZone, c.utm) << text;
    }
  }
}

}  // namespace
