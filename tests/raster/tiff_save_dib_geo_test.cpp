// The image kit's TIFF writer: its fixed layout read back entry by entry,
// every depth and compression read back by libtiff equal to the picture,
// files that tiffinfo takes without a complaint, georeferences that gdalinfo
// places and listgeo names, and the failures that leave no file.
#include "raster/tiff_save_dib_geo.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "foundation/qy_profile_values.h"
#include "graphics/packed_dib.h"
#include "raster/orv_image.h"
#include "platform/plat_utf8.h"
#include "raster_test_util.h"
#include "../support/scoped_profile_file.h"

namespace {

namespace fs = std::filesystem;

// One directory entry as the file holds it.
struct FileEntry {
  std::uint16_t type = 0;
  // The value field is either the datum itself or the file offset of the data, when that data is
  // longer than four bytes. The tests pick the reading by what the tag holds.
  std::uint32_t count = 0, value = 0;
};

// The whole file in memory with its first directory indexed by tag. Value goes through map::at, so
// asking for an absent tag throws and fails the test; call Has first where absence is a legal
// result.
struct FileImage {
  std::vector<std::uint8_t> bytes;
  std::map<int, FileEntry> entries;
  int entryCount = 0;

  // The readers assemble little-endian numbers byte by byte, so the alignment of the offset does
  // not matter. Bytes 90 01 (hex) give 0x90 + 0x100 = 400. Nothing checks the range: the offset
  // must lie inside the file.
  std::uint32_t U16(std::size_t at) const { return bytes[at] | bytes[at + 1] << 8; }
  std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
  bool Has(int tag) const { return entries.count(tag) != 0; }
  std::uint32_t Value(int tag) const { return entries.at(tag).value; }
  // Reads up to the first NUL, so the string in the file has to be terminated; a caller after a
  // fixed number of letters trims the result itself.
  std::string Text(std::size_t at) const { return std::string(reinterpret_cast<const char*>(&bytes[at])); }
  // The GeoKey directory: key id to value (a location's index for the others).
  std::map<int, int> Keys() const {
    std::map<int, int> keys;
    if (!Has(34735)) return keys;
    // The directory is an array of 16-bit words too long for the value field, so the value is its
    // offset. Its header is four words with the key count in the last, at byte 6. Each key is four
    // words as well: id, location, count, value. Counting i from 1 therefore steps over the
    // header, and key 1 starts at byte 8 with its value at byte 14.
    const std::uint32_t at = Value(34735);
    const int count = static_cast<int>(U16(at + 6));
    for (int i = 1; i <= count; ++i) keys[static_cast<int>(U16(at + 8 * i))] = static_cast<int>(U16(at + 8 * i + 6));
    return keys;
  }
};

FileImage ReadFileImage(const std::string& path) {
  FileImage image;
  std::ifstream in(path, std::ios::binary);
  image.bytes.assign(std::istreambuf_iterator<char>(in), {});
  // A missing or too short file comes back with no entries and a count of 0, before any fixed
  // offset is read.
  if (image.bytes.size() < 630) return image;
  image.entryCount = static_cast<int>(image.U16(8));
  for (int i = 0; i < image.entryCount; ++i) {
    // The directory is taken to start at byte 8 with a two-byte count, followed by entries of 12
    // bytes: entry 0 is at 10 and entry 15 at 190.
    const std::size_t at = 10 + 12 * i;
    FileEntry e;
    e.type = static_cast<std::uint16_t>(image.U16(at + 2));
    e.count = image.U32(at + 4);
    // A single 16-bit value (type 3) fills only the first two bytes of the four-byte field, so
    // only those are read. Every other entry takes all four, as a number or an offset.
    e.value = e.type == 3 && e.count == 1 ? image.U16(at + 8) : image.U32(at + 8);
    image.entries[static_cast<int>(image.U16(at))] = e;
  }
  return image;
}

// Runs a shell command and returns what it prints, with the error stream sent to wherever the
// command's standard output goes. A pipe that cannot be opened gives an empty string.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Keeps the sample bits and sets only the two colours, so the same pixels can be tested with
// either meaning of a 0 bit. The caller frees the result.
PackedDib* BilevelDib(int width, int height, bool whiteFirst) {
  PackedDib* dib = raster_test::SampleDib(width, height, 1);
  std::uint8_t* table = QyDibColorTable(dib);
  const std::uint8_t first = whiteFirst ? 255 : 0;
  // Table entries are four bytes apart. With whiteFirst, bytes 0 to 2 become 255 and bytes 4 to 6
  // become 0; the fourth byte of each entry is left alone.
  for (int i = 0; i < 3; ++i) table[i] = first, table[4 + i] = static_cast<std::uint8_t>(255 - first);
  return dib;
}

// A grey ramp of 256 entries.
PackedDib* GreyDib(int width, int height) {
  PackedDib* dib = raster_test::SampleDib(width, height, 8);
  std::uint8_t* table = QyDibColorTable(dib);
  // Entry i is the grey i, so an index equals its brightness. That is what lets the layout test
  // expect a plain grey picture without a colour map.
  for (int i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<std::uint8_t>(i);
  return dib;
}

// Lets a unique_ptr own a picture, so that it is released even when an ASSERT leaves the test
// early.
struct DibFree {
  void operator()(PackedDib* dib) const { QyDibFree(dib); }
};
using DibPtr = std::unique_ptr<PackedDib, DibFree>;

// Builds a plane rectangular system with its corners running (x0,y0), (x0,y1), (x1,y1), (x1,y0).
// With x0 < x1 and y0 < y1, corner 1 is the upper left one, which the save-and-open test relies
// on.
CoordInfo PlaneSystem(int zone, int datum, double x0, double y0, double x1, double y1) {
  CoordBlock block{};
  // The defaults come first and the fields below then override them; the other way round the
  // overrides could be lost.
  GetDefaultCoordBlock(&block);
  block.Type = kCoordPlane;
  block.JGD = static_cast<std::uint8_t>(datum);
  block.RectKei = zone;
  block.RectQP[0] = _FPOINT(x0, y0);
  block.RectQP[1] = _FPOINT(x0, y1);
  block.RectQP[2] = _FPOINT(x1, y1);
  block.RectQP[3] = _FPOINT(x1, y0);
  block.RectScaleDenomi = 2500;
  CoordInfo info;
  info.SetBlock(block);
  return info;
}

// Starts from a plane system with zone 0 and a box of 1000 by 500, then sets the UTM zone. The
// block is a local copy, so the zone takes effect only through the second SetBlock.
CoordInfo UtmSystem(int zone, int datum) {
  CoordInfo info = PlaneSystem(0, datum, 380000, 3950000, 381000, 3950500);
  CoordBlock block = info.GetBlock();
  block.UtmZone = zone;
  info.SetBlock(block);
  return info;
}

CoordInfo DegreeSystem(int datum) {
  CoordBlock block{};
  GetDefaultCoordBlock(&block);
  block.Type = kCoordDegrees;
  block.JGD = static_cast<std::uint8_t>(datum);
  block.DegQP[0] = _FPOINT(139.70, 35.60);
  block.DegQP[1] = _FPOINT(139.70, 35.65);
  block.DegQP[2] = _FPOINT(139.80, 35.65);
  block.DegQP[3] = _FPOINT(139.80, 35.60);
  block.DegScaleDenomi = 25000;
  CoordInfo info;
  info.SetBlock(block);
  return info;
}

class TiffWriter : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return profile_.scratch.Path(name); }
  // Fixes the arguments that these tests do not vary and returns the writer's result code. The 200
  // is the resolution that the layout test finds again in the file.
  int Save(const std::string& name, const PackedDib* dib, int kind, const CoordInfo* coord = nullptr,
           int userProjection = 0, const char16_t* pageName = nullptr) {
    return TiffSaveDibGeo(plat::FromUtf8(Path(name)), dib, nullptr, kind, 200, -1, coord, userProjection, nullptr,
                          pageName);
  }
  // googletest builds a new fixture for each test, so each test has its own instance, and Path
  // places files in its scratch folder.
  ScopedProfileFile profile_;
};

