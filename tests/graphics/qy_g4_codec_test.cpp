#include "graphics/qy_g4_codec.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "foundation/qy_progress.h"
#include "../support/test_scratch.h"

namespace {

namespace fs = std::filesystem;

class MemoryIo : public QyG4Codec::Io {
 public:
  MemoryIo() = default;
  explicit MemoryIo(std::vector<std::uint8_t> data) : data(std::move(data)) {}
  unsigned Read(std::uint8_t* buffer, unsigned count) override {
    const std::size_t n = std::min<std::size_t>(count, data.size() - readAt);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(readAt), n, buffer);
    readAt += n;
    return static_cast<unsigned>(n);
  }
  bool Write(const std::uint8_t* bytes, unsigned count) override {
    data.insert(data.end(), bytes, bytes + count);
    return true;
  }
  std::vector<std::uint8_t> data;
  std::size_t readAt = 0;
};

// A 1-bit image in PackedDib row layout (1 white, 0 black), padding bits 0.
struct Image {
  int width = 0, height = 0;
  std::uint32_t stride = 0;
  std::vector<std::uint8_t> rows;

  Image(int w, int h, const std::function<bool(int, int)>& white)
      : width(w), height(h), stride(QyDibStrideBits(static_cast<std::uint64_t>(w))),
        rows(std::size_t{stride} * static_cast<std::size_t>(h), 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (white(x, y)) Set(x, y);
  }
  void Set(int x, int y) { rows[std::size_t{stride} * y + (x >> 3)] |= 0x80 >> (x & 7); }
  bool White(int x, int y) const { return rows[std::size_t{stride} * y + (x >> 3)] & (0x80 >> (x & 7)); }
};

std::vector<std::uint8_t> Encode(const Image& image) {
  MemoryIo io;
  QyG4Codec codec(&io, image.width, image.height);
  EXPECT_EQ(codec.EncodeRows(image.rows.data(), image.stride, false, nullptr), kQyG4Done);
  return io.data;
}

std::string Bits(const std::vector<std::uint8_t>& bytes) {
  std::string s;
  for (auto b : bytes)
    for (int i = 7; i >= 0; --i) s.push_back((b >> i) & 1 ? '1' : '0');
  return s;
}

struct NamedImage {
  std::string name;
  Image image;
};

std::vector<NamedImage> TableOfImages() {
  std::vector<NamedImage> images;
  auto noise = [](unsigned seed, int percentWhite) {
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng, percentWhite](int, int) { return static_cast<int>((*rng)() % 100) < percentWhite; };
  };
  images.push_back({"blank", Image(64, 8, [](int, int) { return true; })});
  images.push_back({"full", Image(64, 8, [](int, int) { return false; })});
  images.push_back({"checkerboard", Image(63, 31, [](int x, int y) { return (x + y) % 2 == 0; })});
  images.push_back({"blocks", Image(200, 40, [](int x, int y) { return (x / 8 + y / 8) % 2 == 0; })});
  images.push_back({"random", Image(333, 97, noise(1, 50))});
  images.push_back({"sparse", Image(1728, 60, noise(2, 97))});
  images.push_back({"dense", Image(517, 45, noise(3, 4))});
  images.push_back({"width1", Image(1, 20, [](int, int y) { return y % 3 == 0; })});
  images.push_back({"width7", Image(7, 13, noise(4, 50))});
  images.push_back({"width33", Image(33, 17, noise(5, 70))});
  images.push_back({"diagonal", Image(257, 257, [](int x, int y) { return std::abs(x - y) > 2; })});
  images.push_back({"long runs", Image(6013, 6, [](int x, int y) { return x < 6000 - y * 700; })});
  images.push_back({"20,000 changes a row", Image(40000, 3, [](int x, int y) { return (x + y) % 2 == 0; })});
  images.push_back({"stripes", Image(1001, 9, [](int x, int y) { return ((x + y * 5) / 13) % 2 == 0; })});
  return images;
}

void SetG4Fields(TIFF* tif, const Image& image) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, image.height);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

