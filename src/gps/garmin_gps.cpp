/*
 * Talks to the receiver through a link object and converts its position records. OpenDevice makes
 * the link and completes the handshake; Start then requests position data and launches the reader
 * thread, which queues bulk packets and posts a message for each when a target is set, and the
 * owner takes them with PopPacket. The busy flag admits one transfer at a time and turns others
 * away instead of making them wait, while the mutex guards the queue and the message target. The
 * conversions at the end need no device and work on packets or log lines alone.
 */
#include "gps/garmin_gps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "gps/gps_fields.h"

std::unique_ptr<GarminUsbLink> OpenGarminUsbfsLink();  // garmin_usbfs_link.cpp

namespace garmin {

// The type goes to byte 0, the id to bytes 4 and 5 and the data size to bytes 8 to 11, low byte
// first; the other header bytes stay zero. Command 49 with its two data bytes gives 14 bytes: type
// 20, id 10, size 2, then 49 and 0.
GarminPacket MakePacket(uint8_t type, uint16_t id, const uint8_t* data, uint32_t size) {
  GarminPacket p(kHeaderBytes + size, 0);
  p[0] = type;
  p[4] = static_cast<uint8_t>(id), p[5] = static_cast<uint8_t>(id >> 8);
  for (int i = 0; i < 4; ++i) p[8 + i] = static_cast<uint8_t>(size >> (8 * i));
  if (size > 0) std::memcpy(p.data() + kHeaderBytes, data, size);
  return p;
}

uint16_t IdOf(const GarminPacket& p) { return p.size() < 6 ? 0 : static_cast<uint16_t>(p[4] | p[5] << 8); }

// This is the size the header claims; the bytes really present may be fewer, so callers compare it
// with the packet's length.
uint32_t DataSizeOf(const GarminPacket& p) {
  if (p.size() < kHeaderBytes) return 0;
  return static_cast<uint32_t>(p[8]) | static_cast<uint32_t>(p[9]) << 8 | static_cast<uint32_t>(p[10]) << 16 |
         static_cast<uint32_t>(p[11]) << 24;
}

}  // namespace garmin

namespace {

using namespace std::chrono_literals;

GarminLinkOpener& Opener() {
  static GarminLinkOpener opener;
  return opener;
}

// The D800 position-velocity-time record (64 bytes, little-endian).
struct Pvt {
  // The members follow the record's order because ReadPvt fills them by position. The record
  // cannot be copied over the struct whole: it has no padding, so tow starts at byte 18, where a
  // double is not aligned.
  float alt, epe, eph, epv;
  int16_t fix;
  double tow, lat, lon;
  float east, north, up, msl;
  int16_t leap;
  uint32_t days;
};

template <class T>
T At(const uint8_t* data, size_t offset) {
  T value;
  // A byte copy works at unaligned offsets, where reading through a cast pointer would be
  // undefined.
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}
template <class T>
void Put(uint8_t* data, size_t offset, T value) {
  std::memcpy(data + offset, &value, sizeof value);
}

bool IsPvt(const GarminPacket& p) {
  // The length test comes before any ReadPvt, which reads up to byte 64 of the data without checks
  // of its own.
  return garmin::TypeOf(p) == garmin::kApplicationLayer && garmin::IdOf(p) == garmin::kPvt &&
         p.size() >= garmin::kHeaderBytes + garmin::kPvtBytes;
}

Pvt ReadPvt(const GarminPacket& p) {
  const uint8_t* d = p.data() + garmin::kHeaderBytes;
  return Pvt{At<float>(d, 0),   At<float>(d, 4),   At<float>(d, 8),     At<float>(d, 12), At<int16_t>(d, 16),
             At<double>(d, 18), At<double>(d, 26), At<double>(d, 34),   At<float>(d, 42), At<float>(d, 46),
             At<float>(d, 50),  At<float>(d, 54),  At<int16_t>(d, 58), At<uint32_t>(d, 60)};
}

}  // namespace

GarminLinkOpener SetGarminLinkOpener(GarminLinkOpener opener) {
  GarminLinkOpener previous = std::move(Opener());
  Opener() = std::move(opener);
  return previous;
}

GarminGPS::GarminGPS() = default;