TEST_F(TiffWriter, AGreyPictureHasTheFixedLayout) {
  DibPtr dib(GreyDib(100, 100));
  ASSERT_EQ(Save("grey.tif", dib.get(), 0), kTiffOk);
  const FileImage f = ReadFileImage(Path("grey.tif"));
  // 100 rows of 100 one-byte pixels follow the 894 bytes in front, uncompressed.
  ASSERT_EQ(f.bytes.size(), 894u + 10000u);
  EXPECT_EQ(f.Text(0).substr(0, 2), "II");
  EXPECT_EQ(f.U16(2), 42u);
  EXPECT_EQ(f.U32(4), 8u);
  EXPECT_EQ(f.entryCount, 16);
  // The link to the next directory follows the last entry: 10 + 12 * 16 = 202.
  EXPECT_EQ(f.U32(10 + 12 * 16), 0u) << "no next directory";
  // With one strip the offset sits in the entry itself. 894 is 886 plus eight bytes, the room for
  // one strip's offset and byte count; the wide picture shows the same sum for three strips.
  EXPECT_EQ(f.Value(273), 894u);
  EXPECT_EQ(f.Value(279), 10000u);
  EXPECT_EQ(f.Value(278), 100u);
  EXPECT_EQ(f.Value(262), 1u);
  EXPECT_FALSE(f.Has(320));
  EXPECT_FALSE(f.Has(305));
  EXPECT_EQ(f.Text(f.Value(269)), "Orvista");
  // A rational takes eight bytes, so the entry points to a numerator and a denominator: 200 at 398
  // and 1 at 402.
  EXPECT_EQ(f.entries.at(282).value, 398u);
  EXPECT_EQ(f.U32(398), 200u);
  EXPECT_EQ(f.U32(402), 1u);
  // The top row of the picture (the last row of the block) comes first.
  const std::uint8_t* top = QyDibBits(dib.get()) + 99 * QyDibHeaderStride(*dib);
  // Only the 100 pixel bytes are compared, so row padding in the block would play no part.
  EXPECT_EQ(0, std::memcmp(&f.bytes[894], top, 100));
  // Tags in ascending order.
  int previous = 0;
  for (const auto& [tag, entry] : f.entries) EXPECT_GT(tag, previous), previous = tag;
}

