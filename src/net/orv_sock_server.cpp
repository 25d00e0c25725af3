/*
 * Answers the layer protocol: the base server asks whether enough bytes have come and whether the
 * login was shown, then hands the message to ProcessBinary, which checks the head again and passes
 * it to ExecuteCommand. There the command picks a served layer, works on it through OrvSockLayer
 * and fills a Reply. A result of 1 means a reply was made, 0 that there is none. The layer list is
 * shared by all requests and guarded by layersLock_, which is held for the whole of a layer
 * command and released before the windows are notified.
 */
#include "net/orv_sock_server.h"

#include <cstring>
#include <ctime>

#include "net/net_bytes.h"
#include "platform/plat_crypto.h"
#include "platform/plat_utf8.h"

namespace {

constexpr std::size_t kClientText1 = 144;
constexpr std::size_t kClientText2 = 400;
constexpr std::size_t kClientTextChars = 128;
constexpr std::int32_t kInfoMark = 700;

// Reads a little-endian number without a range check; the caller must know that four bytes exist
// at the offset. For offsets in the head, ProcessBinary's size test guarantees it.
std::uint32_t U32(const std::string& m, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(m[at + i]);
  return v;
}
std::int32_t I32(const std::string& m, std::size_t at) { return static_cast<std::int32_t>(U32(m, at)); }
double F64(const std::string& m, std::size_t at) {
  double v;
  // Copied bytewise because the doubles of a record need not be aligned: a record at 656 has its x
  // at 668, which is no multiple of 8.
  std::memcpy(&v, m.data() + at, sizeof v);
  return v;
}
void Put32(std::string& m, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) m[at + i] = static_cast<char>(v >> (8 * i));
}

// A zero-terminated UTF-16 text at an offset, or false when it leaves the message.
bool TextAt(const std::string& m, std::size_t at, std::size_t limit, std::u16string& out) {
  // The limit must not exceed the message size. When no zero unit is found the result is false,
  // but the units read so far stay in out, which LogLine makes use of.
  out.clear();
  for (std::size_t i = at; i + 1 < limit; i += 2) {
    const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(m[i]) | (static_cast<unsigned char>(m[i + 1]) << 8));
    if (c == 0) return true;
    out.push_back(c);
  }
  return false;
}

// The reply: an empty head, result and numbers, and data block 0.
struct Reply {
  std::string head = std::string(kSockHeadSize, '\0');
  std::string data;
  Reply() { Put32(head, 0, kSockHeadSize); }
  // Shares offset 16 with the block offset that Data writes, so a reply carries either a result or
  // a data block; setting both would spoil the first one set.
  void Result(std::int32_t value) { Put32(head, 16, static_cast<std::uint32_t>(value)); }
  // The reply's numbers: the first at offset 24, the sixth at 44, after block 0.
  void Number(int index, std::int32_t value) { Put32(head, 24 + 4 * static_cast<std::size_t>(index), static_cast<std::uint32_t>(value)); }
  void Data(std::string bytes) {
    data = std::move(bytes);
    // The block directly follows the head, so its offset is the head's size; its byte count goes
    // to offset 20.
    Put32(head, 16, kSockHeadSize);
    Put32(head, 20, static_cast<std::uint32_t>(data.size()));
  }
  std::string Finish() {
    // The total is known only now, after any Data call: a reply without a block gets 656, one with
    // a 10-byte block 666.
    Put32(head, 4, static_cast<std::uint32_t>(head.size() + data.size()));
    return head + data;
  }
};

// The UTF-16LE bytes of a text with its terminating zero unit.
std::string Utf16Z(const std::u16string& text) {
  std::string bytes = QyUtf16LeBytes(text);
  bytes.append(2, '\0');
  return bytes;
}

// Widens byte by byte, so it suits plain ASCII such as numbers and time stamps and not UTF-8 text.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

