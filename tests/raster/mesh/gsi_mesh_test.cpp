// The GSI mesh readers on files laid out column by column as the published
// forms describe them: the fixed records of the 50 m, 250 m and 1 km meshes,
// the 5 m and 10 m fixed-width lines with their CSV headers, and the 5 m
// laser point list; the exporter's text read back; cut and altered files.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crs/grid_square_codes.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_utf8.h"
#include "raster/mesh/orv_gsi_mesh.h"
#include "mesh_test_util.h"

namespace {

// Builds mesh files byte by byte in a scratch folder, imports them, and checks the cells, range,
// title and placement that come out. RecordFile lays out the fixed-record kinds, while FixedLine
// with the Form1 and Form2 header lists serves the 5 m and 10 m kinds; all of them set heights in
// the five-column fields made here. The files run from north to south but a mesh stores its
// southern row first, which At converts. The 5 m and 10 m readers look for a separate header file,
// so a test writes that before it imports the data.
std::string Field5(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%5d", value);
  return text;
}

// Overwrites in place, so later columns do not shift as long as the text fits inside the record. A
// later call may cover part of an earlier one, and the exporter test relies on that.
void Put(std::string* record, size_t at, const std::string& text) { record->replace(at, text.size(), text); }

// A fixed-record file: the header of 1,011 bytes (1,010 with lfOnly), then a
// record of the width's fields for every row that value() fills (nullopt
// rows are unflagged), rows from the north.
struct RecordFile {
  // Used twice: at the start of the header, and right-aligned in six columns at the start of each
  // record, so "5339" gives a first record beginning "  5339001".
  std::string code;
  std::string name;
  int width = 80;
  bool lfOnly = false;
  std::string recordEnd = "\r\n";
  // Decides both the header's flag for row k and whether its record is written, so the two agree.
  // Row 0 is the northern one.
  std::function<bool(int k)> flagged = [](int) { return true; };
  // The result must fit in five characters, sign included, because Field5 pads but never cuts: a
  // six-character value would lengthen the record. The default gives 24 for column 4 of row 2.
  std::function<int(int c, int k)> value = [](int c, int k) { return 10 * k + c; };

