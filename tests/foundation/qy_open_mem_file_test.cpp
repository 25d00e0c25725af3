#include "foundation/qy_open_mem_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/loopback_ftp_server.h"
#include "../support/loopback_http_server.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_wait_cursor.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

std::string ReadRest(CFile& file) {
  std::string out;
  char buffer[4096];
  while (unsigned got = file.Read(buffer, sizeof buffer)) out.append(buffer, got);
  return out;
}

std::string Utf16Bytes(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::u16string Wide(const std::string& url) { return plat::FromUtf8(url); }

class QyOpenMemFileHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/ok.txt", {200, "", "hello over http"});
    server_.Route("/empty", {200, "", ""});
    server_.Route("/moved", {301, "Location: /ok.txt\r\n", ""});
    server_.Route("/utf8.txt", {200, "", "\xEF\xBB\xBF" "abc"});
    server_.Start();
  }
  LoopbackHttpServer server_;
};

TEST_F(QyOpenMemFileHttp, DownloadsTheWholeBodyIntoMemory) {
  std::unique_ptr<CFile> ok(QyOpenMemFile(Wide(server_.Url("/ok.txt"))));
  ASSERT_NE(ok, nullptr);
  EXPECT_NE(dynamic_cast<CMemFile*>(ok.get()), nullptr);
  EXPECT_EQ(ok->GetPosition(), 0u);
  EXPECT_EQ(ReadRest(*ok), "hello over http");
  std::unique_ptr<CFile> moved(QyOpenMemFile(Wide(server_.Url("/moved"))));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(ReadRest(*moved), "hello over http");
  std::unique_ptr<CFile> empty(QyOpenMemFile(Wide(server_.Url("/empty"))));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetLength(), 0u);
  EXPECT_EQ(QyOpenMemFile(Wide(server_.Url("/missing"))), nullptr);
  std::u16string upper = Wide(server_.Url("/ok.txt"));
  upper.replace(0, 4, u"HTTP");
  std::unique_ptr<CFile> byUpper(QyOpenHttpMemFile(upper));
  EXPECT_NE(byUpper, nullptr);
  // An https: address asks for TLS, which this plain server cannot give.
  std::u16string secure = Wide(server_.Url("/ok.txt"));
  secure.replace(0, 4, u"https");
  EXPECT_EQ(QyOpenMemFile(secure), nullptr);
}

namespace {
int g_cursorBegins = 0, g_cursorEnds = 0;
}  // namespace

TEST_F(QyOpenMemFileHttp, DownloadsShowTheWaitCursorUntilTheyEnd) {
  g_cursorBegins = g_cursorEnds = 0;
  QyScopedHook cursor(&QySetWaitCursorService,
                      QyWaitCursorService{+[] { ++g_cursorBegins; }, +[] { ++g_cursorEnds; }});
  std::unique_ptr<CFile> ok(QyOpenHttpMemFile(Wide(server_.Url("/ok.txt"))));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(1, g_cursorBegins);
  EXPECT_EQ(1, g_cursorEnds);
  EXPECT_EQ(nullptr, QyOpenHttpMemFile(Wide(server_.Url("/missing"))));  // a failure ends it too
  EXPECT_EQ(2, g_cursorBegins);
  EXPECT_EQ(2, g_cursorEnds);
  EXPECT_EQ(nullptr, QyOpenFtpMemFile(u"ftp://127.0.0.1:1/x"));
  EXPECT_EQ(3, g_cursorEnds);
  EXPECT_EQ(nullptr, QyOpenHttpMemFile(u"/local/name"));  // not an address: no cursor
  EXPECT_EQ(3, g_cursorBegins);
}

TEST_F(QyOpenMemFileHttp, ConvertsDownloadedText) {
  std::u16string text;
  EXPECT_EQ(QyLoadFileBytes(Wide(server_.Url("/utf8.txt")), text), 8);
  EXPECT_EQ(text, u"abc");
  std::unique_ptr<CFile> file(QyOpenTextMemFile(Wide(server_.Url("/utf8.txt"))));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadRest(*file), Utf16Bytes(u"abc") + std::string(2, '\0'));
}

TEST(QyOpenMemFile, DownloadsOverFtp) {
  LoopbackFtpServer server;
  const std::string binary("\x00\x01\r\n\xFF binary", 12);
  server.File("data.bin", binary);
  server.File("empty.txt", "");
  server.Start();
  std::unique_ptr<CFile> file(QyOpenMemFile(Wide(server.Url("/data.bin"))));
  ASSERT_NE(file, nullptr);
  EXPECT_NE(dynamic_cast<CMemFile*>(file.get()), nullptr);
  EXPECT_EQ(ReadRest(*file), binary);
  std::unique_ptr<CFile> empty(QyOpenFtpMemFile(Wide(server.Url("/empty.txt"))));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetLength(), 0u);
  EXPECT_EQ(QyOpenFtpMemFile(Wide(server.Url("/missing.txt"))), nullptr);
}

