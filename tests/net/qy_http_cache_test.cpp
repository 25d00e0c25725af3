#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scrambler.h"
#include "form_test_server.h"
#include "net/qy_http_cache_file.h"
#include "net/qy_http_client.h"
#include "net/qy_http_form.h"
#include "platform/plat_utf8.h"

namespace {

constexpr std::uint64_t kSecond = 10000000ULL;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
std::uint32_t Word(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) |
         (static_cast<unsigned char>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
std::string Utf16(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}
QyFile* MemoryWith(const std::string& bytes) {
  QyFile* file = QyCreateTempFile(1);
  if (!bytes.empty()) file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file->SeekToBegin();
  return file;
}
std::string Content(QyFile* file) {
  std::string bytes(static_cast<std::size_t>(file->GetLength()), '\0');
  file->SeekToBegin();
  if (!bytes.empty()) QyReadFileFully(*file, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

std::uint64_t g_now = 0;
std::uint64_t TestNow() { return g_now; }

struct CacheFixture {
  TestScratch scratch;
  QyHttpClient client;
  explicit CacheFixture(int mode = 1, int size = 524288) {
    QyWriteProfileString(u"QyHttpClient", u"CacheDir", scratch.Wide("cache").c_str());
    QyWriteProfileInt(u"QyHttpClient", u"CacheSize", size);
    QyWriteProfileInt(u"QyHttpClient", u"CacheMode", mode);
    QyWriteProfileInt(u"QyHttpClient", u"CacheSpan", 0);
    QyWriteProfileInt(u"QyHttpClient", u"CacheTime", 7);
    QyWriteProfileInt(u"QyHttpClient", u"CacheNameFolder", 0);
    client.LoadCacheSettings();
  }
  std::string Folder() const { return scratch.Path("cache"); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Folder())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace

TEST(QyHttpCache, FolderIsPrivate) {
  CacheFixture f;
  const std::string folder = plat::ToUtf8(f.client.cacheFolder());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  struct stat info{};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(QyHttpCache, SettingsDeriveModeAndSpan) {
  struct Case {
    int mode, span, time, wantMode;
    std::int64_t wantSeconds;
  };
  const std::vector<Case> cases = {
      {1, 0, 7, 1, 7 * 86400}, {1, 1, 5, 1, 5 * 3600}, {1, 2, 30, 1, 30 * 60},
      {1, 0, 0, 0, -1},        {1, 3, 7, 0, -1},       {0, 0, 7, 0, -1},
  };
  for (const Case& c : cases) {
    QyHttpClient client;
    client.SetCacheMode(c.mode, c.span, c.time);
    EXPECT_EQ(client.cacheMode(), c.wantMode) << c.mode << c.span << c.time;
    if (c.wantSeconds >= 0) {
      EXPECT_EQ(client.cacheSpanSeconds(), c.wantSeconds);
    }
    int mode = 0, span = 0, time = 0;
    EXPECT_EQ(client.GetCacheMode(&mode, &span, &time), c.time);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(span, c.span);
  }
}

TEST(QyHttpCache, NamesFollowTheKey) {
  CacheFixture f;
  const std::u16string folder = f.client.cacheFolder();
  struct Case {
    int nameFolder;
    std::u16string key;
    std::string name;
  };
  const std::vector<Case> cases = {
      {1, u"maps\\area.nav", "mapsY-area-nav1.orvcp7"},
      {0, u"maps\\area.nav", "area-nav1.orvcp7"},
      {0, u"readme", "readme-1.orvcp7"},
      {1, u"C:\\p.q\\x.orv", "Yp_qY-x-orv1.orvcp7"},
      {1, u"\\\\server\\share\\d\\x.orv", "YdY-x-orv1.orvcp7"},
  };
  for (const Case& c : cases) {
    QyWriteProfileInt(u"QyHttpClient", u"CacheNameFolder", c.nameFolder);
    std::u16string path;
    EXPECT_EQ(QyHttpCacheFileName(u"http://s/", c.key, folder, path, 0), kQyCacheNameMade);
    EXPECT_EQ(plat::ToUtf8(path), f.Folder() + "/" + c.name);
    EXPECT_EQ(QyHttpCacheFileName(u"http://s/", c.key, folder, path, 1), kQyCacheNameNone);
  }
  QyWriteProfileInt(u"QyHttpClient", u"CacheNameFolder", 0);
  // A second key of the same title in another folder takes n = 2; both are told apart.
  std::unique_ptr<QyFile> one(MemoryWith("one")), two(MemoryWith("two"));
  ASSERT_TRUE(f.client.StoreCacheEntry(u"http://s/", u"a\\x.orv", one.get(), nullptr, u"", u"", nullptr));
  ASSERT_TRUE(f.client.StoreCacheEntry(u"http://s/", u"b\\x.orv", two.get(), nullptr, u"", u"", nullptr));
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"x-orv1.orvcp7", "x-orv2.orvcp7"}));
  std::u16string path;
  ASSERT_EQ(QyHttpCacheFileName(u"http://s/", u"b\\x.orv", folder, path, 1), kQyCacheNameFound);
  EXPECT_EQ(plat::ToUtf8(path), f.Folder() + "/x-orv2.orvcp7");
}

TEST(QyHttpCache, LayoutByteForByte) {
  TestScratch scratch;
  const std::string key = QyGetBuiltinKeyText(QyBuiltinKey::kHttpCache);
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{4097}}) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + 3);
    std::unique_ptr<QyFile> source(MemoryWith(content));
    const std::string path = scratch.Path("c.orvcp7");
    ASSERT_TRUE(QyHttpWriteCacheFile(plat::FromUtf8(path), u"http://h/x", u"k.orv", source.get(), u"ユーザ", u"p"));
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(Word(bytes, 0), 656u);
    EXPECT_EQ(bytes.substr(4, 12), std::string(12, '\0'));
    EXPECT_EQ(bytes.substr(56, 600), std::string(600, '\0'));
    EXPECT_EQ(Word(bytes, 16), size);
    EXPECT_EQ(Word(bytes, 20), 656u);
    // Content: the first 4,096 bytes scrambled by a fresh scrambler, the rest plain.
    QyScrambler scrambler(key.data(), key.size(), 0);
    std::string expected = content;
    scrambler.Apply(expected.data(), std::min<std::size_t>(size, 4096));
    EXPECT_EQ(bytes.substr(656, size), expected);
    std::size_t at = 656 + size;
    const std::vector<std::pair<int, std::string>> texts = {
        {24, Utf16(u"http://h/x") + std::string(2, '\0')},
        {32, Utf16(u"k.orv") + std::string(2, '\0')},
        {40, Utf16(u"ユーザ") + std::string(2, '\0')}};
    for (const auto& [entry, text] : texts) {
      EXPECT_EQ(Word(bytes, entry), text.size());
      EXPECT_EQ(Word(bytes, entry + 4), at);
      EXPECT_EQ(bytes.substr(at, text.size()), text);
      at += text.size();
    }
    // The password: its scrambler state runs on from the content's.
    std::string secret = Utf16(u"p");
    scrambler.Apply(secret.data(), secret.size());
    EXPECT_EQ(Word(bytes, 48), 4u);
    EXPECT_EQ(bytes.substr(Word(bytes, 52), 4), secret + std::string(2, '\0'));
    EXPECT_EQ(bytes.size(), at + 4);
    std::u16string url, k, user, password;
    std::unique_ptr<QyFile> back(QyCreateTempFile(1));
    EXPECT_EQ(QyHttpReadCacheFile(plat::FromUtf8(path), &url, &k, &user, &password, back.get()),
              static_cast<std::int64_t>(size));
    EXPECT_EQ(Content(back.get()), content);
    EXPECT_EQ(password, u"p");
    EXPECT_EQ(user, u"ユーザ");
    struct stat info{};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  // An empty password has no entry.
  std::unique_ptr<QyFile> source(MemoryWith("abc"));
  const std::string path = scratch.Path("e.orvcp7");
  ASSERT_TRUE(QyHttpWriteCacheFile(plat::FromUtf8(path), u"u", u"k", source.get(), u"", u""));
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(Word(bytes, 40), 0u);
  EXPECT_EQ(Word(bytes, 48), 0u);
  EXPECT_EQ(Word(bytes, 52), 0u);
}

