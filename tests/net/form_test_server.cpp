/*
 * Answers HTTP requests on a loopback port, over TLS when given a certificate, so that client code
 * can be tested against scripted replies. One thread accepts connections and starts a worker for
 * each; the worker reads a single request, stores it, asks the handler for a reply, sends it and
 * closes. Connections and stored requests are shared between threads under one mutex. The
 * destructor wakes and joins all threads before it frees the TLS context. The two functions at the
 * end call the openssl tool to make certificates for the TLS case.
 */
#include "form_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <strings.h>

#include "../support/loopback_listener.h"
#include "platform/plat_utf8.h"

namespace {

// Gives Serve one way to read and write with or without TLS; a null ssl means the plain socket. It
// owns neither handle, so Serve releases both.
struct Channel {
  int fd;
  SSL* ssl;
  // Zero for a closed connection and a negative value for an error hold for both branches, so
  // callers stop on anything not above zero.
  long Read(char* buffer, int size) { return ssl ? SSL_read(ssl, buffer, size) : ::recv(fd, buffer, size, 0); }
  // One call may take just part of the bytes, so it repeats from where the last one stopped.
  bool Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const long put = ssl ? SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                           : ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) return false;
      sent += static_cast<std::size_t>(put);
    }
    return true;
  }
};

}  // namespace

// The search starts behind the first line break, which skips the request line. Names are compared
// without case, and the colon check keeps "Content" from matching "Content-Length". A missing
// header gives an empty string.
std::string FormRequest::Header(const std::string& name) const {
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    if (strncasecmp(head.c_str() + at, name.c_str(), name.size()) == 0 && head[at + name.size()] == ':') {
      const std::size_t start = head.find_first_not_of(' ', at + name.size() + 1);
      return head.substr(start, head.find("\r\n", start) - start);
    }
  }
  return std::string();
}

FormTestServer::FormTestServer(Handler handler, const std::string& certFile, const std::string& keyFile)
    : handler_(std::move(handler)) {
  if (!certFile.empty()) {
    // SSL_write goes through write(2): a client that hangs up in the middle of a long answer
    // would otherwise end the whole test process with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(context, certFile.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM);
    tls_ = context;
  }
  // The port is known before the thread starts, so Url can be used as soon as the constructor
  // returns.
  listener_ = OpenLoopbackListener(&port_);
  thread_ = std::thread([this] { Loop(); });
}

FormTestServer::~FormTestServer() {
  // The flag is set before the listener is shut down, so the woken accept loop ends. Joining that
  // thread first means no worker can be added while the others are stopped.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  // Joined without the mutex, since a worker may still need it to store its request.
  for (std::thread& worker : workers_) worker.join();
  ::close(listener_);
  if (tls_ != nullptr) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

std::u16string FormTestServer::Url(const std::string& path) const {
  return plat::FromUtf8((tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path);
}

std::vector<FormRequest> FormTestServer::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

int FormTestServer::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(requests_.size());
}

void FormTestServer::Loop() {
  while (!stopping_) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    open_.push_back(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void FormTestServer::Serve(int fd) {
  SSL* ssl = nullptr;
  if (tls_ != nullptr) {
    ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) <= 0) {
      SSL_free(ssl);
      ::close(fd);
      return;
    }
  }
  Channel channel{fd, ssl};
  std::string data;
  char buffer[16384];
  std::size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    const long got = channel.Read(buffer, sizeof buffer);
    if (got <= 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  if (headEnd != std::string::npos) {
    FormRequest request;
    // Keeps the line break of the last header, which Header uses to find the end of a value.
    request.head = data.substr(0, headEnd + 2);
    request.method = request.head.substr(0, request.head.find(' '));
    const std::size_t start = request.head.find(' ') + 1;
    request.path = request.head.substr(start, request.head.find(' ', start) - start);
    // Without the header the text is empty and converts to 0, so no further body is awaited.
    const std::size_t declared = static_cast<std::size_t>(std::atoll(request.Header("Content-Length").c_str()));
    request.body = data.substr(headEnd + 4);
    while (request.body.size() < declared) {
      const long got = channel.Read(buffer, sizeof buffer);
      if (got <= 0) break;
      request.body.append(buffer, static_cast<std::size_t>(got));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Stored before the handler runs, so a client that has its reply will find the request
      // counted.
      requests_.push_back(request);
    }
    const FormReply reply = handler_(request);
    if (reply.hang) {
      // Sends nothing and holds the connection until the client leaves or the destructor shuts the
      // socket down.
      while (!stopping_ && channel.Read(buffer, sizeof buffer) > 0) {
      }
    } else {
      std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\n" + reply.headers;
      if (reply.sendLength)
        response += "Content-Length: " + std::to_string(reply.body.size() + reply.claimExtra) + "\r\n";
      response += "Connection: close\r\n\r\n" + reply.body;
      channel.Send(response);
    }
  }
  if (ssl != nullptr) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  ::close(fd);
}

// The address is also a subjectAltName because clients check that against the host in Url. The
// paths are set even when openssl fails and false is returned.
bool MakeSelfSignedCertificate(const std::string& folder, std::string* certFile, std::string* keyFile) {
  *certFile = folder + "/server.pem";
  *keyFile = folder + "/server.key";
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                              "-addext subjectAltName=IP:127.0.0.1 -keyout '" + *keyFile + "' -out '" +
                              *certFile + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Makes a test CA, then a key and request for the server, and signs the request with the CA. The
// alternative name goes in through an extension file at signing. The steps are chained with &&, so
// the first failure ends them and gives false.
bool MakeCaSignedCertificate(const std::string& folder, std::string* caFile, std::string* certFile,
                             std::string* keyFile) {
  *caFile = folder + "/test-ca.pem";
  *certFile = folder + "/signed.pem";
  *keyFile = folder + "/signed.key";
  const std::string ca = "'" + *caFile + "'", caKey = "'" + folder + "/test-ca.key'";
  const std::string request = "'" + folder + "/signed.csr'", extensions = "'" + folder + "/signed.ext'";
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Velunor-Test-CA -keyout " + caKey + " -out " + ca +
      " && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout '" + *keyFile + "' -out " + request +
      " && printf 'subjectAltName=IP:127.0.0.1\\n' > " + extensions + " && openssl x509 -req -in " + request +
      " -CA " + ca + " -CAkey " + caKey + " -CAcreateserial -days 2 -extfile " + extensions + " -out '" + *certFile +
      "'";
  return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}
