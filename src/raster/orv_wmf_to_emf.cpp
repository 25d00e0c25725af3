// Windows metafiles (WMF) translated into enhanced metafiles: each drawing
// record becomes its EMF counterpart (16-bit points stay 16-bit, objects keep
// their table slots as handles counted from 1; texts in the selected font's
// code page become UTF-16, bitmaps keep their bytes), behind an EMF header
// whose bounds are those of the points drawn. A record without a counterpart
// here fails the translation.
#include "raster/orv_wmf_to_emf.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/orv_le.h"
#include "foundation/qy_codepage.h"

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
// WMF lengths count 16-bit words, so this header takes 18 bytes.
constexpr size_t kWmfHeaderWords = 9;
// WriteHeader's last field, at offset 104, ends exactly here.
constexpr size_t kEmfHeaderSize = 108;
constexpr uint32_t kEmfSignature = 0x464D4520;
// Hundredths of a millimetre per device pixel at 96 dots per inch.
constexpr double kFramePerPixel = 2540.0 / 96.0;

// WMF functions.
enum : uint16_t {
  // The high byte of a function code is its usual number of parameter words, which HasDib relies
  // on: 0x0940 stands for 9 and 0x0B41 for 11.
  kMetaEof = 0x0000,
  kMetaSaveDc = 0x001E,
  kMetaSetBkMode = 0x0102,
  kMetaSetMapMode = 0x0103,
  kMetaSetRop2 = 0x0104,
  kMetaSetRelAbs = 0x0105,
  kMetaSetPolyFillMode = 0x0106,
  kMetaSetStretchBltMode = 0x0107,
  kMetaRestoreDc = 0x0127,
  kMetaSelectObject = 0x012D,
  kMetaSetTextAlign = 0x012E,
  kMetaDeleteObject = 0x01F0,
  kMetaSetBkColor = 0x0201,
  kMetaSetTextColor = 0x0209,
  kMetaSetWindowOrg = 0x020B,
  kMetaSetWindowExt = 0x020C,
  kMetaSetViewportOrg = 0x020D,
  kMetaSetViewportExt = 0x020E,
  kMetaLineTo = 0x0213,
  kMetaMoveTo = 0x0214,
  kMetaCreatePenIndirect = 0x02FA,
  kMetaCreateFontIndirect = 0x02FB,
  kMetaCreateBrushIndirect = 0x02FC,
  kMetaPolygon = 0x0324,
  kMetaPolyline = 0x0325,
  kMetaIntersectClipRect = 0x0416,
  kMetaEllipse = 0x0418,
  kMetaRectangle = 0x041B,
  kMetaPolyPolygon = 0x0538,
  kMetaRoundRect = 0x061C,
  kMetaEscape = 0x0626,
  kMetaTextOut = 0x0521,
  kMetaExtTextOut = 0x0A32,
  kMetaDibBitBlt = 0x0940,
  kMetaDibStretchBlt = 0x0B41,
  kMetaStretchDib = 0x0F43,
};

