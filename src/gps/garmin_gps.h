// GarminGPS: a Garmin receiver on USB, spoken to in Garmin's USB packets
// (a 12-byte header: type, id, data size; then the data). It finds the
// receiver, starts the link, reads the product description, asks for
// position-velocity-time (PVT) data and reads packets on a thread of its
// own into a queue; the owner is told by a posted message. Free functions
// turn a PVT packet into a position and local time, into the GPS log's
// text line, and back from that line.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/qy_point.h"
#include "platform/plat_message_target.h"

// One packet: header and data, little-endian.
using GarminPacket = std::vector<uint8_t>;

namespace garmin {
constexpr uint8_t kUsbLayer = 0, kApplicationLayer = 20;
constexpr uint16_t kDataAvailable = 2, kStartSession = 5, kSessionStarted = 6, kCommand = 10, kPvt = 51,
                   kProductRequest = 254, kProductData = 255;
constexpr uint16_t kStartPvtData = 49, kCommand110 = 110;
constexpr size_t kHeaderBytes = 12, kPvtBytes = 64, kBlockBytes = 4096;

GarminPacket MakePacket(uint8_t type, uint16_t id, const uint8_t* data = nullptr, uint32_t size = 0);
inline uint8_t TypeOf(const GarminPacket& p) { return p.empty() ? 0xFF : p[0]; }
uint16_t IdOf(const GarminPacket& p);
uint32_t DataSizeOf(const GarminPacket& p);
}  // namespace garmin

// The USB side of a receiver: the interrupt channel, the bulk channel in
// and out, and the bulk endpoint's packet size. Reads answer the bytes
// read, 0 after a time-out with nothing, -1 on failure.
class GarminUsbLink {
 public:
  virtual ~GarminUsbLink() = default;
  virtual int PacketSize() = 0;
  virtual int ReadInterrupt(uint8_t* buffer, int size) = 0;
  virtual int ReadBulk(uint8_t* buffer, int size) = 0;
  virtual bool WriteBulk(const uint8_t* data, int size) = 0;
};

using GarminLinkOpener = std::function<std::unique_ptr<GarminUsbLink>()>;
// Where receivers are found (null: the system's USB devices); answers the
// opener set before.
GarminLinkOpener SetGarminLinkOpener(GarminLinkOpener opener);

class GarminGPS {
 public:
  GarminGPS();
  ~GarminGPS();
  GarminGPS(const GarminGPS&) = delete;
  GarminGPS& operator=(const GarminGPS&) = delete;

  // OpenDevice on a thread of its own, within 2 s; 0 when no thread can be
  // started for it.
  int Detect();
  // Finds and opens the receiver, starts the link, reads the description.
  int OpenDevice();
  void SetTarget(plat::MessageTarget* target, unsigned message, uintptr_t wParam, intptr_t lParam);
  // Asks for PVT data and starts the reader; 0 without a device or when the
  // reader thread cannot be started.
  int Start();
  void Stop();

  int WritePacket(const GarminPacket& packet);
  // One packet through the interrupt channel (a data-available notice is
  // followed to the bulk channel); empty on failure or while busy.
  GarminPacket ReadPacket();
  GarminPacket ReadBulk();

  int QueuedCount();
  // The oldest queued packet; empty when none.
  GarminPacket PopPacket();

  bool HasDevice() const { return link_ != nullptr; }
  const std::string& ProductDescription() const { return description_; }

 private:
  GarminPacket ReadBulkUnchecked();
  // Reads until a packet of the type and id arrives (others dropped), or
  // the deadline passes.
  GarminPacket ReadUntil(uint8_t type, uint16_t id, std::chrono::steady_clock::time_point deadline);
  void ReaderLoop();

  std::unique_ptr<GarminUsbLink> link_;
  int packetSize_ = 0;
  std::string description_;
  std::thread reader_;
  std::mutex lock_;
  plat::MessageTarget* target_ = nullptr;
  unsigned message_ = 0;
  uintptr_t wParam_ = 0;
  intptr_t lParam_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> busy_{false};
  std::deque<GarminPacket> queue_;
};

// The position (degrees, metres), local date-time, speed (km/h), course
// (degrees clockwise from north) and fix type of a PVT packet; 0 for any
// other packet.
int GarminPvtToFix(const GarminPacket& packet, _FPOINT* position, std::tm* local, double* speed, double* course,
                   int* fixType);
// The GPS log's line of a PVT packet; 0 for any other packet.
int GarminPvtToText(const GarminPacket& packet, std::string* text);
// The PVT packet of such a line; empty for a line that is empty, of 256
// characters or more, or of fewer than 14 fields.
GarminPacket GarminTextToPvt(const std::string& text);
// Seconds of the week and days of weeks since 1989-12-31 as local time.
void GarminTimeToCTime(int64_t seconds, int64_t days, std::tm* local);
