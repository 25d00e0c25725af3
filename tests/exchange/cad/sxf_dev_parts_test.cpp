// The parts of a drawing the SXF writer device writes beside its main
// section: the frame sections, the text groups of texts of several lines,
// the contour figures of contour layers and the raster images with their
// outline figures. The device writes through the program's own SXF
// library component, the file is valid exchange-file syntax, and the
// component reads back each figure with its features and the sheet with
// its placements; the image files beside the drawing are what exiftool
// reads.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exchange/cad/sxf_dev.h"
#include "exchange/cad/sxf_import.h"
#include "exchange/cad/sxflib/sxf_layouts.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_store.h"
#include "graphics/packed_dib.h"
#include "layers/orv_layer.h"
#include "platform/plat_bitmap_info.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "../../support/raster_layer_images.h"
#include "../../support/test_scratch.h"
#include "sxf_part21_check.h"

namespace sxf_dev_parts_test {

// A feature as read back: its type, its first ints and doubles.
struct Feature {
  // The type name chooses the layout by which the raw bytes are read, so it has to be set before a
  // field is looked up.
  std::string type;
  // A byte copy of the library's structure. Pointers inside it go stale once ReadBack has given
  // the structure back, so only fields held in place are read from here later.
  std::vector<uint8_t> bytes;
  std::vector<double> xs, ys;  // a polyline's points
  double Double(size_t field) const {
    double v = 0;
    std::memcpy(&v, bytes.data() + sxflib::LayoutOfTypeName(type)->fields[field].offset, 8);
    return v;
  }
  // Field indexes count from zero in the layout of this type. The field is taken as a NUL-ended
  // string lying within the structure itself, and the bytes come back undecoded, still in code
  // page 932.
  std::string Text(size_t field) const {
    return reinterpret_cast<const char*>(bytes.data() + sxflib::LayoutOfTypeName(type)->fields[field].offset);
  }
};
// One assembly as the component returns it, with its features in reading order. The tests expect
// kind 1 for the main and frame sections and kind 3 for contour, text group and raster figures.
struct Figure {
  std::u16string name;
  int kind = 0;
  std::vector<Feature> features;
};
// The sheet keeps only its features; its name and kind are dropped, since the tests look just at
// what it places.
struct Drawing {
  std::vector<Figure> figures;
  std::vector<Feature> sheet;
};

// Code page 932 is the Windows form of Shift-JIS, in which the names inside the file are stored.
std::u16string DecodedSjis(const char* text) { return QyMultiByteToWideStr(text, 932); }

// Loads the component afresh and reads the whole file into plain copies, so the result outlives
// the library. The checks are EXPECTs because a gtest ASSERT cannot stand in a function that
// returns a value.
Drawing ReadBack(const std::string& path) {
  Drawing out;
  SxfLibrary library;
  EXPECT_EQ(library.Load(SxfLibraryFolder(), 0), 1);
  char h[4][1024] = {};
  EXPECT_EQ(library.Open(path.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, h[0], h[1], h[2], h[3]), 0);
  // Two passes over the open file: first all the figures, then the sheet that places them.
  for (int type : {sxflib::kAssemblyFigure, sxflib::kAssemblySheet}) {
    int end = 0;
    while (!end) {
      void* head = nullptr;
      library.ReadAssemblyName(type, &head, &end);
      // A call can give no assembly. Going back to the loop's test then ends the pass if the
      // library has set the end flag, and asks again if it has not.
      if (head == nullptr) continue;
      Figure figure;
      figure.name = DecodedSjis(static_cast<const char*>(head));
      // The name lies at the front of the structure and the kind is a 4-byte integer 260 bytes in.
      // Both are copied before DeleteAssembly takes the structure back.
      std::memcpy(&figure.kind, static_cast<const uint8_t*>(head) + 260, 4);
      library.DeleteAssembly(type, &head);
      int featuresEnd = 0;
      while (!featuresEnd) {
        // Cleared for each feature; the library fills in the type name, which then selects the
        // layout and goes back to DeleteFeature.
        char name[64] = {};
        void* structure = nullptr;
        library.ReadNextFeature(name, &structure, &featuresEnd);
        if (structure == nullptr) continue;
        const sxflib::FeatureLayout* layout = sxflib::LayoutOfTypeName(name);
        Feature f;
        f.type = name;
        f.bytes.assign(static_cast<const uint8_t*>(structure), static_cast<const uint8_t*>(structure) + layout->size);
        if (f.type == "POLYLINE") {
          // Fields 5 and 6 of a polyline each hold a pointer to doubles, with the 4-byte count 8
          // bytes after the pointer's start. Field 5 gives the x values and field 6 the y values.
          // The points live outside the structure, so the byte copy alone would not keep them.
          for (size_t k : {5u, 6u}) {
            const double* data = nullptr;
            int32_t count = 0;
            std::memcpy(&data, f.bytes.data() + layout->fields[k].offset, sizeof data);
            std::memcpy(&count, f.bytes.data() + layout->fields[k].offset + 8, 4);
            (k == 5 ? f.xs : f.ys).assign(data, data + count);
          }
        }
        // Comes after the points are copied, since they are reached through pointers in this
        // structure.
        library.DeleteFeature(name, &structure);
        figure.features.push_back(std::move(f));
      }
      if (type == sxflib::kAssemblySheet) out.sheet = std::move(figure.features);
      else out.figures.push_back(std::move(figure));
    }
  }
  library.Close();
  library.Unload();
  return out;
}

// Reduces features to their type names in order, so one comparison checks count, kind and sequence
// together.
std::vector<std::string> Types(const std::vector<Feature>& features) {
  std::vector<std::string> types;
  for (const Feature& f : features) types.push_back(f.type);
  return types;
}
// Names the figures placed by these features, in order. Field 1 of SFIG_LOCATE carries the name of
// the placed figure; features of other types are passed over.
std::vector<std::u16string> Placed(const std::vector<Feature>& features) {
  std::vector<std::u16string> names;
  for (const Feature& f : features)
    if (f.type == "SFIG_LOCATE") names.push_back(DecodedSjis(f.Text(1).c_str()));
  return names;
}

class SxfDevParts : public ::testing::Test {
 protected:
  // Points the settings at a file in the scratch folder and the component at the folder the build
  // supplies. The setter returns the folder it replaces, which TearDown puts back, so the change
  // does not reach later tests in the process.
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings.ini").c_str());
    previousFolder = SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER));
  }
  void TearDown() override {
    SxfSetLibraryFolder(previousFolder);
    QyResetProfileStore();
  }
  // The project gets the raw pointer and the tests never delete it. The returned pointer is for
  // BeginLayer and is used only while the project lives.
  OrvLayer* AddLayer(OrvMgr& project, const std::u16string& title) {
    auto* layer = new OrvLayer();
    layer->SetTitle(title.c_str());
    project.AddLayer(layer);
    return layer;
  }
  // Returns void so that ASSERT can be used in it. A failed ASSERT leaves only this call, and the
  // loop in the test still goes on to the other level.
  void DrawParts(int level2);
  RasterLayerImagesScope layerImages;
  TestScratch scratch;
  std::u16string previousFolder;
};

