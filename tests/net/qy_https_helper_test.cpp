// The outside HTTPS client program, played by a small shell program put
// beside a stand-in executable: its arguments, its current folder, the
// status it prints (none: 200), the temporary file it writes into and that
// is copied into the target for 200 only, and a missing program.
#include "net/qy_https_helper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../support/scoped_profile_file.h"
#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_temp_name.h"
#include "net/qy_http_impl.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char kUrl[] = "https://tiles.example.invalid/t/1.png";
// SHA-1 of the address's UTF-16LE bytes (Python's hashlib).
constexpr char kUrlDigest[] = "500c43207808b04bec7de4a40da4336503b9e4d8";

class HttpsHelper : public testing::Test {
 protected:
  void SetUp() override {
    QySetHomeFolder(plat::FromUtf8(settings_.scratch.Path("velunor")).c_str());
    QyWriteProfileInt(u"QyHttpEx", u"HttpsEx", 1);
  }
  void TearDown() override { QySetHomeFolder(nullptr); }

  // The program: logs its folder and arguments, one a line, writes a body
  // into its last argument and prints the status given (nothing for none).
  void PutProgram(const std::string& printed) {
    const std::string log = settings_.scratch.Path("args.log");
    const std::string text = "#!/bin/sh\npwd > '" + log + "'\nfor a in \"$@\"; do echo \"$a\" >> '" + log +
                             "'; u=\"$t\"; t=\"$a\"; done\nprintf 'body of %s' \"$u\" > \"$t\"\n" +
                             (printed.empty() ? std::string() : "printf '" + printed + "'\n");
    const std::string path = settings_.scratch.Write("OrvHttpClient", text);
    chmod(path.c_str(), 0755);
  }
  std::string Log() const { return TestScratch::ReadFile(settings_.scratch.Path("args.log")); }

  ScopedProfileFile settings_;
};

TEST_F(HttpsHelper, TheProgramsStatusAndBodyComeThroughItsTemporaryFile) {
  const std::string temp = plat::ToUtf8(QyGetTempFolder());
  struct Case {
    std::string printed;
    int accept;
    int status;
    std::string flags;
    std::string body;
  } cases[] = {
      {"", 0, 200, "-SF\n", std::string("body of ") + kUrl},
      {"200\n", 1, 200, "-CS\n-SF\n", std::string("body of ") + kUrl},
      {"404 not found", 0, 404, "-SF\n", ""},
      {"  503", 1, 503, "-CS\n-SF\n", ""},
  };
  int counter = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    PutProgram(c.printed);
    const std::string target = settings_.scratch.Path("tile.png");
    std::unique_ptr<QyFile> file(QyCreateOutputFile(plat::FromUtf8(target)));
    ASSERT_TRUE(file);
    QyHttpImpl http;
    http.acceptInvalidCert = c.accept;
    std::int64_t bytes = -1;
    EXPECT_EQ(http.DownloadToFile(plat::FromUtf8(kUrl), file.get(), 0, &bytes), c.status);
    file->Close();
    EXPECT_EQ(TestScratch::ReadFile(target), c.body);
    EXPECT_EQ(bytes, static_cast<std::int64_t>(c.body.size()));
    // The names count on from wherever the process's counter stands: the
    // first one seen here sets where, the others follow it one by one.
    const std::string log = Log();
    if (counter == 0 && log.size() >= 10) counter = std::atoi(log.c_str() + log.size() - 10) - 1;
    char name[160];
    std::snprintf(name, sizeof name, "%sorvhttps-%s-%05d.png", temp.c_str(), kUrlDigest, ++counter);
    EXPECT_EQ(log, temp.substr(0, temp.size() - 1) + "\n" + c.flags + kUrl + "\n" + name + "\n");
    EXPECT_FALSE(TestScratch::Exists(name)) << "the temporary file is deleted";
  }
}

TEST_F(HttpsHelper, ADownloadToAPathIsWrittenByTheProgramItself) {
  PutProgram("404");
  const std::string target = settings_.scratch.Path("page.html");
  std::int64_t bytes = -1;
  QyHttpImpl http;
  EXPECT_EQ(http.Download(plat::FromUtf8(kUrl), nullptr, plat::FromUtf8(target), 0, &bytes), 404);
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(TestScratch::ReadFile(target), std::string("body of ") + kUrl);
  EXPECT_NE(Log().find(target), std::string::npos);
}

TEST_F(HttpsHelper, WithoutTheProgramAForcedHelperSendsNothing) {
  EXPECT_EQ(QyHttpsHelperPath(), plat::FromUtf8(settings_.scratch.Path("OrvHttpClient")));
  const std::string target = settings_.scratch.Path("tile.png");
  std::unique_ptr<QyFile> file(QyCreateOutputFile(plat::FromUtf8(target)));
  ASSERT_TRUE(file);
  QyHttpImpl http;
  std::int64_t bytes = -1;
  EXPECT_EQ(http.DownloadToFile(plat::FromUtf8(kUrl), file.get(), 0, &bytes), kHttpNothingSent);
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(http.Download(plat::FromUtf8(kUrl), nullptr, plat::FromUtf8(target), 0, &bytes), kHttpNothingSent);
  // Switched off, HTTPS goes through the built-in client (which cannot
  // resolve the name).
  QyWriteProfileInt(u"QyHttpEx", u"HttpsEx", 0);
  EXPECT_LT(http.Download(plat::FromUtf8(kUrl), nullptr, plat::FromUtf8(target), 0, &bytes), 0);
}

}  // namespace