TEST(QyHttpCache, DamagedFilesAreRefused) {
  TestScratch scratch;
  std::unique_ptr<QyFile> source(MemoryWith("content"));
  const std::string good = scratch.Path("g.orvcp7");
  ASSERT_TRUE(QyHttpWriteCacheFile(plat::FromUtf8(good), u"u", u"k", source.get(), u"", u"pw"));
  const std::string bytes = ReadBytes(good);
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
  };
  auto put = [](std::string b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    return b;
  };
  const std::vector<Case> cases = {
      {"short head", [](std::string b) { return b.substr(0, 300); }},
      {"head size", [&](std::string b) { return put(b, 0, 655); }},
      {"content beyond the end", [&](std::string b) { return put(b, 16, 0x7FFFFFF0); }},
      {"url offset beyond the end", [&](std::string b) { return put(b, 28, 0xFFFFFFF0); }},
      {"odd text length", [&](std::string b) { return put(b, 32, 3); }},
      {"password into the head", [&](std::string b) { return put(b, 52, 10); }},
      {"cut short", [](std::string b) { return b.substr(0, b.size() - 3); }},
  };
  for (const Case& c : cases) {
    const std::string path = scratch.Path("d.orvcp7");
    WriteBytes(path, c.damage(bytes));
    std::unique_ptr<QyFile> out(QyCreateTempFile(1));
    std::u16string url, key, user, password;
    EXPECT_LE(QyHttpReadCacheFile(plat::FromUtf8(path), &url, &key, &user, &password, out.get()), 0) << c.name;
    EXPECT_EQ(out->GetLength(), 0u) << c.name;
    EXPECT_EQ(QyHttpOpenCacheFile(plat::FromUtf8(path), u"", u"pw"), nullptr) << c.name;
  }
}