// At both levels: feature comments and AP202 entities.
TEST_F(SxfDevParts, FramesTextGroupsAndContoursBecomeFiguresOfTheirOwn) {
  for (int level2 : {0, 1}) {
    SCOPED_TRACE(level2 ? "AP202 entities" : "feature comments");
    DrawParts(level2);
  }
}

void SxfDevParts::DrawParts(int level2) {
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  project->SetTitle(u"平面図");
  OrvLayer* road = AddLayer(*project, u"道路");
  OrvLayer* contours = AddLayer(*project, u"等高線 主曲線");
  SxfDev device(level2);
  device.level2 = level2;
  device.SetScale(1, 1000);
  device.SetSheet(0, 420, 297);
  // The title of the second layer contains this word and that of the first does not, which is what
  // makes only the second a contour layer below.
  device.contourKeyword = u"等高線";
  device.splitLines = 1;
  // The same rectangle is passed twice to BeginOutput, and the coordinates come back as drawn: the
  // frame's x values are read back as 0 and 420.
  const double page[4] = {0, 0, 420, 297};
  const std::string path = scratch.Path(level2 ? "parts.p21" : "parts.sfc");
  device.BeginOutput(page, page, project.get(), plat::FromUtf8(path));
  ASSERT_EQ(device.isOpen, 1);

  SxfDevPen pen;
  device.BeginLayer(road);
  EXPECT_EQ(device.currentLayerIsContour, 0);
  EXPECT_EQ(device.CanOutputShape(10), 1);
  const _FPOINT line[] = {{10, 10, 0}, {20, 10, 0}};
  device.OutputPolyline(line, 2, pen);
  // Two lines, then a text whose carriage return drops what follows it on
  // its line, then one text alone in a group of its own.
  device.OutputText(_FPOINT(50, 200, 0), u"上段\n下段", u"ＭＳ ゴシック", 5, 4, 4, 0, 0, 0);
  device.OutputText(_FPOINT(50, 100, 0), u"A\rB\nC", u"ＭＳ ゴシック", 5, 4, 4, 0, 0, 0);
  // Both texts above were split into groups without these calls; here a group is opened by hand
  // and closed with a single text in it.
  device.BeginTextGroup(1);
  device.OutputText(_FPOINT(50, 50, 0), u"単独", u"ＭＳ ゴシック", 5, 4, 4, 0, 0, 0);
  device.EndTextGroup(1);
  // The two split texts make two groups with four texts: 上段, 下段, A and C, in that order. The lone
  // text adds no group and ends up as the one TEXT of the main section.
  ASSERT_EQ(device.textGroups.size(), 2u);
  ASSERT_EQ(device.groupTexts.size(), 4u);
  EXPECT_EQ(device.texts.size(), 1u) << "a group of one text gives its text back";
  // With a text height of 5 the step is 5.5, so the second line lies at y = 194.5.
  EXPECT_NEAR(device.groupTexts[1].y, 200 - 1.1 * 5, 1e-9) << "the second line one and a tenth lines below";
  EXPECT_EQ(device.groupTexts[3].text, "C");

  device.BeginLayer(contours);
  EXPECT_EQ(device.currentLayerIsContour, 1);
  EXPECT_EQ(device.CanOutputShape(10), 0) << "a contour layer takes curves only";
  EXPECT_EQ(device.CanOutputShape(2), 1);
  // The z value is the contour's height. Drawn as 10, 5, 10, the heights end up in contourLevels
  // once each and ascending, and the figure for 10 holds two polylines while the one for 5 holds
  // one.
  for (double z : {10.0, 5.0, 10.0}) {
    const _FPOINT contour[] = {{0, z, z}, {100, z, z}, {200, z + 1, z}};
    device.OutputPolyline(contour, 3, pen);
  }

  device.BeginLayer(road);
  // What is drawn after BeginFrame(0) lands in $$ORV_PFRAME, and after BeginFrame(1) in
  // $$ORV_PFRAME2, rather than in the main section.
  device.BeginFrame(0);
  const _FPOINT frame[] = {{0, 0, 0}, {420, 0, 0}, {420, 297, 0}, {0, 297, 0}, {0, 0, 0}};
  device.OutputPolyline(frame, 5, pen);
  device.BeginFrame(1);
  device.OutputCircle(_FPOINT(400, 20, 0), 5, pen);
  device.EndOutput();
  ASSERT_EQ(device.isWritten, 1);
  EXPECT_EQ(device.contourLevels, (std::vector<int>{5, 10}));
  EXPECT_EQ(cad_test::CheckPart21(TestScratch::ReadFile(path)), "");

  const Drawing back = ReadBack(path);
  struct Expected {
    std::u16string name;
    int kind;
    std::vector<std::string> types;
  };
  const std::string P = "POLYLINE", T = "TEXT", L = "SFIG_LOCATE";
  // Compared by index, so the order counts: contour figures by height, then text groups, then the
  // main section that places those four, then the frames. The main section's own features are the
  // road line and the lone text.
  const Expected figures[] = {
      {u"$$CONTOUR$$5$$ORV_C0005", 3, {P}},
      {u"$$CONTOUR$$10$$ORV_C0010", 3, {P, P}},
      {u"$$SXF_G_1-0001", 3, {T, T}},
      {u"$$SXF_G_1-0002", 3, {T, T}},
      {u"$$SXF_FM_ORV", 1, {P, T, L, L, L, L}},
      {u"$$ORV_PFRAME", 1, {P}},
      {u"$$ORV_PFRAME2", 1, {"CIRCLE"}},
  };
  ASSERT_EQ(back.figures.size(), std::size(figures));
  for (size_t i = 0; i < std::size(figures); ++i) {
    SCOPED_TRACE(plat::ToUtf8(figures[i].name));
    EXPECT_EQ(back.figures[i].name, figures[i].name);
    EXPECT_EQ(back.figures[i].kind, figures[i].kind);
    EXPECT_EQ(Types(back.figures[i].features), figures[i].types);
  }
  // Index 4 is the main section. The contours and text groups are placed there, while the sheet
  // places only the main section and the two frames.
  EXPECT_EQ(Placed(back.figures[4].features),
            (std::vector<std::u16string>{u"$$CONTOUR$$5$$ORV_C0005", u"$$CONTOUR$$10$$ORV_C0010", u"$$SXF_G_1-0001",
                                         u"$$SXF_G_1-0002"}));
  EXPECT_EQ(back.figures[2].features[1].Text(3), std::string("\x89\xBA\x92\x69")) << "下段";
  EXPECT_EQ(back.figures[5].features[0].xs, (std::vector<double>{0, 420, 420, 0, 0}));
  EXPECT_EQ(Placed(back.sheet), (std::vector<std::u16string>{u"$$SXF_FM_ORV", u"$$ORV_PFRAME", u"$$ORV_PFRAME2"}));
}

