// Truncated and mutated print blocks, printer blocks and extended frames:
// every prefix of a written block and a fixed series of mutations (bytes
// changed, entries made huge or pointed past the end) are read back. The
// readers answer as their layouts say and never read outside what they were
// given; this executable is built with the address sanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_gdi_print.h"
#include "print/orv_print_info.h"
#include "raster/orv_image.h"

namespace {

std::vector<uint8_t> Bytes(QyMemFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// A setting with every record filled, frame texts, pens, a picture and
// printer blocks.
std::vector<uint8_t> SampleSetting() {
  OrvPrintInfo setting;
  setting.SetTitle(u"設定");
  setting.CurType = 1;
  setting.Map.PathName = u"/tmp/out";
  setting.Map.sz = u"footer";
  setting.Map.Frame.Title = u"frame";
  for (auto& text : setting.Map.Frame.Texts) text.Text = u"text", text.Position = {1, 2, 3};
  setting.Map.Printer.DevNames = PlatMakeDevNames(u"cups", u"PDF", u"");
  setting.Map.Printer.DevMode.assign(224, 0);
  orv_le::PutU16(setting.Map.Printer.DevMode.data() + 68, 220);
  orv_le::PutU16(setting.Map.Printer.DevMode.data() + 70, 4);
  PrintFrameEx::ImageItem picture;
  picture.Image.reset(new OrvImage());
  picture.Image->CreateDib(4, 4, 24, 0, nullptr, 0);
  setting.Map.FrameExtended.ImageItems.push_back(std::move(picture));
  PrintFrameEx::ImageItem labelled;
  labelled.Kind = 1;
  labelled.Text = u"label";
  setting.Map.FrameExtended.ImageItems.push_back(std::move(labelled));
  setting.Map.FrameExtended.TextItems.resize(2);
  setting.Image.Text1 = u"image";
  setting.Aux.Text4 = u"aux";
  QyMemFile file;
  setting.SaveBinary(&file, nullptr, nullptr);
  return Bytes(file);
}

// Reads the bytes in an exact-size heap block, so that any read past them
// is an overflow the sanitizer reports.
int Load(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() + 1]);
  if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
  QyMemFile file(block.get(), bytes.size(), 0, false);
  OrvPrintInfo setting;
  return setting.LoadBinary(&file, nullptr, nullptr);
}

}  // namespace

TEST(PrintBlockFuzz, EveryPrefixReadsOrFailsCleanly) {
  const std::vector<uint8_t> bytes = SampleSetting();
  ASSERT_EQ(Load(bytes), 1);
  for (size_t length = 0; length < bytes.size(); length += (length < 1024 ? 5 : 17)) {
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(length));
    EXPECT_EQ(Load(prefix), length >= 420 ? 1 : 0) << length;
  }
}

TEST(PrintBlockFuzz, MutatedBytesAndEntriesNeverOverRead) {
  const std::vector<uint8_t> bytes = SampleSetting();
  std::mt19937 random(20261217);
  const int32_t evil[] = {-1, 0x7FFFFFFF, 0x40000000, static_cast<int32_t>(bytes.size()), 0x10000};
  for (int round = 0; round < 600; ++round) {
    std::vector<uint8_t> mutated = bytes;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      const size_t at = random() % (mutated.size() - 4);
      if (random() % 2) mutated[at] = static_cast<uint8_t>(random());
      else orv_le::PutI32(mutated.data() + (at & ~size_t{3}), evil[random() % std::size(evil)]);
    }
    Load(mutated);  // whatever it answers, it stays inside the bytes
  }
}

TEST(PrintBlockFuzz, PrinterBlobsOfAnyShape) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    const size_t length = random() % 400;
    std::unique_ptr<uint8_t[]> block(new uint8_t[length + 1]);
    for (size_t i = 0; i < length; ++i) block[i] = static_cast<uint8_t>(random());
    if (length > 72 && random() % 2) orv_le::PutU16(block.get() + 68, 220);
    if (length > 40 && random() % 2) orv_le::PutU16(block.get() + 36, 156);
    const std::vector<uint8_t> wide = PrinterWideDevMode(block.get(), length);
    if (!wide.empty()) EXPECT_GE(wide.size(), 220u);
    PrinterWideDevNamesFromNarrow(block.get(), length);
  }
}
