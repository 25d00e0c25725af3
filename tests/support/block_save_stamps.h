// Object images stamp the time they were written, in seconds, in their
// header (the times block, and the checksum over the header): two images of
// one unchanged object differ whenever a second boundary falls between the
// two writes. BlankSaveStamps zeroes those bytes of every header it finds in
// the bytes given (an image's own and those of the images it holds), for
// tests that compare images of an object before and after something that
// must leave it as it was. ZeroSaveStamps zeroes the times alone and writes
// each header's checksum again over what is left, so that the image still
// reads (a project's header and sections can still be looked up in it).
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_le.h"

// Calls visit(image, room, times) at every block header in the bytes: the
// image's first byte, the bytes from there to the end, and its times entry.
template <class Visit>
void ForEachBlockHeader(std::vector<uint8_t>& bytes, Visit visit) {
  constexpr size_t kDirectory = OrvBlockHeader::kHeadSize;
  constexpr size_t kDirectoryEnd = kDirectory + OrvBlockHeader::kEntryCount * OrvBlockEntry::kSize;
  constexpr size_t kTimesEntry = 18;
  for (size_t at = 0; at + kDirectoryEnd <= bytes.size(); ++at) {
    uint8_t* image = bytes.data() + at;
    if (orv_le::GetI32(image) != OrvBlockHeader::kHeadSize || orv_le::GetI32(image + 8) != OrvBlockHeader::kVersion ||
        orv_le::GetI32(image + 12) != OrvBlockHeader::kEntryCount)
      continue;
    OrvBlockEntry times;
    times.LoadFrom(image + kDirectory + kTimesEntry * OrvBlockEntry::kSize);
    visit(image, bytes.size() - at, times);
  }
}

inline void BlankSaveStamps(std::vector<uint8_t>& bytes) {
  ForEachBlockHeader(bytes, [](uint8_t* image, size_t room, const OrvBlockEntry& times) {
    auto blank = [image, room](int64_t from, int64_t length) {
      if (from >= 0 && length >= 0 && static_cast<uint64_t>(from + length) <= room)
        std::fill(image + from, image + from + length, uint8_t{0});
    };
    blank(times.offset, times.length);
    blank(orv_le::GetU32(image + 16), 8);
  });
}

inline void ZeroSaveStamps(std::vector<uint8_t>& bytes) {
  constexpr uint64_t kDirectoryEnd = OrvBlockHeader::kHeadSize + OrvBlockHeader::kEntryCount * OrvBlockEntry::kSize;
  ForEachBlockHeader(bytes, [](uint8_t* image, size_t room, const OrvBlockEntry& times) {
    const uint64_t length = orv_le::GetU32(image + 16);
    if (length < kDirectoryEnd || length + 8 > room) return;
    if (times.offset < 0 || times.length < 0 || static_cast<uint64_t>(times.offset + times.length) > length) return;
    std::fill(image + times.offset, image + times.offset + times.length, uint8_t{0});
    orv_le::PutU64(image + length, OrvBlockHeader::Checksum(image, static_cast<size_t>(length)));
  });
}
