#include "net/qy_http_transfer.h"

#include <cstdio>
#include <functional>
#include <string>

#include "foundation/qy_codepage.h"
#include "foundation/qy_http_limits.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "net/net_bytes.h"
#include "net/qy_http_impl.h"
#include "platform/plat_file.h"
#include "platform/plat_http_get.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kAccessThroughProxy = 3;

std::string ConsoleBytes(const std::u16string& text) {
  if (text.empty()) return std::string();
  const int size = QyWideToAnsi(text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::string bytes(static_cast<size_t>(size) + 1, '\0');
  QyWideToAnsi(text.c_str(), static_cast<int>(text.size()), bytes.data(), size + 1);
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

}  // namespace

void QyReadInternetSessionSettings(int* accessType, std::u16string* proxyName, std::u16string* proxyBypass,
                                   int* flags) {
  constexpr char16_t kSection[] = u"InternetSession";
  if (accessType != nullptr) *accessType = QyGetProfileInt(kSection, u"AccessType", 0);
  if (proxyName != nullptr) *proxyName = QyGetProfileString(kSection, u"ProxyName", u"");
  if (proxyBypass != nullptr) *proxyBypass = QyGetProfileString(kSection, u"ProxyBypass", u"");
  if (flags != nullptr) *flags = QyGetProfileInt(kSection, u"Flags", 0);
}

void QyApplySessionSettings(plat::HttpGetOptions& options) {
  int accessType = 0;
  std::u16string proxy;
  QyReadInternetSessionSettings(&accessType, &proxy, nullptr, nullptr);
  if (accessType == kAccessThroughProxy) options.proxy = plat::ToUtf8(proxy);
}

QyHttpTransfer::QyHttpTransfer(const char16_t* agent) : userAgent(agent != nullptr ? agent : u"") {}

int QyHttpTransfer::Execute() {
  done = 0;
  const std::string address = plat::ToUtf8(url);
  if (!plat::IsHttpUrl(address)) return 0;
  plat::HttpGetOptions options;
  QyApplySessionSettings(options);
  options.limit = QyHttpLimitForTarget(plat::TransferKind::kDocument, output);
  options.acceptInvalidCertificates = QyInvalidCertificatesAccepted();
  const std::string body = ConsoleBytes(form);
  if (!form.empty()) {
    options.formBody = &body;
    options.userAgent = plat::ToUtf8(userAgent);
  } else if (!userAgent.empty()) {
    options.userAgent = plat::ToUtf8(userAgent);
  }
  std::int64_t length = -1;
  options.announcedLength = &length;

  // The progress object is asked during the transfer too, so that a server
  // that stalls can be left by the user's cancel.
  bool abandoned = false;
  bool stopped = false;
  const std::function<bool()> stop = [&] {
    return progress != nullptr && !abandoned && !stopped && progress->QueryCancel() != 0 && (stopped = true);
  };
  options.stop = &stop;

  std::int64_t received = 0;
  bool ended = false;
  bool writeFailed = false;
  bool endGiven = false;  // End is called once for a body of no announced length
  const auto sink = [&](const void* data, std::size_t size) {
    if (output == nullptr) return true;
    if (progress != nullptr && !endGiven && length <= 0) {
      endGiven = true;
      progress->End();
    }
    if (!QyWriteFileBlock(*output, data, size)) {
      writeFailed = true;
      return false;
    }
    received += static_cast<std::int64_t>(size);
    if (progress != nullptr) {
      if (length > 0) {
        if (progress->SetProgress(received, length) != 0) {
          abandoned = true;
          return false;
        }
      } else {
        progress->SetDetailText(QyKilobytesText(received).c_str());
      }
      if (progress->QueryCancel() != 0) {
        ended = true;  // the reading stops as if the body had ended
        return false;
      }
    }
    return true;
  };
  long answer = plat::HttpGet(address, options, sink, nullptr);
  // An empty body of no announced length still gets its one End.
  if (answer == 200 && output != nullptr && progress != nullptr && !endGiven && length <= 0) progress->End();
  if (abandoned) return 0;
  if (stopped && received > 0) ended = true;
  if (ended) answer = 200;
  if (answer < 0 && !ended) {
    status = kQyHttpTransportFailure;
    if (progress != nullptr) {
      const std::u16string message = plat::FromUtf8(writeFailed ? "write failed" : plat::HttpErrorText(answer));
      progress->SetLabel1(message.substr(0, 4096).c_str());
    }
    return done;
  }
  if (answer > 0) status = static_cast<int>(answer);
  if (status == 200 && output != nullptr) {
    byteCount = received;
    done = 1;
  }
  return done;
}

int QyHttpExecuteTransfer(QyHttpTransfer* transfer) {
  if (transfer == nullptr) return 0;
  const int result = transfer->Execute();
  if (transfer->autoDelete != 0) delete transfer;
  return result;
}

int QyHttpPost(const std::u16string& url, const std::u16string& form, const std::u16string& userAgent,
               CFile* output, int* status, QyProgress* progress) {
  if (!plat::IsHttpUrl(plat::ToUtf8(url))) return 0;
  QyHttpTransfer transfer(userAgent.c_str());
  transfer.url = url;
  transfer.form = form;
  transfer.output = output;
  transfer.progress = progress;
  const int result = transfer.Execute();
  if (status != nullptr) *status = transfer.status;
  return result;
}
