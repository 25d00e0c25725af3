// The written forms of a coordinate-system text that ShpPrj reads besides
// compact WKT: WKT with white space between its tokens, and PROJJSON, which
// PROJ turns into WKT.
#include <proj.h>

#include <string>

#include "crs/shp_prj.h"

std::string PrjCompactText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;  // a doubled quote inside a text toggles twice
    if (!quoted) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') continue;
      if (text.compare(i, 3, "\xEF\xBB\xBF") == 0) {
        i += 2;
        continue;
      }
    }
    out += c;
  }
  return out;
}

bool PrjIsJson(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (text.compare(i, 3, "\xEF\xBB\xBF") == 0) {
      i += 2;
      continue;
    }
    return c == '{';
  }
  return false;
}

namespace {

// A coordinate system's PROJJSON is a few kilobytes; a larger text is no
// .prj.
constexpr size_t kLargestJson = size_t(1) << 20;

}  // namespace

bool PrjJsonToWkt(const std::string& json, std::string* wkt) {
  if (json.size() > kLargestJson) return false;
  PJ_CONTEXT* context = proj_context_create();
  if (!context) return false;
  proj_log_level(context, PJ_LOG_NONE);
  bool read = false;
  if (PJ* crs = proj_create(context, json.c_str())) {
    if (proj_is_crs(crs)) {
      const char* const options[] = {"MULTILINE=NO", nullptr};
      const char* text = proj_as_wkt(context, crs, PJ_WKT1_GDAL, options);
      if (!text) text = proj_as_wkt(context, crs, PJ_WKT2_2019, options);
      if (text) {
        *wkt = text;
        read = true;
      }
    }
    proj_destroy(crs);
  }
  proj_context_destroy(context);
  return read;
}