  std::string Bytes() const {
    std::string header(1011, ' ');
    Put(&header, 0, code);
    Put(&header, 58, name);
    // One flag character per row starts at column 225, so the widest grid, 320 rows, uses columns
    // 225 to 544.
    for (int k = 0; k < width; ++k) header[225 + static_cast<size_t>(k)] = flagged(k) ? '1' : '0';
    if (lfOnly) {
      // Dropping one byte makes each record start one byte earlier, so a reader has to tell the
      // header's length from its line end.
      header.resize(1010);
      header[1009] = '\n';
    } else {
      header[1009] = '\r', header[1010] = '\n';
    }
    std::string out = header;
    for (int k = 0; k < width; ++k) {
      if (!flagged(k)) continue;
      char lead[32];
      // The lead is nine characters: six for the code and three for a row number from 1. A record
      // of the 80-wide mesh is therefore 9 + 80 * 5 + 2 = 411 bytes.
      std::snprintf(lead, sizeof lead, "%6.6s%03d", code.c_str(), k + 1);
      out += lead;
      for (int c = 0; c < width; ++c) out += Field5(value(c, k));
      out += recordEnd;
    }
    return out;
  }
};

// Cells are kept row by row from the south. In a grid 80 high, row 0 from the north is stored row
// 79. Both arguments must lie inside the grid, as nothing is checked here.
int32_t At(const OrvHMesh& mesh, int column, int rowFromNorth) {
  return mesh.Cells[static_cast<size_t>((mesh.Height - 1 - rowFromNorth) * mesh.Width + column)];
}

// Every stored value is a marker or lies between Min and Max.
void ExpectCellsWithinMinMax(const OrvHMesh& mesh) {
  // The ASSERT macro needs a function returning void, and a failure leaves only this helper: the
  // calling test goes on.
  for (int32_t v : mesh.Cells) {
    if (!IsHMeshMarker(v)) ASSERT_TRUE(v >= mesh.Min && v <= mesh.Max) << v;
  }
}

class GsiMesh : public ::testing::Test {
 protected:
  // Returns the path in the form ImportFile takes, so the call can stand as its argument: the file
  // is written before the import begins. The name may include a folder.
  std::u16string Write(const std::string& name, const std::string& bytes) {
    return plat::FromUtf8(dir.Write(name, bytes));
  }
  // Declared in the fixture, so the files last for one test and are not shared with the next.
  TestScratch dir;
};

TEST_F(GsiMesh, FixedRecordsOfTheThreeKindsFillTheirGrids) {
  // Each reader made through its run-time class record.
  struct Case {
    // The two coarser kinds are expected to keep the JGD value of a newly made mesh, which is why
    // it is read from one here, while the 50 m kind must have 0.
    const char16_t* kind;
    std::string code;
    int width;
    double upp;
    int jgd;
  } cases[] = {{u"OrvGsiMesh1000", "5339", 80, 1000.0, OrvHMesh().JGD},
               {u"OrvGsiMesh250", "5339", 320, 250.0, OrvHMesh().JGD},
               {u"OrvGsiMesh50", "533945", 200, 50.0, 0}};
  char16_t name[32];
  QyAnsiToWideBuf(name, "TOKYO 01", sizeof name);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    RecordFile file;
    file.code = c.code, file.name = "TOKYO 01", file.width = c.width;
    file.flagged = [](int k) { return k != 2; };
    // Row 0 starts at -50 to cover a negative height, and -9999 beside it stands for sea. The
    // largest value, in the last column of the last row, is 7929 for the 80-wide mesh and 32169
    // for the 320-wide one, still five characters.
    file.value = [](int col, int k) { return col == 1 && k == 0 ? -9999 : 100 * k + col - 50; };
    const OrvHMeshClass* record = OrvFindHMeshClass(c.kind);
    ASSERT_NE(record, nullptr);
    // create() gives a raw pointer that the caller owns. The cast yields null for a class of
    // another kind, which the next check catches.
    std::unique_ptr<OrvGsiMesh> mesh(dynamic_cast<OrvGsiMesh*>(record->create()));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetRuntimeClass(), record);
    ASSERT_EQ(mesh->Width, c.width);  // the grid exists before the read
    ASSERT_EQ(mesh->ImportFile(Write(c.code + ".mem", file.Bytes())), 1);
    EXPECT_EQ(mesh->MeshCode, std::stoi(c.code));
    EXPECT_EQ(mesh->MeshName, std::u16string(name));
    EXPECT_EQ(mesh->Title, plat::FromUtf8(c.code) + u" " + name);
    EXPECT_EQ(mesh->Width, c.width);
    EXPECT_EQ(mesh->Height, c.width);
    EXPECT_DOUBLE_EQ(mesh->UPP, c.upp);
    EXPECT_DOUBLE_EQ(mesh->HeightFactor, 0.1);
    EXPECT_EQ(mesh->JGD, c.jgd);
    EXPECT_EQ(mesh->CoordType, kHMeshDegrees);
    QyDRect square;
    // The expected placement is worked out from the code alone, since the reader gets its
    // rectangle from the grid square and not from coordinates in the file.
    ASSERT_EQ(QyMeshCodeRect(std::stoi(c.code), &square), 1);
    EXPECT_DOUBLE_EQ(mesh->Rect.x1, square.x1);
    EXPECT_DOUBLE_EQ(mesh->Rect.y2, square.y2);
    // Row 0 of the file is the northern row: the mesh's last.
    EXPECT_EQ(At(*mesh, 0, 0), -50);
    EXPECT_EQ(At(*mesh, 1, 0), kHMeshSea);
    EXPECT_EQ(At(*mesh, 7, 1), 57);
    // Row 2 has no record in the file, yet the rows after it keep their places, as the last cell
    // checked below shows.
    EXPECT_EQ(At(*mesh, 5, 2), kHMeshNoData);  // unflagged
    EXPECT_EQ(At(*mesh, c.width - 1, c.width - 1), 100 * (c.width - 1) + c.width - 51);
    // The sea cell was written as -9999 but leaves the minimum at -50: markers stay out of the
    // range.
    EXPECT_EQ(mesh->Min, -50);
    EXPECT_EQ(mesh->Max, 100 * (c.width - 1) + c.width - 51);
  }
}