TEST(QyOpenMemFile, RefusesWhatItCannotOpen) {
  EXPECT_EQ(QyOpenMemFile(u""), nullptr);
  EXPECT_EQ(QyOpenMemFile(u"http:"), nullptr);  // a local name, and none exists
  EXPECT_EQ(QyOpenHttpMemFile(u"ftp://127.0.0.1/x"), nullptr);
  EXPECT_EQ(QyOpenHttpMemFile(u"https://127.0.0.1:1/x"), nullptr);
  EXPECT_EQ(QyOpenHttpMemFile(u"http://[bad/x"), nullptr);
  EXPECT_EQ(QyOpenFtpMemFile(u"http://127.0.0.1/x"), nullptr);
  EXPECT_EQ(QyOpenFtpMemFile(u"ftp:"), nullptr);
  EXPECT_EQ(QyOpenFtpMemFile(u"ftp://127.0.0.1:1/x"), nullptr);
  EXPECT_EQ(QyOpenLocalMemFile(u"/no/such/file"), nullptr);
  std::u16string text = u"untouched";
  EXPECT_EQ(QyLoadFileBytes(u"/no/such/file", text), 0);
  EXPECT_EQ(text, u"untouched");
}

TEST(QyOpenMemFile, OpensLocalFilesForReading) {
  TestScratch dir;
  dir.Write("a.txt", "local bytes");
  std::unique_ptr<CFile> file(QyOpenMemFile(dir.Wide("a.txt")));
  ASSERT_NE(file, nullptr);
  EXPECT_NE(dynamic_cast<QyFile*>(file.get()), nullptr);
  EXPECT_EQ(ReadRest(*file), "local bytes");
}

// Converts bytes written to a scratch file; returns the converted bytes.
struct Converted {
  bool same = false;  // the input file came back
  uint64_t position = 0;
  std::string bytes;  // from the returned file's position
};

Converted Convert(const std::string& content) {
  auto* input = new QyMemFile(true);
  if (!content.empty()) input->Write(content.data(), static_cast<unsigned>(content.size()));
  input->SeekToBegin();
  CFile* output = QyConvertTextEncoding(input);
  Converted result;
  if (!output) {
    delete input;
    return result;
  }
  result.same = output == input;
  result.position = output->GetPosition();
  result.bytes = ReadRest(*output);
  if (output != input) delete input;
  delete output;
  return result;
}

TEST(QyConvertTextEncoding, RecognisesMarksDeclarationsAndContent) {
  const std::string zero(2, '\0');
  struct Case {
    const char* what;
    std::string in;
    bool same;
    std::string out;
  };
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF" "abc", false, Utf16Bytes(u"abc") + zero},
      {"UTF-16BE mark", std::string("\xFE\xFF\x00\x61\x30\x42", 6), false, Utf16Bytes(u"a\u3042")},
      {"UTF-16LE without mark", Utf16Bytes(u"Text without a mark"), false,
       Utf16Bytes(u"Text without a mark")},
      {"XML utf-8 in single quotes", "<?xml version='1.0' encoding='utf-8'?><a>\xE6\x97\xA5</a>",
       false, Utf16Bytes(u"<?xml version='1.0' encoding='utf-8'?><a>\u65E5</a>") + zero},
      {"HTML meta charset", "<html><meta charset=\"utf-8\">\xE2\x82\xAC", false,
       Utf16Bytes(u"<html><meta charset=\"utf-8\">\u20AC") + zero},
      {"unmarked UTF-8", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", false,
       Utf16Bytes(u"caf\u00E9 \u65E5\u672C") + zero},
      {"Shift_JIS XML", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\x93\xFA\x96\x7B", false,
       Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\u65E5\u672C") + zero},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", false, zero},
      {"one byte", "z", true, ""},
  };
  for (const auto& c : cases) {
    const Converted got = Convert(c.in);
    EXPECT_EQ(got.same, c.same) << c.what;
    EXPECT_EQ(got.bytes, c.out) << c.what;
    if (!c.same) {
      EXPECT_EQ(got.position, 0u) << c.what;
    }
  }
}

TEST(QyConvertTextEncoding, Utf16LeWithMarkComesBackAfterTheMark) {
  const Converted got = Convert("\xFF\xFE" + Utf16Bytes(u"mark"));
  EXPECT_TRUE(got.same);
  EXPECT_EQ(got.position, 2u);
  EXPECT_EQ(got.bytes, Utf16Bytes(u"mark"));
  EXPECT_EQ(QyConvertTextEncoding(nullptr), nullptr);

  TestScratch dir;
  dir.Write("le.txt", "\xFF\xFE" + Utf16Bytes(u"\u5730\u56F3"));
  std::u16string text;
  EXPECT_EQ(QyLoadFileBytes(dir.Wide("le.txt"), text), 6);
  EXPECT_EQ(text, u"\u5730\u56F3");
}

}  // namespace
