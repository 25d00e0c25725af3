/*
 * Saves sample pictures into a scratch folder and checks the files both with outside tools and by
 * opening them again in a second OrvImage, so a matching mistake in writer and reader can still
 * show. PNG files go through a Python script whose lines are compared with lines built from the
 * picture in memory, and TIFF files through tiffinfo and tiffcp. Further tests follow the status
 * codes, the scratch file beside the target, the file lock and the ownership of the picture block.
 * Some TIFF tests are skipped when their tool is not installed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qy_progress.h"
#include "foundation/qy_ui_language.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

// Two lower-case digits a byte, high half first, as the lines are compared as text.
std::string Hex(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// What png_check.py must print for the picture (rows from the top, PNG
// byte order).
std::vector<std::string> ExpectedPngLines(const PackedDib* dib) {
  std::vector<std::string> lines;
  const int bits = dib->biBitCount;
  // PNG colour type 3 is indexed, 2 is RGB and 6 is RGB with alpha. The depth in the header counts
  // bits per sample, so 24- and 32-bit pictures both say 8.
  const int type = bits <= 8 ? 3 : bits == 24 ? 2 : 6;
  lines.push_back("IHDR " + std::to_string(dib->biWidth) + " " + std::to_string(dib->biHeight) + " " +
                  std::to_string(bits <= 8 ? bits : 8) + " " + std::to_string(type));
  if (bits <= 8) {
    std::vector<uint8_t> rgb;
    // The palette length comes from biClrUsed, so an indexed picture must state its count there.
    // Entries are turned from blue, green, red to the PNG's red, green, blue.
    for (uint32_t i = 0; i < dib->biClrUsed; ++i) {
      const uint8_t* e = QyDibColorTable(dib) + 4 * i;
      rgb.insert(rgb.end(), {e[2], e[1], e[0]});
    }
    lines.push_back("PLTE " + Hex(rgb.data(), rgb.size()));
  }
  const uint32_t stride = QyDibHeaderStride(*dib);
  // Bytes that carry pixels, without the padding of the stored row: 13 pixels at 1 bit use 2 bytes
  // of a 4-byte stride. PNG rows have no such padding.
  const uint32_t used = (static_cast<uint32_t>(dib->biWidth) * bits + 7) / 8;
  // The rows are stored bottom first, so the walk starts at the last one. The height must be
  // positive.
  for (int y = dib->biHeight - 1; y >= 0; --y) {
    std::vector<uint8_t> row(QyDibBits(dib) + y * stride, QyDibBits(dib) + y * stride + used);
    if (bits >= 24) {
      // Blue and red change places, and at 32 bits the fourth byte, the alpha, stays where it is.
      for (size_t x = 0; x + 2 < row.size(); x += bits / 8) std::swap(row[x], row[x + 2]);
    }
    lines.push_back("ROW " + Hex(row.data(), row.size()));
  }
  return lines;
}

// Leaves out the density and transparency lines, which ExpectedPngLines does not produce;
// ChunkLine reads those.
std::vector<std::string> PngCheck(const std::string& path) {
  std::istringstream text(RunCommand("python3 '" VELUNOR_SOURCE_DIR "/tests/raster/png_check.py' '" + path + "'"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    if (line.rfind("pHYs", 0) != 0 && line.rfind("tRNS", 0) != 0) lines.push_back(line);
  }
  return lines;
}

// Gives the first line that starts with kind, or an empty string when there is none, so a missing
// chunk shows up as a failed comparison.
std::string ChunkLine(const std::string& path, const char* kind) {
  std::istringstream text(RunCommand("python3 '" VELUNOR_SOURCE_DIR "/tests/raster/png_check.py' '" + path + "'"));
  for (std::string line; std::getline(text, line);) {
    if (line.rfind(kind, 0) == 0) return line;
  }
  return "";
}

}  // namespace

TEST(OrvImageFiles, PngFilesDecodeIndependentlyAndReadBack) {
  TestScratch dir;
  for (int bits : {1, 2, 4, 8, 24, 32}) {
    OrvImage image;
    image.SetDib(raster_test::SampleDib(13, 5, bits));
    const std::string path = dir.Path("p" + std::to_string(bits) + ".png");
    int code = 0;
    ASSERT_EQ(image.SaveFile(plat::FromUtf8(path), &code, nullptr), 1) << bits;
    // The save writes under this name first and then renames, so nothing may be left there after a
    // success.
    EXPECT_FALSE(TestScratch::Exists(dir.Path("p" + std::to_string(bits) + "-.png")));
    EXPECT_EQ(image.GetPathName(), plat::FromUtf8(path));
    EXPECT_EQ(image.IsModified(), 0);
    EXPECT_EQ(PngCheck(path), ExpectedPngLines(image.GetDib())) << bits;

    OrvImage back;
    ASSERT_EQ(back.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << bits;
    EXPECT_EQ(code, 0);
    raster_test::ExpectSamePicture(image.GetDib(), back.GetDib());
    // No title was set before the save; the reopened picture takes the file's name without folder
    // and extension.
    EXPECT_EQ(back.GetTitle(), plat::FromUtf8("p" + std::to_string(bits)));
  }
}

TEST(OrvImageFiles, PngDensityAndTransparency) {
  TestScratch dir;
  OrvImage image;
  image.SetDib(raster_test::SampleDib(8, 4, 8));
  // 96 dots an inch is 96 / 0.0254 = 3779.5 dots a metre, rounded to 3780. Going back, 3780 gives
  // 96.01, which reads as 96 again.
  image.SetResolution(96);
  // Entry 3 of the sample palette: blue 21, green 252, red 44.
  image.SetTransparentColor(44 | 252 << 8 | 21 << 16);
  image.SetTransparent(1);
  const std::string path = dir.Path("d.png");
  ASSERT_EQ(image.SaveFile(plat::FromUtf8(path), nullptr, nullptr), 1);
  EXPECT_EQ(ChunkLine(path, "pHYs"), "pHYs 3780 3780 1");
  // One alpha byte per palette entry from entry 0 on: three opaque, then 0 for entry 3. The list
  // may stop there, because PNG takes entries past its end as opaque.
  EXPECT_EQ(ChunkLine(path, "tRNS"), "tRNS ffffff00");
  OrvImage back;
  ASSERT_EQ(back.OpenFile(plat::FromUtf8(path), nullptr, nullptr), 1);
  EXPECT_EQ(back.GetResolutionDpi(), 96);
  EXPECT_EQ(back.IsTransparent(), 1);
  EXPECT_EQ(back.GetTransparentColor(), image.GetTransparentColor());
  EXPECT_EQ(back.GetDib()->biXPelsPerMeter, 3780);
}

TEST(OrvImageFiles, TiffPagesByDepthAndCompression) {
  if (std::system("command -v tiffinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "tiffinfo is not installed";
  TestScratch dir;
  // The number read back need not be the one set: Group 4 is asked for as 4 and comes back as 5,
  // while 0, 1 and 2 come back unchanged.
  struct Case {
    int bits;
    int code;
    const char* compression;
    const char* photometric;
    int readBack;
  } cases[] = {{1, 4, "CCITT Group 4", "min-is-white", 5},
               {1, 0, "None", "min-is-white", 0},
               {4, 2, "PackBits", "palette color", 2},
               {8, 1, "LZW", "palette color", 1},
               {24, 0, "None", "RGB color", 0},
               {24, 1, "LZW", "RGB color", 1},
               {32, 0, "None", "RGB color", 0}};
  for (const Case& c : cases) {
    OrvImage image;
    image.SetDib(raster_test::SampleDib(21, 7, c.bits));
    image.SetTiffCompression(c.code);
    // The title travels inside the TIFF, so it returns in full and is not replaced by the file
    // name. The non-ASCII letters check the conversion both ways.
    image.SetTitle(u"区画 7");
    image.SetResolution(150);
    const std::string path = dir.Path("t" + std::to_string(c.bits) + "-" + std::to_string(c.code) + ".tif");
    ASSERT_EQ(image.SaveFile(plat::FromUtf8(path), nullptr, nullptr), 1) << path;
    const std::string info = RunCommand("tiffinfo '" + path + "' 2>&1");
    EXPECT_NE(info.find("Compression Scheme: " + std::string(c.compression)), std::string::npos) << info;
    EXPECT_NE(info.find("Photometric Interpretation: " + std::string(c.photometric)), std::string::npos) << info;
    EXPECT_NE(info.find("Image Width: 21 Image Length: 7"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << info;
    OrvImage back;
    ASSERT_EQ(back.OpenFile(plat::FromUtf8(path), nullptr, nullptr), 1) << path;
    raster_test::ExpectSamePicture(image.GetDib(), back.GetDib());
    EXPECT_EQ(back.GetTiffCompression(), c.readBack) << path;
    EXPECT_EQ(back.GetResolutionDpi(), 150);
    EXPECT_EQ(back.GetTitle(), u"区画 7");
  }
}

TEST(OrvImageFiles, TwoColourTiffIsWrittenBrightEntryFirstWithoutChangingThePicture) {
  TestScratch dir;
  PackedDib* dib = raster_test::SampleDib(9, 3, 1);  // black first, white second
  OrvImage image;
  image.SetDib(dib);
  // A byte copy of header, table and pixels taken before the save. The writer needs white first
  // for min-is-white, and a swap made in place would show up against this copy.
  const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(dib), reinterpret_cast<uint8_t*>(dib) + image.GetDibByteSize());
  const std::string path = dir.Path("ink.tif");
  ASSERT_EQ(image.SaveFile(plat::FromUtf8(path), nullptr, nullptr), 1);
  // The caller's picture is left as it was.
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(dib), reinterpret_cast<uint8_t*>(dib) + before.size()), before);
  EXPECT_NE(RunCommand("tiffinfo '" + path + "' 2>&1").find("min-is-white"), std::string::npos);
  OrvImage back;
  ASSERT_EQ(back.OpenFile(plat::FromUtf8(path), nullptr, nullptr), 1);
  raster_test::ExpectSamePicture(dib, back.GetDib());
}

// The scratch name a save writes before its rename ("<name>-<ext>" beside
// the file) with a link planted under it: the link is removed, never
// written through, for every kind of file.
TEST(OrvImageFiles, ALinkUnderTheScratchNameOfASaveIsNotWrittenThrough) {
  TestScratch dir;
  dir.Write("victim", "keep");
  for (const char* ext : {"png", "bmp", "jpg", "tif", "nai"}) {
    SCOPED_TRACE(ext);
    const std::string path = dir.Path(std::string("tile.") + ext);
    const std::string scratchName = dir.Path(std::string("tile-.") + ext);
    // A save that opened this name for writing would follow the link and overwrite the victim,
    // which the check of its text would reveal.
    ASSERT_EQ(::symlink(dir.Path("victim").c_str(), scratchName.c_str()), 0);
    OrvImage image;
    image.SetDib(raster_test::SampleDib(8, 4, 24));
    ASSERT_EQ(image.SaveFile(plat::FromUtf8(path), nullptr, nullptr), 1);
    EXPECT_EQ(TestScratch::ReadFile(dir.Path("victim")), "keep");
    // symlink_status looks at the link itself, so this asks whether the link is gone and not
    // whether its target exists.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(scratchName)));
    OrvImage back;
    EXPECT_EQ(back.OpenFile(plat::FromUtf8(path), nullptr, nullptr), 1);
  }
}

TEST(OrvImageFiles, FailuresLeaveNoFiles) {
  TestScratch dir;
  OrvImage image;
  image.SetDib(raster_test::SampleDib(4, 4, 8));
  int code = 0;
  // An empty name fails with 101, and an extension without a writer with 1003. In the second case
  // the scratch file must be gone as well as the target.
  EXPECT_EQ(image.SaveFile(u"", &code, nullptr), 0);
  EXPECT_EQ(code, 101);
  EXPECT_EQ(image.SaveFile(dir.Wide("a.xyz"), &code, nullptr), 0);
  EXPECT_EQ(code, 1003);
  EXPECT_FALSE(TestScratch::Exists(dir.Path("a-.xyz")));
  EXPECT_FALSE(TestScratch::Exists(dir.Path("a.xyz")));
  OrvImage empty;
  EXPECT_EQ(empty.SaveFile(dir.Wide("e.png"), &code, nullptr), 0);
  EXPECT_FALSE(TestScratch::Exists(dir.Path("e.png")));

  OrvImage reader;
  EXPECT_EQ(reader.OpenFile(dir.Wide("missing.png"), &code, nullptr), 0);
  EXPECT_EQ(code, 100);
  dir.Write("text.png", "not a picture");
  EXPECT_EQ(reader.OpenFile(dir.Wide("text.png"), &code, nullptr), 0);
  EXPECT_EQ(code, 1009);
  dir.Write("noext", "x");
  EXPECT_EQ(reader.OpenFile(dir.Wide("noext"), &code, nullptr), 0);
  EXPECT_EQ(code, 1009);
  // The same reader went through all three failed opens and still holds no picture.
  EXPECT_EQ(reader.GetDib(), nullptr);
}

// The save's own steps: a temporary file that cannot be made is 101, the
// progress shows the target, the writers that keep their own status leave
// it, and a lock on the file is let go for the save and taken again.
TEST(OrvImageFiles, TheSaveMakesItsTemporaryFileShowsTheTargetAndKeepsTheLock) {
  TestScratch dir;
  OrvImage image;
  image.SetDib(raster_test::SampleDib(6, 4, 24));
  struct Case {
    const char* path;  // in the scratch folder
    int result;
    int code;          // the status after a start of -5
  };
  // The order of the steps shows in the codes: a.xyz in a missing folder gives 101 and not 1003,
  // so the temporary file is tried before the extension is judged. The last row shows that a
  // successful PNG save also leaves the status alone.
  const std::vector<Case> cases = {
      {"no-folder/a.png", 0, 101},
      {"no-folder/a.xyz", 0, 101},
      {"a.xyz", 0, 1003},
      {"a.sid", 0, -5},  // MrSID is not written: the status is left
      {"a.ecw", 0, -5},
      {"a.png", 1, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Set anew for each case, so that a status left by the case before cannot pass for this one's.
    int code = -5;
    EXPECT_EQ(image.SaveFile(dir.Wide(c.path), &code, nullptr), c.result);
    EXPECT_EQ(code, c.code);
  }
  struct Shown : QyProgress {
    // Copies the text, so the comparison does not depend on the pointer staying valid after the
    // save.
    void SetText(const char16_t* text) override { shown = text; }
    std::u16string shown;
  } progress;
  ASSERT_EQ(image.SaveFile(dir.Wide("b.bmp"), nullptr, &progress), 1);
  EXPECT_EQ(progress.shown, dir.Wide("b.bmp"));

  // Locks b.bmp, the path the image took from its last successful save.
  ASSERT_EQ(image.LockFile(2), 1);
  ASSERT_NE(image.GetLockFile(), nullptr);
  // A different size lets the final read tell the second save from the first.
  image.SetDib(raster_test::SampleDib(9, 3, 24));
  ASSERT_EQ(image.SaveFile(dir.Wide("b.bmp"), nullptr, nullptr), 1);
  // The rename puts a new file in place of the locked one, so a lock kept on the old file would
  // not guard the new. The mode must therefore still be 2, and another image's open must fail
  // until UnlockFile.
  EXPECT_EQ(image.GetLockMode(0), 2);
  ASSERT_NE(image.GetLockFile(), nullptr);
  OrvImage back;
  EXPECT_EQ(back.OpenFile(dir.Wide("b.bmp"), nullptr, nullptr), 0);  // the new file is held
  ASSERT_EQ(image.UnlockFile(), 1);
  ASSERT_EQ(back.OpenFile(dir.Wide("b.bmp"), nullptr, nullptr), 1);
  EXPECT_EQ(back.GetWidth(), 9);
  EXPECT_FALSE(TestScratch::Exists(dir.Path("b-.bmp")));
}

TEST(OrvImage, PictureOwnershipAndResolution) {
  OrvImage image;
  EXPECT_TRUE(OrvImage::IsLive(&image));
  EXPECT_EQ(image.GetTitle(), (QyIsJapaneseUi() ? u"ビットマップ-" : u"Bitmap-") +
                                  plat::FromUtf8(std::to_string(image.GetObjectId())));
  EXPECT_EQ(image.GetResolutionDpi(), 72);
  EXPECT_EQ(image.GetTransparentColor(), 0xC0C0C0u);
  EXPECT_EQ(image.IsTransparent(), 0);
  PackedDib* dib = raster_test::SampleDib(3, 2, 24);
  // Set before SetDib, so the image must take its resolution from the header: 3780 * 0.0254 gives
  // 96 in place of the default 72.
  dib->biXPelsPerMeter = 3780;
  EXPECT_EQ(image.SetDib(dib), nullptr);
  EXPECT_EQ(image.GetResolutionDpi(), 96);
  image.SetResolution(300);
  // 300 / 0.0254 is 11811.02, rounded to 11811. It is read through the test's own pointer, which
  // shows that the image holds this very block and writes to its header.
  EXPECT_EQ(dib->biXPelsPerMeter, 11811);
  EXPECT_EQ(dib->biYPelsPerMeter, 11811);
  image.SetTiffCompression(5);
  image.Refresh(1, 1);
  EXPECT_EQ(image.GetTiffCompression(), 0);  // 24-bit pictures keep only 0, 1 and 2
  // Detaching gives the same block back to the test, which then has to free it; the image is left
  // without a picture.
  EXPECT_EQ(image.DetachDib(), dib);
  EXPECT_EQ(image.GetDib(), nullptr);
  QyDibFree(dib);
}

TEST(OrvImageFiles, TiledTiffsAndDeepPngsReadThroughTheGeneralRoutes) {
  if (std::system("command -v tiffcp >/dev/null 2>&1") != 0) GTEST_SKIP() << "tiffcp is not installed";
  TestScratch dir;
  OrvImage image;
  // Neither 40 nor 33 is a multiple of 16, so the tiles on the right and bottom edges are partly
  // filled.
  image.SetDib(raster_test::SampleDib(40, 33, 24));
  ASSERT_EQ(image.SaveFile(dir.Wide("strips.tif"), nullptr, nullptr), 1);
  // A tiled copy made by libtiff's own tool reads back through the RGBA route.
  ASSERT_EQ(std::system(("tiffcp -t -w 16 -l 16 '" + dir.Path("strips.tif") + "' '" + dir.Path("tiles.tif") + "'").c_str()), 0);
  OrvImage tiled;
  ASSERT_EQ(tiled.OpenFile(dir.Wide("tiles.tif"), nullptr, nullptr), 1);
  raster_test::ExpectSamePicture(image.GetDib(), tiled.GetDib());

  // A 2 x 1 RGB PNG of 16-bit samples written by python's zlib: the high
  // bytes of the samples make the 24-bit picture.
  const std::string script =
      "import struct, zlib, sys\n"
      "def chunk(k, b): return struct.pack('>I', len(b)) + k + b + struct.pack('>I', zlib.crc32(k + b))\n"
      "row = b'\\0' + struct.pack('>6H', 0x1234, 0x5678, 0x9ABC, 0xFFFF, 0x0100, 0x8000)\n"
      "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 2, 1, 16, 2, 0, 0, 0))"
      " + chunk(b'IDAT', zlib.compress(row)) + chunk(b'IEND', b'')\n"
      "open(sys.argv[1], 'wb').write(png)\n";
  dir.Write("deep.py", script);
  ASSERT_EQ(std::system(("python3 '" + dir.Path("deep.py") + "' '" + dir.Path("deep.png") + "'").c_str()), 0);
  OrvImage deep;
  ASSERT_EQ(deep.OpenFile(dir.Wide("deep.png"), nullptr, nullptr), 1);
  ASSERT_EQ(deep.GetBitCount(), 24);
  // PixelColour packs the bytes blue, green, red from the low byte up.
  EXPECT_EQ(raster_test::PixelColour(deep.GetDib(), 0, 0), 0x12569Au);
  EXPECT_EQ(raster_test::PixelColour(deep.GetDib(), 1, 0), 0xFF0180u);
}

namespace {

TEST(OrvImageFiles, TiledIndexedTiffsReadTileByTile) {
  if (std::system("command -v tiffcp >/dev/null 2>&1") != 0) GTEST_SKIP() << "tiffcp is not installed";
  TestScratch dir;
  for (int bits : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    OrvImage image;
    image.SetDib(raster_test::SampleDib(45, 37, bits));  // partial tiles at the right and bottom
    image.SetTiffCompression(2);
    ASSERT_EQ(image.SaveFile(dir.Wide("strips.tif"), nullptr, nullptr), 1);
    // TIFF tile sides must be multiples of 16, so these are the smallest. At 45 x 37 the last
    // column of tiles holds 13 pixels and the last row of tiles 5 lines, which the reader must cut
    // at the picture's edge at each depth.
    ASSERT_EQ(std::system(("tiffcp -t -w 16 -l 16 '" + dir.Path("strips.tif") + "' '" + dir.Path("tiles.tif") + "'").c_str()), 0);
    OrvImage tiled;
    ASSERT_EQ(tiled.OpenFile(dir.Wide("tiles.tif"), nullptr, nullptr), 1);
    raster_test::ExpectSamePicture(image.GetDib(), tiled.GetDib());
  }
}

}  // namespace
