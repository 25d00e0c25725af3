// Blob packages: files packed and extracted again, photos and recordings
// built byte by byte from their layouts, embedded tables, and damaged or
// hostile packages refused without writing anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <zlib.h>

#include "../support/test_scratch.h"
#include "attrdb/orv_blob_pack.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_file.h"
#include "platform/plat_utf8.h"

namespace {


void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void Put64(std::string& s, uint64_t v) { s.append(reinterpret_cast<const char*>(&v), 8); }

std::string Deflate(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
           static_cast<uLong>(bytes.size()));
  out.resize(size);
  return out;
}

// A photo (type 7) or recording (type 6) package: head, information block,
// data entry and the deflated content.
std::string MediaPackage(int type, const std::string& content, uint32_t milliseconds, uint32_t format) {
  const uint32_t infoSize = type == 7 ? 128 : 88;
  std::string info;
  Put32(info, infoSize);
  Put32(info, type == 7 ? 0 : milliseconds);
  for (uint16_t v : {2024, 5, 1, 6, 7, 8, 9, 0}) Put16(info, v);  // 2024-05-06 07:08:09
  if (type == 7) {
    Put32(info, 40);  // the bitmap information header: size, width 640, height 480
    Put32(info, 640);
    Put32(info, 480);
  } else {
    Put32(info, format);
  }
  info.resize(infoSize, '\0');
  const std::string deflated = Deflate(content);
  std::string p;
  Put32(p, 0x017E2FA7);
  Put32(p, static_cast<uint32_t>(type));
  Put32(p, 0);
  Put32(p, 1);
  p.resize(32, '\0');
  p += info;
  Put32(p, static_cast<uint32_t>(deflated.size()));
  Put32(p, static_cast<uint32_t>(content.size()));
  Put64(p, p.size() + 8);
  p += deflated;
  const uint32_t length = static_cast<uint32_t>(p.size() - 12);
  std::memcpy(&p[8], &length, 4);
  return p;
}

// A holder of a copy of the bytes, owned.
std::unique_ptr<OrvBlobPack> Hold(const std::string& bytes) {
  auto* block = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
  std::memcpy(block, bytes.data(), bytes.size());
  auto pack = std::make_unique<OrvBlobPack>();
  pack->Attach(block, 1, bytes.size());
  return pack;
}

TEST(OrvBlobPack, FilesArePackedListedAndExtractedAgain) {
  TestScratch scratch;
  const std::string first = scratch.Write("in/写真メモ.txt", "first file 日本語\n" + std::string(5000, 'x'));
  std::unique_ptr<OrvBlobPack> pack(OrvBlobPack::FromFiles({plat::FromUtf8(first), scratch.Wide("in/none.txt")}));
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->GetType(), kBlobFiles);
  uint32_t length = 0;
  ASSERT_TRUE(pack->GetPayload(&length));
  EXPECT_EQ(pack->TotalSize(), uint64_t{length} + 12);
  uint32_t count;
  std::memcpy(&count, pack->Data() + 12, 4);
  EXPECT_EQ(count, 2u);
  std::vector<std::u16string> names;
  std::vector<OrvBlobDataEntry> entries;
  ASSERT_EQ(pack->ListFiles(&names, &entries), 1) << "the missing file has no data";
  EXPECT_EQ(names[0], plat::FromUtf8(first));
  EXPECT_EQ(entries[0].size, 5000u + std::string("first file 日本語\n").size());

  std::filesystem::create_directories(scratch.Path("out"));
  std::vector<std::u16string> extracted;
  ASSERT_EQ(pack->Extract(scratch.Wide("out"), &extracted, 0, nullptr), 1);
  EXPECT_EQ(extracted[0], scratch.Wide("out/写真メモ.txt"));
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("out/写真メモ.txt")), TestScratch::ReadFile(first));
  std::vector<std::u16string> onlyNames;
  EXPECT_EQ(pack->Extract(scratch.Wide("elsewhere"), &onlyNames, kBlobNamesOnly, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("elsewhere")));
  EXPECT_EQ(OrvBlobPack::FromFiles({}), nullptr);
  EXPECT_EQ(OrvBlobPack::FromFile(u""), nullptr);
}

