#include "print/print_frame_text.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/qy_date_format.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
#include "project/orv_mgr.h"
#include "webmap/orv_cjbk.h"

namespace {

// Longest field value and expanded text kept.
constexpr size_t kMaxFieldValue = 3999;
constexpr size_t kMaxExpanded = 9999;

std::u16string Ascii(const char* text) {
  std::u16string out;
  for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return out;
}

long long RoundHalfAway(double value) { return static_cast<long long>(std::llround(value)); }

std::u16string Ratio(double denominator) {
  const std::u16string grouped = denominator > 0 ? FormatGroupedInt(RoundHalfAway(denominator)) : u"";
  return grouped.empty() ? u"" : u"1:" + grouped;
}

double LayerScale(OrvMgr* project) {
  if (project == nullptr) return 0;
  OrvLayer* layer = project->GetCurrentLayer();
  return layer != nullptr ? layer->GetScaleDenominator() : 0;
}

// The current local time as an OLE date (days since 1899-12-30).
double NowOleDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double seconds = static_cast<double>(now) + static_cast<double>(local.tm_gmtoff);
  return seconds / 86400.0 + 25569.0;
}

std::u16string Date() {
  std::u16string out;
  return QyFormatDateLocal(out, NowOleDate());
}

std::u16string Time() {
  std::u16string out;
  return QyFormatTimeLocal(out, NowOleDate());
}

bool Is(const std::u16string& name, const char16_t* want) { return plat::EqualIgnoreCase(name.c_str(), want); }

}  // namespace

std::u16string FormatGroupedInt(long long value) {
  char text[64];
  if (value >= 1000000)
    std::snprintf(text, sizeof text, "%lld,%03lld,%03lld", value / 1000000, value / 1000 % 1000, value % 1000);
  else if (value >= 1000)
    std::snprintf(text, sizeof text, "%lld,%03lld", value / 1000, value % 1000);
  else if (value > 0)
    std::snprintf(text, sizeof text, "%lld", value);
  else
    return u"";
  return Ascii(text);
}

std::u16string PrintFrameTextField(const std::u16string& name, OrvMgr* project, double currentScale,
                                   const char16_t* printTitle) {
  if (Is(name, u"TITLE")) return project != nullptr ? project->GetTitle().substr(0, kMaxFieldValue) : u"";
  if (Is(name, u"PRINTINFOTITLE")) return printTitle != nullptr ? std::u16string(printTitle) : u"";
  if (Is(name, u"SCALE")) return Ratio(LayerScale(project));
  if (Is(name, u"CURRENT_SCALE")) return Ratio(currentScale);
  if (Is(name, u"SCALEDENOMI")) {
    const double scale = LayerScale(project);
    return scale > 0 ? FormatGroupedInt(RoundHalfAway(scale)) : u"";
  }
  if (Is(name, u"CURRENT_SCALEDENOMI")) return currentScale > 0 ? FormatGroupedInt(RoundHalfAway(currentScale)) : u"";
  if (Is(name, u"DATE")) return Date();
  if (Is(name, u"TIME")) return Time();
  if (Is(name, u"DATETIME")) return Date() + u" " + Time();
  // The web-tile background's tiles of the latest drawing: their caption and
  // zoom, empty while it has drawn none.
  if (Is(name, u"GSITILE") || Is(name, u"GSITILEZOOM")) {
    OrvCJBK* tiles = project != nullptr ? dynamic_cast<OrvCJBK*>(project->GetWebTileBackground()) : nullptr;
    if (tiles == nullptr || tiles->GetCaptionLevel() <= 0) return u"";
    if (Is(name, u"GSITILE")) return tiles->GetCaption().substr(0, kMaxFieldValue);
    return Ascii(std::to_string(tiles->GetCaptionLevel()).c_str());
  }
  if (project != nullptr) {
    const std::u16string value = project->GetParam(name.c_str(), u"");
    if (!value.empty()) return value.substr(0, kMaxFieldValue);
  }
  return name;
}

std::u16string PrintFrameTextExpand(const std::u16string& text, OrvMgr* project, double currentScale,
                                    const char16_t* printTitle) {
  std::u16string out;
  for (size_t i = 0; i < text.size() && out.size() < kMaxExpanded; ++i) {
    if (text[i] == u'%') {
      const size_t close = text.find(u'%', i + 1);
      if (close != std::u16string::npos && close > i + 1) {
        out += PrintFrameTextField(text.substr(i + 1, close - i - 1), project, currentScale, printTitle);
        i = close;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  if (out.size() > kMaxExpanded) out.resize(kMaxExpanded);
  return out;
}