// The reader uses this object, and destroying a thread that is still joinable would end the
// program.
GarminGPS::~GarminGPS() { Stop(); }

int GarminGPS::Detect() {
  // The opening runs with a deadline of 2 s on its own thread, so that a
  // receiver that never answers cannot hold the caller longer.
  int result = 0;
  try {
    std::thread opening([this, &result] { result = OpenDevice(); });
    // The join makes the thread's write to result visible here and keeps the captured reference
    // alive.
    opening.join();
  } catch (const std::system_error&) {
    return 0;  // no thread to open the device on
  }
  return result;
}

int GarminGPS::OpenDevice() {
  // One deadline covers both waits of the handshake, so time spent on the session start is missing
  // from the wait for the product data.
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  link_ = Opener() ? Opener()() : OpenGarminUsbfsLink();
  if (!link_) return 0;
  packetSize_ = link_->PacketSize();
  if (!WritePacket(garmin::MakePacket(garmin::kUsbLayer, garmin::kStartSession)) ||
      ReadUntil(garmin::kUsbLayer, garmin::kSessionStarted, deadline).empty() ||
      !WritePacket(garmin::MakePacket(garmin::kApplicationLayer, garmin::kProductRequest))) {
    // Dropping the link on failure keeps HasDevice false and makes Start refuse.
    link_.reset();
    return 0;
  }
  const GarminPacket product = ReadUntil(garmin::kApplicationLayer, garmin::kProductData, deadline);
  if (product.empty()) {
    link_.reset();
    return 0;
  }
  // Product id and software version, then the description up to its zero.
  const size_t from = garmin::kHeaderBytes + 4;
  const size_t end = std::min<size_t>(product.size(), garmin::kHeaderBytes + garmin::DataSizeOf(product));
  description_.clear();
  for (size_t i = from; i < end && product[i] != 0; ++i) description_.push_back(static_cast<char>(product[i]));
  return 1;
}

GarminPacket GarminGPS::ReadUntil(uint8_t type, uint16_t id, std::chrono::steady_clock::time_point deadline) {
  // The clock is checked between packets; a read already under way is not interrupted.
  while (std::chrono::steady_clock::now() < deadline) {
    GarminPacket p = ReadPacket();
    if (garmin::TypeOf(p) == type && garmin::IdOf(p) == id) return p;
  }
  return {};
}

void GarminGPS::SetTarget(plat::MessageTarget* target, unsigned message, uintptr_t wParam, intptr_t lParam) {
  // The reader posts under the same lock, so it never sees a new target with the old message or
  // parameters.
  std::lock_guard hold(lock_);
  target_ = target, message_ = message, wParam_ = wParam, lParam_ = lParam;
}

int GarminGPS::Start() {
  // A reader that has not been joined blocks a second start; after Stop, Start may be called
  // again.
  if (!link_ || reader_.joinable()) return 0;
  for (uint16_t command : {garmin::kStartPvtData, garmin::kCommand110}) {
    const uint8_t data[2] = {static_cast<uint8_t>(command), static_cast<uint8_t>(command >> 8)};
    WritePacket(garmin::MakePacket(garmin::kApplicationLayer, garmin::kCommand, data, 2));
  }
  // Set before the thread exists, since the loop tests it on entry and would otherwise end at
  // once.
  running_ = true;
  try {
    reader_ = std::thread([this] { ReaderLoop(); });
  } catch (const std::system_error&) {
    running_ = false;
    return 0;
  }
  return 1;
}

void GarminGPS::ReaderLoop() {
  while (running_) {
    if (busy_) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    // The link's reads end after a time-out, so that Stop is seen.
    GarminPacket p = ReadBulk();
    // A packet that arrives after Stop was called is dropped, neither queued nor announced.
    if (!running_) break;
    if (p.empty()) {
      // A link that fails at once is not asked again at full speed.
      std::this_thread::sleep_for(10ms);
      continue;
    }
    std::lock_guard hold(lock_);
    queue_.push_back(std::move(p));
    if (target_ != nullptr) target_->PostMessage(message_, wParam_, lParam_);
  }
}

