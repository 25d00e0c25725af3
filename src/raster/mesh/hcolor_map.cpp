/*
 * Maps a height to a colour through a ramp of entries, and stores the ramp as a 320-byte header
 * followed by the raw entries. The constructor and Read both fill the ramp through SetEntries,
 * which derives the HSV values, sets Ready and rebuilds the table. GetColor chooses by Mode
 * between the palette, the bands, the table and direct interpolation; interpolation runs
 * Interpolate first and then applies the tint. The table holds finished, tinted colours, so a
 * later change to the entries or the tint reaches it only through RebuildTable.
 */
#include "raster/mesh/hcolor_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/plat_file.h"
#include "platform/plat_mem_file.h"
#include "raster/mesh/hmesh_layout.h"

namespace {

constexpr uint32_t kDefaultPalette[16] = {0x0000C0, 0x00C0C0, 0x0000FF, 0xFF0000, 0xFF00C0, 0x00C000,
                                          0xC000C0, 0xC0C0C0, 0xC0FF00, 0xC000FF, 0xFFFFFF, 0xFFFFFF,
                                          0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
constexpr int kTableSamples = 1000;
// The default range of -9999 to 9999 is stored as two zeros, so a header with zeros there reads
// back as the default range.
constexpr double kShadeOffset = 9999.0;

void Split(uint32_t color, uint8_t* r, uint8_t* g, uint8_t* b) {
  *r = color & 0xFF, *g = (color >> 8) & 0xFF, *b = (color >> 16) & 0xFF;
}

uint8_t Channel(double c) { return static_cast<uint8_t>(std::clamp(static_cast<int>(c * 255 + 0.5), 0, 255)); }

// The header's fields; the shade range is stored offset by 9999.
template <class Io>
void VisitRampHeader(Io& io, HColorMap& m, int32_t& count, double& shadeLow, double& shadeHigh, uint8_t* tint) {
  // A local value: the size read here is dropped, since Read has already checked it.
  int32_t size = HColorMap::kHeaderSize;
  io.I32(0, size);
  io.I32(4, count);
  io.I32(8, m.Mode);
  io.I32(12, m.Reserved);
  io.U32(16, m.SeaColor);
  io.U32(20, m.NoDataColor);
  io.U32(24, m.BackColorTop);
  io.U32(28, m.BackColorBottom);
  io.F64(32, m.LightAzimuth);
  io.F64(40, m.LightElevation);
  io.F64(48, m.Diffuse);
  io.F64(56, m.Ambient);
  io.U32(64, m.ContourLightColor);
  io.U32(68, m.ContourShadowColor);
  io.F64(72, shadeLow);
  io.F64(80, m.ViewAzimuth);
  io.F64(88, m.ViewElevation);
  io.F64(96, m.Exaggeration);
  io.U32(104, m.RampColorLow);
  io.U32(108, m.RampColorHigh);
  io.F64(112, shadeHigh);
  for (int i = 0; i < 4; ++i) io.U8(120 + i, tint[i]);
}

}  // namespace

void RgbToHsv(double r, double g, double b, double* h, double* s, double* v) {
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  const double d = max - min;
  *v = max;
  *s = max > 0 ? d / max : 0;
  // Grey has no hue, and leaving here keeps a zero d out of the divisions below.
  if (d <= 0) {
    *h = 0;
    return;
  }
  double hue;
  if (max == r) hue = (g - b) / d;
  else if (max == g) hue = 2 + (b - r) / d;
  else hue = 4 + (r - g) / d;
  hue /= 6;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which becomes
  // 0.917.
  if (hue < 0) hue += 1;
  if (hue >= 1) hue -= 1;
  *h = hue;
}

void HsvToRgb(double h, double s, double v, double* r, double* g, double* b) {
  if (s <= 0) {
    *r = *g = *b = v;
    return;
  }
  const double h6 = h * 6;
  // A hue of 1 lands in sector 0 like hue 0. The remainder of a negative hue can be negative, so
  // the switch adds 6: -0.1 gives sector -1, then 5.
  const int sector = static_cast<int>(std::floor(h6)) % 6;
  const double f = h6 - std::floor(h6);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector < 0 ? sector + 6 : sector) {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q; break;
  }
}

HColorMap::HColorMap() {
  // Palette has no initial value in the class, so it must be filled here.
  std::memcpy(Palette, kDefaultPalette, sizeof Palette);
  HColorEntry ramp[2];
  ramp[0].Color = RampColorLow, ramp[0].Height = 0;
  ramp[1].Color = RampColorHigh, ramp[1].Height = 1000;
  SetEntries(ramp, 2);
}

