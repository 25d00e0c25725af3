// Enhanced metafiles (EMF) as bytes: the header's frame and bounds, and
// playing a metafile into a rectangle of a device context (drawn through
// libemf2svg and Qt's SVG renderer).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/plat_gdi.h"

struct PlatEmfHeader {
  RECT bounds{};  // device units, inclusive
  RECT frame{};   // hundredths of a millimetre
  uint32_t bytes = 0;
  uint32_t records = 0;
};

// The header record of the bytes; false unless they begin with an EMF
// header record (type 1, the " EMF" signature) whose total size fits them.
bool PlatReadEmfHeader(const uint8_t* bytes, size_t size, PlatEmfHeader* header);

// Plays the metafile into the rectangle; false when it is no EMF or the
// renderer gives nothing.
bool PlayEnhMetaFile(HDC dc, const uint8_t* bytes, size_t size, const RECT* rect);