void GarminGPS::Stop() {
  running_ = false;
  // Waits for the read in progress to return. The link and the queued packets remain, so they can
  // still be used afterwards.
  if (reader_.joinable()) reader_.join();
}

int GarminGPS::WritePacket(const GarminPacket& packet) {
  // The exchange tests and claims the link in one step, so two threads cannot both get it. Without
  // a link the flag is not touched.
  if (!link_ || busy_.exchange(true)) return 0;
  const int size = static_cast<int>(garmin::kHeaderBytes + garmin::DataSizeOf(packet));
  bool written = static_cast<int>(packet.size()) >= size && link_->WriteBulk(packet.data(), size);
  // A transfer of whole USB packets ends with a packet of no bytes.
  if (written && packetSize_ > 0 && size % packetSize_ == 0) written = link_->WriteBulk(packet.data(), 0);
  busy_ = false;
  return written ? 1 : 0;
}

GarminPacket GarminGPS::ReadPacket() {
  if (!link_ || busy_.exchange(true)) return {};
  GarminPacket packet;
  for (;;) {
    uint8_t chunk[64];
    const int n = link_->ReadInterrupt(chunk, sizeof chunk);
    if (n <= 0 || packet.size() + static_cast<size_t>(n) > garmin::kBlockBytes) {
      packet.clear();
      break;
    }
    packet.insert(packet.end(), chunk, chunk + n);
    // A whole chunk means more of the packet follows.
    if (n == static_cast<int>(sizeof chunk)) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    // The flag is already held here, so ReadBulk would turn this call away and answer an empty
    // packet.
    if (garmin::TypeOf(packet) == garmin::kUsbLayer && garmin::IdOf(packet) == garmin::kDataAvailable)
      packet = ReadBulkUnchecked();
    break;
  }
  busy_ = false;
  return packet;
}

GarminPacket GarminGPS::ReadBulk() {
  if (!link_ || busy_.exchange(true)) return {};
  GarminPacket packet = ReadBulkUnchecked();
  busy_ = false;
  return packet;
}

// The caller must hold the busy flag and have a link. Reading goes on until the header and then
// its announced data are complete: for 100 data bytes, a first transfer of 64 is followed by reads
// up to 112. A failed or timed-out continuation gives back what has come so far, so the result can
// be shorter than announced, and kBlockBytes caps it.
GarminPacket GarminGPS::ReadBulkUnchecked() {
  GarminPacket block(garmin::kBlockBytes, 0);
  int got = link_->ReadBulk(block.data(), static_cast<int>(block.size()));
  if (got <= 0) return {};
  // A packet longer than one transfer continues behind the bytes read.
  while (static_cast<size_t>(got) < garmin::kBlockBytes &&
         (static_cast<size_t>(got) < garmin::kHeaderBytes ||
          static_cast<uint64_t>(got) < garmin::kHeaderBytes + uint64_t{garmin::DataSizeOf(block)})) {
    const int more = link_->ReadBulk(block.data() + got, static_cast<int>(block.size()) - got);
    if (more <= 0) break;
    got += more;
  }
  block.resize(static_cast<size_t>(got));
  return block;
}

int GarminGPS::QueuedCount() {
  std::lock_guard hold(lock_);
  return static_cast<int>(queue_.size());
}

GarminPacket GarminGPS::PopPacket() {
  std::lock_guard hold(lock_);
  if (queue_.empty()) return {};
  GarminPacket p = std::move(queue_.front());
  queue_.pop_front();
  return p;
}

void GarminTimeToCTime(int64_t seconds, int64_t days, std::tm* local) {
  // Sets the global timezone, the seconds west of UTC, used below.
  tzset();
  // 1989-12-31 00:00 local time plus the receiver's seconds moved by the
  // standard time zone's offset: the receiver's UTC instant in local time.
  std::tm base{};
  base.tm_year = 89;
  base.tm_mon = 11;
  base.tm_mday = 31;
  base.tm_isdst = -1;
  const std::time_t start = std::mktime(&base);
  // In a zone 8 hours ahead of UTC, start is 16:00 UTC of the day before and timezone is -28800;
  // subtracting it gives midnight UTC.
  const std::time_t when = start + static_cast<std::time_t>(days * 86400 + seconds - timezone);
  localtime_r(&when, local);
}