// Text options that bring a rectangle along.
constexpr uint16_t kEtoOpaque = 0x0002, kEtoClipped = 0x0004;
// The Windows code page of a font's character set; the program's own (932)
// for the default set.
int CodePageOfCharset(int charset) {
  static const struct {
    int charset, codePage;
  } kTable[] = {{0, 1252},   {1, 932},    {2, 1252},   {128, 932},  {129, 949},  {134, 936},  {136, 950},
                {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
                {222, 874},  {238, 1250}, {255, 932}};
  for (const auto& entry : kTable)
    if (entry.charset == charset) return entry.codePage;
  return 1252;
}
// Whether the byte starts a two-byte character of the code page.
bool LeadByte(int codePage, uint8_t b) {
  // The gap from 0xA0 to 0xDF matters: in 932 those bytes are single-byte characters, half-width
  // katakana among them.
  if (codePage == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (codePage == 936 || codePage == 949 || codePage == 950) return b >= 0x81 && b <= 0xFE;
  return false;
}

// EMF record types.
enum : uint32_t {
  kEmrHeader = 1,
  kEmrPolygon16 = 86,
  kEmrPolyline16 = 87,
  kEmrPolyPolygon16 = 91,
  kEmrSetWindowExtEx = 9,
  kEmrSetWindowOrgEx = 10,
  kEmrSetViewportExtEx = 11,
  kEmrSetViewportOrgEx = 12,
  kEmrEof = 14,
  kEmrSetMapMode = 17,
  kEmrSetBkMode = 18,
  kEmrSetPolyFillMode = 19,
  kEmrSetRop2 = 20,
  kEmrSetStretchBltMode = 21,
  kEmrSetTextAlign = 22,
  kEmrSetTextColor = 24,
  kEmrSetBkColor = 25,
  kEmrMoveToEx = 27,
  kEmrSaveDc = 33,
  kEmrRestoreDc = 34,
  kEmrSelectObject = 37,
  kEmrCreatePen = 38,
  kEmrCreateBrushIndirect = 39,
  kEmrDeleteObject = 40,
  kEmrEllipse = 42,
  kEmrRectangle = 43,
  kEmrRoundRect = 44,
  kEmrLineTo = 54,
  kEmrIntersectClipRect = 30,
  kEmrExtCreateFontIndirectW = 82,
  kEmrStretchDiBits = 81,
  kEmrExtTextOutW = 84,
};
constexpr uint32_t kGmCompatible = 1;

// Walks the WMF records once and appends an EMF record for each that has a counterpart. Record
// picks the translation, Begin and End frame the output, Touch gathers the bounds, and used_ and
// charsets_ follow the object table. Run does not reset this state, so each metafile needs a
// Translator of its own.
class Translator {
 public:
  Translator(const uint8_t* bytes, size_t size) : in_(bytes), size_(size) {}

  bool Run(std::vector<uint8_t>* out) {
    // Needs the whole 18-byte header and checks only its own size field, which must say 9 words.
    if (size_ < 2 * kWmfHeaderWords || orv_le::GetU16(in_ + 2) != kWmfHeaderWords) return false;
    // Leaves room for the header, which can be filled in only when bounds, sizes and counts are
    // known.
    emf_.assign(kEmfHeaderSize, 0);
    size_t at = 2 * kWmfHeaderWords;
    bool ended = false;
    // Only an end record finishes the loop. Data that runs out before one fails the translation,
    // and out is then left untouched.
    while (!ended) {
      if (at + 6 > size_) return false;
      const uint32_t words = orv_le::GetU32(in_ + at);
      // A record counts its own 3-word head. A smaller number would make params_ wrap around, and
      // 0 would keep the loop in place. With 20 bytes left, at most 10 words are accepted.
      if (words < 3 || words > (size_ - at) / 2) return false;
      const uint16_t function = orv_le::GetU16(in_ + at + 4);
      record_ = in_ + at + 6;
      params_ = (words - 3);
      ended = function == kMetaEof;
      if (!Record(function)) return false;
      at += 2 * static_cast<size_t>(words);
    }
    WriteHeader();
    *out = std::move(emf_);
    return true;
  }

 private:
  // A parameter beyond the record reads as 0, so short records cannot cause reads past their end.
  // Code that must tell a missing value from a zero has to check params_ itself.
  int16_t P(size_t i) const { return i < params_ ? static_cast<int16_t>(orv_le::GetU16(record_ + 2 * i)) : 0; }
  // The same word without its sign: 0xFFFF is -1 from P and 65535 from U.
  uint16_t U(size_t i) const { return static_cast<uint16_t>(P(i)); }
  uint32_t Colour(size_t i) const { return static_cast<uint32_t>(U(i)) | static_cast<uint32_t>(U(i + 1)) << 16; }

  void Put(uint32_t v) {
    const size_t at = emf_.size();
    emf_.resize(at + 4);
    orv_le::PutU32(emf_.data() + at, v);
  }
  void Put16(int16_t v) {
    const size_t at = emf_.size();
    emf_.resize(at + 2);
    orv_le::PutU16(emf_.data() + at, static_cast<uint16_t>(v));
  }
  // Writes a size of 0 that End replaces. There is only one start_, so records cannot be nested
  // and each Begin needs its End before the next.
  void Begin(uint32_t type) {
    start_ = emf_.size();
    Put(type);
    Put(0);
    ++records_;
  }
  void End() {
    while ((emf_.size() - start_) % 4) emf_.push_back(0);
    // The size covers the 8-byte head and the padding. Because the file header is 108 bytes and
    // records are padded to 4, each record starts on a 4-byte boundary.
    orv_le::PutU32(emf_.data() + start_ + 4, static_cast<uint32_t>(emf_.size() - start_));
  }
  void Simple(uint32_t type, std::initializer_list<uint32_t> values) {
    Begin(type);
    for (uint32_t v : values) Put(v);
    End();
  }
  void Touch(int x, int y) {
    left_ = std::min(left_, x), top_ = std::min(top_, y), right_ = std::max(right_, x), bottom_ = std::max(bottom_, y);
  }
  static uint32_t I(int v) { return static_cast<uint32_t>(v); }

  // A rectangle record from WMF parameters (bottom, right, top, left) first.
  void Box(uint32_t type, size_t first, bool corner, bool drawn = true) {
    const int bottom = P(first), right = P(first + 1), top = P(first + 2), left = P(first + 3);
    if (drawn) Touch(left, top), Touch(right, bottom);
    Begin(type);
    for (int v : {left, top, right, bottom}) Put(I(v));
    if (corner) Put(I(P(1))), Put(I(P(0)));  // the corner ellipse's width and height
    End();
  }

  bool Points(uint32_t type, size_t countAt) {
    const size_t count = U(countAt);
    // Checked up front because P would quietly supply zeros for points that are not there.
    if (count == 0 || countAt + 1 + 2 * count > params_) return false;
    Begin(type);
    // An offset rather than a pointer, since appending points can move the vector's memory.
    const size_t boundsAt = emf_.size();
    for (int i = 0; i < 4; ++i) Put(0);
    Put(static_cast<uint32_t>(count));
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (size_t i = 0; i < count; ++i) {
      const int x = P(countAt + 1 + 2 * i), y = P(countAt + 2 + 2 * i);
      Put16(static_cast<int16_t>(x)), Put16(static_cast<int16_t>(y));
      l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
      Touch(x, y);
    }
    // Points (10, 5) and (-3, 8) give -3, 5, 10, 8. At least one point has been seen, so the
    // starting values are gone.
    orv_le::PutI32(emf_.data() + boundsAt, l), orv_le::PutI32(emf_.data() + boundsAt + 4, t);
    orv_le::PutI32(emf_.data() + boundsAt + 8, r), orv_le::PutI32(emf_.data() + boundsAt + 12, b);
    End();
    return true;
  }

  bool PolyPolygon() {
    const size_t polygons = U(0);
    if (polygons == 0 || 1 + polygons > params_) return false;
    size_t total = 0;
    for (size_t i = 0; i < polygons; ++i) total += U(1 + i);
    // The points follow the list of counts. Two polygons of 3 and 4 points put their counts in
    // words 1 and 2 and the first point at word 3, so 3 + 2 * 7 = 17 words are needed.
    const size_t first = 1 + polygons;
    if (total == 0 || first + 2 * total > params_) return false;
    Begin(kEmrPolyPolygon16);
    for (int i = 0; i < 4; ++i) Put(0);
    Put(static_cast<uint32_t>(polygons));
    Put(static_cast<uint32_t>(total));
    for (size_t i = 0; i < polygons; ++i) Put(U(1 + i));
    for (size_t i = 0; i < total; ++i) {
      const int x = P(first + 2 * i), y = P(first + 2 * i + 1);
      Put16(static_cast<int16_t>(x)), Put16(static_cast<int16_t>(y));
      Touch(x, y);
    }
    End();
    return true;
  }

  // A logical font of 8-bit text: the 18-byte head and the face name,
  // widened to the EMF's UTF-16 logical font.
  bool Font() {
    constexpr size_t kFontHead = 18, kFaceChars = 32;
    // Only the fixed head is required; a record that ends there gives an empty face name.
    if (2 * params_ < kFontHead) return false;
    const uint32_t handle = NewObject();
    // Byte 13 of the head is the character set.
    const int codePage = CodePageOfCharset(record_[13]);
    // Remembered by slot, so that selecting this font later switches the code page of the texts.
    charsets_[handle - 1] = codePage;
    Begin(kEmrExtCreateFontIndirectW);
    Put(handle);
    // Widened from 16 to 32 bits with the sign kept, so a height of -12 stays -12.
    for (size_t i = 0; i < 5; ++i) Put(I(P(i)));  // height, width, escapement, orientation, weight
    for (size_t i = 10; i < kFontHead; ++i) emf_.push_back(record_[i]);  // italic ... pitch and family
    // The face name in the font's own code page.
    size_t length = 0;
    while (kFontHead + length < 2 * params_ && length < kFaceChars && record_[kFontHead + length]) ++length;
    // The name ends at a zero byte, at 32 bytes or with the record, whichever comes first.
    std::u16string face = QyMultiByteToWideStr(
        std::string_view(reinterpret_cast<const char*>(record_ + kFontHead), length), codePage);
    // Cuts or zero-fills to 31 units, and the terminator makes 32. The name thus takes 64 bytes
    // whatever its length.
    face.resize(kFaceChars - 1);
    face.push_back(0);
    for (char16_t c : face) Put16(static_cast<int16_t>(c));
    End();
    return true;
  }

  // Text of 8-bit characters in the selected font's code page, with the
  // advance of each byte: one EMF text record of UTF-16 characters, each
  // advancing by the sum of its bytes' advances.
  bool Text(int x, int y, size_t byteAt, size_t count, uint16_t options, const int16_t* rect, size_t dxAt) {
    // byteAt and dxAt count bytes from the record's first parameter while params_ counts words,
    // hence the doubling.
    if (byteAt + count > 2 * params_) return false;
    const auto* bytes = record_ + byteAt;
    const std::u16string text = QyMultiByteToWideStr(std::string_view(reinterpret_cast<const char*>(bytes), count),
                                                     textCodePage_);
    std::vector<uint32_t> advances;
    for (size_t i = 0; i < count; ++i) {
      // A lead byte that is the last byte of the text has no partner and counts as a character of
      // its own.
      const bool pair = LeadByte(textCodePage_, bytes[i]) && i + 1 < count;
      int advance = 0;
      // A two-byte character takes both advances: 8 and 8 become one advance of 16. A dxAt of 0
      // means that no advances came with the text.
      for (size_t k = i; k <= i + (pair ? 1 : 0); ++k)
        advance += dxAt && dxAt + 2 * k + 2 <= 2 * params_ ? static_cast<int16_t>(orv_le::GetU16(record_ + dxAt + 2 * k)) : 0;
      advances.push_back(static_cast<uint32_t>(advance));
      if (pair) ++i;
    }
    // The record needs one advance per UTF-16 unit, and the conversion may yield more or fewer
    // units than the byte count above. Extra units repeat the last advance.
    advances.resize(text.size(), advances.empty() ? 0 : advances.back());
    Touch(x, y);
    Begin(kEmrExtTextOutW);
    for (int v : {0, 0, -1, -1}) Put(I(v));  // bounds not worked out
    Put(kGmCompatible);
    Put(0), Put(0);                          // x and y scales
    // Size of the fixed part: head 8, bounds 16, mode 4, scales 8, position 8, length 4, string
    // offset 4, options 4, rectangle 16 and advance offset 4.
    constexpr uint32_t kStringAt = 76;
    // Must agree with the padding written after the string, as the advance offset is built on it.
    // Five characters take 10 bytes, rounded up to 12, so the advances start at 88.
    const uint32_t stringBytes = static_cast<uint32_t>((2 * text.size() + 3) / 4 * 4);
    Put(I(x)), Put(I(y));
    Put(static_cast<uint32_t>(text.size()));
    Put(kStringAt);
    Put(options);
    for (int i = 0; i < 4; ++i) Put(I(rect ? rect[i] : 0));
    Put(kStringAt + stringBytes);
    for (char16_t c : text) Put16(static_cast<int16_t>(c));
    while ((emf_.size() - start_) % 4) emf_.push_back(0);
    for (uint32_t advance : advances) Put(advance);
    End();
    return true;
  }

  bool TextOut() {
    const size_t count = U(0);
    // The string is padded to whole words, and y and x come after it. A count of 5 takes 3 words,
    // which puts y at word 4 and x at word 5.
    const size_t words = (count + 1) / 2;
    if (1 + words + 2 > params_) return false;
    return Text(P(2 + words), P(1 + words), 2, count, 0, nullptr, 0);
  }

  bool ExtTextOut() {
    if (params_ < 4) return false;
    const size_t count = U(2);
    const uint16_t options = U(3);
    // The record holds a rectangle only with one of these options. It moves the string from byte 8
    // to byte 16, so misjudging it would read coordinates as text.
    const bool withRect = (options & (kEtoOpaque | kEtoClipped)) != 0;
    const int16_t rect[4] = {P(4), P(5), P(6), P(7)};
    const size_t byteAt = withRect ? 16 : 8;
    // The advances start on a word boundary: 5 bytes of text from byte 16 put them at byte 22.
    const size_t dxAt = byteAt + (count + 1) / 2 * 2;
    // The advances are used only when there is one for each byte of the text; a partial list is
    // ignored.
    const bool withDx = dxAt + 2 * count <= 2 * params_;
    return Text(P(1), P(0), byteAt, count, options, withRect ? rect : nullptr, withDx ? dxAt : 0);
  }

  // A device-independent bitmap with its placement: the bitmap's header and
  // colours, then its rows, copied as they stand.
  bool Bitmap(size_t dibAt, int xDest, int yDest, int cxDest, int cyDest, int xSrc, int ySrc, int cxSrc, int cySrc,
              uint32_t usage, uint32_t rop) {
    const size_t total = 2 * params_;
    // Also keeps total - dibAt from wrapping around in the checks that follow.
    if (dibAt + 40 > total) return false;
    const uint8_t* dib = record_ + dibAt;
    const uint32_t headerSize = orv_le::GetU32(dib);
    if (headerSize < 40 || headerSize > total - dibAt) return false;
    const uint16_t bits = orv_le::GetU16(dib + 14);
    const uint32_t compression = orv_le::GetU32(dib + 16);
    uint32_t colours = orv_le::GetU32(dib + 32);
    // A stored count of 0 means the full palette of the depth, which is 256 colours at 8 bits.
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    if (colours > 256) return false;
    // Usage 0 has 4-byte colours and usage 1 has 2-byte palette indexes. Compression 3 puts three
    // 4-byte masks after a 40-byte header, while longer headers contain them. The 64-bit sum
    // cannot wrap before it is compared: a 40-byte header with 16 colours of usage 0 gives 104.
    const uint64_t info = headerSize + 4ull * colours * (usage == 0 ? 1 : 0) + 2ull * colours * (usage == 1 ? 1 : 0) +
                          (compression == 3 && headerSize == 40 ? 12 : 0);
    if (info > total - dibAt) return false;
    const uint32_t infoBytes = static_cast<uint32_t>(info);
    // Whatever follows the colours counts as rows, including padding at the record's end.
    const uint32_t rowBytes = static_cast<uint32_t>(total - dibAt - infoBytes);
    Touch(xDest, yDest), Touch(xDest + cxDest, yDest + cyDest);
    Begin(kEmrStretchDiBits);
    for (int v : {xDest, yDest, xDest + cxDest, yDest + cyDest}) Put(I(v));
    for (int v : {xDest, yDest, xSrc, ySrc, cxSrc, cySrc}) Put(I(v));
    // The fixed part ahead of the bitmap: head 8, bounds 16, placement 24, offsets and sizes 16,
    // usage and raster operation 8, destination size 8.
    constexpr uint32_t kInfoAt = 80;
    // Two-byte colours can end off a 4-byte boundary: 40 + 2 * 3 = 46 is padded to 48. The offset
    // of the rows uses the padded length, while the size field gives the true one.
    const uint32_t paddedInfo = (infoBytes + 3) / 4 * 4;
    Put(kInfoAt), Put(infoBytes), Put(kInfoAt + paddedInfo), Put(rowBytes);
    Put(usage), Put(rop);
    Put(I(cxDest)), Put(I(cyDest));
    emf_.insert(emf_.end(), dib, dib + infoBytes);
    while ((emf_.size() - start_) % 4) emf_.push_back(0);
    emf_.insert(emf_.end(), dib + infoBytes, dib + infoBytes + rowBytes);
    End();
    return true;
  }
  uint32_t Rop() const { return static_cast<uint32_t>(U(0)) | static_cast<uint32_t>(U(1)) << 16; }
  // The bitmap forms come with a DIB; the shorter forms without one paint a
  // pattern and are not translated.
  bool HasDib(uint16_t function) const { return params_ != static_cast<size_t>(function >> 8); }

  // The lowest free slot of the object table, as an EMF handle (slot + 1).
  uint32_t NewObject() {
    // WMF records name objects by slot number, and a new object takes the lowest free slot. If
    // slots 0 to 2 are in use and 1 is deleted, the next object gets slot 1, handle 2. Any other
    // choice would make later selections hit the wrong object.
    size_t slot = 0;
    while (slot < used_.size() && used_[slot]) ++slot;
    if (slot == used_.size()) used_.push_back(false), charsets_.push_back(0);
    used_[slot] = true;
    // A reused slot may have held a font. Its code page must go, or selecting the new pen or brush
    // would change how texts are read.
    charsets_[slot] = 0;
    // Handle 0 is reserved and counts too: slot 2 is handle 3, which makes 4 handles.
    handles_ = std::max<uint32_t>(handles_, static_cast<uint32_t>(slot) + 2);
    return static_cast<uint32_t>(slot) + 1;
  }

  // False stops the whole translation. Parameters usually come in the reverse of the EMF order, y
  // before x, which is why P(1) so often precedes P(0).
  bool Record(uint16_t function) {
    switch (function) {
      // No palette entries, the offset 16 where they would start, and the record's size, 20,
      // repeated at its end.
      case kMetaEof: Simple(kEmrEof, {0, 16, 20}); return true;
      case kMetaSaveDc: Simple(kEmrSaveDc, {}); return true;
      // Signed, because a negative number counts back from the current state: -1 is the last one
      // saved.
      case kMetaRestoreDc: Simple(kEmrRestoreDc, {I(P(0))}); return true;
      case kMetaSetBkMode: Simple(kEmrSetBkMode, {U(0)}); return true;
      case kMetaSetMapMode: Simple(kEmrSetMapMode, {U(0)}); return true;
      case kMetaSetRop2: Simple(kEmrSetRop2, {U(0)}); return true;
      case kMetaSetPolyFillMode: Simple(kEmrSetPolyFillMode, {U(0)}); return true;
      case kMetaSetStretchBltMode: Simple(kEmrSetStretchBltMode, {U(0)}); return true;
      case kMetaSetTextAlign: Simple(kEmrSetTextAlign, {U(0)}); return true;
      case kMetaSetTextColor: Simple(kEmrSetTextColor, {Colour(0)}); return true;
      case kMetaSetBkColor: Simple(kEmrSetBkColor, {Colour(0)}); return true;
      case kMetaSetWindowOrg: Simple(kEmrSetWindowOrgEx, {I(P(1)), I(P(0))}); return true;
      case kMetaSetWindowExt: Simple(kEmrSetWindowExtEx, {I(P(1)), I(P(0))}); return true;
      case kMetaSetViewportOrg: Simple(kEmrSetViewportOrgEx, {I(P(1)), I(P(0))}); return true;
      case kMetaSetViewportExt: Simple(kEmrSetViewportExtEx, {I(P(1)), I(P(0))}); return true;
      case kMetaMoveTo: Touch(P(1), P(0)); Simple(kEmrMoveToEx, {I(P(1)), I(P(0))}); return true;
      case kMetaLineTo: Touch(P(1), P(0)); Simple(kEmrLineTo, {I(P(1)), I(P(0))}); return true;
      case kMetaRectangle: Box(kEmrRectangle, 0, false); return true;
      case kMetaEllipse: Box(kEmrEllipse, 0, false); return true;
      case kMetaRoundRect: Box(kEmrRoundRect, 2, true); return true;
      case kMetaPolygon: return Points(kEmrPolygon16, 0);
      case kMetaPolyline: return Points(kEmrPolyline16, 0);
      case kMetaPolyPolygon: return PolyPolygon();
      case kMetaCreatePenIndirect: {
        const uint32_t handle = NewObject();
        // Only the first of the two width words is used; the colour follows them at word 3.
        Simple(kEmrCreatePen, {handle, U(0), I(P(1)), 0, Colour(3)});
        return true;
      }
      case kMetaIntersectClipRect: Box(kEmrIntersectClipRect, 0, false, false); return true;
      case kMetaCreateFontIndirect: return Font();
      case kMetaCreateBrushIndirect: {
        const uint32_t handle = NewObject();
        Simple(kEmrCreateBrushIndirect, {handle, U(0), Colour(1), U(3)});
        return true;
      }
      case kMetaSelectObject:
        if (U(0) >= used_.size() || !used_[U(0)]) return false;
        // Pens and brushes have 0 here and leave the text code page alone. It then stays in force
        // until another font is selected.
        if (charsets_[U(0)]) textCodePage_ = charsets_[U(0)];
        Simple(kEmrSelectObject, {static_cast<uint32_t>(U(0)) + 1});
        return true;
      case kMetaTextOut: return TextOut();
      case kMetaExtTextOut: return ExtTextOut();
      case kMetaStretchDib:
        return Bitmap(22, P(10), P(9), P(8), P(7), P(6), P(5), P(4), P(3), U(2), Rop());
      case kMetaDibStretchBlt:
        return HasDib(function) && Bitmap(20, P(9), P(8), P(7), P(6), P(5), P(4), P(3), P(2), 0, Rop());
      case kMetaDibBitBlt:
        // This record has a single width and height, which serve for both source and destination.
        // A record with exactly 9 parameter words has no bitmap and fails.
        return HasDib(function) && Bitmap(16, P(7), P(6), P(5), P(4), P(3), P(2), P(5), P(4), 0, Rop());
      case kMetaDeleteObject:
        if (U(0) >= used_.size() || !used_[U(0)]) return false;
        // The slot can now be given out again. Its code page may linger, but the used_ test keeps
        // it out of reach until NewObject clears it.
        used_[U(0)] = false;
        Simple(kEmrDeleteObject, {static_cast<uint32_t>(U(0)) + 1});
        return true;
      // Comments and the relative mode draw nothing.
      case kMetaEscape:
      case kMetaSetRelAbs:
        return true;
      // An unknown record cannot simply be skipped: if it created an object, the slots of all
      // later objects would be off by one.
      default:
        return false;
    }
  }

  void WriteHeader() {
    // Still in their starting state, the bounds are inverted, which means that nothing was
    // touched; the header then gets an empty frame at 0.
    if (right_ < left_) left_ = top_ = right_ = bottom_ = 0;
    uint8_t* h = emf_.data();
    orv_le::PutU32(h, kEmrHeader);
    orv_le::PutU32(h + 4, kEmfHeaderSize);
    const int bounds[4] = {left_, top_, right_, bottom_};
    for (int i = 0; i < 4; ++i) {
      orv_le::PutI32(h + 8 + 4 * i, bounds[i]);
      // The bounds again in hundredths of a millimetre, cut to whole numbers: 300 pixels become
      // 7937.
      orv_le::PutI32(h + 24 + 4 * i, static_cast<int32_t>(bounds[i] * kFramePerPixel));
    }
    orv_le::PutU32(h + 40, kEmfSignature);
    orv_le::PutU32(h + 44, 0x10000);
    // The total size is final only after the last record, so this method must run after the loop.
    orv_le::PutU32(h + 48, static_cast<uint32_t>(emf_.size()));
    // Begin did not count the header, which is a record too.
    orv_le::PutU32(h + 52, records_ + 1);
    orv_le::PutU16(h + 56, static_cast<uint16_t>(std::max<uint32_t>(handles_, 1)));
    // No description or palette; a reference device of 1024 x 768 pixels
    // at 96 dots per inch.
    orv_le::PutI32(h + 72, 1024), orv_le::PutI32(h + 76, 768);
    // The device size in whole millimetres, then in micrometres: 1024 pixels at 96 per inch are
    // 270.933 mm, and 768 are 203.2 mm.
    orv_le::PutI32(h + 80, 271), orv_le::PutI32(h + 84, 203);
    orv_le::PutI32(h + 100, 270933), orv_le::PutI32(h + 104, 203200);
  }

  // Borrowed from the caller, as is record_, which points into it; the bytes must stay in place
  // while Run works.
  const uint8_t* in_;
  size_t size_;
  const uint8_t* record_ = nullptr;
  size_t params_ = 0;
  std::vector<uint8_t> emf_;
  size_t start_ = 0;
  uint32_t records_ = 0, handles_ = 1;
  // One flag per object slot. charsets_ runs parallel to it, and the two must grow together.
  std::vector<bool> used_;
  std::vector<int> charsets_;  // the code page of each font slot, 0 for other objects
  int textCodePage_ = 932;  // the program's own, before a font is chosen
  // Start inverted, so that the first Touch sets all four.
  int left_ = INT_MAX, top_ = INT_MAX, right_ = INT_MIN, bottom_ = INT_MIN;
};

}  // namespace

// Any failure gives an empty vector, so a partly translated metafile does not get out.
std::vector<uint8_t> OrvWmfBytesToEmf(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < 4) return {};
  // The placeable header in front of the metafile is optional. It is skipped whole, and nothing
  // but its key is looked at.
  if (orv_le::GetU32(bytes) == kPlaceableKey) {
    if (size < kPlaceableSize) return {};
    bytes += kPlaceableSize;
    size -= kPlaceableSize;
  }
  std::vector<uint8_t> emf;
  Translator translator(bytes, size);
  if (!translator.Run(&emf)) return {};
  return emf;
}