// In the TIFF (minimum is white) a 0 bit is white: TIFF row bytes are the
// inverted DIB row bytes.
std::vector<std::uint8_t> TiffRow(const Image& image, int y) {
  const std::size_t bytes = static_cast<std::size_t>((image.width + 7) / 8);
  std::vector<std::uint8_t> row(bytes);
  for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(~image.rows[std::size_t{image.stride} * y + i]);
  if (image.width % 8) row.back() &= static_cast<std::uint8_t>(0xFF << (8 - image.width % 8));
  return row;
}

TEST(QyG4Codec, OurStreamsDecodeInLibtiff) {
  TestScratch dir;
  for (const auto& [name, image] : TableOfImages()) {
    const auto coded = Encode(image);
    const std::string path = dir.Path("ours.tif");
    TIFF* out = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    SetG4Fields(out, image);
    ASSERT_EQ(TIFFWriteRawStrip(out, 0, const_cast<std::uint8_t*>(coded.data()),
                                static_cast<tmsize_t>(coded.size())),
              static_cast<tmsize_t>(coded.size()));
    TIFFClose(out);

    TIFF* in = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(in)));
    for (int y = 0; y < image.height; ++y) {
      ASSERT_EQ(TIFFReadScanline(in, line.data(), static_cast<std::uint32_t>(y)), 1) << name << " row " << y;
      auto got = line;
      if (image.width % 8) got.back() &= static_cast<std::uint8_t>(0xFF << (8 - image.width % 8));
      ASSERT_EQ(got, TiffRow(image, y)) << name << " row " << y;
    }
    TIFFClose(in);
  }
}

TEST(QyG4Codec, LibtiffStreamsDecodeHereBitForBit) {
  TestScratch dir;
  for (const auto& [name, image] : TableOfImages()) {
    const std::string path = dir.Path("theirs.tif");
    TIFF* out = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    SetG4Fields(out, image);
    for (int y = 0; y < image.height; ++y) {
      auto row = TiffRow(image, y);
      ASSERT_EQ(TIFFWriteScanline(out, row.data(), static_cast<std::uint32_t>(y), 0), 1) << name;
    }
    TIFFClose(out);

    TIFF* in = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(TIFFRawStripSize(in, 0)));
    ASSERT_GT(TIFFReadRawStrip(in, 0, raw.data(), static_cast<tmsize_t>(raw.size())), 0) << name;
    TIFFClose(in);

    MemoryIo io(raw);
    QyG4Codec codec(&io, image.width, image.height);
    std::vector<std::uint8_t> decoded(image.rows.size(), 0xEE);
    EXPECT_EQ(codec.DecodeRows(decoded.data(), nullptr), kQyG4Done) << name;
    EXPECT_EQ(decoded, image.rows) << name;

    // And our own stream of the same image decodes back exactly.
    MemoryIo ours(Encode(image));
    QyG4Codec again(&ours, image.width, image.height);
    std::vector<std::uint8_t> back(image.rows.size());
    EXPECT_EQ(again.DecodeRows(back.data(), nullptr), kQyG4Done) << name;
    EXPECT_EQ(back, image.rows) << name;
  }
}

TEST(QyG4Codec, CodeWordsOfKnownRows) {
  const std::string eofb = "000000000001000000000001";
  // An all-white row is one V0 code after the imaginary white line.
  EXPECT_EQ(Bits(Encode(Image(100, 1, [](int, int) { return true; }))), "1" + eofb + "0000000");

  // Below a white row, a row that starts black: horizontal, white run 0,
  // then the black run of 5 (0011); the rest is V0 below the white line.
  const std::string second = "001" "00110101" "0011" "1";
  EXPECT_EQ(Bits(Encode(Image(100, 2, [](int x, int y) { return y == 0 || x >= 5; }))).substr(0, 1 + second.size()),
            "1" + second);

  // A white run of 6,000: 2,560 twice, make-up 832, terminating 48; black 10.
  const std::string run6000 = "001" "000000011111" "000000011111" "011010010" "00001011" "0000100";
  const auto bits = Bits(Encode(Image(6010, 1, [](int x, int) { return x < 6000; })));
  EXPECT_EQ(bits.substr(0, run6000.size() + eofb.size()), run6000 + eofb);
  EXPECT_EQ(bits.size() % 8, 0u);
}

