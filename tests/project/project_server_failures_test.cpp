// A server project whose server fails: the fetch runs off the opening
// thread, which goes on asking its progress object (so that the windows
// answer and a cancel reaches the fetch), and a failed open names its cause:
// the server not there, an answer broken off, an HTTP error, an HTML page,
// bytes that are no project, a cancel of a server that hangs or drips. A
// copy the cache gives without asking the server says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "../net/form_test_server.h"
#include "../support/loopback_http_server.h"
#include "../support/loopback_listener.h"
#include "../support/plane_blocks.h"
#include "../support/test_scratch.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_zlib_stream.h"
#include "layers/orv_layer.h"
#include "net/net_connect_params.h"
#include "net/qy_http_client.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

std::string Deflated(const std::string& plain) {
  std::string packed(plain.size() + 1024, '\0');
  int status = 0;
  packed.resize(static_cast<size_t>(QyDeflateBuffer(reinterpret_cast<const uint8_t*>(plain.data()),
                                                    static_cast<int64_t>(plain.size()), packed.data(),
                                                    static_cast<int64_t>(packed.size()), nullptr, &status)));
  return packed;
}

// The project the server keeps, as its file's bytes.
std::string ServerImage() {
  OrvMgr project(1);
  project.SetTitle(u"事務所の版");
  auto* layer = new OrvLayer();
  layer->SetTitle(u"現況");
  layer->SetCoordBlock(TestPlaneBlock(-1000, -1000, 1000, 1000));
  layer->Recompute();
  const _FPOINT at(10, 20.5, 3);
  layer->AddPoint(1, &at, 0);
  layer->UpdateBounds();
  layer->ClearModified();
  project.AddLayer(layer);
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.WriteProjectSections(&file, &code, nullptr, 0xFFFFFFFFu), 1) << code;
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// A progress object that counts how often the opening thread asks it
// whether to stop while the fetch runs, and answers yes from the given
// question on (0: never).
class AskedProgress : public QyProgress {
 public:
  explicit AskedProgress(int cancelAt = 0) : cancelAt_(cancelAt) {}
  int IsCancelled() override {
    ++asked_;
    return cancelAt_ > 0 && asked_ >= cancelAt_ ? 1 : 0;
  }
  void SetText(const char16_t* text) override { texts.push_back(text); }
  int asked() const { return asked_; }
  std::vector<std::u16string> texts;

 private:
  int cancelAt_;
  int asked_ = 0;
};

// A pseudo-random byte string (no project, no deflate stream).
std::string Noise(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

class ServerFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    QyWriteProfileString(u"QyHttpClient", u"CacheDir", scratch.Wide("cache").c_str());
    QyWriteProfileInt(u"QyHttpClient", u"CacheMode", 0);
    QyTheHttpClient().ResetForSettings();
  }
  void TearDown() override { QyTheHttpClient().ResetForSettings(); }

  // The linked file that names the server's project at the URL.
  std::u16string LinkedFile(const std::u16string& url, const char* name) {
    OrvMgr link(1);
    link.SetTitle(u"現場");
    auto* params = new NetConnectParams();
    params->Url = url;
    params->HttpOrgPath = u"/srv/site.orv";
    params->UserName = u"surveyor";
    params->Password = u"pw";
    link.SetNetConnectParams(params);
    int code = 0;
    EXPECT_EQ(link.SaveFile(scratch.Wide(name), &code, nullptr), 1) << code;
    return scratch.Wide(name);
  }
  TestScratch scratch;
};