TEST_F(TiffWriter, AWideColourPictureGoesInStripsOfTwoRowsRedFirst) {
  DibPtr dib(raster_test::SampleDib(2000, 5, 24));
  ASSERT_EQ(Save("wide.tif", dib.get(), 0), kTiffOk);
  const FileImage f = ReadFileImage(Path("wide.tif"));
  // A row is 2000 * 3 = 6000 bytes, so two rows make 12,000 and a third would make 18,000. Five
  // rows then need strips of 2, 2 and 1 rows, hence the count of three below.
  EXPECT_EQ(f.Value(278), 2u);
  EXPECT_EQ(f.entries.at(273).count, 3u);
  EXPECT_EQ(f.entries.at(258).count, 3u);
  // Three 16-bit values are six bytes and do not fit in the entry, so the value is an offset; the
  // samples stand at 414, 416 and 418.
  EXPECT_EQ(f.Value(258), 414u);
  EXPECT_EQ(f.U16(414), 8u);
  EXPECT_EQ(f.U16(418), 8u);
  // Strips straight after the room kept for three offsets and counts.
  EXPECT_EQ(f.U32(f.Value(273)), 886u + 8 * 3);
  const std::uint8_t* top = QyDibBits(dib.get()) + 4 * QyDibHeaderStride(*dib);
  const std::uint32_t first = f.U32(f.Value(273));
  // The block stores blue, green, red and the file red, green, blue, so the first and third bytes
  // of a pixel change places.
  EXPECT_EQ(f.bytes[first], top[2]);
  EXPECT_EQ(f.bytes[first + 1], top[1]);
  EXPECT_EQ(f.bytes[first + 2], top[0]);
}

TEST_F(TiffWriter, BilevelTablesAndCompressionsTakeTheirTags) {
  struct Case {
    int depth;
    bool whiteFirst;
    int kind;
    // Photometric 0 means that 0 is white, 2 is RGB and 3 is a colour map. The CCITT compressions,
    // 2 and 4, expect 0 whichever colour comes first in the table.
    int compression, photometric;
    // A map holds three values for each of the 2^depth colours: 6 for depth 1, 48 for 4 and 768
    // for 8. Zero stands for no map at all.
    std::uint32_t mapValues;
    bool fillOrder;
  } cases[] = {
      {1, true, 0, 1, 0, 0, true},        // white, black: no map
      {1, false, 0, 1, 3, 6, true},       // black, white: a map of six values
      {1, true, 4, 2, 0, 6, true},        // T.4 is written as modified Huffman
      {1, false, 3, 2, 0, 6, true},
      {1, true, 5, 4, 0, 6, true},
      {1, false, 1, 5, 3, 6, true},
      {1, false, 2, 32773, 3, 6, true},
      {8, false, 3, 1, 3, 768, false},    // CCITT kinds fall back to none
      {8, false, 1, 5, 3, 768, false},
      {4, false, 2, 32773, 3, 48, false},
      {24, false, 5, 1, 2, 0, false},
      {32, false, 1, 5, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " kind " << c.kind << " white first " << c.whiteFirst);
    // An odd width of 37 leaves the last byte of a row partly used at depths 1 and 4.
    DibPtr dib(c.depth == 1 ? BilevelDib(37, 11, c.whiteFirst) : raster_test::SampleDib(37, 11, c.depth));
    ASSERT_EQ(Save("case.tif", dib.get(), c.kind), kTiffOk);
    const FileImage f = ReadFileImage(Path("case.tif"));
    EXPECT_EQ(f.Value(259), static_cast<std::uint32_t>(c.compression));
    EXPECT_EQ(f.Value(262), static_cast<std::uint32_t>(c.photometric));
    EXPECT_EQ(f.Has(320) ? f.entries.at(320).count : 0u, c.mapValues);
    EXPECT_EQ(f.Has(266), c.fillOrder);
    // In these small pictures the two tags exclude each other: the bilevel ones carry FillOrder
    // (266), the others DocumentName (269).
    EXPECT_EQ(f.Has(269), !c.fillOrder);
    // The Predictor tag goes with LZW (5) at every depth tried here, bilevel included.
    EXPECT_EQ(f.Has(317), c.compression == 5);
  }
}