TEST(QyHttpCache, OpenChecksUserAndPassword) {
  TestScratch scratch;
  std::unique_ptr<QyFile> source(MemoryWith("c"));
  const std::u16string path = scratch.Wide("o.orvcp7");
  ASSERT_TRUE(QyHttpWriteCacheFile(path, u"u", u"k", source.get(), u"alice", u"pw"));
  std::unique_ptr<QyFile> open(QyHttpOpenCacheFile(path, u"alice", u"pw"));
  ASSERT_TRUE(open);
  EXPECT_EQ(Content(open.get()), "c");
  EXPECT_EQ(QyHttpOpenCacheFile(path, u"bob", u"pw"), nullptr);
  EXPECT_EQ(QyHttpOpenCacheFile(path, u"alice", u"other"), nullptr);
  // Credentials are never on disk in the clear.
  EXPECT_EQ(ReadBytes(plat::ToUtf8(path)).find(Utf16(u"pw")), std::string::npos);
}

TEST(QyHttpCache, TallyAndTrim) {
  CacheFixture f(1, 4);
  for (const std::size_t size : {std::size_t{1}, std::size_t{1024}, std::size_t{1025}}) {
    QyHttpClient client;
    QyWriteProfileString(u"QyHttpClient", u"CacheDir", f.scratch.Wide(std::to_string(size)).c_str());
    client.LoadCacheSettings();
    std::unique_ptr<QyFile> file(MemoryWith(std::string(size, 'a')));
    ASSERT_TRUE(client.StoreCacheEntry(u"u", u"k", file.get(), nullptr, u"", u"", nullptr));
    EXPECT_EQ(client.cacheTallyKb(), size > 1024 ? 2 : 1);
  }
  // A foreign file in the folder is neither counted nor trimmed.
  WriteBytes(f.Folder() + "/notes.txt", std::string(10000, 'n'));
  std::unique_ptr<QyFile> file(MemoryWith(std::string(3000, 'b')));
  ASSERT_TRUE(f.client.StoreCacheEntry(u"u", u"old.orv", file.get(), nullptr, u"", u"", nullptr));
  ASSERT_TRUE(f.client.TouchCacheEntry(u"u", u"old.orv", 116444736000000000ULL));
  ASSERT_TRUE(f.client.StoreCacheEntry(u"u", u"new.orv", file.get(), nullptr, u"", u"", nullptr));
  // Two files of 4 KB each pass the 4 KB limit: the least recently accessed goes.
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"new-orv1.orvcp7", "notes.txt"}));
  EXPECT_EQ(f.client.cacheTallyKb(), 4);
}

TEST(QyHttpCache, SizeZeroEmptiesTheFolderButTheFileComes) {
  FormTestServer server([](const FormRequest&) { return FormReply{200, "served"}; });
  CacheFixture f(1, 0);
  std::unique_ptr<QyFile> file(f.client.RequestFile(server.Url("/s"), u"", u"", 0, u"a.orv", u"", u"", nullptr,
                                                    nullptr, nullptr));
  ASSERT_TRUE(file);
  EXPECT_EQ(Content(file.get()), "served");
  EXPECT_TRUE(f.Names().empty());
}

