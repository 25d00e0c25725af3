/*
 * Writes a packed DIB as a little-endian TIFF of one page, with GeoTIFF tags when the coordinates
 * have a ground system. TiffSaveDibGeo fixes the layout first, then WriteStrips codes the rows
 * beyond a gap kept for the directory, because strip offsets and lengths are known only after
 * coding. It then goes back to fill the gap with the values collected in ValuesArea and with the
 * directory block. A failure while writing removes the file.
 */
#include "raster/tiff_save_dib_geo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "crs/coord_info.h"
#include "crs/geotiff_write_info.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_rect.h"
#include "graphics/qy_g4_codec.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "raster/tiff_strip_encoders.h"

namespace {

// The file layout.
constexpr std::uint32_t kBlockAt = 8;
// The block holds a 2-byte entry count, room for 32 entries of 12 bytes and a 4-byte link to the
// next directory, 390 bytes in all; the fixed-place values follow up to 494 + 128 = 622. Moving
// one place means moving those after it.
constexpr std::uint32_t kBlockBytes = 622;
constexpr std::uint32_t kValuesAt = kBlockAt + kBlockBytes;
// The values start at 630 and this constant is 886, which leaves 256 bytes spare. Each strip needs
// 8 bytes, 4 for its offset and 4 for its length; a colour-map value needs 2 of the 4 reserved.
constexpr std::uint32_t kStripRoom = 8 + 878;  // the strips start 8 n + 4 m further
constexpr std::uint32_t kGeoRoom = 1024;
constexpr int kSlots = 32;
// Places in the directory block.
constexpr std::uint32_t kXResolutionAt = 390;
constexpr std::uint32_t kYResolutionAt = 398;
constexpr std::uint32_t kBitsAt = 406;
constexpr std::uint32_t kDocumentNameAt = 414;
constexpr std::uint32_t kSoftwareAt = 430;
constexpr std::uint32_t kSoftwareBytes = 64;
constexpr std::uint32_t kPageNameAt = 494;
constexpr std::uint32_t kPageNameBytes = 128;

// The uncompressed size a strip aims at. A strip holds whole rows, so a row longer than this gets
// a strip to itself.
constexpr std::uint64_t kStripBytes = 16384;
constexpr std::size_t kBufferBytes = 1048560;
constexpr int kMaxSide = 262140;

// Field types.
constexpr std::uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kDouble = 12;

// TIFF compression codes.
constexpr int kNone = 1, kCcittRle = 2, kCcittT6 = 4, kLzw = 5, kPackBits = 32773;

// Row coding modes, by sample depth and compression.
enum Mode : int {
  kModeBilevel = 1, kModeGrey8 = 3, kModeColour = 4, kModeBilevelPackBits = 5, kModePackBits8 = 6,
  kModeLzw8 = 7, kModeMh = 8, kModeT6 = 9, kModeLzwColour = 11, kModePackBits4 = 12, kModeLzwBilevel = 14,
  kModeLzw4 = 16, kModeNibble = 17, kModePackBitsColour = 19, kModeSixteen = 20,
};

// Returns 0 for a pair that cannot be written, which the caller turns into kTiffUnsupported. The
// 48-bit depth passes CheckPicture but ends here, as it has no table.
int ModeOf(int depth, int compression) {
  struct Pair { int compression, mode; };
  static const Pair kBilevel[] = {{kNone, kModeBilevel}, {kLzw, kModeLzwBilevel}, {kPackBits, kModeBilevelPackBits},
                                  {kCcittRle, kModeMh}, {kCcittT6, kModeT6}};
  static const Pair kFour[] = {{kNone, kModeNibble}, {kLzw, kModeLzw4}, {kPackBits, kModePackBits4}};
  static const Pair kEight[] = {{kNone, kModeGrey8}, {kLzw, kModeLzw8}, {kPackBits, kModePackBits8}};
  static const Pair kSixteen[] = {{kNone, kModeSixteen}};
  static const Pair kColour[] = {{kNone, kModeColour}, {kLzw, kModeLzwColour}, {kPackBits, kModePackBitsColour}};
  auto find = [compression](const auto& table) {
    for (const Pair& p : table)
      if (p.compression == compression) return p.mode;
    return 0;
  };
  switch (depth) {
    case 1: return find(kBilevel);
    case 4: return find(kFour);
    case 8: return find(kEight);
    case 16: return find(kSixteen);
    case 24:
    case 32: return find(kColour);
    default: return 0;
  }
}

// Indexes without a check, so the kind must already be within 0 to 5. Kinds 3 and 4 give the same
// code.
int CompressionOfKind(int kind) {
  static const int kCodes[] = {kNone, kLzw, kPackBits, kCcittRle, kCcittRle, kCcittT6};
  return kCodes[kind];
}

// These modes carry one encoder through a whole strip, so WriteStrips drives them itself instead
// of passing each row to CodeRow.
bool IsLzw(int mode) {
  return mode == kModeLzw8 || mode == kModeLzwColour || mode == kModeLzwBilevel || mode == kModeLzw4;
}

// Low byte first, whatever the host's order, to agree with the "II" mark in the header.
void Put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

// A table whose entries are all grey with entry i at i x 17 or i x 1 (4 and 8
// bits only) is written as no colour map.
bool IsGreyRamp(const std::uint8_t* table, int colours, int depth) {
  if ((depth != 4 && depth != 8) || colours <= 0) return false;
  bool by17 = true, by1 = true;
  for (int i = 0; i < colours; ++i) {
    const std::uint8_t* e = table + 4 * i;
    if (e[0] != e[1] || e[1] != e[2]) return false;
    // The step of 17 spreads 16 levels over the full range, as 15 x 17 = 255; with the step of 1,
    // entry 200 has to be grey 200.
    by17 = by17 && e[0] == i * 17;
    by1 = by1 && e[0] == i;
  }
  return by17 || by1;
}

// An unweighted brightness from 0 to 765. The ends are exact tests: 765 is only pure white and 0
// only pure black.
int EntrySum(const std::uint8_t* entry) { return entry[0] + entry[1] + entry[2]; }

// One directory entry before it is laid out. The value field holds the value itself when it fits
// in four bytes and a file offset otherwise; whoever builds the entry has to choose, as the type
// does not record which.
struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};

