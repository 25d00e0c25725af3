// The in-memory byte form shared by the shape elements: little-endian
// numbers, texts as a 32-bit count of UTF-16 units and the units, point lists
// as a count and x, y, z doubles. ShapeByteSink appends to a vector;
// ShapeByteSource reads from a file's position and never past its end: a
// length or count that the rest cannot hold stops the reading (Ok answers
// false), a negative one counts as 0. Both have the same member names, so one
// visitor per class describes both directions.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qy_point.h"
#include "platform/plat_file.h"

namespace shape_bytes {

constexpr unsigned kPositionBytes = 24;

class ShapeByteSink {
 public:
  explicit ShapeByteSink(std::vector<uint8_t>* out) : out_(out) {}
  static constexpr bool kReading = false;
  void Raw(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out_->insert(out_->end(), bytes, bytes + count);
  }
  void Int(const int& value) { Le(static_cast<uint32_t>(value)); }
  void UInt(const uint32_t& value) { Le(value); }
  void Double(const double& value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) out_->push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void Text(const std::u16string& text) {
    Int(static_cast<int>(text.size()));
    for (char16_t unit : text) {
      out_->push_back(static_cast<uint8_t>(unit & 0xff));
      out_->push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  void Byte(const uint8_t& value) { out_->push_back(value); }
  void Short(const int16_t& value) {
    out_->push_back(static_cast<uint8_t>(value & 0xff));
    out_->push_back(static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xff));
  }
  void Float(const float& value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Le(bits);
  }
  void UInt64(const uint64_t& value) {
    for (int i = 0; i < 8; ++i) out_->push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void Int64(const int64_t& value) { UInt64(static_cast<uint64_t>(value)); }
  // count reserved bytes, written as 0.
  void Pad(unsigned count) { out_->insert(out_->end(), count, 0); }
  // The units alone, without a count.
  void Units(const std::u16string& text) {
    for (char16_t unit : text) {
      out_->push_back(static_cast<uint8_t>(unit & 0xff));
      out_->push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  void Position(const _FPOINT& p) { Double(p.x), Double(p.y), Double(p.z); }
  void Points(const std::vector<_FPOINT>& points) {
    Int(static_cast<int>(points.size()));
    for (const _FPOINT& p : points) Position(p);
  }
  void PartList(const std::vector<std::vector<_FPOINT>>& parts) {
    Int(static_cast<int>(parts.size()));
    for (const auto& part : parts) Points(part);
  }
  void Pairs(const std::vector<std::pair<std::u16string, std::u16string>>& pairs) {
    Int(static_cast<int>(pairs.size()));
    for (const auto& pair : pairs) Text(pair.first), Text(pair.second);
  }
  // A field written after the ones every reader expects.
  void Trailing(const int& value) { Int(value); }
  bool Ok() const { return true; }

 private:
  void Le(uint32_t value) {
    for (int i = 0; i < 4; ++i) out_->push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  std::vector<uint8_t>* out_;
};

// Reads from a file's position, never past its end: a length or count that
// the rest of the file cannot hold stops the reading (Ok answers false), a
// negative one counts as 0.
class ShapeByteSource {
 public:
  explicit ShapeByteSource(CFile& file) : file_(file) {}
  static constexpr bool kReading = true;
  void Int(int& value) {
    uint32_t raw = 0;
    if (Take(&raw, 4)) value = static_cast<int>(Le(raw));
  }
  void UInt(uint32_t& value) {
    uint32_t raw = 0;
    if (Take(&raw, 4)) value = Le(raw);
  }
  void Double(double& value) {
    uint8_t raw[8];
    if (!Take(raw, 8)) return;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | raw[i];
    std::memcpy(&value, &bits, sizeof value);
  }
  void Text(std::u16string& text) {
    const int count = Count(2);
    std::u16string read(static_cast<size_t>(count), u'\0');
    for (int i = 0; i < count && ok_; ++i) {
      uint8_t raw[2];
      if (Take(raw, 2)) read[static_cast<size_t>(i)] = static_cast<char16_t>(raw[0] | (raw[1] << 8));
    }
    if (ok_) text = std::move(read);
  }
  void Byte(uint8_t& value) {
    uint8_t raw = 0;
    if (Take(&raw, 1)) value = raw;
  }
  void Short(int16_t& value) {
    uint8_t raw[2];
    if (Take(raw, 2)) value = static_cast<int16_t>(raw[0] | (raw[1] << 8));
  }
  void Float(float& value) {
    uint32_t raw = 0;
    if (!Take(&raw, 4)) return;
    const uint32_t bits = Le(raw);
    std::memcpy(&value, &bits, sizeof value);
  }
  void UInt64(uint64_t& value) {
    uint8_t raw[8];
    if (!Take(raw, 8)) return;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | raw[i];
    value = bits;
  }
  void Int64(int64_t& value) {
    uint64_t bits = static_cast<uint64_t>(value);
    UInt64(bits);
    value = static_cast<int64_t>(bits);
  }
  // count units into the text; a count the rest cannot hold stops the
  // reading and leaves the text as it was.
  void Units(std::u16string& text, int count) {
    if (!ok_ || count < 0) return;
    if (static_cast<uint64_t>(count) * 2 > Remaining()) {
      ok_ = false;
      return;
    }
    std::u16string read(static_cast<size_t>(count), u'\0');
    for (int i = 0; i < count && ok_; ++i) {
      uint8_t raw[2];
      if (Take(raw, 2)) read[static_cast<size_t>(i)] = static_cast<char16_t>(raw[0] | (raw[1] << 8));
    }
    if (ok_) text = std::move(read);
  }
  // count reserved bytes, skipped.
  void Pad(unsigned count) {
    uint8_t skipped[16];
    while (count > 0 && ok_) {
      const unsigned step = count < sizeof skipped ? count : static_cast<unsigned>(sizeof skipped);
      Take(skipped, step);
      count -= step;
    }
  }
  // Raw bytes into the buffer (all or, when the rest is shorter, none).
  void Raw(void* data, size_t count) { Take(data, static_cast<unsigned>(count)); }
  // Marks the source as stopped (a value the reader cannot accept).
  void Fail() { ok_ = false; }
  void Position(_FPOINT& p) { Double(p.x), Double(p.y), Double(p.z); }
  void Points(std::vector<_FPOINT>& points) {
    const int count = Count(kPositionBytes);
    std::vector<_FPOINT> read(static_cast<size_t>(count));
    for (_FPOINT& p : read) Position(p);
    if (ok_) points = std::move(read);
  }
  void PartList(std::vector<std::vector<_FPOINT>>& parts) {
    const int count = Count(4);
    std::vector<std::vector<_FPOINT>> read(static_cast<size_t>(count));
    for (auto& part : read) Points(part);
    if (ok_) parts = std::move(read);
  }
  void Pairs(std::vector<std::pair<std::u16string, std::u16string>>& pairs) {
    const int count = Count(8);
    for (int i = 0; i < count && ok_; ++i) {
      std::pair<std::u16string, std::u16string> pair;
      Text(pair.first), Text(pair.second);
      if (ok_) pairs.push_back(std::move(pair));
    }
  }
  // Forms made before the field was kept end without it: it keeps its value.
  void Trailing(int& value) {
    if (ok_ && Remaining() >= 4) Int(value);
  }
  bool Ok() const { return ok_; }
  uint64_t Remaining() const {
    const uint64_t length = file_.GetLength(), at = file_.GetPosition();
    return at < length ? length - at : 0;
  }

 private:
  static uint32_t Le(uint32_t raw) {
    const auto* b = reinterpret_cast<const uint8_t*>(&raw);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  }
  bool Take(void* into, unsigned count) {
    if (!ok_) return false;
    if (Remaining() < count || file_.Read(into, count) != count) ok_ = false;
    return ok_;
  }
  // A count of items of at least itemBytes each.
  int Count(unsigned itemBytes) {
    int count = 0;
    Int(count);
    if (!ok_ || count <= 0) return 0;
    if (static_cast<uint64_t>(count) * itemBytes > Remaining()) ok_ = false;
    return ok_ ? count : 0;
  }
  CFile& file_;
  bool ok_ = true;
};

}  // namespace shape_bytes

#include "foundation/qy_mem_file.h"

namespace shape_bytes {

// Runs read(file) over a memory file that borrows the vector's bytes;
// answers what read answers (0 for an empty vector or one too long).
template <class Read>
int ReadOverBytes(const std::vector<uint8_t>& bytes, Read read) {
  if (bytes.empty() || bytes.size() > 0xffffffffu) return 0;
  QyMemFile file(false);
  file.Attach(const_cast<uint8_t*>(bytes.data()), bytes.size());
  const int result = read(file);
  file.Detach();
  return result;
}

}  // namespace shape_bytes