TEST_F(ServerFailure, EveryFailureNamesItsCause) {
  const std::string image = ServerImage();
  std::string replyKind;
  FormTestServer server([&](const FormRequest&) {
    FormReply reply{200, Deflated(image)};
    if (replyKind == "half") reply.claimExtra = 5000;
    if (replyKind == "500") reply = FormReply{500, "<html><body>Internal Server Error</body></html>"};
    if (replyKind == "html") reply = FormReply{200, "\r\n<!DOCTYPE html>\n<html><head><title>Login</title></head></html>"};
    if (replyKind == "noise") reply = FormReply{200, Noise(4096)};
    if (replyKind == "deflated noise") reply = FormReply{200, Deflated(Noise(4096))};
    return reply;
  });
  int freePort = 0;
  const int held = OpenLoopbackListener(&freePort);
  ::close(held);  // a port nobody listens on
  struct Case {
    const char* kind;
    bool down;
    const char16_t* cause;  // empty: the project opens
  };
  const Case cases[] = {
      {"whole", false, u""},
      {"down", true, u"サーバーに接続できません"},
      {"half", false, u"サーバーの応答が途中で途切れました"},
      {"500", false, u"サーバーがエラーを返しました（HTTP 500）"},
      {"html", false, u"サーバーの応答はプロジェクトではなくHTMLのページでした"},
      {"noise", false, u"サーバーの応答はプロジェクトのデータではありません（展開できません）"},
      {"deflated noise", false, u"サーバーから届いたデータはプロジェクトとして読めません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    replyKind = c.kind;
    const std::u16string url = c.down ? plat::FromUtf8("http://127.0.0.1:" + std::to_string(freePort) + "/dir/p.orv")
                                      : server.Url("/dir/project.orv");
    const std::u16string file = LinkedFile(url, "site.orvl");
    OrvMgr opened(1);
    AskedProgress progress;
    int code = 0;
    const int result = opened.OpenFile(file, &code, &progress);
    if (*c.cause == 0) {
      EXPECT_EQ(result, 1) << code;
      EXPECT_TRUE(opened.GetNetworkFailure().empty()) << plat::ToUtf8(opened.GetNetworkFailure());
      EXPECT_EQ(opened.IsFromNetworkCache(), 0);
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(opened.GetNetworkFailure().rfind(c.cause, 0), 0u) << plat::ToUtf8(opened.GetNetworkFailure());
  }
}

// A server that never answers, and one that drips a byte every 50 ms
// without end: the opening thread keeps asking its progress object, and its
// cancel ends the fetch with the cause said.
TEST_F(ServerFailure, ACancelEndsAFetchFromAServerThatHangsOrDrips) {
  FormTestServer hanging([](const FormRequest&) {
    FormReply reply;
    reply.hang = true;
    return reply;
  });
  LoopbackHttpServer dripping;
  LoopbackHttpServer::Reply drip;
  drip.body = Deflated(ServerImage());
  drip.endless = true;
  drip.trickleMs = 50;
  dripping.Fallback(drip);
  dripping.Start();
  const std::u16string urls[] = {hanging.Url("/dir/project.orv"), plat::FromUtf8(dripping.Url("/dir/project.orv"))};
  for (const std::u16string& url : urls) {
    SCOPED_TRACE(plat::ToUtf8(url));
    const std::u16string file = LinkedFile(url, "wait.orvl");
    OrvMgr opened(1);
    // The tenth question, after about half a second of waiting, cancels.
    AskedProgress progress(10);
    int code = 0;
    EXPECT_EQ(opened.OpenFile(file, &code, &progress), 0);
    EXPECT_GE(progress.asked(), 10);
    EXPECT_EQ(opened.GetNetworkFailure(), u"サーバーからの取得が取り消されました");
    ASSERT_FALSE(progress.texts.empty());
    EXPECT_NE(progress.texts[0].find(u"/srv/site.orv"), std::u16string::npos);
  }
}

// With copies kept young in the cache, a second open takes the copy without
// asking the server, which is gone by then, and says that it did.
TEST_F(ServerFailure, ACachedCopySaysItIsTheCachedCopy) {
  QyWriteProfileInt(u"QyHttpClient", u"CacheMode", 1);
  QyTheHttpClient().ResetForSettings();
  const std::string image = ServerImage();
  std::atomic<bool> down{false};
  FormTestServer server([&](const FormRequest&) {
    return down ? FormReply{500, "gone"} : FormReply{200, Deflated(image)};
  });
  const std::u16string file = LinkedFile(server.Url("/dir/project.orv"), "site.orvl");
  {
    OrvMgr first(1);
    int code = 0;
    ASSERT_EQ(first.OpenFile(file, &code, nullptr), 1) << code;
    EXPECT_EQ(first.IsFromNetworkCache(), 0);
  }
  down = true;
  const int asked = server.Count();
  OrvMgr second(1);
  int code = 0;
  ASSERT_EQ(second.OpenFile(file, &code, nullptr), 1) << code;
  EXPECT_EQ(second.IsFromNetworkCache(), 1);
  EXPECT_EQ(server.Count(), asked) << "the server was asked";
}

}  // namespace
