/*
 * Draws line, point and polygon symbols by looking a numeric code up in a table of symbol lists,
 * laying the definition out and sending the resulting elements to the bound output. The table is
 * filled from parameter files, their XML form or a built-in resource. A draw call binds its engine
 * to the current scales, clip and element buffer, lets the engine lay the symbol out into that
 * buffer, then flushes it in the chosen colour. The engines share the one buffer, so a layout has
 * to be flushed before the next one starts. An output must be bound first, because an unbound
 * library draws nothing.
 */
#include "render/symbology/line_symbol.h"

#include <cmath>

#include "crs/coord_info.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "geometry/qy_plane_geom.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_file.h"
#include "render/symbology/line_symbol_geometry.h"
#include "render/symbology/line_symbol_target.h"

namespace {
CLineSymbol* g_instance = nullptr;
// "DrawFast" of section "LineSymbol", read by the first constructor.
int g_drawFast = 1;
// "LoopCheck", read on first use.
int g_loopCheck = -1;
constexpr const char16_t* kSection = u"LineSymbol";
}  // namespace

const OrvRuntimeClass CLineSymbol::kRuntimeClass = {"CLineSymbol", &CLineSymbol::CreateObject};

OrvBase* CLineSymbol::CreateObject() { return new (std::nothrow) CLineSymbol(); }

const OrvRuntimeClass* CLineSymbol::GetRuntimeClass() const { return &kRuntimeClass; }

CLineSymbol::CLineSymbol()
    : buffer(std::make_unique<SymElemList>(this)),
      arcEngine(std::make_unique<LineSymbolArcEngine>()),
      pointEngine(std::make_unique<LineSymbolEngine>()),
      patternEngine(std::make_unique<LineSymbolEngine>()) {
  sinDev = QyGetProfileInt(kSection, u"SinDev", -1);
  degMode = QyGetProfileInt(kSection, u"DegMode", 0);
  g_drawFast = QyGetProfileInt(kSection, u"DrawFast", 1);
}

// The global pointer is cleared only when it still names this object, so destroying a library that
// was already replaced leaves its successor registered.
CLineSymbol::~CLineSymbol() {
  FreeAllLists();
  if (g_instance == this) g_instance = nullptr;
}

CLineSymbol* CLineSymbol::Instance() { return g_instance; }

// Ownership does not move here: the previous instance is handed back undeleted, and its lifetime
// is up to the caller.
CLineSymbol* CLineSymbol::SetInstance(CLineSymbol* instance) {
  CLineSymbol* previous = g_instance;
  g_instance = instance;
  return previous;
}

// ---- The table ------------------------------------------------------------------

int CLineSymbol::DecodeSymbolCode(uint32_t code, uint32_t* type, int* key, int* number) {
  // The parts are written out even when the code is rejected, so callers go by the result: a code
  // counts only with a nonzero type and a key of at least 1. The key sits from bit 20 upwards,
  // hence the shift.
  const uint32_t t = code & kLineSymbolTypeMask;
  const int k = static_cast<int>((code & kLineSymbolKeyMask) >> 20);
  if (type != nullptr) *type = t;
  if (key != nullptr) *key = k;
  if (number != nullptr) *number = static_cast<int>(code & kLineSymbolNumberMask);
  return t != 0 && k > 0 ? 1 : 0;
}

// Gives table positions in ascending order. The caller's array needs room for kLineSymbolMaxLists
// entries, as no smaller size can be passed in.
int CLineSymbol::CollectLists(uint32_t type, int key, int* indices, int enabledOnly) const {
  int found = 0;
  for (int i = 0; i < listCount && found < kLineSymbolMaxLists; ++i) {
    const _SYMLIST* l = lists[i].get();
    if (l == nullptr || l->type != type || l->key != key) continue;
    if (enabledOnly && l->id == 0) continue;
    indices[found++] = i;
  }
  return found;
}

int CLineSymbol::IsDefSelectable(const _SYMDEF* def, int any) { return def != nullptr && (any == 1 || def->id == 1); }

// The flag works twice: 1 skips lists whose id is 0 but accepts any definition in the rest, while
// 0 looks through all lists of the type and key but accepts only definitions whose id is 1. The
// answered pointers lead into the table and end with FreeAllLists.
int CLineSymbol::FindSymbolDef(uint32_t code, const _SYMLIST** list, const _SYMDEF** def, int flag) const {
  uint32_t type = 0;
  int key = 0, number = 0;
  if (!DecodeSymbolCode(code, &type, &key, &number)) return 0;
  int indices[kLineSymbolMaxLists];
  const int n = CollectLists(type, key, indices, flag);
  // Walking backwards lets the list loaded last win when several hold the same type, key and
  // number.
  for (int i = n - 1; i >= 0; --i) {
    const _SYMLIST* l = lists[indices[i]].get();
    for (const _SYMDEF& d : l->defs) {
      if (!IsDefSelectable(&d, flag) || d.attr != number) continue;
      if (list != nullptr) *list = l;
      if (def != nullptr) *def = &d;
      return 1;
    }
  }
  return 0;
}

