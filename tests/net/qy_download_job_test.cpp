#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_values.h"
#include "form_test_server.h"
#include "net/qy_download_job.h"
#include "platform/plat_utf8.h"

namespace {

void Fill(char16_t* out, const std::u16string& text) {
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(QyDownloadJob, WorkerReportsThroughItsFlags) {
  FormTestServer server([](const FormRequest& r) {
    if (r.path.rfind("/ok", 0) == 0) return FormReply(200, "tile bytes");
    return FormReply(404, "missing");
  });
  TestScratch scratch;
  struct Case {
    std::string path;
    std::string target;
    int result;
    std::string content;
  };
  // A 255-character address fits the record.
  const std::string longPath = "/ok" + std::string(255 - plat::ToUtf8(server.Url("/ok")).size(), 'x');
  ASSERT_EQ(plat::ToUtf8(server.Url(longPath)).size(), 255u);
  const std::vector<Case> cases = {
      {"/ok", "a.bin", 1, "tile bytes"},
      {longPath, "long.bin", 1, "tile bytes"},
      {"/gone", "b.bin", 0, ""},  // 404: an empty file
  };
  for (const Case& c : cases) {
    QyDownloadJob job;
    Fill(job.url, server.Url(c.path));
    Fill(job.targetPath, scratch.Wide(c.target));
    std::thread worker([&job] { QyDownloadThread(&job); });
    worker.join();
    EXPECT_EQ(job.done.load(), 1) << c.path;
    EXPECT_EQ(job.result.load(), c.result) << c.path;
    EXPECT_EQ(FileText(scratch.Path(c.target)), c.content) << c.path;
    EXPECT_EQ(server.Requests().back().Header("User-Agent").rfind("Mozilla/4.0+(compatible;+MSIE+7.0;", 0), 0u);
  }
  QyDownloadJob noTarget;
  Fill(noTarget.url, server.Url("/ok"));
  Fill(noTarget.targetPath, scratch.Wide("no/such/folder/x.bin"));
  EXPECT_EQ(QyDownloadThread(&noTarget), 0);
  EXPECT_EQ(noTarget.done.load(), 1);
  QyDownloadJob badUrl;
  Fill(badUrl.url, u"gopher://127.0.0.1/");
  Fill(badUrl.targetPath, scratch.Wide("c.bin"));
  EXPECT_EQ(QyDownloadThread(&badUrl), 0);
  EXPECT_EQ(badUrl.done.load(), 1);
}

TEST(QyDownloadJob, CertificatesAreCheckedWhateverTheSettingSays) {
  TestScratch scratch;
  std::string cert, key;
  ASSERT_TRUE(MakeSelfSignedCertificate(scratch.Path(), &cert, &key));
  FormTestServer server([](const FormRequest&) { return FormReply{200, "secure"}; }, cert, key);
  QyWriteProfileInt(u"QyHttpEx", u"EnableInvalidCert", 1);
  QyDownloadJob job;
  Fill(job.url, server.Url("/s"));
  Fill(job.targetPath, scratch.Wide("s.bin"));
  EXPECT_EQ(QyDownloadThread(&job), 0);
  QyWriteProfileInt(u"QyHttpEx", u"EnableInvalidCert", 0);
  EXPECT_EQ(job.done.load(), 1);
  EXPECT_EQ(FileText(scratch.Path("s.bin")), "");
  EXPECT_EQ(server.Count(), 0);
}
