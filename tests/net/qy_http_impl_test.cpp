// The URL downloader over servers on 127.0.0.1: plain and TLS answers into a
// file, certificates of a trusted test authority taken, a stranger's and a
// self-signed one refused unless invalid certificates are allowed, failures
// and cut bodies never reported as 200.
#include "net/qy_http_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/qy_file.h"

#include "../support/test_scratch.h"
#include "form_test_server.h"
#include "platform/plat_tls_trust.h"
#include "platform/plat_utf8.h"

namespace {

std::string Read(const std::string& path) { return TestScratch::ReadFile(path); }

TEST(QyHttpImpl, TlsAnswersOfATrustedTestAuthorityAreTakenAndStrangersAreNot) {
  TestScratch folder, authority, self;
  std::string ca, cert, key, strangerCert, strangerKey;
  ASSERT_TRUE(MakeCaSignedCertificate(authority.Path(), &ca, &cert, &key));
  ASSERT_TRUE(MakeSelfSignedCertificate(self.Path(), &strangerCert, &strangerKey));
  const std::string body(300000, 'x');
  FormTestServer trusted([&](const FormRequest&) { return FormReply{200, body}; }, cert, key);
  FormTestServer stranger([](const FormRequest&) { return FormReply{200, "stranger"}; }, strangerCert, strangerKey);
  const std::string target = folder.Path("tile.png");
  std::int64_t bytes = -1;
  {
    QyHttpImpl http;
    EXPECT_EQ(http.acceptInvalidCert, 0);
    // The system's authorities do not know the test authority.
    EXPECT_LT(http.Download(trusted.Url("/t/1"), nullptr, plat::FromUtf8(target), 0, &bytes), 0);
  }
  const std::string before = plat::SetTrustedCaFile(ca);
  {
    QyHttpImpl http;
    EXPECT_EQ(http.Download(trusted.Url("/t/2"), nullptr, plat::FromUtf8(target), 0, &bytes), 200);
    EXPECT_EQ(bytes, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(Read(target), body);
    EXPECT_LT(http.Download(stranger.Url("/s"), nullptr, plat::FromUtf8(folder.Path("s.png")), 0, &bytes), 0);
    EXPECT_EQ(Read(folder.Path("s.png")), "");
    // Allowed by the setting's flag, the self-signed server is taken.
    http.acceptInvalidCert = 1;
    EXPECT_EQ(http.Download(stranger.Url("/s"), nullptr, plat::FromUtf8(folder.Path("s.png")), 0, &bytes), 200);
    EXPECT_EQ(Read(folder.Path("s.png")), "stranger");
  }
  plat::SetTrustedCaFile(before);
}

TEST(QyHttpImpl, FailuresAndCutBodiesAreNever200) {
  TestScratch folder;
  FormTestServer server([](const FormRequest& request) {
    if (request.path == "/missing") return FormReply{404, "no tile"};
    if (request.path == "/busy") return FormReply{503, "busy"};
    FormReply cut{200, "part"};
    cut.claimExtra = 100;
    return cut;
  });
  QyHttpImpl http;
  std::int64_t bytes = -1;
  const std::u16string target = plat::FromUtf8(folder.Path("t.png"));
  EXPECT_EQ(http.Download(server.Url("/missing"), nullptr, target, 0, &bytes), 404);
  EXPECT_EQ(Read(folder.Path("t.png")), "");
  EXPECT_EQ(http.Download(server.Url("/busy"), nullptr, target, 0, &bytes), 503);
  EXPECT_NE(http.Download(server.Url("/cut"), nullptr, target, 0, &bytes), 200);
  EXPECT_EQ(http.Download(u"", nullptr, target, 0, &bytes), kHttpNothingSent);
  EXPECT_EQ(http.Download(server.Url("/missing"), nullptr, plat::FromUtf8(folder.Path("no/such/t.png")), 0, &bytes),
            kHttpCannotCreateTarget);
}

TEST(QyHttpImpl, RequestsCarryTheApplicationsNameAsTheirAgent) {
  TestScratch folder;
  FormTestServer server([](const FormRequest&) { return FormReply{200, "tile"}; });
  QyHttpImpl http;
  EXPECT_EQ(http.Download(server.Url("/path"), nullptr, plat::FromUtf8(folder.Path("a.png")), 0, nullptr), 200);
  std::unique_ptr<QyFile> file(QyCreateOutputFile(plat::FromUtf8(folder.Path("b.png"))));
  ASSERT_TRUE(file);
  EXPECT_EQ(http.DownloadToFile(server.Url("/file"), file.get(), 0, nullptr), 200);
  ASSERT_EQ(server.Requests().size(), 2u);
  for (const FormRequest& request : server.Requests()) EXPECT_EQ(request.Header("User-Agent"), "Velunor") << request.path;
}

}  // namespace
