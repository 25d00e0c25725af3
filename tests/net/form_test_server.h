// An HTTP/1.1 server on 127.0.0.1 for the form-client tests, plain or TLS
// (OpenSSL, with a certificate and key the test makes): each connection
// carries one request, whose head and body (by Content-Length) go to the
// handler; the reply can announce a longer body than it sends, leave out its
// length, or never come (until the server stops).
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FormRequest {
  std::string method, path, head, body;
  std::string Header(const std::string& name) const;  // "" when absent
};

struct FormReply {
  FormReply(int code = 200, std::string bytes = std::string()) : status(code), body(std::move(bytes)) {}
  int status = 200;
  std::string body;
  std::string headers;      // extra lines, each ending with "\r\n"
  bool sendLength = true;   // false: no Content-Length, the close ends the body
  std::size_t claimExtra = 0;  // announce this many bytes more than are sent
  bool hang = false;        // send nothing until the server stops
};

class FormTestServer {
 public:
  using Handler = std::function<FormReply(const FormRequest&)>;
  // With a certificate and key (PEM files) the server speaks TLS.
  explicit FormTestServer(Handler handler, const std::string& certFile = "", const std::string& keyFile = "");
  ~FormTestServer();
  std::u16string Url(const std::string& path) const;
  std::vector<FormRequest> Requests();
  int Count();

 private:
  void Loop();
  void Serve(int fd);
  Handler handler_;
  void* tls_ = nullptr;  // SSL_CTX
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<FormRequest> requests_;
  std::vector<int> open_;
  std::thread thread_;
  std::vector<std::thread> workers_;
};

// Makes a self-signed certificate for 127.0.0.1 and its key in the folder
// with the openssl program; false when that fails.
bool MakeSelfSignedCertificate(const std::string& folder, std::string* certFile, std::string* keyFile);
// A test authority and a certificate for 127.0.0.1 that it signed.
bool MakeCaSignedCertificate(const std::string& folder, std::string* caFile, std::string* certFile,
                             std::string* keyFile);
