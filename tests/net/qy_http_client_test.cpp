#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_zlib_stream.h"
#include "form_test_server.h"
#include "net/qy_http_client.h"
#include "net/qy_http_form.h"
#include "net/qy_http_transfer.h"
#include "platform/plat_tls_trust.h"
#include "platform/plat_utf8.h"
#include "recording_progress.h"

namespace {

std::string Content(QyFile* file) {
  std::string bytes(static_cast<std::size_t>(file->GetLength()), '\0');
  file->SeekToBegin();
  if (!bytes.empty()) QyReadFileFully(*file, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

// A client whose cache is a scratch folder of the test.
struct ClientFixture {
  TestScratch scratch;
  QyHttpClient client;
  explicit ClientFixture(int cacheMode = 1) {
    QyWriteProfileString(u"QyHttpClient", u"CacheDir", scratch.Wide("cache").c_str());
    QyWriteProfileInt(u"QyHttpClient", u"CacheSize", 524288);
    QyWriteProfileInt(u"QyHttpClient", u"CacheMode", cacheMode);
    QyWriteProfileInt(u"QyHttpClient", u"CacheSpan", 0);
    QyWriteProfileInt(u"QyHttpClient", u"CacheTime", 7);
    client.LoadCacheSettings();
  }
  QyFile* Fetch(const std::u16string& url, std::uint32_t flags, int* status, QyProgress* progress = nullptr) {
    return client.Fetch(url, u"user", u"pw", flags, u"maps/a.nav", u"", u"", 1, progress, status);
  }
};

FormReply Truncated() {
  FormReply reply(200, "part");
  reply.claimExtra = 100;
  return reply;
}

}  // namespace

TEST(QyHttpClient, PostSendsFormAgentAndContentType) {
  FormTestServer server([](const FormRequest&) { return FormReply{200, "hello"}; });
  ClientFixture f;
  int status = 0;
  std::unique_ptr<QyFile> file(f.Fetch(server.Url("/svc"), 0, &status));
  ASSERT_TRUE(file);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(Content(file.get()), "hello");
  const FormRequest request = server.Requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.Header("User-Agent"), "Orvista/ORV7");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
  EXPECT_NE(request.body.find("&FilePath=maps%2Fa.nav"), std::string::npos) << request.body;
  EXPECT_EQ(request.body.find("pw"), std::string::npos);
}

TEST(QyHttpClient, GetWithoutAgentSendsNoUserAgent) {
  FormTestServer server([](const FormRequest&) { return FormReply{200, "x"}; });
  TestScratch scratch;
  std::unique_ptr<QyFile> out(QyCreateTempFile(1));
  QyHttpTransfer transfer(nullptr);
  transfer.url = server.Url("/g");
  transfer.output = out.get();
  EXPECT_EQ(transfer.Execute(), 1);
  EXPECT_EQ(server.Requests().at(0).method, "GET");
  EXPECT_EQ(server.Requests().at(0).Header("User-Agent"), "");
  EXPECT_EQ(transfer.byteCount, 1);
}

TEST(QyHttpClient, FailedRepliesGiveNullWithTheirStatus) {
  struct Case {
    const char* name;
    FormReply reply;
    int status;
  };
  const std::vector<Case> cases = {
      {"not found", FormReply{404, "gone"}, 404 | kQyHttpNotTaken},
      {"server error", FormReply{503, "busy"}, 503 | kQyHttpNotTaken},
      {"empty", FormReply{200, ""}, 8392},
      // A body shorter than its announced length is a transport failure.
      {"truncated", Truncated(), kQyHttpTransportFailure | kQyHttpNotTaken},
  };
  for (const Case& c : cases) {
    FormTestServer server([&](const FormRequest&) { return c.reply; });
    ClientFixture f;
    int status = 0;
    std::unique_ptr<QyFile> file(f.Fetch(server.Url("/f"), 0, &status));
    EXPECT_FALSE(file) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
}

TEST(QyHttpClient, NoServiceOrNoSchemeSendsNothing) {
  ClientFixture f;
  int status = -1;
  EXPECT_EQ(QyHttpPost(u"ftp://127.0.0.1/x", u"a=1", u"", nullptr, &status, nullptr), 0);
  EXPECT_EQ(status, -1);
  QyHttpClient fresh;  // not initialised: nothing happens
  EXPECT_EQ(fresh.Fetch(u"http://127.0.0.1:1/", u"", u"", 0, u"", u"", u"", 1, nullptr, &status), nullptr);
  EXPECT_EQ(status, -1);
}

TEST(QyHttpClient, UnknownLengthReportsKilobytesAfterOneEnd) {
  const std::string body(3000000, 'k');
  FormTestServer server([&](const FormRequest&) {
    FormReply reply{200, body};
    reply.sendLength = false;
    return reply;
  });
  ClientFixture f;
  RecordingProgress progress;
  int status = 0;
  std::unique_ptr<QyFile> file(f.Fetch(server.Url("/big"), 0, &status, &progress));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->GetLength(), body.size());
  EXPECT_EQ(progress.ends, 1);
  ASSERT_FALSE(progress.details.empty());
  EXPECT_EQ(progress.details.back(), "  " + std::to_string(body.size() >> 10) + " KB");
  EXPECT_TRUE(progress.progress.empty());
}

TEST(QyHttpClient, EmptyBodyOfUnknownLengthGetsItsOneEnd) {
  FormTestServer server([&](const FormRequest&) {
    FormReply reply{200, ""};
    reply.sendLength = false;
    return reply;
  });
  ClientFixture f;
  RecordingProgress progress;
  int status = 0;
  std::unique_ptr<QyFile> file(f.Fetch(server.Url("/empty"), 0, &status, &progress));
  EXPECT_FALSE(file);  // an empty answer is no file
  EXPECT_EQ(progress.ends, 1);
  EXPECT_TRUE(progress.details.empty());
}

TEST(QyHttpClient, KnownLengthReportsProgressAndCanBeAbandoned) {
  const std::string body(2000000, 'p');
  FormTestServer server([&](const FormRequest&) { return FormReply{200, body}; });
  ClientFixture f;
  RecordingProgress progress;
  int status = 0;
  std::unique_ptr<QyFile> file(f.Fetch(server.Url("/big"), 0, &status, &progress));
  ASSERT_TRUE(file);
  EXPECT_EQ(progress.ends, 0);
  EXPECT_EQ(progress.progress.back().first, 2000000);
  EXPECT_EQ(progress.progress.back().second, 2000000);
  RecordingProgress abandon;
  abandon.abandonAt = 1;
  file.reset(f.Fetch(server.Url("/big"), 0, &status, &abandon));
  EXPECT_FALSE(file);
  EXPECT_EQ(status & kQyHttpNotTaken, kQyHttpNotTaken);
}

TEST(QyHttpClient, StalledServerIsLeftByTheUsersCancel) {
  FormTestServer server([](const FormRequest&) {
    FormReply reply;
    reply.hang = true;
    return reply;
  });
  ClientFixture f;
  RecordingProgress progress;
  progress.cancelAfter = 1;
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<QyFile> file(f.Fetch(server.Url("/stall"), 0, &status, &progress));
  EXPECT_FALSE(file);
  EXPECT_EQ(status, kQyHttpTransportFailure | kQyHttpNotTaken);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(QyHttpClient, CompressedReplyIsInflated) {
  const std::string plain(50000, 'z');
  std::string packed(plain.size() + 256, '\0');
  int zstatus = 0;
  packed.resize(static_cast<std::size_t>(
      QyDeflateBuffer(plain.data(), static_cast<int64_t>(plain.size()), packed.data(),
                      static_cast<int64_t>(packed.size()), nullptr, &zstatus)));
  FormTestServer server([&](const FormRequest& r) {
    return FormReply{200, r.body.find("Compress=1") != std::string::npos ? packed : std::string("bad")};
  });
  ClientFixture f;
  RecordingProgress progress;
  int status = 0;
  std::unique_ptr<QyFile> file(f.Fetch(server.Url("/z"), kQyHttpCompress, &status, &progress));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->GetPosition(), 0u);
  EXPECT_EQ(Content(file.get()), plain);
  EXPECT_FALSE(progress.text.empty());
  // A reply that does not inflate.
  FormTestServer broken([](const FormRequest&) { return FormReply{200, "not a zlib stream"}; });
  file.reset(f.Fetch(broken.Url("/z"), kQyHttpCompress, &status, nullptr));
  EXPECT_FALSE(file);
  EXPECT_EQ(status, 200 | kQyHttpInflateFailed);
}

TEST(QyHttpClient, LockFileIsTrueOnlyFor200) {
  int answer = 200;
  FormTestServer server([&](const FormRequest&) { return FormReply{answer, ""}; });
  ClientFixture f;
  EXPECT_TRUE(f.client.LockFile(server.Url("/l"), u"u", u"p", u"a.orv", u""));
  EXPECT_NE(server.Requests().back().body.find("LockFile=1"), std::string::npos);
  answer = 423;
  EXPECT_FALSE(f.client.LockFile(server.Url("/l"), u"u", u"p", u"a.orv", u""));
}

TEST(QyHttpClient, ACertificateOfATrustedTestAuthorityIsTakenAndAStrangerIsNot) {
  TestScratch folder;
  std::string ca, cert, key, strangerCert, strangerKey;
  ASSERT_TRUE(MakeCaSignedCertificate(folder.Path(), &ca, &cert, &key));
  TestScratch other;
  ASSERT_TRUE(MakeSelfSignedCertificate(other.Path(), &strangerCert, &strangerKey));
  FormTestServer signedServer([](const FormRequest&) { return FormReply{200, "trusted"}; }, cert, key);
  FormTestServer stranger([](const FormRequest&) { return FormReply{200, "stranger"}; }, strangerCert, strangerKey);
  ClientFixture f;
  QyWriteProfileInt(u"QyHttpEx", u"EnableInvalidCert", 0);
  int status = 0;
  // Not trusted by the system's authorities.
  std::unique_ptr<QyFile> file(f.Fetch(signedServer.Url("/a"), 0, &status, nullptr));
  EXPECT_FALSE(file);
  const std::string before = plat::SetTrustedCaFile(ca);
  file.reset(f.Fetch(signedServer.Url("/a"), 0, &status, nullptr));
  ASSERT_TRUE(file) << status;
  EXPECT_EQ(Content(file.get()), "trusted");
  file.reset(f.Fetch(stranger.Url("/b"), 0, &status, nullptr));
  EXPECT_FALSE(file);
  EXPECT_EQ(status, kQyHttpTransportFailure | kQyHttpNotTaken);
  EXPECT_EQ(stranger.Count(), 0);
  plat::SetTrustedCaFile(before);
}

TEST(QyHttpClient, SelfSignedCertificateIsRefusedUnlessAllowed) {
  TestScratch folder;
  std::string cert, key;
  ASSERT_TRUE(MakeSelfSignedCertificate(folder.Path(), &cert, &key));
  FormTestServer server([](const FormRequest&) { return FormReply{200, "secure"}; }, cert, key);
  ClientFixture f;
  RecordingProgress progress;
  int status = 0;
  QyWriteProfileInt(u"QyHttpEx", u"EnableInvalidCert", 0);
  std::unique_ptr<QyFile> file(f.Fetch(server.Url("/s"), 0, &status, &progress));
  EXPECT_FALSE(file);
  EXPECT_EQ(status, kQyHttpTransportFailure | kQyHttpNotTaken);
  EXPECT_FALSE(progress.label.empty());
  EXPECT_EQ(server.Count(), 0);
  QyWriteProfileInt(u"QyHttpEx", u"EnableInvalidCert", 1);
  file.reset(f.Fetch(server.Url("/s"), 0, &status, nullptr));
  QyWriteProfileInt(u"QyHttpEx", u"EnableInvalidCert", 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(Content(file.get()), "secure");
}
