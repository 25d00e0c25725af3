// The built-in system palette and merging it, or the active project's, into
// another palette.
#include <memory>

#include "foundation/qy_resources.h"
#include "platform/plat_file.h"
#include "render/symbology/render_params.h"

namespace {

// Null until SetActivePaletteSource installs a function; while it is null, a merge goes to the
// built-in palette.
RenderParams::ActivePaletteSource g_activePalette = nullptr;

}  // namespace

RenderParams::ActivePaletteSource RenderParams::SetActivePaletteSource(ActivePaletteSource source) {
  ActivePaletteSource previous = g_activePalette;
  g_activePalette = source;
  return previous;
}

// The caller owns the result. With neither resource present it is an empty palette, while a
// resource that fails to read gives null, so the two cases stay distinct.
RenderParams* RenderParams::LoadDefaultSystemPalette() {
  std::unique_ptr<CFile> file(QyResources::OpenResourceFile(u"SystemPalette", u"RenderParams-CPZ"));
  if (!file) file.reset(QyResources::OpenResourceFile(u"SystemPalette", u"RenderParams"));
  auto palette = std::make_unique<RenderParams>();
  if (!file) return palette.release();
  int error = 0;
  // Pens, brushes and point patterns only (the title is always read).
  if (palette->ReadBinary(file.get(), &error, nullptr, kRpPartArcPens | kRpPartPolBrushes | kRpPartPntPats) <= 0)
    return nullptr;
  return palette.release();
}

void RenderParams::MergeSystemPalette(RenderParams* target, int flags) {
  if (target == nullptr) return;
  RenderParams* source = nullptr;
  if (!(flags & 1) && g_activePalette) source = g_activePalette();
  std::unique_ptr<RenderParams> builtIn;
  // A source that is the target itself is passed over, because the loops below would walk the very
  // palette they append to.
  if (source == nullptr || source == target) {
    builtIn.reset(LoadDefaultSystemPalette());
    source = builtIn.get();
    if (source == nullptr) return;
  }
  const int wasModified = target->IsModified();
  for (int i = 0; i < source->GetArcPenCount(); ++i) {
    const ArcPen& pen = source->GetArcPenAt(i)->Rec;
    if (!target->FindArcPen(pen.Range0, 1, nullptr)) target->AppendArcPens(&pen, 1, 0);
  }
  target->SortArcPens(1);
  // Going down from the end keeps the lower indices valid during removal. Of equal neighbours the
  // first stays: ranges 5-5, 5-5, 7-7 become 5-5, 7-7.
  for (int i = target->GetArcPenCount() - 1; i >= 1; --i) {
    const ArcPen& pen = target->GetArcPenAt(i)->Rec;
    const ArcPen& before = target->GetArcPenAt(i - 1)->Rec;
    if (pen.Range0 == before.Range0 && pen.Range1 == before.Range1) target->RemoveArcPen(i);
  }
  for (int i = 0; i < source->GetPolBrushCount(); ++i) {
    const PolBrush& brush = source->GetPolBrushAt(i)->Rec;
    if (!target->FindPolBrush(brush.Range0, 1, nullptr)) target->AppendPolBrushes(&brush, 1, 0);
  }
  for (int i = 0; i < source->GetPntPatCount(); ++i) {
    const PntPat& pattern = source->GetPntPatAt(i)->Rec;
    if (!target->FindPntPat(pattern.Range0, 1, nullptr)) target->AppendPntPats(&pattern, 1, 0);
  }
  // A target that was unmodified before the merge stays so, and added system records alone do not
  // count as a change.
  if (!wasModified) target->SetModified(0);
}