TEST_F(GsiMesh, HeaderEndsRecordEndsAndGridSquareCodes) {
  // Ending records in two CRs keeps them at 411 bytes, so only the end characters are wrong,
  // whereas a lone LF also makes each record one byte shorter. The codes sit on both sides of the
  // accepted range: 3000 passes, 2999 and 7000 do not.
  struct Case {
    const char* what;
    std::string code;
    bool lfOnly;
    std::string recordEnd;
    int expected;
  } cases[] = {{"header ending in LF alone", "5339", true, "\r\n", 1},
               {"records ending in LF alone", "5339", false, "\n", 0},
               {"records ending in CR alone", "5339", true, "\r\r", 0},
               {"lowest code", "3000", false, "\r\n", 1},
               {"code 2999", "2999", false, "\r\n", 0},
               {"code 7000", "7000", false, "\r\n", 0},
               {"code not digits", "53A9", false, "\r\n", 0}};
  for (const Case& c : cases) {
    RecordFile file;
    file.code = c.code, file.lfOnly = c.lfOnly, file.recordEnd = c.recordEnd;
    OrvGsiMesh1000 mesh;
    EXPECT_EQ(mesh.ImportFile(Write("1km.mem", file.Bytes())), c.expected) << c.what;
  }
  // The 50 m mesh takes six digits between 300000 and 699999.
  for (const auto& [code, expected] : std::vector<std::pair<std::string, int>>{
           {"299999", 0}, {"300000", 1}, {"699977", 1}, {"700000", 0}}) {
    RecordFile file;
    // The width has to match the reader's own grid of 200, or the records would have the wrong
    // length and the code would not be what decides the result.
    file.code = code, file.width = 200;
    OrvGsiMesh50 mesh;
    EXPECT_EQ(mesh.ImportFile(Write("50m.mem", file.Bytes())), expected) << code;
  }
  // A record without its line end stops the read and keeps the rows before it.
  RecordFile file;
  file.code = "5339";
  std::string bytes = file.Bytes();
  // Skips the 1011-byte header and three records of 411 bytes, then takes byte 410 of the fourth:
  // its final LF.
  bytes[1011 + 411 * 3 + 410] = 'x';
  OrvGsiMesh1000 mesh;
  EXPECT_EQ(mesh.ImportFile(Write("broken.mem", bytes)), 0);
  EXPECT_EQ(At(mesh, 4, 2), 24);
  // The heights of the fourth record are intact, but none is kept, because the record as a whole
  // is not accepted without its end.
  EXPECT_EQ(At(mesh, 4, 3), kHMeshNoData);
  EXPECT_EQ(mesh.Title, u"5339 ");  // titled even when the read fails
  OrvGsiMesh1000 missing;
  EXPECT_EQ(missing.ImportFile(plat::FromUtf8(dir.Path("none.mem"))), 0);
  // These 1010 bytes end in the header's CR. That is neither a full header with CR LF nor the
  // shorter one, which has an LF in that place.
  EXPECT_EQ(missing.ImportFile(Write("short.mem", bytes.substr(0, 1010))), 0);
}

// The whole file the exporter writes, against the record layout built here
// column by column; the 50 m reader takes it back.
TEST_F(GsiMesh, ExportedTextMatchesTheColumnTablesByteForByteAndReadsBack) {
  OrvHMesh mesh;
  // The formula stays between -300 and 3699, so every height fits a five-character field. Row 199
  // holds markers only, which makes the exporter leave out its record and clear its flag.
  mesh_test::FillMesh(&mesh, 200, 200, QyDRect(139.625, 35.6666667, 139.75, 35.75), kHMeshDegrees, 0.1,
                      [](int x, int y) {
                        if (y == 199) return kHMeshNoData;  // the top row: markers only
                        if (y == 5 && x == 3) return kHMeshSea;
                        return (x * 37 + y * 11) % 4000 - 300;
                      });
  mesh.JGD = 1;
  mesh.Title = u"HILLS";
  ASSERT_EQ(mesh.ExportFile(plat::FromUtf8(dir.Path("533945.mem"))), 1);
  const std::string written = TestScratch::ReadFile(dir.Path("533945.mem"));

  std::string header(1011, ' ');
  Put(&header, 0, "53394525000");
  // The header carries the current year in local time, so the expected text takes it from the
  // clock as well.
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  char year[16];
  std::snprintf(year, sizeof year, "%04d", local.tm_year + 1900);
  Put(&header, 19, year);
  // This must come before the next call, which overwrites columns 29 and 30. In the other order
  // the first two digits of the southern latitude would be lost.
  Put(&header, 23, "02000200");
  Put(&header, 29, "0354000");  // over the last two digits of the height
  // Angles are degrees, minutes and seconds run together: 139.625 is 139 degrees 37 minutes 30
  // seconds, written 1393730. The four fields from column 29 are south, west, north and east.
  Put(&header, 36, "1393730");
  Put(&header, 43, "0354500");
  Put(&header, 50, "1394500");
  Put(&header, 57, "1");
  Put(&header, 58, "HILLS");
  Put(&header, 78, "1");
  Put(&header, 99, "0");
  Put(&header, 120, "0");
  Put(&header, 141, "0");
  Put(&header, 142, "200");
  // Flag 0 belongs to the northern row, mesh row 199, which holds only markers.
  for (int i = 0; i < 200; ++i) header[225 + static_cast<size_t>(i)] = i == 0 ? '0' : '1';
  Put(&header, 744, "1");
  // After this field come the four corners, each as latitude then longitude: south-west,
  // south-east, north-west and north-east.
  Put(&header, 765, "0354000.1393730.");
  Put(&header, 790, "0354000.1394500.");
  Put(&header, 807, "0354500.1393730.");
  Put(&header, 824, "0354500.1394500.");
  Put(&header, 1009, "\r\n");
  std::string expected = header;
  // Starts at 1 because the top row has no record. Numbers still count from the north, so the
  // first record written is 002 and holds mesh row 198.
  for (int i = 1; i < 200; ++i) {
    char lead[16];
    std::snprintf(lead, sizeof lead, "533945%03d", i + 1);
    std::string record = lead;
    const int y = 199 - i;
    for (int x = 0; x < 200; ++x) {
      const int32_t v = mesh.Cells[static_cast<size_t>(y * 200 + x)];
      char field[16];
      // The exporter pads with zeros where Field5 pads with blanks: 57 becomes 00057 and -300
      // becomes -0300. Both kinds of marker are written as -9999.
      std::snprintf(field, sizeof field, "%05d", IsHMeshMarker(v) ? -9999 : v);
      record += field;
    }
    expected += record + "\r\n";
  }
  // Equal sizes are required first so that the loop can index both texts. A record of this mesh is
  // 9 + 200 * 5 + 2 = 1011 bytes, the same as the header, which is why the message divides by
  // 1011: byte 2030 is column 8 of the second record.
  ASSERT_EQ(written.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(written[i], expected[i]) << "byte " << i << " (record " << (i < 1011 ? 0 : (i - 1011) / 1011 + 1)
                                       << ", column " << (i < 1011 ? i : (i - 1011) % 1011) << ")";

  OrvGsiMesh50 back;
  ASSERT_EQ(back.ImportFile(plat::FromUtf8(dir.Path("533945.mem"))), 1);
  EXPECT_EQ(back.Title, u"533945 HILLS");
  for (int y = 0; y < 199; ++y)
    for (int x = 0; x < 200; ++x) {
      const int32_t v = mesh.Cells[static_cast<size_t>(y * 200 + x)];
      // A marker inside a flagged row always comes back as sea, because -9999 is all the file
      // holds for it. Only a row without a record comes back as no data, as the top row does
      // below.
      ASSERT_EQ(back.Cells[static_cast<size_t>(y * 200 + x)], IsHMeshMarker(v) ? kHMeshSea : v) << x << "," << y;
    }
  for (int x = 0; x < 200; ++x) ASSERT_EQ(back.Cells[static_cast<size_t>(199 * 200 + x)], kHMeshNoData);
  // The mesh was given a rounded latitude, while the reader works it out from the grid square, so
  // the two agree only to within a small tolerance.
  EXPECT_NEAR(back.Rect.y1, 35.6666667, 1e-6);
  EXPECT_DOUBLE_EQ(back.Rect.x2, 139.75);
}

// ---- Header lists ----

std::string Form1(const std::vector<std::string>& values) {
  // Form 1 puts each value on a line of its own after a label. Values go in as they are, so one
  // that contains a comma must already carry its quotes.
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) text += "item" + std::to_string(i) + "," + values[i] + "\r\n";
  return text;
}