TEST(QyG4Codec, RowsWithMoreThan16383ChangesStayExact) {
  const Image image(40000, 3, [](int x, int y) { return (x + y) % 2 == 0; });
  MemoryIo io(Encode(image));
  QyG4Codec codec(&io, image.width, image.height);
  std::vector<std::uint8_t> back(image.rows.size());
  ASSERT_EQ(codec.DecodeRows(back.data(), nullptr), kQyG4Done);
  EXPECT_EQ(back, image.rows);
}

TEST(QyG4Codec, EndCodeBeforeTheLastRowLeavesRowsBlack) {
  const Image two(50, 2, [](int x, int) { return x % 7 != 0; });
  MemoryIo io(Encode(two));
  QyG4Codec codec(&io, 50, 4);
  const std::uint32_t stride = codec.Stride();
  std::vector<std::uint8_t> rows(stride * 4, 0xEE);
  EXPECT_EQ(codec.DecodeRows(rows.data(), nullptr), kQyG4Done);
  EXPECT_TRUE(std::equal(two.rows.begin(), two.rows.end(), rows.begin()));
  EXPECT_EQ(std::vector<std::uint8_t>(rows.begin() + stride * 2, rows.end()),
            std::vector<std::uint8_t>(stride * 2, 0));
}

TEST(QyG4Codec, UnknownCodesAreAnError) {
  struct Case { const char* name; std::vector<std::uint8_t> data; };
  const Case cases[] = {
      {"extension mode code", {0x02, 0x00, 0x00}},
      {"end-of-line where a white run belongs", {0x20, 0x01, 0x00, 0x00}},
      // Row one: horizontal, white 1, black 15; row two: VL3 below b1 = 1.
      {"vertical left of the line start", {0x23, 0x86, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    MemoryIo io(c.data);
    QyG4Codec codec(&io, 16, 2);
    std::vector<std::uint8_t> rows(8);
    EXPECT_EQ(codec.DecodeRows(rows.data(), nullptr), kQyG4BadData) << c.name;
  }
}

class CountingProgress : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t total) override {
    rows.push_back(done);
    this->total = total;
    return stopAt >= 0 && done >= stopAt;
  }
  std::vector<int64_t> rows;
  int64_t total = 0;
  int64_t stopAt = -1;
};

TEST(QyG4Codec, ProgressByUpdateMaskAndCancel) {
  const Image image(40, 1000, [](int x, int y) { return (x * y) % 5 != 0; });
  CountingProgress progress;  // mask 15 for 1,000 rows: rows 1, 17, 33, ...
  MemoryIo io;
  QyG4Codec codec(&io, image.width, image.height);
  EXPECT_EQ(codec.EncodeRows(image.rows.data(), image.stride, false, &progress), kQyG4Done);
  ASSERT_FALSE(progress.rows.empty());
  EXPECT_EQ(progress.rows[0], 1);
  EXPECT_EQ(progress.rows[1], 17);
  EXPECT_EQ(progress.total, 1000);

  CountingProgress cancel;
  cancel.stopAt = 17;
  MemoryIo cut;
  QyG4Codec cancelled(&cut, image.width, image.height);
  EXPECT_EQ(cancelled.EncodeRows(image.rows.data(), image.stride, false, &cancel), kQyG4Cancelled);
  const std::string bits = Bits(cut.data);  // still closed with the end code
  EXPECT_NE(bits.rfind("000000000001000000000001"), std::string::npos);

  CountingProgress cancelDecode;
  cancelDecode.stopAt = 1;
  MemoryIo whole(io.data);
  QyG4Codec decoder(&whole, image.width, image.height);
  std::vector<std::uint8_t> rows(image.rows.size());
  EXPECT_EQ(decoder.DecodeRows(rows.data(), &cancelDecode), kQyG4Cancelled);
}

}  // namespace
