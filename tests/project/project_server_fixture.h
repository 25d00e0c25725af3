// A project server on the loopback interface for the project tests: files
// by their server path, sent deflated as the client asks.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../net/form_test_server.h"
#include "foundation/qy_zlib_stream.h"
#include "net/net_connect_params.h"
#include "platform/plat_utf8.h"

// The path as the request form carries it ('/' encoded; the test paths use
// letters, digits and dots only otherwise).
inline std::string FormPath(const std::string& path) {
  std::string out;
  for (char c : path) out += c == '/' ? std::string("%2F") : std::string(1, c);
  return out;
}

// A project server on 127.0.0.1: files by their server path, sent deflated
// as the client asks; every request is kept.
class ProjectServer {
 public:
  ProjectServer()
      : server_([this](const FormRequest& request) {
          std::lock_guard<std::mutex> lock(mutex_);
          for (const auto& [path, bytes] : files_)
            if (request.body.find("FilePath=" + FormPath(path) + "&") != std::string::npos)
              return FormReply{200, Deflated(bytes)};
          return FormReply{404, ""};
        }) {}
  void Put(const std::string& path, std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = std::move(bytes);
  }
  NetConnectParams* Params(const std::string& path, const char16_t* user) const {
    auto* params = new NetConnectParams();
    params->Url = server_.Url("/dir/project.orv");
    params->HttpOrgPath = plat::FromUtf8(path);
    params->UserName = user;
    params->Password = u"pw-" + std::u16string(user);
    return params;
  }
  std::vector<FormRequest> Requests() { return server_.Requests(); }

 private:
  static std::string Deflated(const std::vector<uint8_t>& plain) {
    std::string packed(plain.size() + 1024, '\0');
    int status = 0;
    packed.resize(static_cast<size_t>(QyDeflateBuffer(plain.data(), static_cast<int64_t>(plain.size()), packed.data(),
                                                      static_cast<int64_t>(packed.size()), nullptr, &status)));
    return packed;
  }
  std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> files_;
  FormTestServer server_;
};
