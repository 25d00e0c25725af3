/*
 * Builds a RenderParams from a text resource with one record per line. The first word of a line
 * selects title, pen or brush, and the remaining words fill a zeroed record that is appended to
 * the set in file order. Blank lines, lines starting with '#' and unknown kinds are passed over.
 * The path function only names the resource; the loader takes whatever path it is given.
 */
#include "exchange/cad/dxf_render_set.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "exchange/cad/cad_resource_folder.h"
#include "platform/plat_utf8.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr uint32_t kPenUserStyle = 7, kPenGeometric = 0x10000;

void CopyCaption(char16_t* to, const std::string& name) {
  // Cut one short of the caption array to leave room for the terminator.
  const std::u16string text = plat::FromUtf8(name).substr(0, kSymbolCaptionLength - 1);
  std::copy(text.begin(), text.end(), to);
  to[text.size()] = 0;
}

}  // namespace

std::u16string DxfRenderSetPath() {
  return CadResourceFolder() + u"RenderParams/DXF_RENDER.txt";
}

RenderParams* DxfLoadRenderSet(const std::u16string& path) {
  std::ifstream in(plat::ToUtf8(path), std::ios::binary);
  if (!in) return nullptr;
  auto set = std::make_unique<RenderParams>();
  std::string line;
  int pens = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, caption;
    fields >> kind;
    if (kind == "title") {
      fields >> caption;
      set->SetTitle(plat::FromUtf8(caption).c_str());
    } else if (kind == "pen") {
      ArcPen pen;
      std::memset(&pen, 0, sizeof pen);
      int code = 0;
      float width = 0;
      fields >> code >> caption >> width;
      // A line with a missing or malformed field is dropped whole. The caption is a single word,
      // as blanks separate the fields.
      if (!fields) continue;
      CopyCaption(pen.Caption, caption);
      pen.Range0 = pen.Range1 = code;
      pen.Width = width;
      pen.Style = kPenGeometric;
      // The count is tested first, so no value beyond the array is read. "pen 3 A 0.5 4 2" gives
      // two dashes.
      for (float dash; pen.DashCount < kDashStyleCount && fields >> dash;) pen.DashStyle[pen.DashCount++] = dash;
      if (pen.DashCount > 0) pen.Style |= kPenUserStyle;
      set->AppendArcPens(&pen, 1, 0);
      ++pens;
    } else if (kind == "brush") {
      PolBrush brush;
      std::memset(&brush, 0, sizeof brush);
      int code = 0, pattern = 0, red = 0, green = 0, blue = 0;
      fields >> code >> caption >> pattern >> red >> green >> blue;
      if (!fields) continue;
      CopyCaption(brush.Caption, caption);
      brush.Range0 = brush.Range1 = code;
      brush.Pattern = static_cast<uint8_t>(pattern);
      // Red sits in the lowest byte: 255, 128, 0 gives 0x0080FF.
      brush.Color = static_cast<uint32_t>(red | green << 8 | blue << 16);
      set->AppendPolBrushes(&brush, 1, 0);
    }
  }
  // Brushes alone are not enough; without a pen the set is freed here.
  return pens > 0 ? set.release() : nullptr;
}