TEST_F(TiffWriter, RefusedPicturesAndFailedWritesLeaveNoFile) {
  struct Case {
    // Depth 16 is refused with kind 1 though kind 0 accepts it, and depth 8 is refused only
    // because kinds 6 and -1 lie outside 0 to 5. Depth 2 has a result code of its own.
    int depth, kind, result;
  } cases[] = {{16, 1, kTiffUnsupported}, {8, 6, kTiffUnsupported}, {8, -1, kTiffUnsupported},
               {48, 0, kTiffUnsupported}, {2, 0, kTiffDepthMismatch}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " kind " << c.kind);
    // Up to depth 8 the table gets its full 2^depth colours; deeper pictures have none.
    DibPtr dib(OrvAllocDib(10, 10, c.depth, c.depth <= 8 ? 1 << c.depth : 0));
    EXPECT_EQ(Save("refused.tif", dib.get(), c.kind), c.result);
    EXPECT_FALSE(fs::exists(Path("refused.tif")));
  }
  DibPtr grey(GreyDib(10, 10));
  EXPECT_EQ(Save("no/such/folder.tif", grey.get(), 0), kTiffCannotCreate);
  EXPECT_EQ(Save("null.tif", nullptr, 0), kTiffAreaOutside);

  // A file that may not grow past 4 KiB: the short write is reported and the
  // half-written file removed.
  DibPtr big(raster_test::SampleDib(300, 300, 24));
  const std::string path = Path("short.tif");
  // The size limit applies to a whole process, and a lowered hard limit cannot normally be raised
  // again. Setting it in a child keeps it away from the other tests.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills a process that passes its file size limit. Ignored, it lets the
    // write fail with an error the writer can report. The picture needs 300 * 300 * 3 = 270,000
    // bytes, far above 4096.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int result = TiffSaveDibGeo(plat::FromUtf8(path), big.get(), nullptr, 0, 200, -1, nullptr, 0, nullptr, nullptr);
    // The child passes its verdict on as an exit code, because a failed expectation there would
    // not reach the parent. _exit skips the destructors and exit handlers that belong to the
    // parent's test run.
    _exit(result == kTiffShortWrite && !fs::exists(path) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // WIFEXITED is tested first, since a child ended by a signal has no valid exit code.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the short write was not reported as -3 with no file";
}