OrvSockServer::OrvSockServer() {
  // Half the token's size, as each random byte becomes two hexadecimal characters: 16 bytes give
  // 32. If no random bytes come, token_ stays empty and HasToken refuses every message.
  std::uint8_t random[kSockTokenSize / 2];
  if (plat::FillRandom(random, sizeof random)) token_ = plat::HexText(random, sizeof random);
}

bool OrvSockServer::HasToken(const std::string& message) const {
  // The first test keeps an empty token from matching anything; the second makes sure bytes 96 to
  // 127 are there before they are read.
  if (token_.size() != kSockTokenSize || message.size() < kSockTokenAt + kSockTokenSize) return false;
  // Every byte is compared, so that the time taken tells nothing of where
  // a guess went wrong.
  unsigned char differs = 0;
  for (std::size_t i = 0; i < kSockTokenSize; ++i)
    differs |= static_cast<unsigned char>(message[kSockTokenAt + i] ^ token_[i]);
  return differs == 0;
}

OrvSockServer::~OrvSockServer() {
  // Must come first: the base class's destructor runs only after the layer list, the lock and the
  // callbacks of this class are gone.
  Stop();
  std::lock_guard<std::mutex> lock(layersLock_);
  layers_.clear();
}

int OrvSockServer::OnAddClient(const std::u16string&, int) { return 0; }
int OrvSockServer::OnSent(std::int64_t) { return 0; }

void OrvSockServer::AddLayer(const std::u16string& name, const std::u16string& path) {
  // The entry starts without an open layer; GETLAYERDATA opens it. A name may be added twice, and
  // a request by name then gets the later entry.
  std::lock_guard<std::mutex> lock(layersLock_);
  Served entry;
  entry.name = name;
  entry.path = path;
  layers_.push_back(std::move(entry));
}

void OrvSockServer::WithLayers(const std::function<void(std::vector<Served>&)>& use) {
  // The mutex is not recursive, so the callback must not call AddLayer or WithLayers again.
  // Pointers into the list must not be kept either, since a later AddLayer can move the entries.
  std::lock_guard<std::mutex> lock(layersLock_);
  use(layers_);
}

// Gives 1 when the message is to be processed and 0 to wait for more bytes. Malformed input also
// gives 1, because waiting could not mend it and ProcessBinary refuses it. With a stated length of
// 700, 656 bytes wait, 700 are processed, and 701 are handed over to be refused.
int OrvSockServer::IsCompleteBinary(const std::string& received) {
  if (received.empty()) return 1;
  if (received.size() < 4) return 0;
  if (U32(received, 0) != kSockHeadSize) return 1;  // processing closes the connection
  // A wrong login closes the connection before more of the message is held.
  if (received.size() >= kSockTokenAt + kSockTokenSize && !HasToken(received)) return 1;
  if (received.size() < 8) return 0;
  const std::uint32_t total = U32(received, 4);
  // A length above the limit or below what came is no request either.
  if (total > kSockMessageLimit || total < received.size()) return 1;
  return total == received.size() ? 1 : 0;
}

// Gives 1 for a shown token, -1 for a wrong one and 0 while undecided. Four bytes can already
// prove a wrong head; a right token needs 128.
int OrvSockServer::LoginShown(const std::string& received) {
  if (received.size() >= 4 && U32(received, 0) != kSockHeadSize) return -1;
  if (received.size() < kSockTokenAt + kSockTokenSize) return 0;
  return HasToken(received) ? 1 : -1;
}

std::string OrvSockServer::BusyReply() { return Reply().Finish(); }

std::size_t OrvSockServer::ExpectedRequestBytes(const std::string& received) {
  // Only a peer that has shown the token gets room before its bytes come.
  if (received.size() < kSockTokenAt + kSockTokenSize || U32(received, 0) != kSockHeadSize || !HasToken(received))
    return 0;
  const std::uint32_t total = U32(received, 4);
  return total <= kSockMessageLimit && total >= received.size() ? total : 0;
}

