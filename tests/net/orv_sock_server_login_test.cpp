// The layer server's login and limits over real loopback connections: no
// request without the server's token is answered, a peer of another user is
// refused at its accept, the connections and the bytes they hold are capped
// (one more served connection is answered busy), a request must come whole
// within the time-out however slowly its bytes trickle in, a connection
// without its login is closed at the login time-out and keeps no one out, an
// answer not taken ends within the time-out, and the inputs kept by the request parser's fuzzer replay
// cleanly.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/peak_memory.h"
#include "../support/replay_cases.h"
#include "layer_server_request_target.h"
#include "net/loopback_peer.h"
#include "net/orv_sock_server.h"

namespace {

void Put32(std::string& m, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) m[at + i] = static_cast<char>(v >> (8 * i));
}

// A NOP of the given total length carrying the token.
std::string Nop(const std::string& token, std::uint32_t total = kSockHeadSize) {
  std::string m(total, '\0');
  Put32(m, 0, kSockHeadSize);
  Put32(m, 4, total);
  m.replace(kSockTokenAt, token.size(), token);
  return m;
}

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (put <= 0) return false;
    sent += static_cast<std::size_t>(put);
  }
  return true;
}

// Everything the server sends until it closes (or 5 s pass).
std::string ReadToEnd(int fd) {
  std::string reply;
  char block[4096];
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 5000) <= 0) break;
    const ssize_t got = ::recv(fd, block, sizeof block, 0);
    if (got <= 0) break;
    reply.append(block, static_cast<std::size_t>(got));
  }
  return reply;
}

// One exchange on a fresh connection: the bytes the server answered.
std::string Exchange(int port, const std::string& request) {
  const int fd = Connect(port);
  if (fd < 0) return "(no connection)";
  SendAll(fd, request);
  std::string reply = ReadToEnd(fd);
  ::close(fd);
  return reply;
}

// Whether the server has closed the connection (waits up to 5 s for it).
bool ClosedByServer(int fd) {
  pollfd wait{fd, POLLIN, 0};
  if (::poll(&wait, 1, 5000) <= 0) return false;
  char byte;
  return ::recv(fd, &byte, 1, 0) <= 0;
}

struct LoginServer {
  OrvSockServer server;
  explicit LoginServer(int timeoutMs = 5000) {
    server.clientTimeoutMs = timeoutMs;
    EXPECT_TRUE(server.Start());
  }
};

}  // namespace

TEST(OrvSockServerLogin, NoRequestWithoutTheTokenIsAnswered) {
  LoginServer f;
  const std::string token = f.server.AccessToken();
  ASSERT_EQ(token.size(), kSockTokenSize);
  for (char c : token) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << token;
  // Each server makes its own.
  OrvSockServer other;
  EXPECT_NE(other.AccessToken(), token);

  std::string oneOff = token;
  oneOff[kSockTokenSize - 1] = oneOff[kSockTokenSize - 1] == '0' ? '1' : '0';
  struct Case {
    const char* name;
    std::string request;
  };
  std::string getInfo = Nop("");
  Put32(getInfo, 8, kSockGetInfo);
  const std::vector<Case> refused = {
      {"no token", Nop("")},
      {"last character wrong", Nop(oneOff)},
      {"upper case", Nop([&] {
         std::string upper = token;
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return upper;
       }())},
      {"token one byte later", [&] {
         std::string m = Nop("");
         m.replace(kSockTokenAt + 1, token.size() - 1, token.substr(0, token.size() - 1));
         return m;
       }()},
      {"token in client text 1", [&] {
         std::string m = Nop("");
         m.replace(144, token.size(), token);
         return m;
       }()},
      {"GETINFO without token", getInfo},
  };
  for (const Case& c : refused) EXPECT_EQ(Exchange(f.server.port(), c.request).size(), 0u) << c.name;
  // The same requests with the token are answered.
  const std::string answer = Exchange(f.server.port(), Nop(token));
  EXPECT_EQ(answer.size(), kSockHeadSize);
  getInfo.replace(kSockTokenAt, token.size(), token);
  EXPECT_GT(Exchange(f.server.port(), getInfo).size(), kSockHeadSize);
}