// Every depth and compression, read back through libtiff's RGBA reader,
// gives the picture's colours; tiffinfo reads every strip without a word.
TEST_F(TiffWriter, EveryDepthAndCompressionReadsBackThroughLibtiff) {
  struct Case {
    int depth;
    int kind;
    bool whiteFirst;
  } cases[] = {{1, 0, true},  {1, 0, false}, {1, 1, false}, {1, 2, true}, {1, 3, true}, {1, 3, false},
               {1, 4, false}, {1, 5, true},  {1, 5, false}, {4, 0, false}, {4, 1, false}, {4, 2, false},
               {8, 0, false}, {8, 1, false}, {8, 2, false}, {24, 0, false}, {24, 1, false}, {24, 2, false},
               {32, 0, false}, {32, 1, false}, {32, 2, false}};
  // Tall enough for several strips and wide enough for runs past 2560.
  for (const Case& c : cases) {
    // Both widths are odd and not a multiple of eight, so rows end inside a byte at depths 1 and
    // 4.
    for (const auto& [w, h] : {std::pair{2901, 61}, std::pair{97, 700}}) {
      SCOPED_TRACE(testing::Message() << "depth " << c.depth << " kind " << c.kind << " white first "
                                      << c.whiteFirst << " size " << w << "x" << h);
      DibPtr dib(c.depth == 1 ? BilevelDib(w, h, c.whiteFirst) : raster_test::SampleDib(w, h, c.depth));
      if (c.depth == 1) {  // long runs as well as short ones
        std::uint8_t* rows = QyDibBits(dib.get());
        const std::uint32_t stride = QyDibHeaderStride(*dib);
        // Every third row is made solid, in turn 0x00 and 0xFF (rows 0, 3, 6), except for its last
        // four bytes, which keep the sample pattern. At width 2901 the stride is 364, so 360 bytes
        // give one run of 2880 pixels followed by short ones.
        for (int y = 0; y < h; y += 3) std::memset(rows + y * stride, y % 2 ? 0xFF : 0x00, stride - 4);
      }
      const std::string path = Path("back.tif");
      ASSERT_EQ(Save("back.tif", dib.get(), c.kind), kTiffOk);
      const std::string info = Output("tiffinfo -D " + path + " >/dev/null");
      EXPECT_EQ(info, "") << info;
      // The handler is global to libtiff, so it stays off for later tests in the same process.
      TIFFSetWarningHandler(nullptr);
      TIFF* tiff = TIFFOpen(path.c_str(), "r");
      ASSERT_NE(tiff, nullptr);
      std::vector<std::uint32_t> rgba(static_cast<std::size_t>(w) * h);
      // The top-left orientation puts the picture's top row first in rgba, while the block starts
      // with the bottom row; hence h - 1 - y below.
      ASSERT_EQ(TIFFReadRGBAImageOriented(tiff, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0), 1);
      TIFFClose(tiff);
      int wrong = 0;
      // Both loops stop at five wrong pixels, so a broken case does not flood the log with a
      // message for each pixel.
      for (int y = 0; y < h && wrong < 5; ++y) {
        for (int x = 0; x < w && wrong < 5; ++x) {
          const std::uint32_t want = raster_test::PixelColour(dib.get(), x, h - 1 - y);
          const std::uint32_t got = rgba[static_cast<std::size_t>(y) * w + x];
          // libtiff packs red in the lowest byte. The bytes are turned round to blue lowest and
          // red highest, as PixelColour gives them, and the mask on the wanted colour drops its
          // top byte.
          const std::uint32_t gotBgr = TIFFGetB(got) | TIFFGetG(got) << 8 | TIFFGetR(got) << 16;
          if (gotBgr != (want & 0xFFFFFF)) {
            ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << gotBgr << " not " << want;
            ++wrong;
          }
        }
      }
    }
  }
}