TEST(QyHttpCache, RequestFileUsesYoungCopiesAndAsksForTimes) {
  std::string info;
  int fetches = 0, infos = 0;
  FormTestServer server([&](const FormRequest& r) {
    if (r.body.find("QueryFileInfo=1") != std::string::npos) {
      ++infos;
      return FormReply{200, info};
    }
    ++fetches;
    return FormReply{200, "v" + std::to_string(fetches)};
  });
  const QyHttpClock previous = QySetHttpClock(&TestNow);
  CacheFixture f(1);
  auto request = [&](std::uint32_t flags) {
    std::unique_ptr<QyFile> file(f.client.RequestFile(server.Url("/svc"), u"u", u"p", flags, u"a.orv",
                                                      u"/proj/p.orv", u"", nullptr, nullptr, nullptr));
    return file ? Content(file.get()) : std::string("(null)");
  };
  g_now = 0;
  EXPECT_EQ(request(0), "v1");  // nothing cached yet
  std::u16string path;
  plat::FindData found;
  ASSERT_TRUE(f.client.FindCacheEntry(server.Url("/svc"), u"/proj/a.orv", &path, &found));
  const std::uint64_t written =
      found.ftLastWriteTime.dwLowDateTime | (static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32);
  g_now = written + kSecond;
  EXPECT_EQ(request(0), "v1");                  // young: from the cache
  {
    int status = 0;
    std::unique_ptr<QyFile> young(f.client.RequestFile(server.Url("/svc"), u"u", u"p", 0, u"a.orv", u"/proj/p.orv",
                                                       u"", nullptr, nullptr, &status));
    ASSERT_TRUE(young);
    EXPECT_EQ(status, kQyHttpFromCache);  // the project reader tells a copy from the cache by it
  }
  EXPECT_EQ(request(kQyHttpTickStamp), "v2");   // 0x2 skips the lookup, still stores
  EXPECT_EQ(request(0), "v2");
  auto reply = [&](std::uint32_t word, std::uint64_t time, std::size_t size = 12) {
    std::string b(12, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(word >> (8 * i));
    for (int i = 0; i < 8; ++i) b[4 + i] = static_cast<char>(time >> (8 * i));
    return b.substr(0, size);
  };
  ASSERT_TRUE(f.client.FindCacheEntry(server.Url("/svc"), u"/proj/a.orv", &path, &found));
  const std::uint64_t created2 =
      found.ftCreationTime.dwLowDateTime | (static_cast<std::uint64_t>(found.ftCreationTime.dwHighDateTime) << 32);
  EXPECT_EQ(infos, 0);
  g_now = written + 8 * 86400 * kSecond;  // older than the span: the server is asked, the copy is current
  info = reply(84, created2);
  EXPECT_EQ(request(0), "v2");
  EXPECT_EQ(infos, 1);
  g_now = written - 1000 * kSecond;  // written "in the future": a negative age is young
  EXPECT_EQ(request(0), "v2");
  EXPECT_EQ(infos, 1);
  g_now = written + 8 * 86400 * kSecond;
  f.client.SetCacheMode(0, 0, 7);  // mode 0 asks every time
  info = reply(84, created2 + 4 * kSecond / 10);  // 0.4 s later still counts as the same
  EXPECT_EQ(request(0), "v2");
  EXPECT_EQ(fetches, 2);
  info = reply(85, created2);  // another word: the copy goes, the file comes again
  EXPECT_EQ(request(0), "v3");
  info = reply(84, 0, 4);      // a reply too short for its time is no answer
  EXPECT_EQ(request(0), "v4");
  const std::uint64_t later = written + 1000 * kSecond;
  info = reply(4096, later);  // newer on the server
  EXPECT_EQ(request(0), "v5");
  // The server time of the last check is the new entry's creation time.
  ASSERT_TRUE(f.client.FindCacheEntry(server.Url("/svc"), u"/proj/a.orv", &path, &found));
  EXPECT_EQ(found.ftCreationTime.dwLowDateTime, static_cast<std::uint32_t>(later));
  EXPECT_EQ(found.ftCreationTime.dwHighDateTime, static_cast<std::uint32_t>(later >> 32));
  const std::uint64_t earlier = written - 100 * kSecond;
  info = reply(84, earlier);  // current: read from the cache, last access set to the server time
  EXPECT_EQ(request(0), "v5");
  ASSERT_TRUE(f.client.FindCacheEntry(server.Url("/svc"), u"/proj/a.orv", &path, &found));
  EXPECT_EQ(found.ftLastAccessTime.dwLowDateTime, static_cast<std::uint32_t>(earlier));
  EXPECT_EQ(request(kQyHttpNoCacheStore | kQyHttpTickStamp), "v6");
  EXPECT_EQ(request(0), "v5");  // 0x4 left the cached copy as it was
  QySetHttpClock(previous);
}

TEST(QyHttpCache, DefaultFileIsAskedWhenNoPathIsGiven) {
  FormTestServer server([](const FormRequest& r) {
    if (r.body.find("QueryDefaultFile=1") != std::string::npos) return FormReply{200, "top.orv"};
    return FormReply{200, r.body.find("FilePath=top.orv") != std::string::npos ? "project" : "wrong"};
  });
  CacheFixture f(1);
  std::u16string outPath;
  int status = -1;
  std::unique_ptr<QyFile> file(f.client.RequestFile(server.Url("/d"), u"", u"", 0, u"", u"", u"", nullptr,
                                                    &outPath, &status));
  ASSERT_TRUE(file);
  EXPECT_EQ(Content(file.get()), "project");
  EXPECT_EQ(outPath, u"top.orv");
  EXPECT_EQ(status, 200);
}
