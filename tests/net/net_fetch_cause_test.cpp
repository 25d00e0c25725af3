// The cause a failed fetch of a server project is named by, from the file
// client's status word, the transfer's own error text and the login's code.
#include <gtest/gtest.h>

#include "net/net_connect_params.h"
#include "net/net_fetch_cause.h"
#include "net/qy_http_client.h"
#include "net/qy_http_transfer.h"
#include "platform/plat_utf8.h"

namespace {

TEST(NetFetchCause, EachEndIsNamed) {
  struct Case {
    int lastError;
    int status;
    const char16_t* transport;
    bool cancelled;
    const char16_t* cause;  // the start of the cause
  };
  const Case cases[] = {
      {0, kQyHttpTransportFailure | kQyHttpNotTaken, u"Couldn't connect to server", false, u"サーバーに接続できません"},
      {0, kQyHttpTransportFailure | kQyHttpNotTaken, u"Timeout was reached", false, u"サーバーが時間内に応答しません"},
      {0, kQyHttpTransportFailure | kQyHttpNotTaken, u"Transferred a partial file", false,
       u"サーバーの応答が途中で途切れました（Transferred a partial file）"},
      // The file service's reader hands on the transfer's own error number.
      {kNetErrorNoFile, 28 | kQyHttpNotTaken, u"Timeout was reached", false, u"サーバーが時間内に応答しません"},
      {0, 500 | kQyHttpNotTaken, u"", false, u"サーバーがエラーを返しました（HTTP 500）"},
      {0, 404 | kQyHttpNotTaken, u"", false, u"サーバーがエラーを返しました（HTTP 404）"},
      {0, 200 | kQyHttpInflateFailed | kQyHttpHtmlAnswer, u"", false, u"サーバーの応答はプロジェクトではなくHTMLのページでした"},
      {0, 200 | kQyHttpInflateFailed, u"", false, u"サーバーの応答はプロジェクトのデータではありません"},
      {0, 200 | kQyHttpNotTaken, u"", false, u"サーバーの応答が空でした"},
      {kNetErrorPassword, 0, u"", false, u"サーバーがパスワードを受け付けません"},
      {0, kQyHttpTransportFailure | kQyHttpNotTaken, u"Operation was aborted by an application callback", true,
       u"サーバーからの取得が取り消されました"},
  };
  for (const Case& c : cases) {
    NetConnectParams params;
    params.lastError = c.lastError;
    params.lastStatus = c.status;
    const std::u16string cause = NetFetchFailureCause(params, c.transport, c.cancelled);
    EXPECT_EQ(cause.rfind(c.cause, 0), 0u) << plat::ToUtf8(cause);
  }
}

}  // namespace