// Copies the entries and overwrites their H, S and V from Color, so callers need to set only the
// colour, height and flags. A negative count empties the ramp.
void HColorMap::SetEntries(const HColorEntry* entries, int count) {
  Entries.assign(entries, entries + std::max(count, 0));
  for (HColorEntry& e : Entries) {
    uint8_t r, g, b;
    Split(e.Color, &r, &g, &b);
    RgbToHsv(r / 255.0, g / 255.0, b / 255.0, &e.H, &e.S, &e.V);
  }
  // Must come before RebuildTable: Interpolate does nothing while Ready is 0, and the table would
  // stay white.
  Ready = 1;
  RebuildTable();
}

int HColorMap::BandEntry(double x) const {
  if (Entries.empty()) return -2;
  const int n = static_cast<int>(Entries.size());
  // The first entry above x closes the band, so heights must ascend. With entries at 0, 100 and
  // 200, x = 150 gives 1, or -1 if entry 1 has Gradient set; x = 100 gives 1 either way. Below the
  // first entry the result is 0.
  for (int i = 1; i < n; ++i) {
    if (Entries[i].Height > x) {
      const int a = i - 1;
      if (Entries[a].Gradient != 0 && x > Entries[a].Height) return -1;
      return a;
    }
  }
  return n - 1;
}

void HColorMap::GetColor(double x, uint8_t* r, uint8_t* g, uint8_t* b) const {
  if (Mode == 1) {
    // Negative heights take their band's colour counted down from the
    // palette's end, so that every index lies inside the palette.
    const long long d = static_cast<long long>(std::floor(x)) / 10;
    // 25 m gives index 2 and -25 m gives 8. The division truncates towards zero, so -5 m shares
    // index 0 with 5 m.
    int index = static_cast<int>(d % 10);
    if (index < 0) index += 10;
    Split(Palette[index], r, g, b);
    return;
  }
  if (Mode == 2) {
    const int a = BandEntry(x);
    if (a == -2) *r = *g = *b = 255;
    else if (a == -1) InterpolateTinted(x, r, g, b);
    else Split(Entries[a].Color, r, g, b);
    return;
  }
  // A table exists only for two entries; mode 0 with another number of entries interpolates
  // directly.
  if (Mode == 3 || Table.size() <= 1) {
    InterpolateTinted(x, r, g, b);
    return;
  }
  const int n = static_cast<int>(Table.size());
  const double h0 = Table.front().height, h1 = Table.back().height;
  int index;
  // The end tests also keep equal end heights out of the division. For a table over 0 to 1000, x =
  // 500 gives 499.5, cut to sample 499.
  if (x <= h0) index = 0;
  else if (x >= h1) index = n - 1;
  else index = std::clamp(static_cast<int>((n - 1) * (x - h0) / (h1 - h0)), 0, n - 1);
  *r = Table[index].r, *g = Table[index].g, *b = Table[index].b;
}

void HColorMap::Interpolate(double x, uint8_t* r, uint8_t* g, uint8_t* b) const {
  // A ramp that is not ready, or holds no entry, leaves the colour alone.
  if (Ready == 0 || Entries.empty()) return;
  // GetColor answers mode 1 from the palette without calling back, so this does not recurse.
  if (Mode == 1) {
    GetColor(x, r, g, b);
    return;
  }
  const int n = static_cast<int>(Entries.size());
  if (Mode == 2) {
    const int a = BandEntry(x);
    // A gradient band returns -1 and falls through to the interpolation below.
    if (a >= 0) {
      Split(Entries[a].Color, r, g, b);
      return;
    }
  }
  if (x < Entries[0].Height || n == 1) {
    Split(Entries[0].Color, r, g, b);
    return;
  }
  if (x > Entries[n - 1].Height) {
    Split(Entries[n - 1].Color, r, g, b);
    return;
  }
  // i becomes the upper end of the segment holding x. The last entry is the default, so the loop
  // need not test it.
  int i = n - 1;
  for (int k = 1; k <= n - 2; ++k)
    if (x < Entries[k].Height) {
      i = k;
      break;
    }
  const HColorEntry& a = Entries[i - 1];
  const HColorEntry& e = Entries[i];
  // Two entries at the same height would divide by zero; the lower one is used instead.
  const double t = e.Height > a.Height ? (x - a.Height) / (e.Height - a.Height) : 0;
  const double s = a.S * (1 - t) + e.S * t, v = a.V * (1 - t) + e.V * t;
  double h;
  // A grey entry carries hue 0, which is red. Borrowing the other end's hue keeps red out of a
  // blend from grey to blue.
  if (a.S <= 0) {
    h = e.H;
  } else if (e.S <= 0) {
    h = a.H;
  } else if (a.HueWrap != 0) {
    // The hue runs the way that crosses 0: from the smaller hue f down to 0, then from 1 down to
    // gg. For 0.9 to 0.1 at t = 0.25 the swap gives f = 0.1, gg = 0.9, hh = 0.75; length is 0.2, l
    // is 0.5, m is 0.5 and h is 0.95.
    double f = a.H, gg = e.H, hh = t;
    if (f > gg) std::swap(f, gg), hh = 1 - t;
    const double length = 1 - gg + f;
    const double l = length > 0 ? f / length : 0;
    if (hh < l) h = l > 0 ? f * (l - hh) / l : 0;
    else {
      const double m = l < 1 ? (hh - l) / (1 - l) : 0;
      h = 1 * (1 - m) + gg * m;
    }
    if (h >= 1) h -= 1;
  } else {
    h = a.H * (1 - t) + e.H * t;
  }
  double rr, gg, bb;
  HsvToRgb(h, s, v, &rr, &gg, &bb);
  *r = Channel(rr), *g = Channel(gg), *b = Channel(bb);
}

