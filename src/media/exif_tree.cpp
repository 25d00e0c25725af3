// Reading and writing the TIFF structure of an EXIF segment.
#include "media/exif_tree.h"

#include <algorithm>
#include <set>

namespace {

// On disk an entry is a 2-byte tag, a 2-byte type, a 4-byte count and a 4-byte field that holds
// either the value itself or its offset.
constexpr size_t kEntrySize = 12;

bool IsPointer(uint16_t tag) {
  return tag == exif_tag::kExifPointer || tag == exif_tag::kGpsPointer || tag == exif_tag::kInteropPointer;
}

// Offsets count from data_, and visited_ spans the whole read, so when two pointers name the same
// directory the second one fails. The tree's byte order must be set before the first call, because
// U16 and U32 follow it. The data and the tree are only borrowed and must outlive the reader.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size, ExifTree* tree) : data_(data), size_(size), tree_(tree) {}

  // One directory at `offset`; false when its count or entries do not fit.
  // Entries with an unknown type or a value outside the data are skipped.
  bool Directory(uint32_t offset, ExifDirectory* out, uint32_t* next) {
    if (!visited_.insert(offset).second) return false;  // a loop of directories
    // The offset is compared first, since the subtraction would wrap around for an offset past the
    // end.
    if (offset > size_ || size_ - offset < 2) return false;
    const uint32_t count = tree_->U16(data_ + offset);
    // Dividing the space left avoids an overflowing product: 40 bytes after the count field hold
    // 40 / 12 = 3 entries, so a count of 4 fails. An empty directory is refused as well.
    if (count == 0 || (size_ - offset - 2) / kEntrySize < count) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = data_ + offset + 2 + i * kEntrySize;
      ExifEntry entry;
      entry.tag = tree_->U16(e);
      entry.type = tree_->U16(e + 2);
      entry.count = tree_->U32(e + 4);
      const int unit = ExifTypeSize(entry.type);
      if (unit == 0) continue;
      // The product needs 64 bits: 0x20000000 values of 8 bytes make 2^32, which 32 bits would
      // turn into 0 and take for an inline value.
      const uint64_t bytes = static_cast<uint64_t>(entry.count) * static_cast<uint64_t>(unit);
      if (bytes <= 4) {
        entry.value.assign(e + 8, e + 8 + bytes);
      } else {
        const uint32_t at = tree_->U32(e + 8);
        if (at > size_ || size_ - at < bytes) continue;
        entry.value.assign(data_ + at, data_ + at + bytes);
      }
      out->entries.push_back(std::move(entry));
    }
    // Set does a binary search and needs ascending tags. The stable sort leaves repeated tags in
    // file order, so Find returns the one that came first in the file.
    std::stable_sort(out->entries.begin(), out->entries.end(),
                     [](const ExifEntry& a, const ExifEntry& b) { return a.tag < b.tag; });
    // The offset of the next directory follows the last entry. Data that ends before it means
    // there is no next directory, not that this one is damaged.
    const size_t after = offset + 2 + count * kEntrySize;
    if (next != nullptr) *next = size_ - after >= 4 ? tree_->U32(data_ + after) : 0;
    return true;
  }

  // The directory a pointer entry names; left empty when damaged.
  void SubDirectory(const ExifDirectory& from, uint16_t tag, ExifDirectory* out) {
    const ExifEntry* pointer = from.Find(tag);
    // A pointer whose value is too short for a 4-byte offset, such as a single SHORT, is treated
    // like a missing one.
    if (pointer == nullptr || pointer->value.size() < 4) return;
    if (!Directory(tree_->U32(pointer->value.data()), out, nullptr)) out->entries.clear();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  ExifTree* tree_;
  std::set<uint32_t> visited_;
};