std::string Form2(const std::vector<std::string>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + values[i];
  return text + "\r\n";
}

TEST_F(GsiMesh, HeaderListsOfBothForms) {
  std::vector<std::u16string> values;
  std::vector<std::string> twenty(20, "7");
  // Quotes around a field protect its comma, and a doubled quote inside stands for one: the reader
  // must give a "b", c.
  twenty[3] = "\"a \"\"b\"\", c\"";
  EXPECT_EQ(OrvGsiMesh::ReadHeaderList(Write("h1.csv", "\xEF\xBB\xBF" + Form1(twenty)), &values), 1);
  ASSERT_EQ(values.size(), 20u);
  EXPECT_EQ(values[3], u"a \"b\", c");
  // Nineteen lines are read as one line of values.
  std::string nineteen = "1, 2,\t3,\"x,y\"\n";
  // Makes 19 lines with the first, one short of the 20 needed for the other form. The vector still
  // holds the earlier 20 values, so the comparison below also shows that a read replaces them.
  for (int i = 0; i < 18; ++i) nineteen += "9,9\n";
  EXPECT_EQ(OrvGsiMesh::ReadHeaderList(Write("h2.csv", nineteen), &values), 2);
  EXPECT_EQ(values, (std::vector<std::u16string>{u"1", u"2", u"3", u"x,y"}));
  EXPECT_EQ(OrvGsiMesh::ReadHeaderList(plat::FromUtf8(dir.Path("none.csv")), &values), 0);
}

// ---- 10 m mesh ----

// A 10 m header: width x height over 35°40'00"-35°45'00" N and
// 139°30'00"-139°37'30" E, one flag per row.
std::vector<std::string> TenMetreHeader(int width, int height, const std::vector<int>& flags, const std::string& name) {
  // The list has 28 fixed values, and the row flags follow from index 28. The angles take three
  // values each: 139, 30, 0 is 139.5 degrees. A grid of 12 rows gives 40 values in all.
  std::vector<std::string> v(28, "0");
  v[5] = std::to_string(width), v[6] = std::to_string(height);
  v[7] = "35", v[8] = "40", v[9] = "0";
  v[10] = "139", v[11] = "30", v[12] = "0";
  v[13] = "35", v[14] = "45", v[15] = "0";
  v[16] = "139", v[17] = "37", v[18] = "30";
  v[19] = name;
  for (int f : flags) v.push_back(std::to_string(f));
  return v;
}

// The lead must have the width the reader skips. The leads used here are ten characters long, such
// as "DEM10 0001"; the headerless lines of the 5 m form 2 test are built without this function.
std::string FixedLine(const std::string& lead, const std::vector<int>& values) {
  std::string line = lead;
  for (int v : values) line += Field5(v);
  return line + "\r\n";
}

