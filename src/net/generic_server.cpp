#include "net/generic_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "foundation/qy_trace.h"
#include "net/loopback_peer.h"
#include "platform/plat_utf8.h"

namespace {

constexpr std::size_t kReceiveBlock = 100000;
constexpr int kDefaultWaitMs = 30000;

std::u16string AddressText(std::uint32_t address) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 255, (address >> 16) & 255,
                (address >> 8) & 255, address & 255);
  return plat::FromUtf8(text);
}

}  // namespace

CGenericServer::CGenericServer() : allowedPeerUid(static_cast<long>(::geteuid())) {}

CGenericServer::~CGenericServer() { Stop(); }

bool CGenericServer::PeerAllowed(std::uint32_t address, int check) {
  if (check <= 0) return true;
  if (address == INADDR_LOOPBACK) return true;
  if (check >= 2) return false;
  return (address >> 24) == 10 || (address >> 20) == ((172u << 4) | 1u) || (address >> 16) == ((192u << 8) | 168u);
}

bool CGenericServer::Start() {
  if (listener_ >= 0) return true;
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) {
    Log(u"WSASocket(...) failure", u"AcceptThread", errno);
    return false;
  }
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(listenPort);
  address.sin_addr.s_addr = htonl(peerCheck >= 2 ? INADDR_LOOPBACK : INADDR_ANY);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    Log(u"bind(...) failure", u"AcceptThread", errno);
    ::close(listener_);
    listener_ = -1;
    return false;
  }
  if (::listen(listener_, SOMAXCONN) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    Log(u"listen(...) failure", u"AcceptThread", errno);
    ::close(listener_);
    listener_ = -1;
    return false;
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  stopping_ = false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void CGenericServer::Stop() {
  if (listener_ < 0) return;
  stopping_ = true;
  const char byte = 1;
  [[maybe_unused]] const ssize_t woke = ::write(wake_[1], &byte, 1);
  if (acceptThread_.joinable()) acceptThread_.join();
  {
    std::lock_guard<std::mutex> lock(clientsLock_);
    for (auto& client : clients_)
      if (!client->done) ::shutdown(client->fd, SHUT_RDWR);
  }
  for (auto& client : clients_)
    if (client->thread.joinable()) client->thread.join();
  clients_.clear();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
  listener_ = -1;
}

void CGenericServer::ReapFinished() {
  std::lock_guard<std::mutex> lock(clientsLock_);
  for (auto it = clients_.begin(); it != clients_.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      it = clients_.erase(it);
    } else {
      ++it;
    }
  }
}

void CGenericServer::AcceptLoop() {
  while (!stopping_) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(waits, 2, 1000) < 0) {
      if (errno == EINTR) continue;
      Log(u"WaitForMultipleObjects(...) failure", u"AcceptThread", errno);
      return;
    }
    ReapFinished();
    if (stopping_ || (waits[1].revents & POLLIN) != 0) return;
    if ((waits[0].revents & POLLIN) == 0) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      Log(u"WSAAccept(...) failure", u"AcceptThread", errno);
      continue;
    }
    const std::uint32_t address = ntohl(peer.sin_addr.s_addr);
    const std::u16string text = AddressText(address);
    if (!PeerAllowed(address, peerCheck)) {
      Log(peerCheck >= 2 ? u"localhost以外からの要求拒絶" : u"ローカルIPでないアドレスからの要求拒絶", text, 0);
      ::close(fd);
      continue;
    }
    // A peer on this machine is known by its user: another user's program
    // does not reach the served data even when it has learnt the login.
    if (allowedPeerUid >= 0 && (address >> 24) == 127) {
      uid_t owner = 0;
      if (!LoopbackPeerUid(fd, &owner) || static_cast<long>(owner) != allowedPeerUid) {
        Log(u"別のユーザーからの要求拒絶", text, static_cast<int>(owner));
        ::close(fd);
        continue;
      }
    }
    // Connections that have not shown their login are capped apart from
    // those served, so that they never keep a served one out.
    if (unknown_.fetch_add(1) >= maxUnknownClients) {
      --unknown_;
      Log(u"ログイン前の接続数の上限を超えた要求拒絶", text, maxUnknownClients);
      ::close(fd);
      continue;
    }
    OnAddClient(text, ntohs(peer.sin_port));
    ++clientCount;
    std::lock_guard<std::mutex> lock(clientsLock_);
    auto client = std::make_unique<Client>();
    client->fd = fd;
    Client* record = client.get();
    clients_.push_back(std::move(client));
    record->thread = std::thread([this, record, fd, text] {
      ServeClient(fd, text);
      record->done = true;
    });
  }
}