TEST(OrvSockServerLogin, AWrongTokenClosesBeforeTheMessageIsHeld) {
  LoginServer f;
  // A head that announces 64 MB: with a wrong token the server closes as
  // soon as the first 128 bytes show it, whatever else follows.
  const int fd = Connect(f.server.port());
  ASSERT_GE(fd, 0);
  std::string head = Nop("", kSockHeadSize);
  Put32(head, 4, kSockMessageLimit);
  ASSERT_TRUE(SendAll(fd, head));
  EXPECT_TRUE(ClosedByServer(fd));
  const std::string block(1 << 20, 'x');
  std::int64_t pushed = 0;
  while (pushed < (64 << 20) && SendAll(fd, block)) pushed += static_cast<std::int64_t>(block.size());
  ::close(fd);
  // What the server took in before closing: the head alone.
  EXPECT_LE(f.server.receivedBytes.load(), static_cast<std::int64_t>(kSockHeadSize));
  EXPECT_EQ(f.server.heldBytes.load(), 0);
}

TEST(OrvSockServerLogin, PeerOfAnotherUserIsRefused) {
  LoginServer f;
  // Our own connection is known as ours.
  {
    int listenerPort = 0;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    listenerPort = ntohs(address.sin_port);
    const int client = Connect(listenerPort);
    const int accepted = ::accept(listener, nullptr, nullptr);
    uid_t owner = 12345;
    EXPECT_TRUE(LoopbackPeerUid(accepted, &owner));
    EXPECT_EQ(owner, ::geteuid());
    ::close(client);
    ::close(accepted);
    ::close(listener);
  }
  // A server that allows another user only refuses us, with the token.
  f.server.Stop();
  f.server.allowedPeerUid = static_cast<long>(::geteuid()) + 1;
  ASSERT_TRUE(f.server.Start());
  EXPECT_EQ(Exchange(f.server.port(), Nop(f.server.AccessToken())).size(), 0u);
  f.server.Stop();
  f.server.allowedPeerUid = static_cast<long>(::geteuid());
  ASSERT_TRUE(f.server.Start());
  EXPECT_EQ(Exchange(f.server.port(), Nop(f.server.AccessToken())).size(), kSockHeadSize);
}

TEST(OrvSockServerLogin, RealSecondUserIsRefusedEvenWithTheToken) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root to switch to (setuid); this run is not root";
  LoginServer f;
  const std::string request = Nop(f.server.AccessToken());
  const int port = f.server.port();
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // nobody: another user who somehow learnt the token.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
    const std::string reply = Exchange(port, request);
    const char answered = reply.empty() ? '0' : '1';
    [[maybe_unused]] const ssize_t put = ::write(pipeFds[1], &answered, 1);
    _exit(0);
  }
  ::close(pipeFds[1]);
  char answered = '?';
  EXPECT_EQ(::read(pipeFds[0], &answered, 1), 1);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(answered, '0') << "a request of user 65534 was answered";
  // The server's own user is still served.
  EXPECT_EQ(Exchange(port, request).size(), kSockHeadSize);
}