const _USRPHASE* CLineSymbol::FindUserPhase(const _SYMLIST* list, int id) {
  if (list == nullptr) return nullptr;
  return FindUserPhaseIn(static_cast<int>(list->phases.size()), list->phases.data(), id);
}

// The list is owned by the parameter, so one refused because the table is full is destroyed on
// return.
int CLineSymbol::AppendList(std::unique_ptr<_SYMLIST> list) {
  if (list == nullptr || listCount >= kLineSymbolMaxLists) return 0;
  lists[listCount++] = std::move(list);
  return 1;
}

void CLineSymbol::FreeAllLists() {
  for (int i = 0; i < listCount; ++i) {
    // FreeSymList needs the list still alive, so it runs before the pointer is reset.
    FreeSymList(lists[i].get());
    lists[i].reset();
  }
  listCount = 0;
}

const _SYMLIST* CLineSymbol::ListAt(int index) const {
  return index >= 0 && index < listCount ? lists[index].get() : nullptr;
}

// ---- Loading --------------------------------------------------------------------

int CLineSymbol::LoadParameterFile(CFile* file) { return ReadParameterFile(file); }

int CLineSymbol::LoadParameterFromPath(const std::u16string& path) {
  CFile* file = QyOpenMemFile(path);
  if (file == nullptr) return 0;
  const int result = LoadParameterFile(file);
  file->Close();
  delete file;
  return result;
}

// The path name is set before either reader is tried. XML reading counts as success only if the
// table grew, so a well-formed file without symbol lists answers 0.
int CLineSymbol::LoadParameterPath(const std::u16string& path) {
  SetPathName(path.c_str());
  if (LoadParameterFromPath(path)) return 1;
  // A symbol file that is no parameter file may hold the XML form.
  const int before = listCount;
  return ReadXmlPath(path, 0, 0, nullptr) && listCount > before ? 1 : 0;
}

int CLineSymbol::LoadBuiltInSet() {
  CFile* file = QyResources::OpenResourceFile(u"DM_SYMBOL", u"VoVivede-CPZ");
  if (file == nullptr) return 0;
  const int result = LoadParameterFile(file);
  delete file;
  return result;
}

// The built-in set is also the fallback when a symbol file exists but cannot be loaded, not just
// when none is found.
int CLineSymbol::LoadStartupSymbolFile() {
  std::u16string path = QyGetModulePath(nullptr, u".sym", 0);
  if (!QyFileExists(path, 0)) path = QyGetModulePath(u"orv", u".sym", 0);
  if (QyFileExists(path, 0) && LoadParameterPath(path)) return 1;
  return LoadBuiltInSet();
}

// ---- Binding ----------------------------------------------------------------------

CLineSymbol* CLineSymbol::BindPaint(LineSymbolPaintTarget* renderer) {
  // Binding null still selects the paint mode, with no layer and a default clip; IsSymbolPen then
  // answers 0.
  mode = kLineSymbolOnPaint;
  paint = renderer;
  layer = renderer != nullptr ? renderer->CurrentLayer() : nullptr;
  clip = renderer != nullptr ? renderer->ClipRect() : QyDRect();
  return this;
}

int CLineSymbol::IsSymbolPen(uint32_t code) const {
  if ((code & kLineSymbolTypeMask) == 0) return 0;
  if (mode != kLineSymbolOnPaint) return 1;
  if (paint == nullptr) return 0;
  if (paint->IsPrinting()) return 1;
  const double view = paint->ViewScaleDenominator();
  if (!(view > 0)) return 1;
  // Symbols are given up once the view is more than twice as coarse as the layer's own scale. A
  // 1:25000 layer viewed at 1:50000 gives 0.5 and keeps them; at 1:60000 it gives about 0.42 and
  // does not. Printing skips this test.
  return paint->LayerScaleDenominator() / view >= 0.5 ? 1 : 0;
}

// Has to run before each layout, since the scales, clip and layer may have changed with the last
// binding. MmToMap is asked of an engine only after this.
void CLineSymbol::PrepareEngine(LineSymbolEngine& engine) {
  const double scales[3] = {scaleX, scaleY, scaleZ};
  engine.Bind(layer, scales, buffer.get(), clip.x1, clip.y1, clip.x2, clip.y2, degMode);
}

int CLineSymbol::PaperMmToGround(CoordInfo* coords, double mm, double* out, int axis) {
  if (coords == nullptr) {
    *out = mm;
    return 1;
  }
  // Both settings of "DrawFast" convert per axis here: the coordinate
  // reference has one conversion, which already tells x from y.
  return coords->PaperMmToLength(mm, out, axis);
}

int CLineSymbol::IsLoopCheckOn() {
  // A value of 0 or more is kept for the rest of the run, so later changes of the setting have no
  // effect.
  if (g_loopCheck < 0) g_loopCheck = QyGetProfileInt(kSection, u"LoopCheck", 0);
  return g_loopCheck;
}