void HColorMap::InterpolateTinted(double x, uint8_t* r, uint8_t* g, uint8_t* b) const {
  Interpolate(x, r, g, b);
  if (TintStrength == 0) return;
  const unsigned s = TintStrength;
  uint8_t* channels[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    const unsigned c = *channels[i];
    // The tint multiplies, so white changes nothing at any strength. Channel 200 with tint 0 and
    // strength 128 becomes 99.
    const unsigned value = c * ((255 - s) * 255 + TintColor[i] * s) / 255 / 255;
    *channels[i] = static_cast<uint8_t>(std::min(value, 255u));
  }
}

void HColorMap::RebuildTable() {
  Table.clear();
  if (Entries.size() != 2) return;
  const int n = std::max(kTableSamples, 4 * static_cast<int>(Entries.size()));
  Table.resize(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double d = static_cast<double>(k) / (n - 1);
    Sample& s = Table[static_cast<size_t>(k)];
    s.height = (1 - d) * Entries.front().Height + d * Entries.back().Height;
    // White remains where Interpolate leaves the colour alone.
    s.r = s.g = s.b = 255;
    InterpolateTinted(s.height, &s.r, &s.g, &s.b);
  }
}

int HColorMap::Write(CFile* file) const {
  if (file == nullptr) return 0;
  // The fields end at byte 124; the rest of the header is written as zeros.
  uint8_t header[kHeaderSize] = {};
  auto count = static_cast<int32_t>(Entries.size());
  double low = ShadeLow + kShadeOffset, high = ShadeHigh - kShadeOffset;
  uint8_t tint[4] = {TintColor[0], TintColor[1], TintColor[2], TintStrength};
  LayoutWriter writer{header};
  VisitRampHeader(writer, const_cast<HColorMap&>(*this), count, low, high, tint);
  file->Write(header, sizeof header);
  if (!Entries.empty()) file->Write(Entries.data(), static_cast<unsigned>(Entries.size() * sizeof(HColorEntry)));
  return 1;
}

int HColorMap::Read(CFile* file) {
  if (file == nullptr) return 0;
  uint8_t header[kHeaderSize];
  if (file->Read(header, sizeof header) != sizeof header) return 0;
  LayoutReader reader{header};
  int32_t size = 0;
  reader.I32(0, size);
  // Both failure checks come before the fields are visited, so a rejected header leaves the map
  // unchanged.
  if (size != kHeaderSize) return 0;
  int32_t count = 0;
  double low = 0, high = 0;
  uint8_t tint[4];
  VisitRampHeader(reader, *this, count, low, high, tint);
  ShadeLow = low - kShadeOffset, ShadeHigh = high + kShadeOffset;
  std::memcpy(TintColor, tint, 3);
  TintStrength = tint[3];
  // Only a pair of zeros is replaced; a single zero angle is kept.
  if (ViewElevation == 0 && ViewAzimuth == 0) ViewElevation = 45.0, ViewAzimuth = 180.0;
  if (Exaggeration == 0) Exaggeration = 2.0;
  if (count < 1) {
    Entries.clear();
    return 1;
  }
  // A count beyond what the file holds reads what is there; the rest of the
  // entries stay zero.
  const uint64_t room = file->GetLength() - file->GetPosition();
  // The file's remaining size limits the allocation, plus one entry so that a partial one is kept.
  // A count of 5 with 100 bytes left gives min(200, 140) / 40 = 3 entries, the third half filled.
  const uint64_t wanted = static_cast<uint64_t>(count) * sizeof(HColorEntry);
  std::vector<HColorEntry> entries(static_cast<size_t>(std::min<uint64_t>(wanted, room + sizeof(HColorEntry)) /
                                                       sizeof(HColorEntry)));
  if (!entries.empty()) file->Read(entries.data(), static_cast<unsigned>(entries.size() * sizeof(HColorEntry)));
  SetEntries(entries.data(), static_cast<int>(entries.size()));
  return 1;
}

// Copies through the file format, so what the header lacks, such as Palette, comes from the
// constructor. The caller owns the result.
HColorMap* HColorMap::Duplicate() const {
  CMemFile memory(1024);
  Write(&memory);
  memory.Seek(0, CFile::begin);
  auto* copy = new HColorMap();
  copy->Read(&memory);
  return copy;
}