TEST(OrvSockServerLogin, ConnectionsAtOnceAreCapped) {
  LoginServer f;
  f.server.Stop();
  f.server.maxClients = 3;
  ASSERT_TRUE(f.server.Start());
  const std::string token = f.server.AccessToken();
  // Three connections show their login and hold half a head each; the
  // fourth is answered busy, the empty head, and closed.
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(Connect(f.server.port()));
    ASSERT_TRUE(SendAll(held.back(), Nop(token).substr(0, 300)));
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (f.server.ServedClients() != 3 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_EQ(f.server.ServedClients(), 3);
  const int fourth = Connect(f.server.port());
  ASSERT_GE(fourth, 0);
  std::string getInfo = Nop(token);
  Put32(getInfo, 8, kSockGetInfo);
  SendAll(fourth, getInfo);
  EXPECT_EQ(ReadToEnd(fourth), Nop("")) << "a fourth connection was not answered busy";
  ::close(fourth);
  // The held ones finish their requests and are answered.
  for (int fd : held) {
    ASSERT_TRUE(SendAll(fd, Nop(token).substr(300)));
    EXPECT_EQ(ReadToEnd(fd).size(), kSockHeadSize);
    ::close(fd);
  }
  // Once they are gone a new connection is served again (their threads end
  // a moment after the replies).
  std::string again;
  for (int attempt = 0; attempt < 200 && again.empty(); ++attempt) again = Exchange(f.server.port(), Nop(token));
  EXPECT_EQ(again.size(), kSockHeadSize);
}

TEST(OrvSockServerLogin, BytesHeldByAllConnectionsAreCapped) {
  LoginServer f;
  f.server.Stop();
  f.server.maxHeldBytes = 1 << 20;
  ASSERT_TRUE(f.server.Start());
  const std::string token = f.server.AccessToken();
  // Two messages of 900 KB each; 700 KB of the first are held, and the
  // second's 700 KB would go beyond 1 MB.
  const std::uint32_t total = 900 << 10;
  const std::string message = Nop(token, total);
  const std::size_t part = 700 << 10;
  const int first = Connect(f.server.port());
  ASSERT_TRUE(SendAll(first, message.substr(0, part)));
  std::int64_t peak = 0;
  while (f.server.heldBytes.load() < static_cast<std::int64_t>(part)) std::this_thread::yield();
  const int second = Connect(f.server.port());
  SendAll(second, message.substr(0, part));
  EXPECT_TRUE(ClosedByServer(second)) << "the second connection went beyond the cap";
  peak = f.server.heldBytes.load();
  EXPECT_LE(peak, f.server.maxHeldBytes);
  ::close(second);
  // The first completes and is answered.
  ASSERT_TRUE(SendAll(first, message.substr(part)));
  EXPECT_EQ(ReadToEnd(first).size(), kSockHeadSize);
  ::close(first);
  std::printf("held at most %lld of %lld bytes while a second peer pushed %zu\n", static_cast<long long>(peak),
              static_cast<long long>(f.server.maxHeldBytes), part);
}

// The cap bounds the process, not only a count: sixteen token-holding
// connections each push all but the last byte of an 8 MB request; the
// server takes the room of a request once its head says how long it is and
// closes every connection whose room would pass the cap, so that the
// resident memory it gains (the kernel's high-water mark) stays within the
// cap and a little work space, where strings grown by doubling held up to
// twice what was counted.
TEST(OrvSockServerLogin, SixteenFullConnectionsKeepTheProcessWithinTheCap) {
  LoginServer f;
  f.server.Stop();
  f.server.maxClients = 16;
  f.server.maxHeldBytes = std::int64_t{32} << 20;
  ASSERT_TRUE(f.server.Start());
  const std::uint32_t total = 8u << 20;
  const std::string message = Nop(f.server.AccessToken(), total + 1);
  const std::string allButLast = message.substr(0, total);
  std::vector<int> connections;
  PeakMemory peak;
  std::int64_t mostHeld = 0;
  for (int i = 0; i < 16; ++i) {
    const int fd = Connect(f.server.port());
    ASSERT_GE(fd, 0);
    connections.push_back(fd);
    SendAll(fd, allButLast);  // fails once the server has closed it
    mostHeld = std::max(mostHeld, f.server.heldBytes.load());
  }
  const std::int64_t gained = peak.Above();
  EXPECT_GT(mostHeld, 0) << "no request was held at all";
  EXPECT_LE(mostHeld, f.server.maxHeldBytes);
  if (peak.Valid()) EXPECT_LE(gained, f.server.maxHeldBytes + (std::int64_t{8} << 20));
  for (int fd : connections) ::close(fd);
  std::printf("16 connections of 8 MB: at most %lld bytes held, resident memory up by %lld KB (cap %lld KB)\n",
              static_cast<long long>(mostHeld), static_cast<long long>(gained / 1024),
              static_cast<long long>(f.server.maxHeldBytes / 1024));
}

TEST(OrvSockServerLogin, ARequestMustComeWholeWithinTheTimeOut) {
  // One byte every 50 ms: a wait that started again with every byte would
  // keep the connection for the 33 s the head takes; the deadline of 300 ms
  // for the whole request ends it after a few bytes.
  LoginServer f(300);
  const std::string request = Nop(f.server.AccessToken());
  const int fd = Connect(f.server.port());
  ASSERT_GE(fd, 0);
  std::size_t sent = 0;
  bool closed = false;
  while (sent < 60 && !closed) {
    if (::send(fd, request.data() + sent, 1, MSG_NOSIGNAL) != 1) break;
    ++sent;
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 50) > 0) {
      char byte;
      closed = ::recv(fd, &byte, 1, 0) <= 0;
    }
  }
  ::close(fd);
  EXPECT_TRUE(closed) << "still open after " << sent << " bytes";
  EXPECT_LT(sent, 60u);
  std::printf("closed after %zu bytes sent one every 50 ms\n", sent);
}