// A colour table shorter than the depth holds is written as the full
// ColorMap of 2^depth entries that libtiff requires (it drops a shorter one
// and reads the picture as greys).
TEST_F(TiffWriter, AShortColourTableIsWrittenAsTheWholeColorMap) {
  // 20 of 256 and 5 of 16 colours are short tables; 256 of 256 is the full one for comparison.
  for (const auto& [depth, colours] : {std::pair{8, 20}, std::pair{4, 5}, std::pair{8, 256}}) {
    SCOPED_TRACE(testing::Message() << "depth " << depth << " colours " << colours);
    const int w = 37, h = 11;
    DibPtr dib(OrvAllocDib(w, h, depth, colours));
    std::uint8_t* table = QyDibColorTable(dib.get());
    for (int i = 0; i < colours; ++i) {
      table[4 * i] = static_cast<std::uint8_t>(i * 11);
      // 200 - i taken modulo 256 differs for every index up to 255, so no two entries share a
      // colour and a wrong index cannot pass unnoticed. Index 201 wraps to 255.
      table[4 * i + 1] = static_cast<std::uint8_t>(200 - i);
      table[4 * i + 2] = static_cast<std::uint8_t>(i * 3 + 40);
    }
    const std::uint32_t stride = QyDibHeaderStride(*dib);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The remainder keeps each index inside the short table, so no pixel refers to an entry
        // that the picture does not define.
        const int index = (x + 3 * y) % colours;
        std::uint8_t& byte = QyDibBits(dib.get())[y * stride + x * depth / 8];
        if (depth == 8) byte = static_cast<std::uint8_t>(index);
        else byte = static_cast<std::uint8_t>(x % 2 ? (byte & 0xF0) | index : (byte & 0x0F) | index << 4);
      }
    }
    const std::string path = Path("short-table.tif");
    ASSERT_EQ(Save("short-table.tif", dib.get(), 0), kTiffOk);
    const std::string info = Output("tiffinfo -D " + path + " >/dev/null");
    EXPECT_EQ(info, "") << info;
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    // The three arrays belong to libtiff and go with TIFFClose; here it only matters that the map
    // was accepted.
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue), 1);
    std::vector<std::uint32_t> rgba(static_cast<std::size_t>(w) * h);
    ASSERT_EQ(TIFFReadRGBAImageOriented(tiff, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0), 1);
    TIFFClose(tiff);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t want = raster_test::PixelColour(dib.get(), x, h - 1 - y);
        const std::uint32_t got = rgba[static_cast<std::size_t>(y) * w + x];
        // Adds one for each differing pixel, so a bad table is reported once with its total.
        wrong += (TIFFGetB(got) | TIFFGetG(got) << 8 | TIFFGetR(got) << 16) != (want & 0xFFFFFF);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(TiffWriter, SixteenBitSamplesAreStoredAsTheyStand) {
  DibPtr dib(raster_test::SampleDib(33, 9, 16));
  ASSERT_EQ(Save("sixteen.tif", dib.get(), 0), kTiffOk);
  TIFF* tiff = TIFFOpen(Path("sixteen.tif").c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  std::uint16_t bits = 0;
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  EXPECT_EQ(bits, 16);
  std::vector<std::uint8_t> line(TIFFScanlineSize(tiff));
  for (int y = 0; y < 9; ++y) {
    ASSERT_EQ(TIFFReadScanline(tiff, line.data(), y, 0), 1);
    // 66 is 33 pixels of two bytes, which leaves out the row's padding. File row y is block row 8
    // - y, as the block is stored bottom up.
    EXPECT_EQ(0, std::memcmp(line.data(), QyDibBits(dib.get()) + (8 - y) * QyDibHeaderStride(*dib), 66)) << y;
  }
  TIFFClose(tiff);
}

// gdalinfo's geotransform and EPSG code of a written file.
struct GdalPlacement {
  // Zeros remain when gdalinfo gives no transform, and epsg stays 0 when it names no code. The
  // order is left x, pixel width, row skew, top y, column skew, pixel height.
  double transform[6] = {};
  int epsg = 0;
};

GdalPlacement GdalPlace(const std::string& path) {
  GdalPlacement p;
  const std::string json = Output("gdalinfo -json " + path);
  const std::size_t at = json.find("\"geoTransform\"");
  if (at != std::string::npos) {
    std::istringstream in(json.substr(json.find('[', at) + 1));
    for (double& v : p.transform) {
      in >> v;
      // Drops at most eight characters up to and including the comma, so that the next read starts
      // at a number. The stream skips line breaks and blanks itself.
      in.ignore(8, ',');
    }
  }
  const std::size_t id = json.find("\"proj:epsg\":");
  // 12 is the length of the searched text, quotes and colon included, so atoi starts right behind
  // the colon and skips any blank.
  if (id != std::string::npos) p.epsg = std::atoi(json.c_str() + id + 12);
  return p;
}

TEST_F(TiffWriter, GeoreferencesCarryTheirKeysAndPlaceAsGdalPlacesThem) {
  struct Case {
    const char* name;
    CoordInfo coord;
    // The profile value JGD for this case. With 0 the writer gives a JGD2000 plane the Tokyo code:
    // zone IX becomes 30169 instead of 2451.
    int jgdSetting;
    int modelType, code;
    int epsg;  // what gdalinfo names, 0 when not compared
  } cases[] = {
      {"plane IX JGD2000", PlaneSystem(9, 1, -8000, -34000, -7000, -33500), 1, 1, 2451, 2451},
      {"plane IX JGD2000 with the Tokyo codes", PlaneSystem(9, 1, -8000, -34000, -7000, -33500), 0, 1, 30169, 30169},
      {"plane IX Tokyo", PlaneSystem(9, 0, -8000, -34000, -7000, -33500), 1, 1, 30169, 30169},
      {"UTM 54 JGD2000", UtmSystem(54, 1), 1, 1, 3100, 3100},
      {"UTM 54 Tokyo", UtmSystem(54, 0), 1, 1, 3095, 3095},
      {"UTM 60", UtmSystem(60, 1), 1, 1, 32660, 32660},
      {"degrees JGD2000", DegreeSystem(1), 1, 2, 4612, 4612},
      {"degrees Tokyo", DegreeSystem(0), 1, 2, 4301, 4301},
  };
  // 16,000 bytes: one strip.
  DibPtr dib(GreyDib(200, 80));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting outlives a case, so it is written before each save, also where it does not
    // change.
    ASSERT_EQ(QyWriteProfileInt(u"GeoTiff", u"JGD", c.jgdSetting), 1);
    const std::string path = Path("geo.tif");
    ASSERT_EQ(Save("geo.tif", dib.get(), 1, &c.coord), kTiffOk);
    const FileImage f = ReadFileImage(path);
    const std::map<int, int> keys = f.Keys();
    EXPECT_EQ(keys.at(1024), c.modelType);
    EXPECT_EQ(keys.at(1025), 1);
    EXPECT_EQ(keys.at(3072), c.code);
    // The ellipsoid follows the system's own datum and not the profile setting: the case with the
    // Tokyo codes still expects 7019 (GRS 1980), not 7004 (Bessel).
    EXPECT_EQ(keys.at(2056), c.coord.IsJgd() ? 7019 : 7004);
    // The scale denominator travels in the Software text: ORV(2500) for the plane systems and
    // ORV(25000) for the degrees.
    EXPECT_EQ(f.Text(f.Value(305)), "ORV(" + std::to_string(static_cast<int>(c.coord.GetScaleDenominator())) + ")");
    EXPECT_EQ(f.Value(273), 886u + 8 + 1024) << "one strip after the room kept for the georeference";
    QyDRect box;
    ASSERT_EQ(c.coord.GetBoundingRect(&box), 1);
    const GdalPlacement placed = GdalPlace(path);
    // The origin may be off by a millionth of a pixel. For plane IX the expected placement is left
    // -8000, top -33500, and pixels of 1000 / 200 = 5 by 500 / 80 = 6.25, the height negative
    // because rows run downwards.
    EXPECT_NEAR(placed.transform[0], box.x1, 1e-6 * (box.x2 - box.x1) / 200);
    EXPECT_NEAR(placed.transform[3], box.y2, 1e-6 * (box.y2 - box.y1) / 80);
    EXPECT_NEAR(placed.transform[1], (box.x2 - box.x1) / 200, 1e-12);
    EXPECT_NEAR(placed.transform[5], -(box.y2 - box.y1) / 80, 1e-12);
    if (c.epsg) {
      EXPECT_EQ(placed.epsg, c.epsg);
    }
    EXPECT_NE(Output("listgeo " + path).find("Code-" + std::to_string(c.code)), std::string::npos);
  }
}

