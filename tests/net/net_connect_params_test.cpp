#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scrambler.h"
#include "foundation/qy_zlib_stream.h"
#include "form_test_server.h"
#include "net/net_connect_params.h"
#include "net/qy_http_client.h"
#include "platform/plat_utf8.h"

namespace {

std::string Bytes(QyFile* file) {
  std::string bytes(static_cast<std::size_t>(file->GetLength()), '\0');
  file->SeekToBegin();
  if (!bytes.empty()) QyReadFileFully(*file, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}
std::uint32_t Word(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) |
         (static_cast<unsigned char>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
QyFile* MemoryWith(const std::string& bytes) {
  QyFile* file = QyCreateTempFile(1);
  if (!bytes.empty()) file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file->SeekToBegin();
  return file;
}

NetConnectParams Filled() {
  NetConnectParams p;
  p.HttpOrgPath = u"/proj/site.orv";
  p.text1 = u"一";
  p.text2 = u"two";
  p.number1 = 7;
  p.Url = u"http://127.0.0.1/dir/project.orv";
  p.UserName = u"surveyor";
  p.Password = u"s3cret";
  p.comment = u"c";
  p.flags = 0x10000;
  p.mode = 0;
  return p;
}

}  // namespace

TEST(NetConnectParams, EmptyRecordIsTheHeadAlone) {
  NetConnectParams p;
  std::unique_ptr<QyFile> file(QyCreateTempFile(1));
  p.WriteBlock(file.get());
  const std::string bytes = Bytes(file.get());
  ASSERT_EQ(bytes.size(), 304u);
  EXPECT_EQ(Word(bytes, 0), 304u);
  EXPECT_EQ(bytes.substr(4), std::string(300, '\0'));
}

TEST(NetConnectParams, RecordLayoutAndRoundTrip) {
  const NetConnectParams p = Filled();
  std::unique_ptr<QyFile> file(QyCreateTempFile(1));
  file->Write("pre", 3);  // the record starts where the file stands
  p.WriteBlock(file.get());
  const std::string all = Bytes(file.get());
  const std::string bytes = all.substr(3);
  EXPECT_EQ(Word(bytes, 16), 7u);
  EXPECT_EQ(Word(bytes, 20), 0x10000u);
  EXPECT_EQ(Word(bytes, 24), 0u);
  // Entry 5 (the password): byte length 4 + 2 x 6, 6 characters, offset inside the record.
  const std::size_t entry = 48 + 16 * 5;
  EXPECT_EQ(Word(bytes, entry), 16u);
  EXPECT_EQ(Word(bytes, entry + 4), 6u);
  const std::uint32_t offset = Word(bytes, entry + 8);
  EXPECT_EQ(Word(bytes, offset), 6u);
  std::string chars = bytes.substr(offset + 4, 12);
  const std::string key = QyGetBuiltinKeyText(QyBuiltinKey::kBlockFile);
  QyScrambleBuffer(chars.data(), chars.size(), key.data(), key.size(), 1);
  EXPECT_EQ(chars, std::string("s\0003\000c\000r\000e\000t\000", 12));
  // Entries 7 to 15 stay zero; no text is in the clear.
  EXPECT_EQ(bytes.substr(48 + 16 * 7, 16 * 9), std::string(16 * 9, '\0'));
  EXPECT_EQ(bytes.find(std::string("s\0003\000c", 5)), std::string::npos);

  file->Seek(3, CFile::begin);
  NetConnectParams back;
  ASSERT_EQ(back.ReadBlock(file.get(), 0), 1);
  EXPECT_EQ(back.HttpOrgPath, p.HttpOrgPath);
  EXPECT_EQ(back.text1, p.text1);
  EXPECT_EQ(back.text2, p.text2);
  EXPECT_EQ(back.number1, 7);
  EXPECT_EQ(back.Url, p.Url);
  EXPECT_EQ(back.UserName, p.UserName);
  EXPECT_EQ(back.Password, p.Password);
  EXPECT_EQ(back.comment, p.comment);
  EXPECT_EQ(back.flags, 0x10000);
}

TEST(NetConnectParams, DamagedRecordsAreRefusedOrEmptied) {
  std::unique_ptr<QyFile> file(QyCreateTempFile(1));
  Filled().WriteBlock(file.get());
  const std::string bytes = Bytes(file.get());
  auto put = [](std::string b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    return b;
  };
  for (const std::uint32_t head : {303u, 305u}) {
    std::unique_ptr<QyFile> damaged(MemoryWith(put(bytes, 0, head)));
    NetConnectParams p;
    p.Url = u"kept";
    EXPECT_EQ(p.ReadBlock(damaged.get(), 0), 0);
    EXPECT_EQ(p.Url, u"kept");
  }
  std::unique_ptr<QyFile> shortFile(MemoryWith(bytes.substr(0, 200)));
  NetConnectParams p;
  EXPECT_EQ(p.ReadBlock(shortFile.get(), 0), 0);
  // An entry that leaves the file, or whose length disagrees with its count, gives an empty text.
  const std::size_t urlEntry = 48 + 16 * 3;
  for (const std::string& damaged :
       {put(bytes, urlEntry + 8, 0x7FFFFFF0), put(bytes, urlEntry + 4, 0x7FFFFFF), put(bytes, urlEntry, 9),
        put(bytes, urlEntry + 12, 1)}) {
    std::unique_ptr<QyFile> f(MemoryWith(damaged));
    NetConnectParams q;
    EXPECT_EQ(q.ReadBlock(f.get(), 0), 1);
    EXPECT_EQ(q.Url, u"");
    EXPECT_EQ(q.UserName, u"surveyor");
  }
}

TEST(NetConnectParams, KindsAndCommandUrl) {
  NetConnectParams p;
  EXPECT_FALSE(p.IsNetProject());
  EXPECT_EQ(p.GetData(nullptr, 0, nullptr), nullptr);
  p.mode = 1;
  EXPECT_FALSE(p.IsHttpRequest());  // no URL: no server, whatever the mode
  p.Url = u"http://h/x.orv";
  EXPECT_TRUE(p.IsHttpRequest());
  EXPECT_FALSE(p.UseServerSections());
  p.mode = 2;
  EXPECT_TRUE(p.UseServerSections());
  p.mode = 0;
  EXPECT_TRUE(p.IsClientProject());
  EXPECT_FALSE(p.UseServerSections());
  p.flags = 0x10000;
  EXPECT_TRUE(p.UseServerSections());
  struct Case {
    std::u16string url, command;
  };
  for (const Case& c : std::vector<Case>{{u"http://h/dir/project.orv", u"http://h/dir/command.ashx"},
                                         {u"/project.orv", u"/project.orv"},
                                         {u"project.orv", u"project.orv"},
                                         {u"http://h/", u"http://h/command.ashx"}})
    EXPECT_EQ(NetConnectParams::MakeCommandUrl(c.url), c.command);
  std::unique_ptr<NetConnectParams> clone(p.Clone());
  EXPECT_EQ(clone->Url, p.Url);
  EXPECT_EQ(clone->flags, p.flags);
}

TEST(NetConnectParams, ClientProjectFetchesThroughTheFormClient) {
  TestScratch scratch;
  QyWriteProfileString(u"QyHttpClient", u"CacheDir", scratch.Wide("cache").c_str());
  QyWriteProfileInt(u"QyHttpClient", u"CacheSize", 524288);
  QyWriteProfileInt(u"QyHttpClient", u"CacheMode", 1);
  QyWriteProfileInt(u"QyHttpClient", u"CacheTime", 7);
  QyTheHttpClient().ResetForSettings();
  // GetData asks for a compressed reply (bit 0).
  const std::string plain = "PROJECT IMAGE";
  std::string packed(plain.size() + 256, '\0');
  int zstatus = 0;
  packed.resize(static_cast<std::size_t>(QyDeflateBuffer(plain.data(), static_cast<int64_t>(plain.size()),
                                                         packed.data(), static_cast<int64_t>(packed.size()),
                                                         nullptr, &zstatus)));
  FormTestServer server([&](const FormRequest& r) {
    if (r.body.find("FilePath=%2Fproj%2Fsite.orv") == std::string::npos) return FormReply{404, ""};
    return FormReply{200, packed};
  });
  NetConnectParams p = Filled();
  p.Url = server.Url("/dir/project.orv");
  std::unique_ptr<QyFile> file(p.GetData(nullptr, 0, nullptr));
  ASSERT_TRUE(file);
  EXPECT_EQ(Bytes(file.get()), "PROJECT IMAGE");
  const FormRequest request = server.Requests().at(0);
  EXPECT_NE(request.body.find("Compress=1"), std::string::npos);  // bit 0 added
  EXPECT_NE(request.body.find("Comment=c"), std::string::npos);
  EXPECT_EQ(request.body.find("s3cret"), std::string::npos);
  // The second fetch comes from the cache.
  file.reset(p.GetData(nullptr, 0, nullptr));
  ASSERT_TRUE(file);
  EXPECT_EQ(server.Count(), 1);
  const std::u16string missing = u"/proj/none.orv";
  EXPECT_EQ(p.GetData(&missing, 0, nullptr), nullptr);
  QyTheHttpClient().ResetForSettings();
}