// Writes one directory and its values at `at`; answers where it ends.
// `patch` receives the positions of the pointer entries' values.
size_t PutDirectory(const ExifTree& tree, const ExifDirectory& dir, std::vector<uint8_t>& out, size_t at,
                    std::vector<std::pair<uint16_t, size_t>>* pointers, size_t* nextField) {
  // The layout is the count, the entries, the next-directory field and then the values longer than
  // 4 bytes. A first pass finds the end, a second fills the bytes in.
  const size_t count = dir.entries.size();
  size_t data = at + 2 + count * kEntrySize + 4;
  size_t end = data;
  // Long values are padded to an even length, which keeps the offsets even: 5 bytes take (5 + 1) &
  // ~1 = 6, and 6 bytes take 6. The second pass advances data by the same formula, so the two must
  // change together.
  for (const ExifEntry& e : dir.entries)
    if (e.value.size() > 4) end += (e.value.size() + 1) & ~size_t{1};
  // The new bytes are zero, which serves as the padding, the unused part of short values and a
  // next-directory field of "none". Growing may move the buffer, so it happens before any address
  // into it is taken.
  out.resize(std::max(out.size(), end));
  tree.PutU16(&out[at], static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const ExifEntry& e = dir.entries[i];
    uint8_t* p = &out[at + 2 + i * kEntrySize];
    tree.PutU16(p, e.tag);
    tree.PutU16(p + 2, e.type);
    tree.PutU32(p + 4, e.count);
    // These targets are not known yet, so only the position of the value field, 8 bytes into the
    // entry, is noted for WriteExifTree to fill in.
    if (IsPointer(e.tag) || e.tag == exif_tag::kThumbnailOffset) {
      pointers->push_back({e.tag, at + 2 + i * kEntrySize + 8});
    } else if (e.value.size() <= 4) {
      std::copy(e.value.begin(), e.value.end(), p + 8);
    } else {
      tree.PutU32(p + 8, static_cast<uint32_t>(data));
      std::copy(e.value.begin(), e.value.end(), out.begin() + static_cast<std::ptrdiff_t>(data));
      data += (e.value.size() + 1) & ~size_t{1};
    }
  }
  *nextField = at + 2 + count * kEntrySize;
  return end;
}

}  // namespace

int ExifTypeSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

// The result points into entries, so a later Set can invalidate it.
const ExifEntry* ExifDirectory::Find(uint16_t tag) const {
  for (const ExifEntry& e : entries)
    if (e.tag == tag) return &e;
  return nullptr;
}

void ExifDirectory::Set(ExifEntry entry) {
  // The search relies on entries being sorted by tag; inserting at the position found keeps them
  // so.
  auto it = std::lower_bound(entries.begin(), entries.end(), entry.tag,
                             [](const ExifEntry& e, uint16_t tag) { return e.tag < tag; });
  if (it != entries.end() && it->tag == entry.tag) *it = std::move(entry);
  else entries.insert(it, std::move(entry));
}

uint16_t ExifTree::U16(const uint8_t* p) const {
  return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}