TEST_F(GsiMesh, TenMetreLinesFollowTheRowFlags) {
  const int w = 10, h = 12;
  std::vector<int> flags(h, 1);
  flags[3] = 0;
  std::string data;
  for (int k = 0; k < h; ++k) {
    // The unflagged row gets no line at all, so the numbers in the leads jump from 0003 to 0005
    // while the flags tell the reader which row comes next.
    if (!flags[static_cast<size_t>(k)]) continue;
    std::vector<int> row;
    // Row 5 gets only 7 of its 10 values, and column 2 of row 0 holds the sea value.
    for (int c = 0; c < (k == 5 ? 7 : w); ++c) row.push_back(k == 0 && c == 2 ? -9999 : 100 * k + c);
    char lead[16];
    std::snprintf(lead, sizeof lead, "DEM10 %04d", k + 1);
    data += FixedLine(lead, row);
  }
  // The header in the folder beside the data's, in UTF-8 with its mark.
  dir.Write("HEADER/5339-45.csv", "\xEF\xBB\xBF" + Form1(TenMetreHeader(w, h, flags, "多摩 10m")));
  std::unique_ptr<OrvHMesh> made(OrvFindHMeshClass(u"OrvGsiMesh10")->create());
  // Casting to a reference throws if the record made another kind of mesh, so no null check is
  // needed. The unique_ptr still owns the object.
  OrvGsiMesh10& mesh = dynamic_cast<OrvGsiMesh10&>(*made);
  ASSERT_EQ(mesh.ImportFile(Write("DATA/5339-45.dem", data)), 1);
  EXPECT_EQ(mesh.Title, u"多摩 10m");
  EXPECT_EQ(mesh.Width, w);
  EXPECT_EQ(mesh.Height, h);
  EXPECT_DOUBLE_EQ(mesh.Rect.x1, 139.5);
  EXPECT_DOUBLE_EQ(mesh.Rect.x2, 139.625);
  EXPECT_DOUBLE_EQ(mesh.Rect.y1, 35 + 40.0 / 60);
  EXPECT_DOUBLE_EQ(mesh.Rect.y2, 35.75);
  EXPECT_EQ(mesh.JGD, 0);
  EXPECT_EQ(At(mesh, 0, 0), 0);
  EXPECT_EQ(At(mesh, 2, 0), kHMeshSea);
  EXPECT_EQ(At(mesh, 4, 2), 204);
  EXPECT_EQ(At(mesh, 4, 3), kHMeshNoData);  // the unflagged row
  EXPECT_EQ(At(mesh, 4, 4), 404);           // the line after it
  EXPECT_EQ(At(mesh, 6, 5), 506);
  EXPECT_EQ(At(mesh, 7, 5), kHMeshNoData);  // a short line
  EXPECT_EQ(mesh.Min, 0);
  // The last row and column give 100 * 11 + 9 = 1109, and the sea value does not count towards the
  // minimum.
  EXPECT_EQ(mesh.Max, 1109);

  // Too narrow, no header, fewer than 20 values.
  dir.Write("DATA/narrow.csv", Form1(TenMetreHeader(9, h, flags, "n")));
  OrvGsiMesh10 narrow;
  EXPECT_EQ(narrow.ImportFile(Write("DATA/narrow.dem", data)), 0);
  OrvGsiMesh10 alone;
  EXPECT_EQ(alone.ImportFile(Write("DATA/alone.dem", data)), 0);
  dir.Write("旧ヘッダ/few.csv", Form2({"1", "2", "3", "4", "5", "10", "10"}));
  OrvGsiMesh10 few;
  EXPECT_EQ(few.ImportFile(Write("DATA/few.dem", data)), 0);
  // The old-header folder is the last place looked in.
  dir.Write("旧ヘッダ/old.csv", Form1(TenMetreHeader(w, h, flags, "old")));
  OrvGsiMesh10 old;
  EXPECT_EQ(old.ImportFile(Write("DATA/old.dem", data)), 1);
  EXPECT_EQ(old.Title, u"old");
}

// ---- 5 m mesh ----

// A 5 m header over plane rectangle (x 1000-1020 m, y 2000-2015 m) of zone 9.
std::vector<std::string> FiveMetreHeader(int width, int height, const std::string& cellY) {
  // The corners are in hundredths of a metre, ordered south, west, north, east: 200000 is 2000 m.
  // The default test grid follows from them: 20 m by 15 m in 5 m cells is 4 by 3. The first cell
  // size is fixed at 5, and only the second comes from the argument.
  std::vector<std::string> v(22, "0");
  v[3] = std::to_string(width), v[4] = std::to_string(height);
  v[5] = "5", v[6] = cellY;
  v[15] = "FIVE";
  v[17] = "9";
  v[18] = "200000", v[19] = "100000", v[20] = "201500", v[21] = "102000";
  return v;
}