int OrvSockServer::ProcessBinary(const std::string& request, std::string& reply, int& keepAlive,
                                 const std::u16string&) {
  reply.clear();
  keepAlive = 0;
  // Everything behind this line reads fixed head offsets without testing the size again, so the
  // 656-byte minimum must hold here. The stated length must match exactly.
  if (request.size() < kSockHeadSize || U32(request, 0) != kSockHeadSize || U32(request, 4) != request.size() ||
      !HasToken(request))
    return 0;
  return ExecuteCommand(request, reply);
}

void OrvSockServer::LogLine(const std::string& request, const std::u16string& text) {
  if (!onLogLine) return;
  std::u16string one, two;
  // The two fields are 128 units each: 144 + 256 = 400, where the second starts, and 400 + 256 =
  // 656, the end of the head. A field filled without a zero unit is logged whole.
  TextAt(request, kClientText1, kClientText1 + 2 * kClientTextChars, one);
  TextAt(request, kClientText2, kClientText2 + 2 * kClientTextChars, two);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d/%d/%d %02d:%02d:%02d ", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  onLogLine(Ascii(stamp) + one + u"(" + two + u") " + text);
}

int OrvSockServer::ExecuteCommand(const std::string& m, std::string& out) {
  Reply reply;
  const std::size_t size = m.size();
  const int command = I32(m, 8);
  // Answered before the lock is taken, so a NOP does not wait for a long load or save of another
  // request.
  if (command == kSockNop) {
    LogLine(m, u"NOP");
    out = reply.Finish();
    return 1;
  }
  if (command < kSockNop || command > kSockAbandon) return 0;
  std::u16string logText;
  bool notify = false;
  {
    // Held while a layer is loaded, changed or saved, so layer calls never overlap here. Some log
    // lines are written under it, so onLogLine must not call WithLayers or AddLayer.
    std::lock_guard<std::mutex> lock(layersLock_);
    if (command == kSockGetInfo) {
      std::u16string names;
      for (std::size_t i = 0; i < layers_.size(); ++i) names += (i ? u"\t" : u"") + layers_[i].name;
      reply.Data(Utf16Z(names));
      reply.Number(0, kInfoMark);
      reply.Number(1, static_cast<std::int32_t>(layers_.size()));
      LogLine(m, u"GETINFO");
      out = reply.Finish();
      return 1;
    }
    // The layer: by number, or by the last entry of the name.
    Served* served = nullptr;
    // Numbers count from 1: with two layers, 2 takes layers_[1] and 3 finds nothing. Zero means
    // that offset 16 points to a name behind the head; a negative number finds no layer.
    const std::int32_t number = I32(m, 12);
    if (number > 0 && static_cast<std::size_t>(number) <= layers_.size()) {
      served = &layers_[static_cast<std::size_t>(number - 1)];
    } else if (number == 0) {
      std::u16string name;
      const std::uint32_t at = U32(m, 16);
      if (at >= kSockHeadSize && at < size && TextAt(m, at, size, name)) {
        for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
          if (it->name == name) {
            served = &*it;
            break;
          }
      }
    }
    // Still returns 1, so the client gets the empty head with result 0 instead of no reply.
    if (served == nullptr) {
      if (command == kSockGetLayerInfo) LogLine(m, u"GETLAYERINFO ?");
      out = reply.Finish();
      return 1;
    }
    // Only GETLAYERDATA opens a layer. Other commands on a closed one get the empty head just
    // below, as does a failed load.
    if (command == kSockGetLayerData && !served->layer && openLayer) {
      served->layer = openLayer(served->name, served->path);
      if (served->layer) {
        served->openCount = 0;
        LogLine(m, u"GETLAYERDATA(load) " + served->name);
      } else {
        LogLine(m, u"GETLAYERDATA load failed. " + served->path);
      }
    }
    OrvSockLayer* layer = served->layer.get();
    if (layer == nullptr) {
      out = reply.Finish();
      return 1;
    }
    const int kind = I32(m, 24);
    const int object = I32(m, 28);
    // Pieces of the message, each checked against its size.
    const auto piece = [&](std::size_t slot, std::size_t bytes, std::size_t& at) {
      at = U32(m, slot);
      // The order matters: once at <= size is known, size - at cannot wrap below zero. With a
      // 700-byte message, a 36-byte point record at 690 fails because only 10 bytes remain.
      return at >= kSockHeadSize && at <= size && bytes <= size - at;
    };
    const auto vertices = [&](std::size_t count, std::vector<OrvSockVertex>& list) {
      std::size_t at = 0;
      // The count comes from the message, so it is bounded (64 MiB / 24 = 2796202) and its bytes
      // are proved present before the list is sized by it.
      if (count == 0 || count > kSockMessageLimit / kSockVertexSize || !piece(40, count * kSockVertexSize, at))
        return false;
      list.resize(count);
      for (std::size_t i = 0; i < count; ++i)
        list[i] = {F64(m, at + 24 * i), F64(m, at + 24 * i + 8), F64(m, at + 24 * i + 16)};
      return true;
    };
    const auto valueSet = [&]() {
      const std::uint32_t at = U32(m, 48);
      // No length is given for the value set: it runs to the end of the message, so it has to be
      // the last piece.
      return at >= kSockHeadSize && at < size ? m.substr(at) : std::string();
    };
    // Exists is asked first, so flags are never read for an object that is not there; such an
    // object counts as not locked.
    const auto locked = [&] { return layer->Exists(kind, object) && (layer->RecordFlags(kind, object) & kSockLockFlag) != 0; };
    const std::u16string head = u"(" + served->name + u") " + Ascii(std::to_string(kind)) + u" ";
    switch (command) {
      case kSockGetLayerInfo: {
        std::int32_t counts[4] = {};
        layer->RecordCounts(counts);
        reply.Data(Utf16Z(served->path));
        reply.Number(0, served->openCount);
        reply.Number(1, served->changeCount);
        // The four counts take numbers 2 to 5, the last one at offset 44.
        for (int i = 0; i < 4; ++i) reply.Number(2 + i, counts[i]);
        logText = u"GETLAYERINFO " + served->name;
        break;
      }
      case kSockGetLayerData:
        reply.Data(layer->BinaryForm());
        // Each delivery counts as one opening, which a later ABANDON takes back.
        ++served->openCount;
        reply.Number(0, served->openCount);
        reply.Number(1, served->changeCount);
        logText = u"GETLAYERDATA " + served->name;
        break;
      case kSockGetItemStatus:
        reply.Result(locked() ? 1 : 2);
        logText = u"GETITEMSTATUS " + served->name;
        break;
      case kSockLockItem:
        // Locking a locked object is refused with 2, which lets a client see that the lock was
        // already taken. The other flag bits of the record are kept.
        if (!layer->Exists(kind, object) || locked()) {
          reply.Result(2);
        } else {
          layer->SetRecordFlags(kind, object, layer->RecordFlags(kind, object) | kSockLockFlag);
          reply.Result(1);
        }
        logText = u"LOCKITEM" + head + Ascii(std::to_string(object));
        break;
      case kSockUnlockItem:
        if (locked()) {
          layer->SetRecordFlags(kind, object, layer->RecordFlags(kind, object) & ~kSockLockFlag);
          reply.Result(1);
        } else {
          reply.Result(2);
        }
        logText = u"UNLOCKITEM" + head + Ascii(std::to_string(object));
        break;
      case kSockUpdateItem: {
        logText = u"UPDATEITEM" + head + Ascii(std::to_string(object));
        // A change needs a LOCKITEM before it; the lock stays set afterwards until UNLOCKITEM.
        if (!locked()) {
          reply.Result(2);
          break;
        }
        reply.Result(1);
        std::size_t record = 0;
        // Stays false when the record or its vertices do not fit the message; then no values are
        // applied, changeCount stays and the windows are not notified.
        bool changed = false;
        if (kind == kSockPoint && piece(32, kSockPointRecordSize, record)) {
          layer->UpdatePoint(object, {F64(m, record + 12), F64(m, record + 20), F64(m, record + 28)});
          changed = true;
        } else if ((kind == kSockArc || kind == kSockPolygon) && piece(32, kSockArcRecordSize, record)) {
          // For a polygon, object names the polygon that holds the lock and the values, while
          // offset 60 names the arc whose vertices are replaced. Only a direct arc edit asks for
          // the node pass.
          const int arc = kind == kSockArc ? object : I32(m, 60);
          std::vector<OrvSockVertex> list;
          // A 1 at offset 64 shifts the whole arc by the two doubles at 72 and 80; no vertex list
          // is needed then.
          if (kind == kSockArc && I32(m, 64) == 1) {
            layer->MoveArc(arc, F64(m, 72), F64(m, 80));
            changed = true;
          } else if (vertices(U32(m, record + kSockArcVertexCountAt), list) && layer->Exists(kSockArc, arc)) {
            layer->ReplaceArc(arc, list, kind == kSockArc);
            changed = true;
          }
        }
        if (changed) {
          layer->ApplyValueSet(kind, object, valueSet());
          ++served->changeCount;
          notify = true;
        }
        break;
      }
      case kSockAddItem: {
        logText = u"ADDITEM" + head;
        std::size_t record = 0;
        std::vector<OrvSockVertex> list;
        int added = 0, arc = 0;
        if (kind == kSockPoint && piece(32, kSockPointRecordSize, record)) {
          added = layer->AddPoint({F64(m, record + 12), F64(m, record + 20), F64(m, record + 28)});
        } else if ((kind == kSockArc || kind == kSockPolygon) && piece(32, kSockArcRecordSize, record) &&
                   vertices(U32(m, record + kSockArcVertexCountAt), list)) {
          // A polygon is built on an arc, so the arc is added first and both numbers go back to
          // the client.
          arc = layer->AddArc(list);
          added = kind == kSockArc ? arc : layer->AddPolygon(arc);
        }
        // When nothing was added the reply keeps result 0 and no number.
        if (added > 0) {
          layer->ApplyValueSet(kind, added, valueSet());
          ++served->changeCount;
          notify = true;
          reply.Result(1);
          reply.Number(0, added);
          if (kind == kSockPolygon) reply.Number(1, arc);
        }
        break;
      }
      case kSockDelItem:
        logText = u"DELITEM" + head + Ascii(std::to_string(object));
        if (kind != kSockArc && kind != kSockPolygon && kind != kSockPoint) break;
        if (!locked()) {
          reply.Result(2);
          break;
        }
        layer->Delete(kind, object);
        ++served->changeCount;
        notify = true;
        reply.Result(1);
        break;
      case kSockSave: {
        int result = 1;
        logText = u"SAVE " + served->name;
        // For SAVE, bit 0 at offset 24 forces writing, where other commands keep the kind. An
        // unmodified layer without it counts as saved and gives 1.
        if ((I32(m, 24) & 1) != 0 || layer->IsModified()) {
          result = layer->Save();
          logText += (result ? u" saved " : u" failed ") + served->path;
        }
        reply.Result(result);
        break;
      }
      case kSockAbandon:
        // After two GETLAYERDATA the first ABANDON leaves the count at 1 and the second closes the
        // layer. Nothing is saved here; SAVE must come before.
        if (--served->openCount <= 0) {
          served->openCount = 0;
          served->layer.reset();
        }
        reply.Result(1);
        logText = u"ABANDON " + served->name;
        break;
      default:
        return 0;
    }
  }
  LogLine(m, logText);
  // The lock is released by now, so the handler may call WithLayers.
  if (notify && onNotify) onNotify();
  out = reply.Finish();
  return 1;
}