int GarminPvtToFix(const GarminPacket& packet, _FPOINT* position, std::tm* local, double* speed, double* course,
                   int* fixType) {
  if (!IsPvt(packet)) return 0;
  const Pvt v = ReadPvt(packet);
  if (position != nullptr) *position = _FPOINT(v.lon * 180 / M_PI, v.lat * 180 / M_PI, v.alt);
  // Satellite time runs ahead of UTC by the leap seconds, so they are taken off first.
  if (local != nullptr) GarminTimeToCTime(static_cast<int64_t>(v.tow - v.leap), v.days, local);
  // Metres per second to km/h: east 3 and north 4 give 5 m/s, hence 18.
  if (speed != nullptr) *speed = std::sqrt(static_cast<double>(v.east * v.east + v.north * v.north)) * 3600 / 1000;
  if (course != nullptr) {
    // The angle runs counter-clockwise from east and is turned into a compass course: due west is
    // 180, so 90 - 180 = -90 becomes 270; due south is 270 and gives -180, then 180.
    double a = std::atan2(static_cast<double>(v.north), static_cast<double>(v.east));
    if (a < 0) a += 2 * M_PI;
    double c = 90 - a * 180 / M_PI;
    if (c < 0) c += 360;
    *course = c;
  }
  if (fixType != nullptr) *fixType = v.fix;
  return 1;
}

int GarminPvtToText(const GarminPacket& packet, std::string* text) {
  if (!IsPvt(packet) || text == nullptr) return 0;
  const Pvt v = ReadPvt(packet);
  // Error estimates of 1000 or more are all written as 9999.0, so the original value cannot be
  // read back.
  auto capped = [](float e) { return e >= 1000 ? 9999.0 : static_cast<double>(e); };
  char line[512];
  std::snprintf(line, sizeof line, "%.1f,%.1f,%.1f,%.1f,%d,%.1f,%.9f,%.9f,%.1f,%.1f,%.1f,%.1f,%d,%d",
                static_cast<double>(v.alt), capped(v.epe), capped(v.eph), capped(v.epv), v.fix, v.tow,
                v.lat * 180 / M_PI, v.lon * 180 / M_PI, static_cast<double>(v.east), static_cast<double>(v.north),
                static_cast<double>(v.up), static_cast<double>(v.msl), v.leap, static_cast<int>(v.days));
  *text = line;
  return 1;
}

// Takes the fields in the order GarminPvtToText writes them, latitude before longitude, and turns
// degrees back into radians. Text that is no number counts as 0, and values carry the rounding of
// the line. The result has a full record, so the other conversions accept it.
GarminPacket GarminTextToPvt(const std::string& text) {
  if (text.empty() || text.size() >= 256) return {};
  const std::vector<std::string> f = GpsSplitCommas(text, 14);
  if (f.size() < 14) return {};
  auto number = [&](int i) { return std::atof(f[static_cast<size_t>(i)].c_str()); };
  uint8_t d[garmin::kPvtBytes] = {};
  Put<float>(d, 0, static_cast<float>(number(0)));
  Put<float>(d, 4, static_cast<float>(number(1)));
  Put<float>(d, 8, static_cast<float>(number(2)));
  Put<float>(d, 12, static_cast<float>(number(3)));
  Put<int16_t>(d, 16, static_cast<int16_t>(std::atoi(f[4].c_str())));
  Put<double>(d, 18, number(5));
  Put<double>(d, 26, number(6) * M_PI / 180);
  Put<double>(d, 34, number(7) * M_PI / 180);
  // Fields 8 to 11 (east, north, up, msl) go to bytes 42, 46, 50 and 54.
  for (int i = 0; i < 4; ++i) Put<float>(d, 42 + 4 * static_cast<size_t>(i), static_cast<float>(number(8 + i)));
  Put<int16_t>(d, 58, static_cast<int16_t>(std::atoi(f[12].c_str())));
  Put<uint32_t>(d, 60, static_cast<uint32_t>(std::strtoul(f[13].c_str(), nullptr, 10)));
  return garmin::MakePacket(garmin::kApplicationLayer, garmin::kPvt, d, garmin::kPvtBytes);
}