TEST_F(GsiMesh, FiveMetreLinesByRowNumberAndTheirNoDataValues) {
  dir.Write("Header/fm.csv", Form1(FiveMetreHeader(4, 3, "5")));
  // This kind has two special heights: -1111 is no data and -9999 is sea. The row comes from the
  // number in the lead, so lines for missing rows can simply be left out.
  std::string data = FixedLine("FM    0001", {1, -1111, -9999, 4});
  data += FixedLine("FM    0003", {31, 32});  // a short line
  // A row number past the grid is passed over without failing the import, and its 99s must not
  // reach the maximum, which stays at 32.
  data += FixedLine("FM    0009", {99, 99, 99, 99});  // outside the grid
  std::unique_ptr<OrvHMesh> made(OrvFindHMeshClass(u"OrvGsiMesh5")->create());
  OrvGsiMesh5& mesh = dynamic_cast<OrvGsiMesh5&>(*made);
  ASSERT_EQ(mesh.ImportFile(Write("Data/fm.txt", data)), 1);
  EXPECT_EQ(mesh.Title, u"FIVE");
  EXPECT_EQ(mesh.CoordType, kHMeshPlane);
  EXPECT_EQ(mesh.KEI, 9);
  EXPECT_DOUBLE_EQ(mesh.UPP, 5);
  EXPECT_EQ(mesh.Rect.x1, 1000);
  EXPECT_EQ(mesh.Rect.y1, 2000);
  EXPECT_EQ(mesh.Rect.x2, 1020);
  EXPECT_EQ(mesh.Rect.y2, 2015);
  ASSERT_EQ(mesh.Width, 4);
  ASSERT_EQ(mesh.Height, 3);
  EXPECT_EQ(At(mesh, 0, 0), 1);
  EXPECT_EQ(At(mesh, 1, 0), kHMeshNoData);
  EXPECT_EQ(At(mesh, 2, 0), kHMeshSea);
  EXPECT_EQ(At(mesh, 3, 0), 4);
  EXPECT_EQ(At(mesh, 0, 1), kHMeshNoData);  // no line for row 2
  EXPECT_EQ(At(mesh, 1, 2), 32);
  EXPECT_EQ(At(mesh, 2, 2), kHMeshNoData);  // beyond the line's end
  EXPECT_EQ(mesh.Min, 1);
  EXPECT_EQ(mesh.Max, 32);
  // Unequal or out-of-range cell sizes, a header of 21 values.
  for (const std::string bad : {"10", "0", "1001"}) {
    std::vector<std::string> values = FiveMetreHeader(4, 3, bad);
    // With "10" the first size stays at 5, so the two differ. For 0 and 1001 both are set alike,
    // which leaves the range as the only reason to refuse.
    if (bad != "10") values[5] = bad;
    dir.Write("Data/bad.csv", Form1(values));
    OrvGsiMesh5 refused;
    EXPECT_EQ(refused.ImportFile(Write("Data/bad.txt", data)), 0) << bad;
  }
  std::vector<std::string> shortList = FiveMetreHeader(4, 3, "5");
  // Leaves 21 values, one fewer than the list that was accepted above.
  shortList.pop_back();
  dir.Write("Data/short.csv", Form2(shortList));
  OrvGsiMesh5 refused;
  EXPECT_EQ(refused.ImportFile(Write("Data/short.txt", data)), 0);
}

TEST_F(GsiMesh, FiveMetreFormTwoFillsRowsFromTheNorthSkippingUnflaggedLines) {
  std::vector<std::string> header = FiveMetreHeader(3, 3, "5");
  header.push_back("1"), header.push_back("1"), header.push_back("0"), header.push_back("1");
  // Inserted after the flags were added, this moves them up by one, so they occupy indices 23 to
  // 26.
  header.insert(header.begin() + 22, "x");  // value 22, unused
  dir.Write("f2.csv", Form2(header));
  std::string data;
  // These lines have no lead, so a row follows from a line's position. The third line is unflagged
  // but still uses up row 2, and the fourth falls outside the three rows: its 31 to 33 appear
  // nowhere.
  for (int k = 0; k < 4; ++k) data += Field5(10 * k + 1) + Field5(10 * k + 2) + Field5(10 * k + 3) + "\r\n";
  OrvGsiMesh5 mesh;
  ASSERT_EQ(mesh.ImportFile(Write("f2.txt", data)), 1);
  EXPECT_EQ(At(mesh, 0, 0), 1);
  EXPECT_EQ(At(mesh, 2, 1), 13);
  EXPECT_EQ(At(mesh, 1, 2), kHMeshNoData);  // its line is unflagged
  EXPECT_EQ(mesh.Max, 13);
}

// ---- 5 m laser point list ----