// The values area from file offset 630: blocks appended in order, each at the
// file offset it will have.
class ValuesArea {
 public:
  // The file offset the next block will get: after the offsets of two strips, 8 bytes, it is 638.
  // The results hold only if the area is written at kValuesAt unchanged.
  std::uint32_t Offset() const { return kValuesAt + static_cast<std::uint32_t>(bytes_.size()); }
  std::uint32_t Add16(const std::vector<std::uint16_t>& values) {
    const std::uint32_t at = Offset();
    for (std::uint16_t v : values) {
      bytes_.push_back(static_cast<std::uint8_t>(v));
      bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return at;
  }
  std::uint32_t Add32(const std::vector<std::uint32_t>& values) {
    const std::uint32_t at = Offset();
    for (std::uint32_t v : values)
      for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return at;
  }
  std::uint32_t AddDoubles(const double* values, int count) {
    const std::uint32_t at = Offset();
    for (int i = 0; i < count; ++i) {
      // Takes the bits of the double as an integer so they can be stored low byte first like the
      // other values.
      std::uint64_t bits;
      std::memcpy(&bits, &values[i], 8);
      for (int b = 0; b < 8; ++b) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    return at;
  }
  // Adds neither a terminator nor padding. A text of odd length would put a following block on an
  // odd offset, which TIFF does not allow for values, so the text is added last.
  std::uint32_t AddText(const std::string& text) {
    const std::uint32_t at = Offset();
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return at;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The GeoTIFF part: tags with their values in the values area, and the scale
// text.
struct GeoPart {
  bool written = false;
  std::string software;
};

// Keys 2048 and 3072 without a user projection.
int SystemCode(const GeoTiffWriteInfo& info) {
  const CoordInfo& coord = *info.Coord;
  // Applies to plane rectangular coordinates on JGD, and only if the profile value is set to 0;
  // its default of 1 keeps CrsCode. Zone 9 then gives 30169.
  if (!coord.IsDegrees() && !coord.IsUtm() && coord.IsJgd() && QyGetProfileInt(u"GeoTiff", u"JGD", 1) == 0) {
    const int zone = coord.GetRectKei();
    if (zone >= 1 && zone <= 19) return 30160 + zone;
  }
  return info.CrsCode;
}

void AddGeoTiff(const GeoTiffWriteInfo& info, int width, int height, ValuesArea& values,
                std::vector<Entry>& entries) {
  const CoordInfo& coord = *info.Coord;
  // The file gets either the 4 x 4 matrix or the pair of scale and tie point, not both.
  if (info.UseTransformation) {
    entries.push_back({34264, kDouble, 16, values.AddDoubles(info.Transformation, 16)});
  } else {
    QyDRect box;
    coord.GetBoundingRect(&box);
    // Ground units per pixel: 2000 units over 1000 pixels give 2. The tie point then sets the
    // raster's corner (0, 0) at the smallest x and the largest y, since rows run downwards while y
    // grows upwards.
    const double scale[3] = {(box.x2 - box.x1) / width, (box.y2 - box.y1) / height, 0};
    const double tie[6] = {0, 0, 0, box.x1, box.y2, 0};
    entries.push_back({33550, kDouble, 3, values.AddDoubles(scale, 3)});
    entries.push_back({33922, kDouble, 6, values.AddDoubles(tie, 6)});
  }
  const bool user = info.UserProjection != 0;
  const int code = SystemCode(info);
  // The first four values are the key directory's header; the last of them, the number of keys, is
  // filled in once the keys are known.
  std::vector<std::uint16_t> keys = {1, 1, 0, 0};
  // GeoTIFF wants the keys in ascending order, so the calls below have to stay sorted by id. A
  // location of 0 means the value stands in the key itself; otherwise it is the tag that holds the
  // value, and the last number is an index into that tag.
  auto key = [&keys](int id, int location, int count, int value) {
    keys.insert(keys.end(), {static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(location),
                             static_cast<std::uint16_t>(count), static_cast<std::uint16_t>(value)});
  };
  constexpr int kDoubles = 34736, kTexts = 34737;
  key(1024, 0, 1, coord.IsDegrees() ? 2 : 1);
  key(1025, 0, 1, 1);
  // With a user projection the code 32767, user-defined, goes into key 3072 and the keys from 3074
  // on describe the projection instead of a system code.
  if (!user) key(2048, 0, 1, code);
  key(2050, 0, 1, info.DatumCode);
  // These are the EPSG ellipsoid codes for GRS 1980 and Bessel 1841.
  key(2056, 0, 1, coord.IsJgd() ? 7019 : 7004);
  key(3072, 0, 1, user ? 32767 : code);
  if (!info.Citation.empty()) key(3073, kTexts, static_cast<int>(info.Citation.size()), 0);
  if (user) {
    key(3074, 0, 1, info.ProjectionKey);
    key(3075, 0, 1, info.CoordTrans);
    key(3076, 0, 1, info.LinearUnits);
    // Keys 3080 to 3083 and then 3092 point at doubles 0 to 4, so this order has to match that of
    // the params array below.
    for (int i = 0; i < 5; ++i) key(i < 4 ? 3080 + i : 3092, kDoubles, 1, i);
  }
  // Without a citation or a user projection there are six keys, so 28 values, and (28 - 4) / 4 =
  // 6.
  keys[3] = static_cast<std::uint16_t>((keys.size() - 4) / 4);
  entries.push_back({34735, kShort, static_cast<std::uint32_t>(keys.size()), values.Add16(keys)});
  if (user) {
    const double params[5] = {info.NatOriginLong, info.NatOriginLat, info.FalseEasting, info.FalseNorthing,
                              info.ScaleAtNatOrigin};
    entries.push_back({34736, kDouble, 5, values.AddDoubles(params, 5)});
  }
  if (!info.Citation.empty()) {
    const auto count = static_cast<std::uint32_t>(info.Citation.size());
    // A text of four bytes or fewer stands in the entry itself.
    std::uint32_t value = 0;
    // Packed so that Put32 writes the characters in reading order: "AB" becomes 0x4241 and is
    // stored as 41 42.
    if (count <= 4)
      for (std::uint32_t i = 0; i < count; ++i) value |= static_cast<std::uint8_t>(info.Citation[i]) << (8 * i);
    else
      value = values.AddText(info.Citation);
    entries.push_back({34737, kAscii, count, value});
  }
}

// Writes the strips: the buffer goes out at the start of each strip and when
// it is nearly full.
class StripWriter {
 public:
  // The start has to be where the file already stands, because the writer counts the position
  // itself and does not seek.
  StripWriter(CFile& file, std::uint64_t start) : file_(file), position_(start) {
    buffer_.reserve(kBufferBytes + 65536);
  }
  std::vector<std::uint8_t>& Buffer() { return buffer_; }
  void Flush() {
    if (buffer_.empty()) return;
    file_.Write(buffer_.data(), static_cast<unsigned>(buffer_.size()));
    position_ += buffer_.size();
    buffer_.clear();
  }
  // The margin of two rows leaves space for a coded row that comes out longer than its source. A
  // longer one still only makes the vector grow. Since this can empty the buffer within a strip,
  // coders may append to it but not count on earlier bytes.
  void FlushWhenFull(std::size_t rowBytes) {
    if (buffer_.size() + 2 * rowBytes >= kBufferBytes - 1) Flush();
  }
  // The offset of the first byte still in the buffer, so it is the end of the output only right
  // after Flush.
  std::uint64_t Position() const { return position_; }

 private:
  CFile& file_;
  std::uint64_t position_;
  std::vector<std::uint8_t> buffer_;
};

// Lets the G4 codec append to a byte vector it does not own. It serves coding alone, so Read
// reports no input.
class G4Sink : public QyG4Codec::Io {
 public:
  explicit G4Sink(std::vector<std::uint8_t>* out) : out_(out) {}
  unsigned Read(std::uint8_t*, unsigned) override { return 0; }
  bool Write(const std::uint8_t* data, unsigned count) override {
    out_->insert(out_->end(), data, data + count);
    return true;
  }

 private:
  std::vector<std::uint8_t>* out_;
};

// What the row coders need to know, settled before the file is created. rowBytes counts the bytes
// that hold pixels and stride the distance between rows in memory, which includes the DIB's
// padding; the padding is not written.
struct Layout {
  int width = 0, rows = 0, depth = 0, mode = 0, flags = 0;
  std::size_t rowBytes = 0, stride = 0;
  std::uint32_t rowsPerStrip = 0, strips = 0;
  bool invertBits = false;  // CCITT rows: 1 bits white after the inversion
};

// The bytes of picture row p (0 the top) as the mode stores them.
void CodeRow(const Layout& l, const std::uint8_t* row, std::vector<std::uint8_t>& work,
             std::vector<std::uint8_t>& out) {
  const bool keepOrder = (l.flags & kTiffKeepByteOrder) != 0;
  // Works on a copy, so the caller's picture is left untouched even when swapping. Exchanging
  // bytes 0 and 2 of each pixel turns blue, green, red into red, green, blue; in 32-bit pixels the
  // fourth byte keeps its place.
  auto swapped = [&](bool swap) {
    work.assign(row, row + l.rowBytes);
    if (swap) {
      const int step = l.depth / 8;
      for (std::size_t i = 0; i + 2 < l.rowBytes; i += step) std::swap(work[i], work[i + 2]);
    }
    return work.data();
  };
  switch (l.mode) {
    case kModeColour:
      swapped(!keepOrder);
      out.insert(out.end(), work.begin(), work.end());
      break;
    case kModePackBitsColour:
      // Rows of 24 bits are swapped whatever the flags say; kTiffKeepByteOrder has an effect only
      // on 32 bits here. Each row is packed by itself, as TIFF requires of PackBits.
      TiffPackBitsRow(swapped(l.depth == 24 || !keepOrder), l.rowBytes, &out);
      break;
    case kModePackBits8:
    case kModePackBits4:
    case kModeBilevelPackBits:
      TiffPackBitsRow(row, l.rowBytes, &out);
      break;
    case kModeMh: {
      work.assign(row, row + l.rowBytes);
      if (l.invertBits)
        for (std::uint8_t& b : work) b = static_cast<std::uint8_t>(~b);
      QyMhEncodeRow(work.data(), l.width, &out);
      break;
    }
    // 1-bit, 4-bit, 8-bit and 16-bit rows need no change: a DIB packs its pixels from the high
    // bits down as TIFF does by default, and its 16-bit values are already little-endian.
    default:  // the row's bytes
      out.insert(out.end(), row, row + l.rowBytes);
      break;
  }
}

// A strip of T.6 rows (1 bits white), coded against a white line and closed
// with the end-of-block code.
void CodeT6Strip(const Layout& l, const std::uint8_t* bits, std::uint32_t first, std::uint32_t count,
                 std::vector<std::uint8_t>& out) {
  // Memory rows of the strip, bottom first: picture rows first .. first + count - 1.
  const std::uint8_t* lowest = bits + (static_cast<std::size_t>(l.rows) - first - count) * l.stride;
  // Declared outside the branch because lowest may point into it until EncodeRows has returned.
  std::vector<std::uint8_t> copy;
  if (l.invertBits) {
    copy.assign(lowest, lowest + count * l.stride);
    for (std::uint8_t& b : copy) b = static_cast<std::uint8_t>(~b);
    lowest = copy.data();
  }
  G4Sink sink(&out);
  QyG4Codec codec(&sink, l.width, static_cast<int>(count));
  codec.EncodeRows(lowest, static_cast<std::uint32_t>(l.stride), true, nullptr);
}

// Writes every strip from the file's current position; the strip offsets and
// the end position.
void WriteStrips(CFile& file, std::uint64_t start, const Layout& l, const PackedDib* dib, TiffProgress progress,
                 int mask, std::vector<std::uint64_t>& offsets, std::uint64_t& end) {
  const std::uint8_t* bits = QyDibBits(dib);
  StripWriter writer(file, start);
  std::vector<std::uint8_t>& out = writer.Buffer();
  std::vector<std::uint8_t> work, swappedRow;
  TiffLzwEncoder lzw;
  const bool lzwMode = IsLzw(l.mode);
  // LZW colour rows are put in red, green, blue order regardless of kTiffKeepByteOrder.
  const bool swapForLzw = l.depth == 24 || l.depth == 32;
  for (std::uint32_t s = 0; s < l.strips; ++s) {
    // Everything of the previous strip has to be out before the position is taken, or the offset
    // would point too early.
    writer.Flush();
    offsets[s] = writer.Position();
    const std::uint32_t first = s * l.rowsPerStrip;
    // The last strip may hold fewer rows than the others.
    const std::uint32_t count = std::min<std::uint32_t>(l.rowsPerStrip, static_cast<std::uint32_t>(l.rows) - first);
    if (l.mode == kModeT6) {
      CodeT6Strip(l, bits, first, count, out);
      continue;
    }
    // The coder starts afresh in every strip, so that a reader can decode each strip alone.
    if (lzwMode) lzw.Begin(&out);
    for (std::uint32_t p = first; p < first + count; ++p) {
      // The DIB keeps its bottom row first: of 100 rows, picture row 0 is memory row 99.
      const std::uint8_t* row = bits + (static_cast<std::size_t>(l.rows) - 1 - p) * l.stride;
      if (lzwMode) {
        if (swapForLzw) {
          swappedRow.assign(row, row + l.rowBytes);
          for (std::size_t i = 0; i + 2 < l.rowBytes; i += l.depth / 8) std::swap(swappedRow[i], swappedRow[i + 2]);
          row = swappedRow.data();
        }
        lzw.Add(row, l.rowBytes);
      } else {
        CodeRow(l, row, work, out);
      }
      // The mask spaces out the reports: 15 gives rows 1, 17, 33 and so on, and 0 gives none. T.6
      // strips are coded in one go and do not report.
      if (progress && (static_cast<int>(p) & mask) == 1) progress(static_cast<int>(p), l.rows);
      writer.FlushWhenFull(l.rowBytes);
    }
    if (lzwMode) lzw.End();
  }
  writer.Flush();
  end = writer.Position();
}

// A height that is zero or negative is refused, so the code after this can take the rows to be
// bottom-up. A null picture is caught here too; compression 0 is plain pixels and 3 is plain
// pixels with bit masks.
int CheckPicture(const PackedDib* dib) {
  if (!dib) return kTiffAreaOutside;
  if (dib->biWidth <= 0 || dib->biHeight <= 0 || dib->biWidth >= kMaxSide || dib->biHeight >= kMaxSide)
    return kTiffAreaOutside;
  if (dib->biCompression != 0 && dib->biCompression != 3) return -12;
  switch (dib->biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: case 48: return kTiffOk;
    default: return kTiffDepthMismatch;
  }
}

}  // namespace

int TiffSaveDibGeo(const std::u16string& path, const PackedDib* dib, TiffProgress progress, int kind, int dpi,
                   int page, const CoordInfo* coord, int userProjection, const char16_t* text,
                   const char16_t* pageName) {
  (void)page;  // every caller writes a new file of one page
  (void)text;
  // The georeference.
  GeoTiffWriteInfo geo;
  // The picture is not checked until CheckPicture below, so lines before that have to allow for a
  // null pointer.
  geo.SetFromCoordInfo(coord, dib ? dib->biWidth : 0, dib ? std::abs(dib->biHeight) : 0, 0);
  geo.SetProjectedCodes(userProjection);
  geo.PageName = pageName ? pageName : u"";

  Layout l;
  // The flags share the integer with the kind and have to be taken out before its range is tested.
  l.flags = kind & (kTiffKeepByteOrder | kTiffCompressCmyk);
  kind &= ~(kTiffKeepByteOrder | kTiffCompressCmyk);
  // The call with row -1 announces the start, and its answer is the mask that spaces the later
  // reports.
  const int mask = progress ? progress(-1, dib ? std::abs(dib->biHeight) : 0) : 0;
  const std::uint32_t resolution = dpi < 32768 ? static_cast<std::uint32_t>(dpi) : 300u;
  if (const int code = CheckPicture(dib)) return code;
  l.width = dib->biWidth;
  l.rows = dib->biHeight;
  l.depth = dib->biBitCount;
  if (kind < 0 || kind > 5) return kTiffUnsupported;
  // The CCITT kinds code 1-bit pictures only; deeper ones are written uncompressed instead of
  // being refused.
  if (l.depth != 1 && kind >= 3) kind = 0;
  const int compression = CompressionOfKind(kind);
  l.mode = ModeOf(l.depth, compression);
  if (l.mode == 0) return kTiffUnsupported;

  const int colours = static_cast<int>(dib->biClrUsed);
  const std::uint8_t* table = QyDibColorTable(dib);
  const bool ccitt = l.mode == kModeMh || l.mode == kModeT6;
  // The colour map: 3 values per entry, padded to the 2^depth entries a TIFF
  // reader expects, unless the table is a grey ramp.
  int mapEntries = 0;
  if (colours > 0 && (l.depth == 1 || l.depth == 4 || l.depth == 8) && (l.depth == 1 || !IsGreyRamp(table, colours, l.depth)))
    mapEntries = std::max(colours, 1 << l.depth);
  // The TIFF values are 2 for RGB, 0 for min-is-white, 3 for palette and 1 for min-is-black.
  int photometric = l.depth >= 24 ? 2 : ccitt ? 0 : mapEntries > 0 ? 3 : 1;
  if (l.depth == 1 && !ccitt && colours > 1) {
    const std::uint8_t* e0 = table;
    const std::uint8_t* e1 = table + 4;
    // Exactly white then black is what min-is-white already says, so the map is dropped. Any other
    // pair of colours, black then white included, keeps a map of two entries.
    const bool whiteBlack = EntrySum(e0) == 3 * 255 && EntrySum(e1) == 0;
    photometric = whiteBlack ? 0 : 3;
    mapEntries = whiteBlack ? 0 : 2;
  }
  // Only labels the samples as separated inks; no colours are converted here.
  if (l.flags & kTiffCompressCmyk) photometric = 5;
  // The CCITT coders take 1 bits as white. When entry 0 is the brighter one, white pixels are 0
  // bits and have to be turned over first.
  l.invertBits = ccitt && colours > 1 && EntrySum(table) > EntrySum(table + 4);
  const int m = 3 * mapEntries;

  l.rowBytes = (static_cast<std::size_t>(l.depth) * l.width + 7) / 8;
  l.stride = QyDibHeaderStride(*dib);
  const std::uint64_t total = static_cast<std::uint64_t>(l.rows) * l.rowBytes;
  if (total <= kStripBytes) {
    l.rowsPerStrip = static_cast<std::uint32_t>(l.rows);
  } else {
    // 24-bit rows of 1000 pixels take 3000 bytes, so 5 rows go in a strip, and 1000 such rows make
    // 200 strips.
    l.rowsPerStrip = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, kStripBytes / l.rowBytes));
  }
  l.strips = static_cast<std::uint32_t>((total + l.rowsPerStrip * l.rowBytes - 1) / (l.rowsPerStrip * l.rowBytes));
  std::vector<std::uint64_t> offsets;
  try {
    offsets.resize(l.strips);
  } catch (const std::bad_alloc&) {
    return kTiffNoMemory;
  }

  const bool withGeo = geo.HasGroundSystem() != 0;
  // The gap has to be sized before any strip is written: 200 strips without a map or georeference
  // start at 886 + 1600 = 2486.
  const std::uint64_t stripStart = kStripRoom + 8ull * l.strips + 4ull * m + (withGeo ? kGeoRoom : 0);

  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite)) return kTiffCannotCreate;
  int result = kTiffOk;
  try {
    std::uint8_t header[8] = {'I', 'I'};
    Put16(header + 2, 42);
    Put32(header + 4, kBlockAt);
    file.Write(header, sizeof header);
    file.Seek(static_cast<std::int64_t>(stripStart), CFile::begin);
    std::uint64_t end = 0;
    WriteStrips(file, stripStart, l, dib, progress, mask, offsets, end);
    if (end > 0xFFFFFFFFull) throw std::bad_alloc();  // beyond what 32-bit offsets reach

    // The directory block and its values.
    std::uint8_t block[kBlockBytes] = {};
    ValuesArea values;
    std::vector<Entry> entries;
    const bool oneStrip = l.strips == 1;
    std::vector<std::uint32_t> counts(l.strips);
    // Strips lie back to back, so each length is the distance to the next offset, and the last one
    // runs to the end.
    for (std::uint32_t s = 0; s < l.strips; ++s)
      counts[s] = static_cast<std::uint32_t>((s + 1 < l.strips ? offsets[s + 1] : end) - offsets[s]);
    // A single offset or length fits in its entry; with more strips these become the places of the
    // two arrays.
    std::uint32_t offsetsValue = static_cast<std::uint32_t>(offsets[0]), countsValue = counts[0];
    if (!oneStrip) {
      std::vector<std::uint32_t> at(offsets.begin(), offsets.end());
      offsetsValue = values.Add32(at);
      countsValue = values.Add32(counts);
    }
    std::uint32_t mapValue = 0;
    if (m > 0) {
      std::vector<std::uint16_t> map(static_cast<std::size_t>(m), 0);
      for (int i = 0; i < mapEntries && i < colours; ++i) {
        const std::uint8_t* e = table + 4 * i;
        // TIFF stores all reds, then all greens, then all blues, in 16 bits, while the table holds
        // blue, green, red per entry. A value of 255 becomes 65280, and entries beyond the table
        // stay black.
        map[i] = static_cast<std::uint16_t>(e[2] * 256);
        map[mapEntries + i] = static_cast<std::uint16_t>(e[1] * 256);
        map[2 * mapEntries + i] = static_cast<std::uint16_t>(e[0] * 256);
      }
      mapValue = values.Add16(map);
    }
    std::vector<Entry> geoEntries;
    if (withGeo) AddGeoTiff(geo, l.width, l.rows, values, geoEntries);

    const bool colour = l.depth >= 24;
    const int samples = l.depth == 32 ? 4 : l.depth == 24 ? 3 : 1;
    // TIFF requires ascending tags, so a new entry has to go in at its sorted place.
    entries.push_back({254, kLong, 1, 0});
    entries.push_back({255, kShort, 1, 1});
    entries.push_back({256, l.width > 65535 ? kLong : kShort, 1, static_cast<std::uint32_t>(l.width)});
    entries.push_back({257, l.rows > 65535 ? kLong : kShort, 1, static_cast<std::uint32_t>(l.rows)});
    // Three or four values do not fit in an entry, so colour points at the four 8s stored in the
    // block; for other depths the number stands in the entry.
    entries.push_back({258, kShort, static_cast<std::uint32_t>(colour ? samples : 1),
                       colour ? kBlockAt + kBitsAt : static_cast<std::uint32_t>(l.depth)});
    entries.push_back({259, kShort, 1, static_cast<std::uint32_t>(compression)});
    entries.push_back({262, kShort, 1, static_cast<std::uint32_t>(photometric)});
    if (l.depth == 1 && oneStrip)
      entries.push_back({266, kShort, 1, 1});
    else
      entries.push_back({269, kAscii, 16, kBlockAt + kDocumentNameAt});
    entries.push_back({273, kLong, l.strips, offsetsValue});
    entries.push_back({277, kShort, 1, static_cast<std::uint32_t>(samples)});
    entries.push_back({278, kLong, 1, l.rowsPerStrip});
    entries.push_back({279, kLong, l.strips, countsValue});
    entries.push_back({282, kRational, 1, kBlockAt + kXResolutionAt});
    entries.push_back({283, kRational, 1, kBlockAt + kYResolutionAt});
    entries.push_back({284, kShort, 1, 1});
    std::string pageText;
    if (!geo.PageName.empty()) {
      char buffer[1024] = {};
      QyWideToAnsiBuf(geo.PageName.c_str(), buffer, sizeof buffer);
      // At most 127 bytes are kept, which leaves a zero in the 128-byte field.
      pageText.assign(buffer, strnlen(buffer, kPageNameBytes - 1));
      // Never end inside a two-byte character.
      std::size_t cut = 0;
      for (std::size_t i = 0; i < pageText.size();) {
        const auto lead = static_cast<unsigned char>(pageText[i]);
        // These are the lead-byte ranges of Shift_JIS. If byte 127 is such a lead, its second half
        // was cut off, and the text ends at 126.
        const std::size_t width = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 2 : 1;
        if (i + width > pageText.size()) break;
        i += width;
        cut = i;
      }
      pageText.resize(cut);
    }
    if (!pageText.empty())
      entries.push_back({285, kAscii, std::max<std::uint32_t>(static_cast<std::uint32_t>(pageText.size()) + 1, 5),
                         kBlockAt + kPageNameAt});
    entries.push_back({296, kShort, 1, 2});
    std::string software;
    if (withGeo) {
      char text[kSoftwareBytes] = {};
      // Even the shortest result, such as "ORV(0)", takes 7 bytes with its terminator, so the
      // entry can hold an offset in every case.
      std::snprintf(text, sizeof text, "ORV(%d)", static_cast<int>(geo.Coord->GetScaleDenominator()));
      software = text;
      entries.push_back({305, kAscii, static_cast<std::uint32_t>(software.size()) + 1, kBlockAt + kSoftwareAt});
    }
    if (compression == kLzw) entries.push_back({317, kShort, 1, 1});
    if (m > 0) entries.push_back({320, kShort, static_cast<std::uint32_t>(m), mapValue});
    // The GeoTIFF tags start at 33550 or 34264, above all the tags before them, so appending them
    // keeps the order.
    entries.insert(entries.end(), geoEntries.begin(), geoEntries.end());
    // Writing more values than the gap holds would overwrite the first strip. The entry limit
    // leaves one slot unused, and a long citation is what can exceed the room set aside for the
    // georeference.
    if (kValuesAt + values.Bytes().size() > stripStart || entries.size() >= kSlots) throw std::bad_alloc();

    Put16(block, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::uint8_t* slot = block + 2 + 12 * i;
      const Entry& e = entries[i];
      Put16(slot, e.tag);
      Put16(slot + 2, e.type);
      Put32(slot + 4, e.count);
      if (e.type == kShort && e.count == 1)
        Put16(slot + 8, e.value);
      else
        Put32(slot + 8, e.value);
    }
    // A rational is a numerator and a denominator, here dpi over 1; tag 296 with value 2 makes the
    // unit an inch.
    Put32(block + kXResolutionAt, resolution);
    Put32(block + kXResolutionAt + 4, 1);
    Put32(block + kYResolutionAt, resolution);
    Put32(block + kYResolutionAt + 4, 1);
    for (int i = 0; i < 4; ++i) Put16(block + kBitsAt + 2 * i, 8);
    std::memcpy(block + kDocumentNameAt, "Orvista", 7);
    std::memcpy(block + kSoftwareAt, software.data(), std::min<std::size_t>(software.size(), kSoftwareBytes - 1));
    std::memcpy(block + kPageNameAt, pageText.data(), pageText.size());

    if (!values.Bytes().empty()) {
      file.Seek(kValuesAt, CFile::begin);
      file.Write(values.Bytes().data(), static_cast<unsigned>(values.Bytes().size()));
    }
    file.Seek(kBlockAt, CFile::begin);
    file.Write(block, sizeof block);
    // Closed inside the try block, so an error that appears only on closing is also reported as a
    // short write.
    file.Close();
  } catch (const CFileException&) {
    result = kTiffShortWrite;
  } catch (const std::bad_alloc&) {
    // Also the result for a file that outgrows 32-bit offsets and for values that do not fit in
    // the gap, as both throw bad_alloc above.
    result = kTiffNoMemory;
  }
  if (result != kTiffOk) {
    // The file has to be let go before it can be deleted, and an error in doing so must not
    // replace the result already found.
    try {
      file.Abort();
    } catch (...) {
    }
    plat::DeleteFile(path);
  }
  return result;
}
