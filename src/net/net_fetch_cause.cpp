/*
 * Turns the outcome of a failed fetch into one Japanese sentence for the user, trying the surest
 * cause first. Cancellation wins over everything, then a login or service code in lastError, then
 * the status word with its flag bits masked off. When no HTTP status came, the transfer's English
 * error text is sorted into a kind; the flags count only for a 200 or when neither a number nor a
 * text was left.
 */
#include "net/net_fetch_cause.h"

#include "net/net_connect_params.h"
#include "net/qy_http_client.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kHttpOk = 200;
constexpr int kFirstHttpStatus = 100;
constexpr int kLastHttpStatus = 599;
constexpr int kStatusBits = kQyHttpNotTaken | kQyHttpInflateFailed | kQyHttpHtmlAnswer | kQyHttpFromCache;

bool Mentions(const std::u16string& text, const char16_t* words) { return text.find(words) != std::u16string::npos; }

// The transfer's own error text, named in Japanese where it tells the kind.
std::u16string TransportCause(const std::u16string& text) {
  // The first match wins and case counts: a text holding both "Couldn't connect" and "timed out"
  // is told as a failed connection.
  std::u16string cause;
  if (Mentions(text, u"Couldn't connect") || Mentions(text, u"Could not connect") ||
      Mentions(text, u"resolve host"))
    cause = u"サーバーに接続できません（サーバーが動いていないか、アドレスが違います）";
  else if (Mentions(text, u"Timeout") || Mentions(text, u"timed out"))
    cause = u"サーバーが時間内に応答しません";
  else if (Mentions(text, u"partial") || Mentions(text, u"receiving data") || Mentions(text, u"returned nothing"))
    cause = u"サーバーの応答が途中で途切れました";
  else
    cause = u"サーバーとの通信に失敗しました";
  if (!text.empty()) cause += u"（" + text + u"）";
  return cause;
}

}  // namespace

std::u16string NetFetchFailureCause(const NetConnectParams& params, const std::u16string& transportText,
                                    bool cancelled) {
  if (cancelled) return u"サーバーからの取得が取り消されました";
  switch (params.lastError) {
    case kNetErrorSession:
    case kNetErrorLogin:
      return u"サーバーにログインできません（コード " + plat::FromUtf8(std::to_string(params.lastError)) + u"）";
    case kNetErrorUserRefused:
      return u"サーバーがこの利用者を受け付けません";
    case kNetErrorPassword:
      return u"サーバーがパスワードを受け付けません";
    case kNetErrorServiceInvalid:
      return u"サーバーのサービスが使えません";
    default:
      break;
  }
  const int status = params.lastStatus;
  // With the flags removed a 200 marked kQyHttpHtmlAnswer is still 200 here, so it passes the
  // error test below and reaches the HTML sentence.
  const int http = status & ~kStatusBits;
  // An HTTP status came when the word holds one; anything else there (the
  // transport failure's mark, or a transfer's own error number) means the
  // answer never came whole.
  const bool answered = http >= kFirstHttpStatus && http <= kLastHttpStatus;
  if (!answered && (http != 0 || !transportText.empty())) return TransportCause(transportText);
  if (answered && http != kHttpOk)
    return u"サーバーがエラーを返しました（HTTP " + plat::FromUtf8(std::to_string(http)) + u"）";
  if (status & kQyHttpHtmlAnswer) return u"サーバーの応答はプロジェクトではなくHTMLのページでした";
  if (status & kQyHttpInflateFailed) return u"サーバーの応答はプロジェクトのデータではありません（展開できません）";
  // A 200 gets here only with neither the HTML nor the inflate flag set.
  if (http == kHttpOk) return u"サーバーの応答が空でした";
  return u"サーバーから取得できませんでした";
}
