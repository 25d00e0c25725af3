// Plain image files by extension: BMP files with their pixels where the
// file header says, compared with ImageMagick's reading; cut, damaged and
// fuzzed BMP files refused; the kit loader for the other types; the
// outside-codec entry points without a codec.
#include "graphics/image_file_load.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

void Put16(std::string& s, uint16_t v) { s.append({static_cast<char>(v), static_cast<char>(v >> 8)}); }
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// A BMP of width x height at 8 or 24 bits whose rows start `gap` bytes after
// the colour table, as the file header's offset says.
std::string MakeBmp(int width, int height, int bits, int gap) {
  const int colours = bits == 8 ? 256 : 0;
  const int stride = ((width * bits + 31) / 32) * 4;
  const uint32_t offset = 14 + 40 + 4 * colours + gap;
  std::string s = "BM";
  Put32(s, offset + stride * height);
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, 40);
  Put32(s, width);
  Put32(s, height);
  Put16(s, 1);
  Put16(s, static_cast<uint16_t>(bits));
  Put32(s, 0);
  Put32(s, stride * height);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, colours);
  Put32(s, 0);
  for (int i = 0; i < colours; ++i) s.append({static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 3), 0});
  s.append(gap, '\x7f');
  for (int y = 0; y < height; ++y) {
    std::string row(stride, '\0');
    for (int x = 0; x < width * bits / 8; ++x) row[x] = static_cast<char>(x * 7 + y * 13);
    s += row;
  }
  return s;
}

class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velunor_imagefiles_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::u16string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return plat::FromUtf8((dir_ / name).string());
  }
  fs::path dir_;
};

// ImageMagick's RGB of the file, top row first; empty without it.
std::vector<uint8_t> MagickRgb(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* pipe = ::popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  uint8_t buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
  ::pclose(pipe);
  return out;
}

TEST_F(ImageFiles, BmpPixelsStartWhereTheFileHeaderSays) {
  for (const auto& [bits, gap] : std::vector<std::pair<int, int>>{{24, 0}, {24, 36}, {8, 0}, {8, 100}}) {
    SCOPED_TRACE(std::to_string(bits) + " bits, gap " + std::to_string(gap));
    const int w = 13, h = 7;
    const std::u16string path = Write("PICTURE.BMP", MakeBmp(w, h, bits, gap));
    PackedDib* dib = LoadImageFileAsDib(path);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biWidth, w);
    EXPECT_EQ(dib->biBitCount, bits);
    const std::vector<uint8_t> expected = MagickRgb((dir_ / "PICTURE.BMP").string());
    if (!expected.empty()) {
      ASSERT_EQ(expected.size(), static_cast<size_t>(w * h * 3));
      int differences = 0;
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = QyDibBits(dib) + (h - 1 - y) * QyDibHeaderStride(*dib);
        for (int x = 0; x < w; ++x) {
          const uint8_t* bgr = bits == 24 ? row + 3 * x : QyDibColorTable(dib) + 4 * row[x];
          const uint8_t* rgb = &expected[(y * w + x) * 3];
          differences += bgr[2] != rgb[0] || bgr[1] != rgb[1] || bgr[0] != rgb[2];
        }
      }
      EXPECT_EQ(differences, 0);
    }
    QyDibFree(dib);
  }
}

TEST_F(ImageFiles, CutDamagedAndFuzzedBmpsAreRefused) {
  const std::string good = MakeBmp(9, 5, 24, 8);
  // Rows cut short: every shorter file is refused, none read half.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    PackedDib* dib = LoadImageFileAsDib(Write("cut.bmp", good.substr(0, cut)));
    EXPECT_EQ(dib, nullptr) << cut;
    QyDibFree(dib);
  }
  std::string ba = good;
  ba[1] = 'A';
  EXPECT_EQ(LoadImageFileAsDib(Write("ba.bmp", ba)), nullptr);
  // A pixel offset inside the header or beyond the file.
  for (uint32_t offset : {10u, 40u, 1000000u}) {
    std::string bad = good;
    std::memcpy(&bad[10], &offset, 4);
    EXPECT_EQ(LoadImageFileAsDib(Write("offset.bmp", bad)), nullptr) << offset;
  }
  std::mt19937 random(3);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    for (int k = 0; k < 4; ++k) bytes[random() % 54] = static_cast<char>(random());
    PackedDib* dib = LoadImageFileAsDib(Write("fuzz.bmp", bytes));
    if (dib) {
      EXPECT_LE(static_cast<uint64_t>(QyDibHeaderStride(*dib)) * dib->biHeight, bytes.size());
      QyDibFree(dib);
    }
  }
  // An 8-bit file whose header says 0 colours has 256.
  PackedDib* eight = LoadImageFileAsDib(Write("eight.dib", MakeBmp(4, 4, 8, 0)));
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(eight->biClrUsed, 256u);
  QyDibFree(eight);
}

PackedDib* FakeKit(const std::u16string&, const std::u16string& extension) {
  PackedDib* dib = QyDibAlloc(40 + 4);
  std::memset(dib, 0, 44);
  dib->biSize = 40;
  dib->biWidth = dib->biHeight = 1;
  dib->biPlanes = 1;
  dib->biBitCount = 24;
  dib->biXPelsPerMeter = static_cast<int32_t>(extension.size());
  return dib;
}