// Milliseconds from the request's first byte sent to its answer's last byte.
long long AnswerMs(int port, const std::string& request, std::string* answer) {
  const auto start = std::chrono::steady_clock::now();
  *answer = Exchange(port, request);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Sixteen connections that will never finish: eight silent, eight that
// stop partway through their head before its login is whole, with a login time-out of 300 ms and a request
// time-out of 10 s. None has a place among the served ones until its login
// shows, and none blocks another; a program with the login is answered at
// once, each time, and the ones that never showed a login are closed.
TEST(OrvSockServerLogin, SilentAndStalledConnectionsKeepNoOneOut) {
  LoginServer f(10000);
  f.server.Stop();
  f.server.loginTimeoutMs = 300;
  ASSERT_TRUE(f.server.Start());
  const std::string token = f.server.AccessToken();
  std::string getInfo = Nop(token);
  Put32(getInfo, 8, kSockGetInfo);
  const std::size_t stallAt[] = {0, 4, 50, 100, 110, 127, 0, 64};
  std::vector<int> bad;
  for (int i = 0; i < 16; ++i) {
    const int fd = Connect(f.server.port());
    ASSERT_GE(fd, 0);
    if (i >= 8) {
      ASSERT_TRUE(SendAll(fd, Nop(token).substr(0, stallAt[i - 8] == 0 ? 1 : stallAt[i - 8])));
    }
    bad.push_back(fd);
  }
  for (int round = 0; round < 3; ++round) {
    std::string answer;
    const long long ms = AnswerMs(f.server.port(), getInfo, &answer);
    EXPECT_GT(answer.size(), kSockHeadSize) << "round " << round;
    EXPECT_LT(ms, 1000) << "round " << round;
    std::printf("round %d beside 16 unfinished connections: answered in %lld ms\n", round, ms);
  }
  // The login time-out closes every one of them.
  for (int fd : bad) {
    EXPECT_TRUE(ClosedByServer(fd));
    ::close(fd);
  }
}

// Connections that have the login but stop reading their answer keep their
// places only until the time-out for taking it: beyond maxClients the next
// request is answered busy at once, and once the time-out has closed them a
// request is served again.
TEST(OrvSockServerLogin, AnAnswerNotTakenEndsWithinTheTimeOut) {
  LoginServer f(400);
  f.server.Stop();
  f.server.maxClients = 4;
  ASSERT_TRUE(f.server.Start());
  const std::string token = f.server.AccessToken();
  // GETINFO answers the served names; one name of 2,000,000 characters
  // makes an answer of 4 MB that a peer with a tiny receive buffer, not
  // reading, leaves hanging in the server's send.
  std::string getInfo = Nop(token);
  Put32(getInfo, 8, kSockGetInfo);
  f.server.AddLayer(std::u16string(2000000, u'L'), u"/nowhere");
  std::vector<int> stalled;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(f.server.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(SendAll(fd, getInfo));
    stalled.push_back(fd);
  }
  const auto waitServed = [&](int count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (f.server.ServedClients() != count && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return f.server.ServedClients() == count;
  };
  ASSERT_TRUE(waitServed(4));
  std::string answer;
  const long long busyMs = AnswerMs(f.server.port(), getInfo, &answer);
  EXPECT_EQ(answer, Nop("")) << "beyond maxClients the answer is not the busy head";
  EXPECT_LT(busyMs, 1000);
  // The time-out for taking the answer frees their places; a request is
  // then served in full.
  EXPECT_TRUE(waitServed(0)) << "the peers that do not read kept their places";
  std::string served;
  AnswerMs(f.server.port(), getInfo, &served);
  EXPECT_GT(served.size(), 4000000u);
  for (int fd : stalled) ::close(fd);
  std::printf("busy answer in %lld ms beside 4 peers not reading their answers\n", busyMs);
}

// Inputs the layer server's fuzzer keeps go through the framing and the
// commands without a fault (the sanitizer build shows any).
TEST(LayerServerFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "layer_server_cases";
  const int files =
      ReplayCases(folder, [](const uint8_t* data, size_t size) { net_test::RunLayerServerRequest(data, size); });
  EXPECT_GE(files, 10);
}
