// The map-image service's picture of a layer with both account keys, against
// a server on 127.0.0.1: the query the server receives (size, rotation,
// optional values, datum, centre and width checked against cs2cs), the
// stage the upper switch chooses, the attached image of a layer with one
// key, and the answers that draw nothing (404, a body that is not a PNG, a
// server that never answers, no host) while the paint still ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "../../support/loopback_http_server.h"
#include "../../support/loopback_listener.h"
#include "../../support/null_background_stages.h"
#include "../../support/run_command.h"
#include "../../support/test_scratch.h"
#include "../paint/paint_project_fixture.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_trace.h"
#include "graphics/packed_dib.h"
#include "layers/orv_layer_image.h"
#include "raster/orv_image.h"
#include "raster/orv_image_png.h"
#include "render/backdraw/map_image_service.h"
#include "render/paint/paint_stage_codes.h"

namespace {

// At() yields red in the high byte, while CreateDibFilled takes GDI colours with blue there, so
// 0xFF0000 means red here and blue in QuarterPng. Green, 0x00FF00, is the same in both orders.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;  // as the device reads them

// The service stage of the renderer, and nothing else.
class ServiceStages : public NullBackgroundStages {
 public:
  // The leading :: picks the free function; without it the member would call itself without end.
  void DrawMappleImage(OrvPaint& paint) override { ::DrawMappleImage(paint); }
};

// A PNG of w x h pixels: the top-left quarter red, the rest blue.
std::string QuarterPng(const TestScratch& scratch, int w, int h) {
  // Every failure on the way returns an empty string, which SetUp asserts against before any
  // server hands the picture out.
  OrvImage image;
  if (image.CreateDibFilled(w, h, 24, 0, nullptr, 1, 0xFF0000 /* blue as a GDI colour */) != 1) return {};
  uint8_t* bits = QyDibBits(image.GetDib());
  // The stride is taken from the bits of a row: 400 pixels of 24 bits are 9600 bits, or 1200
  // bytes.
  const size_t stride = QyDibStride(24u * static_cast<uint32_t>(w));
  // Rows run from the bottom.
  for (int y = h / 2; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) {
      // A 24-bit DIB pixel is stored as blue, green, red, so the third byte makes it red. Because
      // rows run from the bottom, y from h / 2 upwards is the picture's upper half.
      uint8_t* p = bits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      p[0] = 0, p[1] = 0, p[2] = 0xFF;
    }
  const std::string path = scratch.Path("quarter.png");
  if (PngWriteImage(plat::FromUtf8(path), image) != 1) return {};
  const std::vector<std::uint8_t> bytes = TestScratch::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The CRC-32 of PNG chunks (ISO 3309), bit by bit.
uint32_t Crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  // The bytes are read as unsigned char, since a negative char would be sign-extended and spoil
  // the upper bits of c.
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// The values of the query the server received ("/MK1=..&K2=..").
std::map<std::string, std::string> QueryOf(const std::string& path) {
  std::map<std::string, std::string> q;
  // A key is a run of capitals and digits, and a value runs to the next ampersand. The values are
  // not decoded, so expectations have to be written in percent-encoded form.
  static const std::regex pair(R"(([A-Z0-9]+)=([^&]*))");
  for (std::sregex_iterator it(path.begin(), path.end(), pair), end; it != end; ++it) q[(*it)[1]] = (*it)[2];
  return q;
}

// The defaults span 800 x 600 m on 400 x 300 pixels, the size of the PNG the fixture serves, so
// the picture needs no scaling when it is drawn.
struct View {
  int width = 400, height = 300;  // device pixels
  double cx = -2000, cy = 3000;   // plane zone IX, easting and northing
  double metresPerPixel = 2;
  double rotationDeg = 0;
  int stage = 0;  // the one service stage left in the draw order; 0 both
};

// At() does not check its bounds, so x and y must lie inside the surface that was read back. It
// masks off the top byte, which carries no colour.
struct Drawn {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  int painted = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF; }
};

// The layer with its extent over the whole view.
void SetUpLayer(OrvLayer& layer, int jgd, const View& v) {
  // The title is also the key under which PaintView files the display mode's record for this
  // layer.
  layer.SetTitle(u"service");
  CoordBlock& b = layer.Block();
  b.Type = 1;
  // 0 stands for the Tokyo datum and 1 for JGD2000; the query tests expect CS=0 for the first and
  // CS=1 for both 1 and 2.
  b.JGD = jgd;
  b.RectKei = 9;
  b.RectScaleDenomi = 2500;
  // The extent reaches far beyond the view, so a turned view stays inside it too: for 400 x 300 at
  // 2 m a pixel r is 3200 m, while the view's corners lie 500 m from its centre.
  const double r = 4 * std::max(v.width, v.height) * v.metresPerPixel;
  CoordPoint* corners = b.RectQP;
  // The corners go south-west, north-west, north-east, south-east, as easting and northing.
  corners[0] = _FPOINT(v.cx - r, v.cy - r), corners[1] = _FPOINT(v.cx - r, v.cy + r);
  corners[2] = _FPOINT(v.cx + r, v.cy + r), corners[3] = _FPOINT(v.cx + r, v.cy - r);
  // Recompute follows once the block is filled in, so that it works from the new type, datum and
  // corners.
  layer.Recompute();
  layer.GetLayerBkImage().Disp = 1;
}

// Paints the layer once on a fresh surface and returns the pixels with Paint's own answer. A null
// record leaves the layer's own switches to decide; a given one is filed in the mode and the mode
// is handed to the renderer.
Drawn PaintView(OrvLayer& layer, const View& v, const LayerBkImage* record = nullptr) {
  Drawn out;
  FakeDisplayMode mode;
  if (record != nullptr) mode.layerRecords[layer.GetTitle()].backgroundImage = *record;
  OrvPaint::FillDefaultDrawOrder(mode.order);
  for (_OrvPaintDrawOrder& element : mode.order) {
    // The remainder strips whole multiples of kStageCurrentLayer from the element's ID and leaves
    // the stage code to compare.
    const int sub = element.ID % paint_stage::kStageCurrentLayer;
    const bool service = sub == paint_stage::kMapServiceImages || sub == paint_stage::kMapServiceImagesSecond;
    // Only the other service stage is skipped; with v.stage at 0 both stay in the order and the
    // layer's switches decide between them.
    if (service && v.stage != 0 && sub != v.stage) element.Skip = 1;
  }
  FakeProject project;
  project.mode = &mode;
  project.AddLayer(&layer);
  ServiceStages stages;
  PaintMapSettings map;
  map.project = &project;
  map.backgroundStages = &stages;
  // A record of the layer counts while the mode is applied.
  if (record != nullptr) map.displayMode = &mode;
  HDC dc = PlatCreateSurfaceDC(v.width, v.height, 96);
  OrvPaint paint;
  const QyDRect client(0, 0, v.width, v.height);
  // Setup takes the view as centre and size in map units and the turn in radians: the default view
  // becomes 800 x 600 m, and 30 degrees become about 0.5236.
  paint.Setup(nullptr, dc, map,
              QyRotRect{v.cx, v.cy, v.width * v.metresPerPixel, v.height * v.metresPerPixel, 0}, client, client,
              v.rotationDeg * M_PI / 180, 0, 2500);
  out.painted = paint.Paint();
  // The pixels are copied out before DeleteDC, as the surface goes with its context.
  PlatDcReadPixels(dc, &out.pixels, &out.width, &out.height);
  DeleteDC(dc);
  return out;
}

// cs2cs of plane zone IX points (easting, northing) to longitude and
// latitude on the datum's own ellipsoid.
std::vector<std::pair<double, double>> ZoneIXToDegrees(const TestScratch& scratch, int jgd,
                                                       const std::vector<std::pair<double, double>>& points) {
  std::string input;
  for (const auto& p : points) input += std::to_string(p.first) + " " + std::to_string(p.second) + "\n";
  const std::string path = scratch.Write("cs2cs.txt", input);
  // Both sides of the conversion use the same ellipsoid, so cs2cs only undoes the projection and
  // shifts no datum.
  const std::string ellipsoid = jgd != 0 ? "GRS80" : "bessel";
  const std::string text =
      RunCommand("cs2cs -f %.10f +proj=tmerc +lat_0=36 +lon_0=139.83333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=" +
                 ellipsoid + " +to +proj=longlat +ellps=" + ellipsoid + " < '" + path + "'");
  std::vector<std::pair<double, double>> out;
  double lon = 0, lat = 0, h = 0;
  // cs2cs writes a height after each pair, hence three numbers a line. Reading stops at the first
  // line that does not parse, so a failed command gives a short or empty list, which the caller's
  // size check catches.
  for (const char* at = text.c_str(); std::sscanf(at, "%lf %lf %lf", &lon, &lat, &h) == 3;) {
    out.emplace_back(lon, lat);
    at = std::strchr(at, '\n');
    if (at == nullptr) break;
    ++at;
  }
  return out;
}

// The metres between two longitudes along a latitude as UTM zone 54 lengths
// (the zone of the view's centre) by cs2cs.
double UtmWidth(const TestScratch& scratch, int jgd, double west, double east, double latitude) {
  // to_string keeps six decimals, which for degrees is about 0.1 m on the ground, well within the
  // 1 m the callers allow.
  const std::string path =
      scratch.Write("utm.txt", std::to_string(west) + " " + std::to_string(latitude) + "\n" + std::to_string(east) +
                                   " " + std::to_string(latitude) + "\n");
  const std::string ellipsoid = jgd != 0 ? "GRS80" : "bessel";
  const std::string text = RunCommand("cs2cs -f %.6f +proj=longlat +ellps=" + ellipsoid +
                                      " +to +proj=utm +zone=54 +ellps=" + ellipsoid + " < '" + path + "'");
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  // A failed command answers -1, a width no view has, so the comparison with SCL fails instead of
  // passing by chance.
  if (std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %lf", &x1, &y1, &z1, &x2, &y2, &z2) != 6) return -1;
  return std::hypot(x2 - x1, y2 - y1);
}

class MapImageService : public ::testing::Test {
 protected:
  void SetUp() override {
    png = QuarterPng(scratch, 400, 300);
    ASSERT_FALSE(png.empty());
    // The fallback answers any path with the picture, so a test sees what was asked by reading
    // server.Paths() and not from the answer.
    server.Fallback({200, "Content-Type: image/png\r\n", png});
    server.Start();
    // The host is set after Start, because it needs the port of the running server.
    UseHost("127.0.0.1:" + Port(server.Url("/")));
  }
  void TearDown() override {
    // These profile values live outside the fixture, so they are taken back here, which also
    // happens when a test stops at a failed assertion.
    QyWriteProfileString(u"MappleImage", u"Host", nullptr);
    QyWriteProfileString(u"HttpLimits", u"TileTimeOut", nullptr);
  }
  static std::string Port(const std::string& url) {
    const size_t colon = url.rfind(':');
    return url.substr(colon + 1, url.find('/', colon) - colon - 1);
  }
  static void UseHost(const std::string& host) {
    QyWriteProfileString(u"MappleImage", u"Host", plat::FromUtf8(host).c_str());
  }
  TestScratch scratch;
  LoopbackHttpServer server;
  std::string png;
};

TEST_F(MapImageService, TheServerReceivesTheViewAsTheQueryAsks) {
  // The longer side is brought down to MAXSIZE and the other follows in proportion, cut to whole
  // pixels: 300 x 800 at 500 gives 300 * 500 / 800 = 187.5, so W is 187. The turn of 0.005 degrees
  // is about 0.000087 radians, under the limit of 0.0001, and is sent as zero.
  const struct Case {
    const char* name;
    int jgd;
    int width, height;
    double rotationDeg;
    const char16_t* tab;
    const char16_t* cmp;
    const char16_t* maxSize;  // null: the default
    std::map<std::string, std::string> expected;
    std::vector<std::string> absent;
  } cases[] = {
      {"1920 x 1080 at the default MAXSIZE", 2, 1920, 1080, 0, u"", u"", nullptr,
       {{"W", "1024"}, {"H", "576"}, {"ROT", "0.000"}, {"CS", "1"}, {"D", "PC"}}, {"TAB", "CMP"}},
      {"1920 x 1080 at MAXSIZE 1024", 2, 1920, 1080, 0, u"", u"", u"1024", {{"W", "1024"}, {"H", "576"}}, {}},
      {"a tall view at MAXSIZE 500", 2, 300, 800, 0, u"", u"", u"500", {{"W", "187"}, {"H", "500"}}, {}},
      {"a square view at MAXSIZE 300", 2, 400, 400, 0, u"", u"", u"300", {{"W", "300"}, {"H", "300"}}, {}},
      {"within MAXSIZE", 2, 400, 300, 0, u"", u"", nullptr, {{"W", "400"}, {"H", "300"}}, {}},
      {"turned 30 degrees", 2, 400, 300, 30, u"", u"", nullptr, {{"ROT", "-30.000"}}, {}},
      {"turned -12.5 degrees", 2, 400, 300, -12.5, u"", u"", nullptr, {{"ROT", "12.500"}}, {}},
      {"turned within 0.0001 radians", 2, 400, 300, 0.005, u"", u"", nullptr, {{"ROT", "0.000"}}, {}},
      {"TAB and CMP encoded", 2, 400, 300, 0, u"road map&x", u"1/2", nullptr,
       {{"TAB", "road%20map%26x"}, {"CMP", "1%2F2"}}, {}},
      {"CMP only", 2, 400, 300, 0, u"", u"c", nullptr, {{"CMP", "c"}}, {"TAB"}},
      {"a Tokyo-datum layer", 0, 400, 300, 0, u"", u"", nullptr, {{"CS", "0"}}, {}},
      {"a JGD2000 layer", 1, 400, 300, 0, u"", u"", nullptr, {{"CS", "1"}}, {}},
  };
  // The server's list of paths grows over all the cases, so the count expected after each paint is
  // carried along.
  size_t asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View v;
    v.width = c.width, v.height = c.height, v.rotationDeg = c.rotationDeg;
    OrvLayer layer;
    SetUpLayer(layer, c.jgd, v);
    layer.SetParam(u"@MappleK1", u"key one+/=");
    // The space, plus, slash and equals sign in the key each need percent-encoding, which the
    // prefix check below spells out.
    layer.SetParam(u"@MappleK2", u"K2-secret");
    // An empty text leaves the parameter unset, which is what the absent keys are about.
    if (*c.tab) layer.SetParam(u"@MappleTAB", c.tab);
    if (*c.cmp) layer.SetParam(u"@MappleCMP", c.cmp);
    if (c.maxSize != nullptr) layer.SetParam(u"@MappleMAXSIZE", c.maxSize);
    const Drawn drawn = PaintView(layer, v);
    EXPECT_EQ(drawn.painted, 1);
    const std::vector<std::string> paths = server.Paths();
    ASSERT_EQ(paths.size(), asked + 1) << "one request a paint";
    const std::string path = paths.back();
    ++asked;
    // Finding the prefix at position 0 fixes the order of the first values and shows that the
    // query follows the root slash directly, with no question mark.
    EXPECT_EQ(path.rfind("/MK1=key%20one%2B%2F%3D&K2=K2-secret&D=PC&X=", 0), 0u) << path;
    const auto q = QueryOf(path);
    // A missing key is compared as "(none)", so the failure names it instead of throwing from
    // at().
    for (const auto& [key, value] : c.expected) EXPECT_EQ(q.count(key) ? q.at(key) : "(none)", value) << key;
    for (const std::string& key : c.absent) EXPECT_EQ(path.find("&" + key + "="), std::string::npos) << key;

    // The centre (of the view's four corners) and the width against cs2cs
    // of the corners and the edges.
    const double halfWidth = v.width * v.metresPerPixel / 2, halfHeight = v.height * v.metresPerPixel / 2;
    // The first four points are the view's corners, for the centre; the last two are the middles
    // of its west and east edges, for the width. The turn is left out, as turning about the centre
    // moves the mean of the corners by less than the tolerance.
    const auto degrees = ZoneIXToDegrees(scratch, c.jgd,
                                         {{v.cx - halfWidth, v.cy - halfHeight},
                                          {v.cx - halfWidth, v.cy + halfHeight},
                                          {v.cx + halfWidth, v.cy + halfHeight},
                                          {v.cx + halfWidth, v.cy - halfHeight},
                                          {v.cx - halfWidth, v.cy},
                                          {v.cx + halfWidth, v.cy}});
    ASSERT_EQ(degrees.size(), 6u);
    double lon = 0, lat = 0;
    for (int i = 0; i < 4; ++i) lon += degrees[i].first / 4, lat += degrees[i].second / 4;
    // The query carries seconds of arc, so degrees are multiplied by 3600; 0.001 seconds is about
    // 3 cm on the ground.
    EXPECT_NEAR(std::stod(q.at("X")), lon * 3600, 0.001);
    EXPECT_NEAR(std::stod(q.at("Y")), lat * 3600, 0.001);
    const double metres = UtmWidth(scratch, c.jgd, degrees[4].first, degrees[5].first, lat);
    // SCL goes out in whole metres, so a difference of up to one metre is rounding.
    EXPECT_NEAR(std::stod(q.at("SCL")), metres, 1.0) << "the view's width in metres";
    // Plane zone and UTM have slightly different scale factors, so the width agrees with the
    // view's own only to about a part in a thousand, 0.8 m for 800 m.
    EXPECT_NEAR(metres, 2 * halfWidth, 2 * halfWidth * 0.001) << "a width near the view's own";
  }
}

TEST_F(MapImageService, TheServedPictureCoversTheViewAlsoWhenItIsTurned) {
  // Both angles expect the same pixels, because the turn is sent to the server as ROT and the
  // returned picture is laid on the screen unturned.
  for (double degrees : {0.0, 30.0}) {
    SCOPED_TRACE(degrees);
    View v;
    v.rotationDeg = degrees;
    OrvLayer layer;
    SetUpLayer(layer, 2, v);
    layer.SetParam(u"@MappleK1", u"a");
    layer.SetParam(u"@MappleK2", u"b");
    const Drawn drawn = PaintView(layer, v);
    // This has to hold before At() is used, which would otherwise read outside the pixels.
    ASSERT_EQ(drawn.width, v.width);
    // Drawn upright on the screen: the picture's top-left quarter red at the
    // view's top left, blue elsewhere, to the view's corners.
    EXPECT_EQ(drawn.At(100, 75), kRed);
    // The points four pixels in from the corners tell a covered view from a turned picture: 400 x
    // 300 pixels turned by 30 degrees about the centre would reach none of them.
    EXPECT_EQ(drawn.At(4, 4), kRed);
    EXPECT_EQ(drawn.At(300, 75), kBlue);
    EXPECT_EQ(drawn.At(100, 225), kBlue);
    EXPECT_EQ(drawn.At(300, 225), kBlue);
    EXPECT_EQ(drawn.At(v.width - 4, v.height - 4), kBlue);
    EXPECT_EQ(drawn.At(v.width - 4, 4), kBlue);
    EXPECT_EQ(drawn.At(4, v.height - 4), kBlue);
  }
}

TEST_F(MapImageService, TheUpperSwitchChoosesTheStageAndOneKeyDrawsTheAttachedImage) {
  OrvLayerImageService held;
  // This delete matches the new OrvImage below; the test does not delete the images it hands to
  // SetImage.
  held.release = [](OrvImage* image) { delete image; };
  held.hasPixels = [](const OrvImage* image) { return image->GetDib() != nullptr ? 1 : 0; };
  const OrvLayerImageService previous = OrvSetLayerImageService(held);
  using paint_stage::kMapServiceImages, paint_stage::kMapServiceImagesSecond;
  const struct {
    const char* name;
    int stage;
    uint8_t upper;
    // A value of 2 stands for a record that hides the layer's picture, with its upper switch off.
    int record;  // -1 none, else the display mode record's upper switch (shown)
    const char16_t* key2;
    bool asked;
    uint32_t centre;  // at the view's top-left quarter
  } cases[] = {
      {"511 beneath", kMapServiceImages, 0, -1, u"b", true, kRed},
      {"512 not when not upper", kMapServiceImagesSecond, 0, -1, u"b", false, 0xFFFFFF},
      {"511 not when upper", kMapServiceImages, 1, -1, u"b", false, 0xFFFFFF},
      {"512 when upper", kMapServiceImagesSecond, 1, -1, u"b", true, kRed},
      {"one key: the attached image", kMapServiceImages, 0, -1, u"", false, kGreen},
      {"the mode's record upper: 512", kMapServiceImagesSecond, 0, 1, u"b", true, kRed},
      {"the mode's record upper: not 511", kMapServiceImages, 0, 1, u"b", false, 0xFFFFFF},
      {"the mode's record hides it", kMapServiceImages, 0, 2, u"b", false, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    View v;
    v.stage = c.stage;
    OrvLayer layer;
    SetUpLayer(layer, 2, v);
    auto* image = new OrvImage;
    ASSERT_EQ(image->CreateDibFilled(8, 8, 24, 0, nullptr, 1, 0x00FF00), 1);
    layer.SetImage(image, u"", 1);
    // The layer's own upper switch. In the cases where the record is upper this one stays 0, so
    // asking at 512 there shows that the record outranks the layer.
    layer.GetLayerBkImage().Level = c.upper;
    layer.SetParam(u"@MappleK1", u"a");
    // Without the second key the service is not asked and the green attached image shows in its
    // place.
    if (*c.key2) layer.SetParam(u"@MappleK2", c.key2);
    const size_t before = server.Paths().size();
    LayerBkImage record;
    record.Disp = c.record == 2 ? 0 : 1;
    record.Level = c.record == 1 ? 1 : 0;
    const Drawn drawn = PaintView(layer, v, c.record >= 0 ? &record : nullptr);
    EXPECT_EQ(drawn.painted, 1);
    EXPECT_EQ(server.Paths().size(), before + (c.asked ? 1 : 0));
    // White is the untouched background, so it tells that neither the service's picture nor the
    // attached image was drawn.
    EXPECT_EQ(drawn.At(100, 75), c.centre);
  }
  // The service is shared by the whole program, so the earlier one is put back.
  OrvSetLayerImageService(previous);
}

TEST_F(MapImageService, AFailedOrHostileAnswerDrawsNothingAndThePaintEnds) {
  LoopbackHttpServer missing;  // 404 to every path
  missing.Start();
  LoopbackHttpServer garbage;
  // The header promises a PNG and only the body gives it away, so the answer has to be judged by
  // its content.
  garbage.Fallback({200, "Content-Type: image/png\r\n", "<html>no picture</html>"});
  garbage.Start();
  LoopbackHttpServer cut;
  cut.Fallback({200, "Content-Type: image/png\r\n", png.substr(0, png.size() / 2)});
  cut.Start();
  // A PNG whose head (with its checksum) claims 60000 x 60000 pixels.
  LoopbackHttpServer huge;
  std::string claim = png;
  // The width lies at byte 16 and the height at byte 20 of a PNG, high byte first; 0xEA60 is
  // 60000.
  for (int at : {16, 20}) claim[at] = 0, claim[at + 1] = 0, claim[at + 2] = '\xEA', claim[at + 3] = '\x60';
  // The checksum covers the chunk's type and its 13 data bytes, 17 bytes from offset 12, and is
  // stored at 29. It is renewed so that the claimed size is what a reader meets, and not a
  // checksum error.
  const uint32_t crc = Crc32(claim.substr(12, 17));
  for (int i = 0; i < 4; ++i) claim[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  huge.Fallback({200, "Content-Type: image/png\r\n", claim});
  huge.Start();
  // A server that takes the connection and never answers.
  int silentPort = 0;
  const int silent = OpenLoopbackListener(&silentPort);
  ASSERT_GE(silent, 0);
  // A short time-out keeps the case without an answer from holding up the run.
  QyWriteProfileString(u"HttpLimits", u"TileTimeOut", u"1");
  const struct {
    const char* name;
    std::string host;
    // Null where there is no server whose requests could be counted.
    LoopbackHttpServer* server;
  } cases[] = {
      {"404", "127.0.0.1:" + Port(missing.Url("/")), &missing},
      {"not a PNG", "127.0.0.1:" + Port(garbage.Url("/")), &garbage},
      {"a PNG cut in half", "127.0.0.1:" + Port(cut.Url("/")), &cut},
      {"a PNG claiming a huge picture", "127.0.0.1:" + Port(huge.Url("/")), &huge},
      {"no answer", "127.0.0.1:" + std::to_string(silentPort), nullptr},
      {"no host", "", nullptr},
      {"a host with a path", "127.0.0.1:" + Port(server.Url("/")) + "/x", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseHost(c.host);
    View v;
    OrvLayer layer;
    SetUpLayer(layer, 2, v);
    layer.SetParam(u"@MappleK1", u"a");
    layer.SetParam(u"@MappleK2", u"b");
    const size_t before = server.Paths().size();
    const Drawn drawn = PaintView(layer, v);
    EXPECT_EQ(drawn.painted, 1) << "the paint ends";
    // One point lies in the red quarter and one in the blue part, so white at both means that no
    // part of a picture was drawn.
    EXPECT_EQ(drawn.At(100, 75), 0xFFFFFFu);
    EXPECT_EQ(drawn.At(300, 225), 0xFFFFFFu);
    // Exactly one request also shows that a failed answer is not asked for again within the paint.
    if (c.server != nullptr) EXPECT_EQ(c.server->Paths().size(), 1u);
    // The last case names the good server with a path behind the port, so a host that is not plain
    // host and port must not lead to a request.
    EXPECT_EQ(server.Paths().size(), before) << "the good server is not asked";
  }
  ::close(silent);
}

TEST_F(MapImageService, ALayerInDegreesSendsItsViewInSecondsAndMetres) {
  OrvLayer layer;
  layer.SetTitle(u"degrees");
  CoordBlock& b = layer.Block();
  b.Type = kCoordDegrees;
  b.JGD = 2;
  // A layer in degrees keeps its corners in DegQP, as longitude and latitude, in the same order as
  // the plane corners of SetUpLayer.
  CoordPoint* corners = b.DegQP;
  corners[0] = _FPOINT(139.7, 35.65), corners[1] = _FPOINT(139.7, 35.75);
  corners[2] = _FPOINT(139.8, 35.75), corners[3] = _FPOINT(139.8, 35.65);
  layer.Recompute();
  layer.GetLayerBkImage().Disp = 1;
  layer.SetParam(u"@MappleK1", u"a");
  layer.SetParam(u"@MappleK2", u"b");
  FakeDisplayMode mode;
  OrvPaint::FillDefaultDrawOrder(mode.order);
  FakeProject project;
  project.mode = &mode;
  project.AddLayer(&layer);
  ServiceStages stages;
  PaintMapSettings map;
  map.project = &project;
  map.backgroundStages = &stages;
  HDC dc = PlatCreateSurfaceDC(400, 300, 96);
  OrvPaint paint;
  const QyDRect client(0, 0, 400, 300);
  // The view is given in degrees here, which PaintView cannot do as it works in metres: 0.02 x
  // 0.015 degrees around 139.75, 35.7.
  paint.Setup(nullptr, dc, map, QyRotRect{139.75, 35.7, 0.02, 0.015, 0}, client, client, 0, 0, 10000);
  EXPECT_EQ(paint.Paint(), 1);
  DeleteDC(dc);
  ASSERT_EQ(server.Paths().size(), 1u);
  const auto q = QueryOf(server.Paths().back());
  // 139.75 * 3600 = 503100, and 35.7 * 3600 = 128520 for Y.
  EXPECT_EQ(q.at("X"), "503100.00000000");
  EXPECT_EQ(q.at("Y"), "128520.00000000");
  EXPECT_EQ(q.at("W"), "400");
  EXPECT_EQ(q.at("H"), "300");
  // The edges are the centre plus and minus half of 0.02 degrees, 139.74 and 139.76.
  EXPECT_NEAR(std::stod(q.at("SCL")), UtmWidth(scratch, 2, 139.74, 139.76, 35.7), 1.0);
}

TEST_F(MapImageService, TheKeysReachNoTraceLine) {
  const std::string log = scratch.Path("trace.log");
  ASSERT_EQ(QyTraceOpen(plat::FromUtf8(log).c_str(), 0), 1);
  // The tile request names its server when certificates go unchecked.
  QyWriteProfileString(u"CJBK", u"EnableInvalidCert", u"1");
  View v;
  OrvLayer layer;
  SetUpLayer(layer, 2, v);
  layer.SetParam(u"@MappleK1", u"first-secret");
  layer.SetParam(u"@MappleK2", u"second-secret");
  // The red pixel proves that the request went out with both keys while the trace was open.
  EXPECT_EQ(PaintView(layer, v).At(100, 75), kRed);
  // The trace is closed before the file is read, so that its lines are complete.
  QyTraceClose();
  // TearDown does not clear this value, so the test does it.
  QyWriteProfileString(u"CJBK", u"EnableInvalidCert", nullptr);
  const std::vector<std::uint8_t> bytes = TestScratch::ReadBytes(log);
  const std::string text(bytes.begin(), bytes.end());
  // The request's own line must be there, as the search for the keys would prove nothing in an
  // empty log.
  EXPECT_NE(text.find("Tile request without certificate checks: http://127.0.0.1:"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

TEST(MapImageServiceQuery, TheSizeAndTurnRules) {
  const struct {
    double w, h;
    int maxSize, width, height;
  } sizes[] = {
      {1920, 1080, 1024, 1024, 576}, {1080, 1920, 1024, 576, 1024}, {1024, 1024, 1024, 1024, 1024},
      {1025, 1025, 1024, 1024, 1024}, {640.7, 480.9, 1024, 640, 480}, {2000, 10, 1000, 1000, 5},
  };
  // Sizes within the limit only lose their fraction, 640.7 x 480.9 giving 640 x 480; 2000 x 10 at
  // 1000 is halved to 1000 x 5.
  for (const auto& s : sizes) {
    int w = 0, h = 0;
    MappleImageSize(s.w, s.h, s.maxSize, &w, &h);
    EXPECT_EQ(w, s.width) << s.w << " x " << s.h;
    EXPECT_EQ(h, s.height) << s.w << " x " << s.h;
  }
  EXPECT_DOUBLE_EQ(MappleRotation(M_PI / 6), -30);
  // The limit itself still counts as no turn, on both sides; 0.00011 radians is past it and comes
  // back as degrees with the sign reversed.
  EXPECT_DOUBLE_EQ(MappleRotation(0.0001), 0);
  EXPECT_DOUBLE_EQ(MappleRotation(-0.0001), 0);
  EXPECT_NEAR(MappleRotation(-0.00011), 0.00011 * 180 / M_PI, 1e-12);
  MappleQuery q;
  q.key1 = u"k 1", q.key2 = u"鍵", q.x = 503100.5, q.y = 129600.25, q.width = 10, q.height = 20, q.scale = 1234.5,
  q.jgd = 1, q.rotation = -30;
  // The key is encoded as UTF-8, three bytes for the one character. TAB and CMP are not set and
  // leave no trace in the address, and the scale 1234.5 goes out as 1234.
  EXPECT_EQ(MappleRequestUrl(u"maps.example:8080", q),
            u"http://maps.example:8080/MK1=k%201&K2=%E9%8D%B5&D=PC&X=503100.50000000&Y=129600.25000000&W=10&H=20"
            u"&SCL=1234&CS=1&ROT=-30.000");
  // Without a host the address is empty, whatever the query holds.
  EXPECT_EQ(MappleRequestUrl(u"", q), u"");
}

}  // namespace