TEST(OrvBlobPack, PhotosAndRecordingsAreNamedByTheirCaptureTime) {
  TestScratch scratch;
  struct Case {
    int type;
    uint32_t format;
    const char* expected;
  } cases[] = {{6, 1, "orv20240506-070809-1234.wav"}, {6, 2, "orv20240506-070809-1234.wma"},
               {7, 0, "orv20240506-070809.jpg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string content = std::string("\xFF\xD8 media bytes ") + std::string(3000, 'm');
    auto pack = Hold(MediaPackage(c.type, content, 1234, c.format));
    std::vector<std::u16string> names;
    ASSERT_EQ(pack->Extract(scratch.Wide(""), &names, 0, nullptr), 1);
    EXPECT_EQ(names[0], scratch.Wide(c.expected));
    EXPECT_EQ(TestScratch::ReadFile(scratch.Path(c.expected)), content);
  }
  // Without a folder: a unique name in the temporary folder.
  auto photo = Hold(MediaPackage(7, "jpeg", 0, 0));
  std::u16string name;
  OrvCaptureTime time;
  BITMAPINFOHEADER header{};
  ASSERT_TRUE(photo->ExtractPhoto(&name, &time, &header, 0, u""));
  const std::string file = std::filesystem::path(plat::ToUtf8(name)).filename().string();
  EXPECT_EQ(file.rfind("orv_vcap", 0), 0u);
  EXPECT_EQ(file.substr(file.size() - 4), ".jpg");
  EXPECT_EQ(time.wYear, 2024);
  EXPECT_EQ(header.biWidth, 640);
  std::filesystem::remove(plat::ToUtf8(name));
  // Names only: no file, and the answer says the photo is there.
  std::vector<std::u16string> names;
  EXPECT_EQ(photo->Extract(scratch.Wide("none"), &names, kBlobNamesOnly, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("none")));
}

TEST(OrvBlobPack, DamagedPackagesAreRefusedAndWriteNothing) {
  TestScratch scratch;
  const std::string good = MediaPackage(7, std::string(2000, 'p'), 0, 0);
  std::string wrongMagic = good;
  wrongMagic[0] ^= 1;
  std::string noEntries = good;
  std::memset(&noEntries[12], 0, 4);
  std::string cut = good.substr(0, good.size() - 100);  // the length claims more than there is
  std::string badOffset = good;
  const uint64_t far = 1ull << 40;
  std::memcpy(&badOffset[32 + 128 + 8], &far, 8);
  std::string badData = good;
  for (size_t i = 32 + 128 + 16 + 10; i < badData.size(); ++i) badData[i] = static_cast<char>(i * 37);
  std::string wrongSize = good;
  const uint32_t claimed = 5000;  // more than the inflated bytes
  std::memcpy(&wrongSize[32 + 128 + 4], &claimed, 4);
  for (const std::string* bytes : {&wrongMagic, &noEntries, &cut, &badOffset, &badData, &wrongSize}) {
    auto pack = Hold(*bytes);
    std::vector<std::u16string> names;
    EXPECT_EQ(pack->Extract(scratch.Wide("out"), &names, 0, nullptr), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("out")));
  }
  EXPECT_EQ(Hold("short")->GetType(), 0);
  OrvBlobPack empty;
  std::vector<std::u16string> names;
  EXPECT_EQ(empty.Extract(u"", &names, 0, nullptr), 0);
}

TEST(OrvBlobPack, StoredNamesCannotLeaveTheTargetFolder) {
  TestScratch scratch;
  const std::string source = scratch.Write("in/evil.txt", "payload");
  std::unique_ptr<OrvBlobPack> pack(OrvBlobPack::FromFile(plat::FromUtf8(source)));
  ASSERT_TRUE(pack);
  // Rewrite the stored name as a path out of the folder, same length in units.
  std::u16string stored = plat::FromUtf8(source);
  const std::u16string hostile = u"../../" + std::u16string(stored.size() - 10, u'a') + u".txt";
  ASSERT_EQ(hostile.size(), stored.size());
  uint8_t* data = pack->Data();
  const size_t total = pack->TotalSize();
  auto* at = std::search(data, data + total, reinterpret_cast<const uint8_t*>(stored.data()),
                         reinterpret_cast<const uint8_t*>(stored.data() + stored.size()));
  ASSERT_NE(at, data + total);
  std::memcpy(at, hostile.data(), hostile.size() * 2);
  std::filesystem::create_directories(scratch.Path("a/b/out"));
  std::vector<std::u16string> names;
  ASSERT_EQ(pack->Extract(scratch.Wide("a/b/out"), &names, 0, nullptr), 1);
  EXPECT_EQ(names[0], scratch.Wide("a/b/out/" + plat::ToUtf8(hostile.substr(6))));
  EXPECT_TRUE(std::filesystem::exists(plat::ToUtf8(names[0])));
  EXPECT_EQ(OrvBlobSafeFileName(u"C:\\x\\..\\y.jpg"), u"y.jpg");
  EXPECT_EQ(OrvBlobSafeFileName(u"dir/.."), u"");
}

TEST(OrvBlobPack, AnEmbeddedTableOpens) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldString, u"name", 0, 1);
  table.SetRecordCount(2);
  table.SetCellParsed(0, 2, u"二番", 0);
  QyFile block(QyFile::kMemory);
  ASSERT_EQ(table.SaveBinary(&block, nullptr, nullptr), 1);
  const uint64_t size = block.GetLength();
  std::string bytes(size, '\0');
  block.SeekToBegin();
  block.Read(bytes.data(), static_cast<unsigned>(size));
  std::string p;
  Put32(p, 0x017E2FA7);
  Put32(p, 4);
  Put32(p, static_cast<uint32_t>(bytes.size()));
  p += bytes;
  std::unique_ptr<OrvDb> back(Hold(p)->LoadTable());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->CellText(0, 2), u"二番");
  p.resize(40);
  std::memcpy(&p[8], "\x1c\0\0\0", 4);
  EXPECT_EQ(Hold(p)->LoadTable(), nullptr) << "a cut-short table";
}

}  // namespace
