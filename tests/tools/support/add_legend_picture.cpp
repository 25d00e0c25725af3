// Adds a legend picture to a project made by make_new_project, for a look at
// it in the real program: a palette picture whose symbology (the streets'
// and river's pens, two brushes and the bench-mark point, with a title and
// grid) is stored inside it, placed in the upper left of the streets:
// add_legend_picture PROJECT
#include <cstdio>
#include <string>

#include "foundation/qy_mem_file.h"
#include "platform/plat_logfont.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "project/orv_picture_content.h"
#include "raster/orv_picture.h"
#include "render/symbology/line_symbol_model.h"
#include "render/symbology/render_params.h"

namespace {

void Caption(char16_t* to, const std::u16string& text) {
  text.copy(to, text.size());
  to[text.size()] = 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: add_legend_picture PROJECT\n");
    return 2;
  }
  SetOrvPictureContentServices(OrvProjectPictureContent());
  const std::u16string path = plat::FromUtf8(argv[1]);
  OrvMgr project;
  int code = 0;
  if (!project.OpenFile(path, &code, nullptr)) return 1;

  RenderParams legend;
  legend.SetTitle(u"凡例");
  auto addPen = [&](int code, uint32_t colour, float width, const std::u16string& caption, uint32_t symbol) {
    ArcPen pen{};
    pen.Range0 = pen.Range1 = code;
    pen.Color = colour;
    pen.Width = width;
    pen.Line2D = static_cast<int32_t>(symbol);
    Caption(pen.Caption, caption);
    legend.AppendArcPens(&pen, 1, 0);
  };
  addPen(1, 0x303030, 0.5f, u"街路", 0);
  addPen(2, 0xC06000, 0.3f, u"河川", kLineSymbolArc | 2u << 20 | 10260);
  PolBrush field{};
  field.Range0 = 10, field.Range1 = 19;
  field.Color = 0x80DCFF;
  Caption(field.Caption, u"畑");
  legend.AppendPolBrushes(&field, 1, 0);
  PolBrush paddy{};
  paddy.Range0 = paddy.Range1 = 20;
  paddy.ExBrush = static_cast<int32_t>(kLineSymbolPolygon | 2u << 20 | 30110);
  paddy.Mode = 1;
  paddy.ColorTP = 0x008C00;
  Caption(paddy.Caption, u"水田");
  legend.AppendPolBrushes(&paddy, 1, 0);
  PntPat bench{};
  bench.Range0 = bench.Range1 = 30;
  bench.ExPat = static_cast<int32_t>(kLineSymbolPoint | 2u << 20 | 20110);
  Caption(bench.Caption, u"水準点");
  legend.AppendPntPats(&bench, 1, 0);
  PaletteWindow window;
  window.Reset();
  window.Font->lfHeight = -12;
  window.Arrange = 0;
  legend.SetPaletteWindow(window);
  legend.RebuildPaletteIds(1);
  QyMemFile stored;
  if (!legend.SaveBinary(&stored, nullptr, nullptr)) return 1;

  auto* picture = new OrvPicture();
  picture->SetType(kOrvPicturePalette, kOrvPictureReleaseOld);
  picture->SetTitle(u"凡例");
  picture->carriedContent.resize(static_cast<size_t>(stored.GetLength()));
  stored.SeekToBegin();
  stored.Read(picture->carriedContent.data(), static_cast<unsigned>(picture->carriedContent.size()));
  CoordBlock block = picture->GetBlock();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  // 360 x 180 units of the layout: 144 x 72 metres in the upper left.
  block.RectQP[0] = _FPOINT(-6190, -35282, 0);
  block.RectQP[1] = _FPOINT(-6190, -35210, 0);
  block.RectQP[2] = _FPOINT(-6046, -35210, 0);
  block.RectQP[3] = _FPOINT(-6046, -35282, 0);
  picture->SetBlock(block);
  picture->Recompute();
  project.AddPicture(picture);
  picture->SetOwnerProject(&project);
  return project.SaveFile(path, &code, nullptr) ? 0 : 1;
}