TEST_F(TiffWriter, AUserProjectionWritesTheOriginAndFiveDoubles) {
  const CoordInfo coord = PlaneSystem(9, 1, -8000, -34000, -7000, -33500);
  DibPtr dib(GreyDib(40, 20));
  ASSERT_EQ(Save("user.tif", dib.get(), 0, &coord, 1), kTiffOk);
  const FileImage f = ReadFileImage(Path("user.tif"));
  const std::map<int, int> keys = f.Keys();
  // 32767 is GeoTIFF's code for user-defined: the projection is then spelled out by the other keys
  // instead of being named by an EPSG code.
  EXPECT_EQ(keys.at(3072), 32767);
  EXPECT_EQ(keys.count(2048), 0u);
  for (int key : {3074, 3075, 3076, 3080, 3081, 3082, 3083, 3092}) EXPECT_EQ(keys.count(key), 1u) << key;
  ASSERT_TRUE(f.Has(34736));
  EXPECT_EQ(f.entries.at(34736).count, 5u);
  double origin[5];
  // Copied out because the offset in the byte buffer need not be aligned for a double.
  std::memcpy(origin, &f.bytes[f.Value(34736)], sizeof origin);
  EXPECT_DOUBLE_EQ(origin[0], 139 + 50.0 / 60);  // zone IX's origin
  EXPECT_DOUBLE_EQ(origin[1], 36);
  EXPECT_DOUBLE_EQ(origin[4], 0.9999);
  // gdalinfo builds the same transverse Mercator from the keys.
  const std::string info = Output("gdalinfo " + Path("user.tif"));
  EXPECT_NE(info.find("METHOD[\"Transverse Mercator\""), std::string::npos) << info;
}