TEST_F(GsiMesh, LaserPointsFallIntoFifthOfASecondCellsAndTheFirstWins) {
  // Each line holds two labels, a longitude and a latitude as degrees, minutes and seconds run
  // together, and a height. Commas and blanks both separate fields. Longitudes span 0.40 seconds
  // and latitudes 0.20, which in steps of 0.2 gives 3 columns and 2 rows.
  const std::string text =
      "1,A,1394500.00,354000.00,12.34\r\n"
      "2,A,1394500.20,354000.00,-9999\r\n"
      "3 A 1394500.40 354000.20 7.5\r\n"
      "4,A,1394500.00,354000.00,99.99\r\n"  // the cell of point 1
      "5,A,1394500.40\r\n";                 // fewer than five fields
  OrvGsiMesh5A mesh;
  ASSERT_EQ(mesh.ImportFile(Write("LP-5339.txt", text)), 1);
  EXPECT_EQ(mesh.Title, u"LP-5339");
  EXPECT_EQ(mesh.MeshName, u"LP-5339");
  ASSERT_EQ(mesh.Width, 3);
  ASSERT_EQ(mesh.Height, 2);
  // Points are the centres of their cells, so the rectangle reaches half of 0.2 seconds, 0.1 /
  // 3600 degrees, beyond the outermost ones.
  const double half = 0.1 / 3600;
  EXPECT_NEAR(mesh.Rect.x1, 139.75 - half, 1e-12);
  EXPECT_NEAR(mesh.Rect.y1, 35 + 40.0 / 60 - half, 1e-12);
  EXPECT_NEAR(mesh.Rect.x2, 139.75 + 0.4 / 3600 + half, 1e-12);
  EXPECT_DOUBLE_EQ(mesh.HeightFactor, 0.01);
  EXPECT_EQ(mesh.JGD, 1);
  EXPECT_EQ(mesh.Cells[0], 1234);
  EXPECT_EQ(mesh.Cells[1], kHMeshSea);
  EXPECT_EQ(mesh.Cells[2], kHMeshNoData);
  // Point 3 lies in column 2 of the second row, index 1 * 3 + 2 = 5, and its 7.5 is stored in
  // hundredths as 750.
  EXPECT_EQ(mesh.Cells[5], 750);
  EXPECT_EQ(mesh.Min, 750);
  // Point 4 lost its cell to point 1 but still counts in the range, so the maximum can be higher
  // than any stored cell.
  EXPECT_EQ(mesh.Max, 9999);
  // Points along one line of longitude span no area.
  OrvGsiMesh5A line;
  EXPECT_EQ(line.ImportFile(Write("line.txt", "1,A,1394500.00,354000.00,1\n2,A,1394500.00,354001.00,2\n")), 0);
  // Points ten degrees apart would make a grid of 180,000 x 180,000 cells.
  OrvGsiMesh5A vast;
  EXPECT_EQ(vast.ImportFile(Write("vast.txt", "1,A,1300000.00,300000.00,1\n2,A,1400000.00,400000.00,2\n")), 0);
  OrvGsiMesh5A empty;
  EXPECT_EQ(empty.ImportFile(Write("empty.txt", "")), 0);
}

// ---- Damaged files ----

TEST_F(GsiMesh, CutAndAlteredFilesAnswerZeroOrOneAndNeverCrash) {
  RecordFile records;
  records.code = "5339";
  std::string tenData;
  for (int k = 0; k < 12; ++k) tenData += FixedLine("DEM10 0001", std::vector<int>(10, 100 + k));
  std::string fiveData;
  for (int k = 1; k <= 3; ++k) fiveData += FixedLine("FM    000" + std::to_string(k), {1, 2, 3, 4});
  std::string lasers;
  for (int i = 0; i < 30; ++i) lasers += "1,A,13945" + std::to_string(10 + i) + ".00,3540" + std::to_string(10 + i % 7) + ".20,5\r\n";
  struct Source {
    std::string name, bytes, header, headerName;
    // Gives a new reader that the caller owns. Each trial makes its own, so nothing a damaged file
    // left behind in a mesh reaches the next trial.
    std::function<OrvGsiMesh*()> make;
  } sources[] = {
      {"r.mem", records.Bytes(), "", "", [] { return new OrvGsiMesh1000(); }},
      {"t.dem", tenData, Form1(TenMetreHeader(10, 12, std::vector<int>(12, 1), "T")), "t.csv",
       [] { return new OrvGsiMesh10(); }},
      {"f.txt", fiveData, Form1(FiveMetreHeader(4, 3, "5")), "f.csv", [] { return new OrvGsiMesh5(); }},
      {"l.txt", lasers, "", "", [] { return new OrvGsiMesh5A(); }},
  };
  // The seed is fixed and the generator's sequence is set by the standard, so the same damage is
  // made on each run and a failure can be found again from the source name and trial number.
  std::mt19937 random(64);
  for (const Source& s : sources) {
    for (int trial = 0; trial < 120; ++trial) {
      std::string data = s.bytes, header = s.header;
      // Odd trials damage the header when the source has one; even trials, and sources without a
      // header, have their data damaged instead.
      std::string& target = !header.empty() && trial % 2 ? header : data;
      if (trial % 3 == 0) {
        // Every third trial cuts the text, to any length from empty to whole, hence the + 1.
        target.resize(random() % (target.size() + 1));
      } else {
        // Changes one to four bytes. The replacement characters number exactly 17, so the index
        // never picks the string's terminator; emptiness is tested first because the position is a
        // remainder by the size.
        for (int n = 1 + static_cast<int>(random() % 4); n > 0 && !target.empty(); --n)
          target[random() % target.size()] = "0123456789- ,\r\n\x80x"[random() % 17];
      }
      // Written on every trial, damaged or not, so the header of the trial before does not linger.
      if (!s.headerName.empty()) dir.Write(s.headerName, header);
      std::unique_ptr<OrvGsiMesh> mesh(s.make());
      const int result = mesh->ImportFile(Write(s.name, data));
      ASSERT_TRUE(result == 0 || result == 1) << s.name << " " << trial;
      if (result == 1) {
        // A read that reports success must leave a complete grid, even when the header's sizes
        // were altered.
        ASSERT_EQ(mesh->Cells.size(), static_cast<size_t>(mesh->Width * mesh->Height));
        ExpectCellsWithinMinMax(*mesh);
      }
    }
  }
}

}  // namespace