TEST_F(ImageFiles, OtherTypesGoToTheKitAndOutsideCodecsAreAbsent) {
  const ImageKitFileLoader previous = SetImageKitFileLoader(&FakeKit);
  PackedDib* tiff = LoadImageFileAsDib(u"/somewhere/picture.Tiff");
  ASSERT_NE(tiff, nullptr);
  EXPECT_EQ(tiff->biXPelsPerMeter, 5);  // ".tiff", lower case
  QyDibFree(tiff);
  EXPECT_EQ(LoadImageFileAsDib(u"/somewhere/picture.jpe"), nullptr);
  SetImageKitFileLoader(previous);
  int code = 0;
  EXPECT_EQ(QyCodecLoad(u"map.ecw", nullptr, &code, nullptr), nullptr);
  EXPECT_EQ(code, kQyCodecAbsent);
  EXPECT_EQ(QyCodecLoad(u"", nullptr, &code, nullptr), nullptr);
  EXPECT_EQ(code, kQyCodecNoPath);
  EXPECT_EQ(QyCodecSave(u"", nullptr, nullptr, nullptr), kQyCodecAbsent);
  EXPECT_EQ(QyCodecReadInfo(u"map.jp2", nullptr, nullptr), 0);
}

// Stand-in codec hooks that record what reached them.
std::string g_narrow;
int g_percentAnswer = 0;
PackedDib* LoadNarrow(const char* path, QyCodecInfo* info, int* code) {
  g_narrow = path;
  if (info) info->Width = 3;
  *code = 0;
  return QyDibAlloc(64);
}
PackedDib* LoadWide(const char16_t*, QyCodecInfo* info, int* code) {
  g_percentAnswer = QyCodecProgress(40);
  if (info) info->Width = 4;
  *code = 7;
  return nullptr;
}
PackedDib* RegionNarrow(const char* path, int32_t* rect, double, int* code) {
  g_narrow = path;
  rect[2] = 9;
  *code = 0;
  return nullptr;
}
int InfoNarrow(const char* path, QyCodecInfo*, BITMAPINFOHEADER*) {
  g_narrow = path;
  return 1;
}
int SaveAny(const char16_t*, const PackedDib*, const void*) { return 1; }

struct CountingProgress : QyProgress {
  int SetProgress(int64_t done, int64_t total) override {
    last = done * 1000 + total;
    return 5;
  }
  int64_t last = 0;
};

TEST_F(ImageFiles, OutsideCodecEntryPointsCallTheInstalledHooks) {
  QyCodecHooks hooks;
  hooks.LoadA = &LoadNarrow;
  hooks.LoadRegionA = &RegionNarrow;
  hooks.ReadInfoA = &InfoNarrow;
  QySetCodecHooks(hooks);
  QyCodecInfo info;
  int code = 99;
  PackedDib* image = QyCodecLoad(u"/maps/sheet.jp2", &info, &code, nullptr);
  ASSERT_NE(image, nullptr);
  QyDibFree(image);
  EXPECT_EQ(g_narrow, "/maps/sheet.jp2");
  EXPECT_EQ(info.Width, 3);
  EXPECT_EQ(code, 0);
  int32_t rect[4] = {0, 0, 1, 1};
  EXPECT_EQ(QyCodecLoadRegion(u"/maps/r.ecw", rect, 0.5, &code, nullptr), nullptr);
  EXPECT_EQ(rect[2], 9);
  EXPECT_EQ(g_narrow, "/maps/r.ecw");
  EXPECT_EQ(QyCodecReadInfo(u"/maps/i.j2k", &info, nullptr), 1);
  EXPECT_EQ(g_narrow, "/maps/i.j2k");
  // A path past 259 bytes reaches the 8-bit hook cut there.
  std::u16string longPath(300, u'a');
  EXPECT_EQ(QyCodecReadInfo(longPath.c_str(), &info, nullptr), 1);
  EXPECT_EQ(g_narrow.size(), 259u);
  EXPECT_EQ(QyCodecSave(u"", nullptr, nullptr, nullptr), kQyCodecAbsent);
  // The wide hook is asked first; the progress of the call hears its reports.
  hooks.LoadW = &LoadWide;
  hooks.Save = &SaveAny;
  QySetCodecHooks(hooks);
  CountingProgress progress;
  EXPECT_EQ(QyCodecLoad(u"/maps/w.jp2", &info, &code, &progress), nullptr);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(info.Width, 4);
  EXPECT_EQ(progress.last, 40100);
  EXPECT_EQ(g_percentAnswer, 5);
  EXPECT_EQ(QyCodecProgress(50), 0);  // no call in progress
  EXPECT_EQ(QyCodecSave(u"", nullptr, nullptr, nullptr), kQyCodecNoPath);
  EXPECT_EQ(QyCodecSave(u"/maps/out.j2k", nullptr, nullptr, nullptr), 1);
  QySetCodecHooks(QyCodecHooks{});
  EXPECT_EQ(QyCodecLoad(u"/maps/w.jp2", &info, &code, nullptr), nullptr);
  EXPECT_EQ(code, kQyCodecAbsent);
}

}  // namespace