// A 4 x 2 picture of 24 bits, and a 1-bit one of black and white (or red
// and white).
PackedDib* Picture(int bits, bool red = false) {
  // A 1-bit picture needs a table of two colours, a 24-bit one none. The caller owns the result,
  // frees it with QyDibFree and must check it for null.
  PackedDib* dib = OrvAllocDib(4, 2, bits, bits == 1 ? 2 : 0);
  if (dib == nullptr) return nullptr;
  dib->biXPelsPerMeter = dib->biYPelsPerMeter = 11811;  // 300 dpi
  if (bits == 1) {
    // Table entries are four bytes in the order blue, green, red, reserved. Entry 0 is black and
    // entry 1 white; setting byte 2 turns entry 0 red.
    uint8_t* table = QyDibColorTable(dib);
    std::memset(table, 0, 4);
    std::memset(table + 4, 255, 3);
    if (red) table[2] = 255;
  }
  // 0x5A starts with the bits 0101, so the four pixels of a 1-bit row alternate between the two
  // entries and both colours really occur.
  std::memset(QyDibBits(dib), 0x5A, QyDibHeaderStride(*dib) * 2);
  return dib;
}

// Returns the bare value of one tag, which -s3 prints without its name. A missing tag, an
// unreadable file and an exiftool that does not run all give an empty string. The path is put in
// single quotes, so it may hold spaces but no single quote.
std::string Tag(const std::string& file, const char* tag) {
  const std::string command = "exiftool -s3 -" + std::string(tag) + " '" + file + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[256] = {};
  if (!pipe || fgets(buffer, sizeof buffer, pipe.get()) == nullptr) return "";
  std::string out(buffer);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST_F(SxfDevParts, RasterImagesAreWrittenBesideTheDrawingWithTheirOutlines) {
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  project->SetTitle(u"平面図");
  OrvLayer* photos = AddLayer(*project, u"写真");
  SxfDev device;
  device.SetScale(1, 1000);
  device.SetSheet(0, 420, 297);
  device.rasterEnabled = 1;
  const double page[4] = {0, 0, 420, 297};
  const std::string path = scratch.Path("images.sfc");
  device.BeginOutput(page, page, project.get(), plat::FromUtf8(path));
  ASSERT_EQ(device.isOpen, 1);
  device.BeginLayer(photos);
  // Four corners without a repeat of the first; the outline figure read back has five points,
  // closing at x = 10, y = 20.
  const _FPOINT corners[4] = {{10, 20, 0}, {50, 20, 0}, {50, 40, 0}, {10, 40, 0}};
  // The test keeps ownership through these pointers, so the same mono picture can be handed to
  // OutputDib twice.
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> colour(Picture(24), QyDibFree), mono(Picture(1), QyDibFree),
      red(Picture(1, true), QyDibFree);
  ASSERT_TRUE(colour && mono && red);
  // The file name comes from the last argument, with the space turned into an underscore:
  // site_photo.jpg. With an empty name it is built from the drawing's name, so images.sfc gives
  // images_img.tif and then images_img2.tif.
  EXPECT_EQ(device.OutputDib(colour.get(), corners, u"現況写真", u"site photo.jpg"), 1);
  EXPECT_EQ(device.OutputDib(mono.get(), corners, u"", u""), 1);
  EXPECT_EQ(device.OutputDib(mono.get(), corners, u"", u""), 1) << "a name used before gets a number";
  // A link where the image would go is stepped over.
  const std::string outside = scratch.Write("outside.txt", "kept");
  // The name asked for below is red/white.tif. Its folder part is dropped, white.tif is already
  // taken by the link, and the picture goes to white_2.tif.
  std::filesystem::create_symlink(outside, scratch.Path("white.tif"));
  EXPECT_EQ(device.OutputDib(red.get(), corners, u"", u"red/white.tif"), 1);
  EXPECT_EQ(TestScratch::ReadFile(outside), "kept");
  // The switch is read at each OutputDib call, so it can be turned off in mid-drawing. The refused
  // picture leaves no figure, which the count of five below relies on.
  device.rasterEnabled = 0;
  EXPECT_EQ(device.OutputDib(colour.get(), corners, u"", u"off.jpg"), 0) << "rasters not enabled";
  device.EndOutput();
  ASSERT_EQ(device.isWritten, 1);
  EXPECT_EQ(cad_test::CheckPart21(TestScratch::ReadFile(path)), "");

  struct Image {
    std::string file, type, compression, bits;
  };
  // An empty entry means that the tag is not checked for that image.
  const Image images[] = {
      {"site_photo.jpg", "JPEG", "", ""},
      {"images_img.tif", "TIFF", "T6/Group 4 Fax", "1"},
      {"images_img2.tif", "TIFF", "T6/Group 4 Fax", "1"},
      {"white_2.tif", "TIFF", "", "8"},  // red and white: at 8 bits
  };
  const Drawing back = ReadBack(path);
  ASSERT_EQ(back.figures.size(), 5u) << "the main figure and one per image";
  for (size_t i = 0; i < std::size(images); ++i) {
    SCOPED_TRACE(images[i].file);
    const std::string file = scratch.Path(images[i].file);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Tag(file, "FileType"), images[i].type);
    EXPECT_EQ(Tag(file, "ImageWidth"), "4");
    EXPECT_EQ(Tag(file, "ImageHeight"), "2");
    if (!images[i].compression.empty()) {
      EXPECT_EQ(Tag(file, "Compression"), images[i].compression);
    }
    if (!images[i].bits.empty()) {
      EXPECT_EQ(Tag(file, "BitsPerSample"), images[i].bits);
    }
    // Here the main figure comes first, so image i is at i + 1, although the sheet places the main
    // section last.
    const Figure& figure = back.figures[i + 1];
    EXPECT_EQ(figure.name, u"$$RASTER$$" + plat::FromUtf8(images[i].file));
    EXPECT_EQ(figure.kind, 3);
    ASSERT_EQ(Types(figure.features), (std::vector<std::string>{"POLYLINE"}));
    EXPECT_EQ(figure.features[0].xs, (std::vector<double>{10, 50, 50, 10, 10}));
    EXPECT_EQ(figure.features[0].ys, (std::vector<double>{20, 20, 40, 40, 20}));
  }
  // 11811 pixels per metre times 0.0254 is 300 to the inch, so the resolution of the bitmap header
  // has reached the JPEG file.
  EXPECT_EQ(Tag(scratch.Path("site_photo.jpg"), "XResolution"), "300");
  EXPECT_EQ(device.rasters[0].title, u"現況写真");
  EXPECT_EQ(device.rasters[1].title, u"写真") << "the layer's title stands in for a missing one";
  EXPECT_EQ(Placed(back.sheet), (std::vector<std::u16string>{u"$$RASTER$$site_photo.jpg", u"$$RASTER$$images_img.tif",
                                                             u"$$RASTER$$images_img2.tif", u"$$RASTER$$white_2.tif",
                                                             u"$$SXF_FM_ORV"}));

  // The SXF import finds the images beside the drawing: an image layer
  // each.
  SxfImport reader;
  reader.SetTolerances(1e-6, 1e-6);
  reader.SetCoordinateSettings(1000, 1e-5, 0, 0, 0, 0);
  reader.SetErrorPassDefault(1);
  ASSERT_EQ(reader.Read(plat::FromUtf8(path), u"", nullptr), 1);
  std::unique_ptr<OrvMgr> read(reader.BuildProject(0));
  ASSERT_TRUE(read);
  // The imported layers are looked up by image file name, not by the titles given to OutputDib.
  for (const Image& image : images)
    EXPECT_NE(read->FindLayerInFolders(plat::FromUtf8(image.file).c_str()), nullptr) << "the image layer of " << image.file;
}

}  // namespace sxf_dev_parts_test
