// HColorMap: the colour ramp that turns a height in metres into a colour,
// with the sea and no-data colours, the light, view and exaggeration of hill
// shading, the shaded height range, two contour colours and the background
// colours of the mesh manager's drawing. Colours are 0x00BBGGRR; a set top
// bit in the sea or no-data colour means no colour (transparent).
//
// Lookup modes: 0 a 1000-sample table of a two-entry ramp, 1 a palette of
// ten colours in 10 m bands, 2 bands at the entries (optionally blended into
// the next), 3 smooth HSV interpolation between the entries.
#pragma once
#include <cstdint>
#include <vector>

class CFile;

inline constexpr uint32_t kHColorNone = 0x80000000u;

#pragma pack(push, 1)
// One break of the ramp, 40 bytes, stored in files as in memory.
struct HColorEntry {
  uint32_t Color = 0;
  uint8_t HueWrap = 0;
  uint8_t Gradient = 0;
  uint8_t Reserved[2] = {0, 0};
  double Height = 0;
  double H = 0, S = 0, V = 0;
};
#pragma pack(pop)
static_assert(sizeof(HColorEntry) == 40, "a ramp entry is 40 bytes");

// HSV with hue as a fraction of a turn, channels 0..1.
void RgbToHsv(double r, double g, double b, double* h, double* s, double* v);
void HsvToRgb(double h, double s, double v, double* r, double* g, double* b);

class HColorMap {
 public:
  static constexpr int32_t kHeaderSize = 320;

  HColorMap();
  virtual ~HColorMap() = default;

  void SetEntries(const HColorEntry* entries, int count);
  const std::vector<HColorEntry>& GetEntries() const { return Entries; }
  void GetColor(double height, uint8_t* r, uint8_t* g, uint8_t* b) const;
  void Interpolate(double height, uint8_t* r, uint8_t* g, uint8_t* b) const;
  void InterpolateTinted(double height, uint8_t* r, uint8_t* g, uint8_t* b) const;
  void RebuildTable();
  int Read(CFile* file);
  int Write(CFile* file) const;
  HColorMap* Duplicate() const;

  double GetLightAzimuth() const { return LightAzimuth; }
  double GetLightElevation() const { return LightElevation; }
  double GetViewAzimuth() const { return ViewAzimuth; }
  double GetViewElevation() const { return ViewElevation; }
  double GetDiffuse() const { return Diffuse; }
  double GetAmbient() const { return Ambient; }
  double GetShadeLow() const { return ShadeLow; }
  double GetShadeHigh() const { return ShadeHigh; }
  double GetExaggeration() const { return Exaggeration; }
  uint32_t GetSeaColor() const { return SeaColor; }
  uint32_t GetNoDataColor() const { return NoDataColor; }

  struct Sample {
    double height;
    uint8_t r, g, b;
  };

  uint32_t SeaColor = 0xFFFF80;
  uint32_t NoDataColor = 0x80FFFF80;
  uint32_t BackColorTop = 0xFFFFFF;
  uint32_t BackColorBottom = 0xFFFFFF;
  uint32_t RampColorLow = 0xFFC080;
  uint32_t RampColorHigh = 0x405CFF;
  uint32_t ContourLightColor = 0xF0FBFF;
  uint32_t ContourShadowColor = 0x808080;
  std::vector<HColorEntry> Entries;
  std::vector<Sample> Table;
  uint8_t TintColor[3] = {255, 255, 255};
  uint8_t TintStrength = 0;
  double Diffuse = 0.5;
  double Ambient = 0.7;
  double LightAzimuth = 45.0;
  double LightElevation = 45.0;
  double ViewAzimuth = 180.0;
  double ViewElevation = 45.0;
  double ShadeLow = -9999.0;
  double ShadeHigh = 9999.0;
  double Exaggeration = 2.0;
  int32_t Ready = 0;
  int32_t Mode = 3;
  uint32_t Palette[16];
  int32_t Reserved = 0;

 private:
  // The band rule of mode 2: the entry index whose colour applies, or -1 to
  // interpolate (a gradient band); -2 for an empty ramp.
  int BandEntry(double height) const;
};
