// The GSI web-map drawing XML (drawing layers, each with a style and its
// features) read into drawing layers with every size in millimetres, by two
// readers: GsiCJImport streams the file through the pull reader,
// GsiAffixImport parses it into a tree and also reads the "Affixture"
// header. No command constructs either; their layer lists are theirs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_reader.h"

class QyProgress;
class COXParserElement;

struct GsiDrawStyle {
  std::u16string name;
  int32_t type = 0;          // 1 circle, 2 string, 3 polygon, 4 symbol, 5 text, 6 image
  int32_t symbolShape = 12;  // 12 circle, 11 rectangle, 14 triangle
  uint32_t rgb = 0x800000, brgb = 0xFFFF00, hrgb = 0xFFFF00;
  int32_t brush = 0;
  int32_t lineStyle = 0;
  double width = 0.7, size = 3.0;  // millimetres
  int32_t transparent = 1;
  int32_t hasHrgb = 0;
  std::u16string symbolUri;
  double symbolSize = 3.0;
  int32_t dynamicSize = 0;
  std::u16string mode;
};

struct GsiDrawFeature {
  double radius = 0;
  std::u16string description, name, attribute;
  std::vector<_FPOINT> points;
  std::vector<std::vector<_FPOINT>> parts;
  std::u16string src;
  int32_t axisOrder = 0;  // 1 longitude first, 2 latitude first or a system number
  int32_t crsCode = 0;
  int32_t curves = 0;     // "GM_Curve" elements met
};

struct GsiDrawLayer {
  std::u16string name, description;
  GsiDrawStyle style;
  std::vector<std::unique_ptr<GsiDrawFeature>> features;
};

struct GsiAffixture {
  std::u16string description, dateTime, mapTime;
  double rect[4] = {};
};

// A size text in millimetres: the first piece as pixels at 96 per inch, or
// with a second piece "dynamic" as a size on the map at 1:25,000.
double GsiParseSize(const std::u16string& text, int32_t* dynamic = nullptr);

class GsiCJImport : public QyXmlReader {
 public:
  // -1 when the element's name cannot be read, 1 after a "layer" read
  // whole, 0 for any other element.
  int HandleElement();
  int OnElement() override { return HandleElement(); }
  void SetProgress(QyProgress* progress, uint64_t inputSize) {
    progress_ = progress;
    inputSize_ = inputSize;
  }
  int cancelled = 0;
  std::vector<std::unique_ptr<GsiDrawLayer>> layers;

 private:
  void ReportProgress();
  bool ReadStyle(GsiDrawStyle& style);
  bool ReadFeature(GsiDrawLayer& layer);
  bool TextOf(std::u16string& text);
  QyProgress* progress_ = nullptr;
  uint64_t inputSize_ = 0;
};

class GsiAffixImport : public QyXmlParserEx {
 public:
  GsiAffixture affixture;
  std::vector<std::unique_ptr<GsiDrawLayer>> layers;

 protected:
  int OnElementBegin(COXParserElement* element, int level) override;
  int OnElementParsed(COXParserElement* element, int level) override;
  void OnElementEnd(COXParserElement* element, int level) override;
};