TEST_F(TiffWriter, PaperPicturesAndPageNames) {
  CoordBlock block{};
  GetBuiltinCoordBlock(&block);
  CoordInfo paper;
  paper.SetBlock(block);
  // The cases below mean something only if the built-in block really is a paper system, so that is
  // checked first.
  ASSERT_TRUE(paper.IsPaper());
  DibPtr dib(GreyDib(100, 100));
  ASSERT_EQ(Save("paper.tif", dib.get(), 0, &paper, 0, u"現場写真"), kTiffOk);
  const FileImage f = ReadFileImage(Path("paper.tif"));
  EXPECT_FALSE(f.Has(34735));
  EXPECT_FALSE(f.Has(305));
  // The same offset as without any system: no 1024 bytes are set aside for a georeference.
  EXPECT_EQ(f.Value(273), 894u);
  ASSERT_TRUE(f.Has(285));
  EXPECT_EQ(f.Value(285), 502u);
  // Four characters of two bytes each and the closing NUL.
  EXPECT_EQ(f.entries.at(285).count, 9u);
  EXPECT_EQ(f.Text(502), "\x8C\xBB\x8F\xEA\x8E\xCA\x90\x5E");  // 現場写真 in Shift_JIS
  // A name of one character still points into the block.
  ASSERT_EQ(Save("short-name.tif", dib.get(), 0, nullptr, 0, u"A"), kTiffOk);
  // Two bytes would be enough for "A" and its NUL, but up to four bytes would have to stand in the
  // entry itself. A count of 5 keeps the value an offset.
  EXPECT_EQ(ReadFileImage(Path("short-name.tif")).entries.at(285).count, 5u);
  // A long one is cut at 127 bytes, never inside a two-byte character.
  std::u16string longName(100, u'図');
  ASSERT_EQ(Save("long-name.tif", dib.get(), 0, nullptr, 0, longName.c_str()), kTiffOk);
  const FileImage cut = ReadFileImage(Path("long-name.tif"));
  // 100 characters would take 200 bytes. 63 of them fill 126, and the NUL makes 127; a 64th would
  // not fit whole.
  EXPECT_EQ(cut.entries.at(285).count, 127u);
  EXPECT_EQ(cut.Text(502).size(), 126u);
}

}  // namespace

namespace {

// An image saved as TIFF with the setting "LibTIFF" at 0 goes through this
// writer with its compression, resolution, title and placement, and opens
// again with the same pixels and place.
TEST_F(TiffWriter, AnImageSavedWithoutLibtiffKeepsItsPixelsAndPlace) {
  ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"LibTIFF", 0), 1);
  for (const auto& [bits, option] : {std::pair{1, 0}, std::pair{8, 1}, std::pair{24, 0}, std::pair{24, 1}}) {
    SCOPED_TRACE(testing::Message() << bits << " bits, option " << option);
    OrvImage image;
    image.SetDib(bits == 1 ? BilevelDib(45, 30, false) : raster_test::SampleDib(45, 30, bits));
    image.SetResolution(150);
    // CCITT T.6 codes bilevel pictures only, so the deeper ones take LZW. The file must show these
    // as compression 4 and 5.
    image.SetTiffCompression(bits == 1 ? kTiffCompressCcittT6 : kTiffCompressLzw);
    // 450 by 300 units over 45 by 30 pixels: ten units to a pixel each way.
    CoordBlock block = PlaneSystem(9, 1, -8000, -34000, -7550, -33700).GetBlock();
    image.SetBlock(block);
    image.SetTitle(u"調査図");
    image.SetGeoTiffOption(option);
    const std::string path = Path("saved.tif");
    ASSERT_EQ(image.SaveFile(plat::FromUtf8(path), nullptr, nullptr), 1);
    const FileImage f = ReadFileImage(path);
    EXPECT_EQ(f.Has(269), bits != 1) << "DocumentName beside every picture but a one-strip bilevel one";
    EXPECT_EQ(f.Value(259), bits == 1 ? 4u : 5u);
    EXPECT_EQ(f.U32(398), 150u);
    // The option word asks for the zone as a user-defined projection.
    EXPECT_EQ(f.Keys().at(3072), option ? 32767 : 2451);
    OrvImage back;
    ASSERT_EQ(back.OpenFile(plat::FromUtf8(path), nullptr, nullptr), 1);
    raster_test::ExpectSamePicture(image.GetDib(), back.GetDib());
    // With option 1 the file gives no zone code under key 3072, yet the zone must still come back
    // as 9.
    EXPECT_EQ(back.GetBlock().RectKei, 9);
    // Corner 1 is the upper left one, (x0, y1) in PlaneSystem.
    EXPECT_NEAR(back.GetBlock().RectQP[1].x, -8000, 1e-6);
    EXPECT_NEAR(back.GetBlock().RectQP[1].y, -33700, 1e-6);
  }
}

}  // namespace