int CLineSymbol::MmToDevice(double mm) const { return paint != nullptr ? paint->MmToDevice(mm) : 0; }

int CLineSymbol::UsesGdiPlus() const {
  if (!useGdiPlus) return 0;
  QyGdiLib* lib = QyGdiLib::Instance();
  if (lib == nullptr || !lib->IsEnabled()) return 0;
  // The line-drawing switch of the library matters only on the renderer; a device context needs
  // just the general one.
  if (mode == kLineSymbolOnPaint)
    return paint != nullptr && paint->Graphics() != nullptr && lib->LineDrawEnabled() ? 1 : 0;
  return mode == kLineSymbolOnDc ? 1 : 0;
}

int CLineSymbol::IsRectOutsideAt(const double* rect, const QyDRect& other, const _FPOINT* offset) {
  const double ox = offset != nullptr ? offset->x : 0, oy = offset != nullptr ? offset->y : 0;
  return QyRectOutside(QyDRect(rect[0] + ox, rect[1] + oy, rect[2] + ox, rect[3] + oy), other);
}

// ---- Drawing ----------------------------------------------------------------------

int CLineSymbol::DrawPolyline(uint32_t code, int count, const _FPOINT* points, int colour) {
  PrepareEngine(*arcEngine);
  SymLineElem work;
  work.points.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    // Exact repeats of the previous point are dropped, so that no segment has zero length. Points
    // (0,0), (0,0), (5,0) leave two; a line that shrinks to one point is not drawn.
    if (!work.points.empty() && work.points.back().x == points[i].x && work.points.back().y == points[i].y) continue;
    work.points.emplace_back(points[i].x, points[i].y, 0.0);
  }
  work.count = static_cast<int32_t>(work.points.size());
  if (work.count < 2) return 0;
  // The z value marks the ends of the line for the layout: 1 at the start, 2 at the end, 0
  // between.
  work.points.front().z = 1.0;
  work.points.back().z = 2.0;
  UpdateLineElemBox(work, arcEngine->MmToMap(1));
  const _SYMDEF* def = arcEngine->LayOutArc(this, work, code);
  if (def == nullptr) return 0;
  const int c = colour >= 0 ? colour : static_cast<int>(def->drawColor);
  return DrawBuffer(kSymElemNormal, c, nullptr);
}

int CLineSymbol::DrawBuffer(int kind, int colour, const _FPOINT* offset) {
  if (mode == kLineSymbolOnPaint) return FlushBufferGdi(kind, colour, offset);
  if (mode == kLineSymbolOnDc) return FlushBufferToDc(kind, colour, offset);
  return 0;
}

int CLineSymbol::GetPointSymbolExtent(uint32_t code, const _FPOINT& position, double* outRect) {
  PrepareEngine(*pointEngine);
  return pointEngine->LayOutPointSymbol(this, code, position, outRect);
}

int CLineSymbol::DrawSymbolAt(uint32_t code, const _FPOINT& position, double angle,
                              const LineSymbolDrawOptions* options, int colour) {
  PrepareEngine(*pointEngine);
  _FPOINT ring[5];
  // The mask clears the top bit of the code before the lookup. The layout also fills the ring,
  // which the frame mask needs.
  const _SYMDEF* def = pointEngine->LayOutSymbolAt(this, code & 0x7FFFFFFFu, position, angle, ring);
  if (def == nullptr) return 0;
  // Masks go out first so that the symbol lies on top of them.
  DrawMasks(options, def, ring, nullptr);
  int c = colour;
  // Colour order: the argument, then the options, then the definition. With colour -1 and an
  // options colour of 255, 255 is used.
  if (c < 0) c = options != nullptr && options->drawColor >= 0 ? options->drawColor : static_cast<int>(def->drawColor);
  return DrawBuffer(kSymElemNormal, c, nullptr);
}

int CLineSymbol::FillPolygonWithSymbol(uint32_t code, int polygon, double angle, const LineSymbolDrawOptions* options,
                                       int colour) {
  PrepareEngine(*patternEngine);
  std::vector<_FPOINT> placements;
  _FPOINT ring[5];
  const _SYMDEF* def = patternEngine->LayOutAreaSymbol(this, code, polygon, angle, placements, ring);
  // No definition or no place for the symbol is not a drawing failure, so the answer is 1.
  if (def == nullptr) return 1;
  int c = colour;
  if (c < 0) c = options != nullptr && options->drawColor >= 0 ? options->drawColor : static_cast<int>(def->drawColor);
  // A layout without line, circle or polygon elements gets no masks at all.
  const bool framed = patternEngine->elements->lineElemCount + patternEngine->elements->circleElemCount +
                          patternEngine->elements->polygonElemCount >
                      0;
  // Masks and symbol alternate per placement, so a later mask covers an
  // earlier symbol where they overlap.
  for (const _FPOINT& at : placements) {
    if (framed && !DrawMasks(options, def, ring, &at)) return 0;
    if (!DrawBuffer(kSymElemNormal, c, &at)) return 0;
  }
  return 1;
}