namespace {

TEST(GsiMeshClasses, EachReaderHasARunTimeClassRecordThatMakesIt) {
  struct Case {
    const char16_t* name;
    // Tells the exact reader by a dynamic cast. The entry for the plain mesh turns the test round:
    // it must not be any of the GSI readers.
    std::function<bool(OrvHMesh*)> isKind;
    int64_t width;  // the grid a new mesh of the kind has
  } cases[] = {
      {u"OrvGsiMesh5A", [](OrvHMesh* m) { return dynamic_cast<OrvGsiMesh5A*>(m) != nullptr; }, 0},
      {u"OrvGsiMesh5", [](OrvHMesh* m) { return dynamic_cast<OrvGsiMesh5*>(m) != nullptr; }, 400},
      {u"OrvGsiMesh10", [](OrvHMesh* m) { return dynamic_cast<OrvGsiMesh10*>(m) != nullptr; }, 0},
      {u"OrvGsiMesh50", [](OrvHMesh* m) { return dynamic_cast<OrvGsiMesh50*>(m) != nullptr; }, 200},
      {u"orvgsimesh250", [](OrvHMesh* m) { return dynamic_cast<OrvGsiMesh250*>(m) != nullptr; }, 320},
      {u"OrvGsiMesh1000", [](OrvHMesh* m) { return dynamic_cast<OrvGsiMesh1000*>(m) != nullptr; }, 80},
      {u"OrvHMesh", [](OrvHMesh* m) { return dynamic_cast<OrvGsiMesh*>(m) == nullptr; }, 0},
  };
  for (const Case& c : cases) {
    // One name in the table is in lower case, so the lookup has to ignore case.
    const OrvHMeshClass* record = OrvFindHMeshClass(c.name);
    ASSERT_NE(record, nullptr) << plat::ToUtf8(c.name);
    std::unique_ptr<OrvHMesh> mesh(record->create());
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(c.isKind(mesh.get())) << record->className;
    // Compares addresses, so a mesh has to return the very record it was made from, not an equal
    // copy.
    EXPECT_EQ(mesh->GetRuntimeClass(), record) << record->className;
    EXPECT_EQ(mesh->Width, c.width) << record->className;
  }
  // The common base of the readers cannot be made by name. The longer name checks that a known
  // name at its start is not enough for a match.
  EXPECT_EQ(OrvFindHMeshClass(u"OrvGsiMesh"), nullptr);
  EXPECT_EQ(OrvFindHMeshClass(u"OrvGsiMesh10000"), nullptr);
  EXPECT_EQ(OrvFindHMeshClass(u""), nullptr);
}

TEST(GsiMeshClasses, ALaserPointListReadThroughTheRecordOfItsReader) {
  TestScratch dir;
  const std::string path = dir.Write("LP-5340.txt", "1,A,1394500.00,354000.00,12.34\r\n2,A,1394500.20,354000.20,3.5\r\n");
  std::unique_ptr<OrvHMesh> mesh(OrvFindHMeshClass(u"OrvGsiMesh5A")->create());
  // Called through the base class pointer, so the import has to reach the laser reader by virtual
  // dispatch.
  ASSERT_EQ(mesh->ImportFile(plat::FromUtf8(path)), 1);
  EXPECT_EQ(mesh->Title, u"LP-5340");
  ASSERT_EQ(mesh->Width, 2);
  ASSERT_EQ(mesh->Height, 2);
  EXPECT_EQ(mesh->Cells[0], 1234);
  // The two points are opposite corners of a 2 by 2 grid, so the second lands at index 3, its 3.5
  // stored as 350.
  EXPECT_EQ(mesh->Cells[3], 350);
}

}  // namespace