void CGenericServer::ServeClient(int fd, std::u16string peer) {
  using Clock = std::chrono::steady_clock;
  std::string request;
  // What this connection holds in memory: the room its request has taken
  // (its capacity, not only the bytes in it) and the reply it is sending.
  std::int64_t held = 0;
  const auto hold = [&](std::int64_t bytes) {
    if (bytes <= 0) return true;
    if (heldBytes.fetch_add(bytes) + bytes > maxHeldBytes) {
      heldBytes -= bytes;
      return false;
    }
    held += bytes;
    return true;
  };
  const auto release = [&] {
    heldBytes -= held;
    held = 0;
  };
  std::vector<char> block(kReceiveBlock);
  const int waitMs = clientTimeoutMs > 0 ? clientTimeoutMs : kDefaultWaitMs;
  const int loginMs = std::min(loginTimeoutMs > 0 ? loginTimeoutMs : waitMs, waitMs);
  // The whole request must come within the wait: the deadline is set once
  // for each request, so that a peer sending a byte now and then cannot keep
  // the connection and what it holds. The login must come sooner.
  const Clock::time_point accepted = Clock::now();
  Clock::time_point deadline = accepted + std::chrono::milliseconds(waitMs);
  const Clock::time_point loginDeadline = accepted + std::chrono::milliseconds(loginMs);
  // Whether the login has been shown, and whether the connection then had a
  // place among the served ones (else it gets the busy reply).
  bool known = false, placed = false;
  const auto knownNow = [&] {
    if (known) return;
    known = true;
    --unknown_;
    if (served_.fetch_add(1) < maxClients) {
      placed = true;
    } else {
      --served_;
      Log(u"接続数の上限を超えた要求に混雑の応答", peer, maxClients);
    }
  };
  while (!stopping_) {
    const Clock::time_point until = known ? deadline : std::min(deadline, loginDeadline);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) {
      if (!known) Log(u"ログインが届かないため切断", peer, loginMs);
      break;
    }
    pollfd waits[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int ready = ::poll(waits, 2, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;  // the deadline is looked at above
    if (ready < 0 || (waits[1].revents & POLLIN) != 0) break;  // failure or stop
    const ssize_t got = ::recv(fd, block.data(), block.size(), 0);
    if (got <= 0) break;
    receivedBytes += got;
    // The room the request will take once the block is in: a string grows
    // by doubling, so its capacity is what memory it holds.
    const std::size_t needed = request.size() + static_cast<std::size_t>(got);
    const std::size_t room = needed > request.capacity() ? std::max(needed, 2 * request.capacity()) : request.capacity();
    if (!hold(static_cast<std::int64_t>(room - request.capacity()))) {
      Log(u"受信中のデータが上限を超えたため切断", peer, static_cast<int>(got));
      break;
    }
    request.reserve(room);
    request.append(block.data(), static_cast<std::size_t>(got));
    if (!known) {
      const int shown = LoginShown(request);
      if (shown < 0) break;
      if (shown == 0) continue;
      knownNow();
    }
    // A request that says how long it is gets that room at once, counted.
    const std::size_t expected = ExpectedRequestBytes(request);
    if (expected > request.capacity()) {
      if (!hold(static_cast<std::int64_t>(expected - request.capacity()))) {
        Log(u"受信中のデータが上限を超えたため切断", peer, static_cast<int>(got));
        break;
      }
      request.reserve(expected);
    }
    const int complete = binaryMode ? IsCompleteBinary(request) : IsCompleteText(request);
    if (!complete) continue;
    std::string reply;
    int keepAlive = 0;
    int processed = 0;
    if (!placed) {
      reply = BusyReply();
      processed = reply.empty() ? 0 : 1;
    } else {
      // One request is processed at a time, so that the replies being made
      // are never more than one beside those that the cap counts.
      std::lock_guard<std::mutex> one(processLock_);
      processed = binaryMode ? ProcessBinary(request, reply, keepAlive, peer)
                             : ProcessText(request, reply, keepAlive, peer);
    }
    if (!processed) break;
    // The request is done with; the reply is held until it is sent.
    std::string().swap(request);
    release();
    if (!hold(static_cast<std::int64_t>(reply.capacity()))) {
      Log(u"送信するデータが上限を超えたため切断", peer, static_cast<int>(std::min<std::size_t>(reply.size(), 0x7FFFFFFF)));
      break;
    }
    // The peer must take the reply within the wait as well.
    const bool delivered = SendWithin(fd, reply, Clock::now() + std::chrono::milliseconds(waitMs), peer);
    std::string().swap(reply);
    release();
    if (!delivered || !keepAlive || !placed) break;
    deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  }
  release();
  if (!known) --unknown_;
  if (placed) --served_;
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

bool CGenericServer::SendWithin(int fd, const std::string& reply, std::chrono::steady_clock::time_point deadline,
                                const std::u16string& peer) {
  std::size_t sent = 0;
  bool delivered = true;
  while (sent < reply.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || stopping_) {
      Log(u"応答が受け取られないため切断", peer, static_cast<int>(std::min<std::size_t>(sent, 0x7FFFFFFF)));
      delivered = false;
      break;
    }
    pollfd waits[2] = {{fd, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
    const int ready = ::poll(waits, 2, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline is looked at above
    if ((waits[1].revents & POLLIN) != 0) {
      delivered = false;
      break;
    }
    const ssize_t put = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (put <= 0) {
      Log(u"WSASend(...) failure", u"ClientThread, Primary Send", errno);
      delivered = false;
      break;
    }
    sent += static_cast<std::size_t>(put);
  }
  OnSent(static_cast<std::int64_t>(sent));
  sentBytes += static_cast<std::int64_t>(sent);
  return delivered;
}

int CGenericServer::OnAddClient(const std::u16string&, int) { return 0; }
int CGenericServer::OnSent(std::int64_t) { return 0; }
int CGenericServer::IsCompleteBinary(const std::string&) { return 1; }
std::size_t CGenericServer::ExpectedRequestBytes(const std::string&) { return 0; }
int CGenericServer::IsCompleteText(const std::string&) { return 1; }
int CGenericServer::LoginShown(const std::string&) { return 1; }
std::string CGenericServer::BusyReply() { return std::string(); }
int CGenericServer::ProcessBinary(const std::string&, std::string&, int&, const std::u16string&) { return 0; }
int CGenericServer::ProcessText(const std::string&, std::string&, int&, const std::u16string&) { return 0; }

void CGenericServer::Log(const std::u16string& message, const std::u16string& context, int code) {
  if (message.empty()) return;
  std::lock_guard<std::mutex> lock(logLock_);
  QyTrace(u"%s %s [%d]", message.c_str(), context.c_str(), code);
}