uint32_t ExifTree::U32(const uint8_t* p) const {
  return bigEndian ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                   : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
}
void ExifTree::PutU16(uint8_t* p, uint16_t v) const {
  if (bigEndian) p[0] = static_cast<uint8_t>(v >> 8), p[1] = static_cast<uint8_t>(v);
  else p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8);
}
void ExifTree::PutU32(uint8_t* p, uint32_t v) const {
  // The lowest byte goes first in little-endian order and to p[3] in big-endian order.
  for (int i = 0; i < 4; ++i) p[bigEndian ? 3 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

ExifEntry ExifTree::Ascii(uint16_t tag, const std::string& text) const {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // The terminator is part of the count: "AB" gives 3 bytes and a count of 3.
  bytes.push_back(0);
  return Bytes(tag, exif_type::kAscii, bytes);
}

ExifEntry ExifTree::Bytes(uint16_t tag, uint16_t type, const std::vector<uint8_t>& bytes) const {
  ExifEntry e;
  e.tag = tag;
  e.type = type;
  // A type of unknown size counts single bytes, which avoids a division by zero. Six bytes of
  // SHORT give a count of 3. The bytes are stored as given, so they must already be in the tree's
  // byte order.
  const int unit = std::max(1, ExifTypeSize(type));
  e.count = static_cast<uint32_t>(bytes.size() / static_cast<size_t>(unit));
  e.value = bytes;
  return e;
}

ExifEntry ExifTree::Rationals(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& values) const {
  ExifEntry e;
  e.tag = tag;
  e.type = exif_type::kRational;
  e.count = static_cast<uint32_t>(values.size());
  // Each value takes 8 bytes, numerator then denominator: 35.5 can be passed as {71, 2}.
  e.value.resize(values.size() * 8);
  for (size_t i = 0; i < values.size(); ++i) {
    PutU32(&e.value[i * 8], values[i].first);
    PutU32(&e.value[i * 8 + 4], values[i].second);
  }
  return e;
}

std::optional<ExifTree> ReadExifTree(const uint8_t* data, size_t size) {
  // The header alone takes 8 bytes: the mark, the 42 and the first directory's offset at byte 4.
  if (data == nullptr || size < 8) return std::nullopt;
  ExifTree tree;
  if (data[0] == 'I' && data[1] == 'I') tree.bigEndian = false;
  else if (data[0] == 'M' && data[1] == 'M') tree.bigEndian = true;
  else return std::nullopt;
  Reader reader(data, size, &tree);
  uint32_t next = 0;
  if (!reader.Directory(tree.U32(data + 4), &tree.image, &next)) return std::nullopt;
  reader.SubDirectory(tree.image, exif_tag::kExifPointer, &tree.exif);
  reader.SubDirectory(tree.image, exif_tag::kGpsPointer, &tree.gps);
  // The interoperability pointer sits in the Exif directory, so that one has to be read first.
  reader.SubDirectory(tree.exif, exif_tag::kInteropPointer, &tree.interop);
  if (next != 0 && reader.Directory(next, &tree.thumbnail, nullptr)) {
    const ExifEntry* offset = tree.thumbnail.Find(exif_tag::kThumbnailOffset);
    const ExifEntry* length = tree.thumbnail.Find(exif_tag::kThumbnailLength);
    if (offset != nullptr && length != nullptr && offset->value.size() >= 4 && length->value.size() >= 4) {
      const uint32_t at = tree.U32(offset->value.data()), bytes = tree.U32(length->value.data());
      // A range outside the data leaves the JPEG empty, and the thumbnail's entries are then
      // dropped below.
      if (at <= size && size - at >= bytes) tree.thumbnailJpeg.assign(data + at, data + at + bytes);
    }
    // Only a JPEG thumbnail is carried over; strips of a raw one are not.
    if (tree.thumbnailJpeg.empty()) tree.thumbnail.entries.clear();
  }
  return tree;
}

std::vector<uint8_t> WriteExifTree(const ExifTree& tree) {
  // The pointer entries are rewritten in a copy, so the caller's tree stays as it was.
  ExifTree t = tree;
  auto pointer = [&](ExifDirectory& in, uint16_t tag, bool present) {
    if (!present) {
      in.entries.erase(std::remove_if(in.entries.begin(), in.entries.end(),
                                      [&](const ExifEntry& e) { return e.tag == tag; }),
                       in.entries.end());
      return;
    }
    ExifEntry e;
    e.tag = tag;
    e.type = exif_type::kLong;
    e.count = 1;
    // Four zero bytes hold the place until the offsets are known.
    e.value.assign(4, 0);
    in.Set(e);
  };
  // This comes before the Exif test because it can change its result: an interoperability pointer
  // may be the only Exif entry, and removing one may leave that directory empty.
  pointer(t.exif, exif_tag::kInteropPointer, !t.interop.Empty());
  pointer(t.image, exif_tag::kExifPointer, !t.exif.Empty());
  pointer(t.image, exif_tag::kGpsPointer, !t.gps.Empty());
  const bool withThumbnail = !t.thumbnail.Empty() && !t.thumbnailJpeg.empty();

  std::vector<uint8_t> out(8);
  out[0] = out[1] = t.bigEndian ? 'M' : 'I';
  t.PutU16(&out[2], 42);
  t.PutU32(&out[4], 8);
  std::vector<std::pair<uint16_t, size_t>> pointers;
  size_t imageNext = 0, unused = 0;
  size_t at = PutDirectory(t, t.image, out, 8, &pointers, &imageNext);
  size_t exifAt = 0, gpsAt = 0, interopAt = 0, thumbAt = 0, thumbBytesAt = 0;
  // Each directory starts where the last one ended; a position left at 0 means it was not written.
  if (!t.exif.Empty()) exifAt = at, at = PutDirectory(t, t.exif, out, at, &pointers, &unused);
  if (!t.interop.Empty()) interopAt = at, at = PutDirectory(t, t.interop, out, at, &pointers, &unused);
  if (!t.gps.Empty()) gpsAt = at, at = PutDirectory(t, t.gps, out, at, &pointers, &unused);
  if (withThumbnail) {
    thumbAt = at;
    at = PutDirectory(t, t.thumbnail, out, at, &pointers, &unused);
    thumbBytesAt = at;
    // The buffer ends exactly at `at` here, so appending puts the JPEG at thumbBytesAt.
    out.insert(out.end(), t.thumbnailJpeg.begin(), t.thumbnailJpeg.end());
  }
  // Without a thumbnail this writes 0, which ends the chain of directories.
  t.PutU32(&out[imageNext], static_cast<uint32_t>(thumbAt));
  for (const auto& [tag, where] : pointers) {
    size_t target = 0;
    if (tag == exif_tag::kExifPointer) target = exifAt;
    if (tag == exif_tag::kGpsPointer) target = gpsAt;
    if (tag == exif_tag::kInteropPointer) target = interopAt;
    if (tag == exif_tag::kThumbnailOffset) target = thumbBytesAt;
    t.PutU32(&out[where], static_cast<uint32_t>(target));
  }
  return out;
}
