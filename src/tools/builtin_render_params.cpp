/*
 * Loads a built-in symbology set by trying the resource as a binary block file first and, when
 * that fails, as text: "DXF_RENDER" goes to the DXF reader by its path, other names to the SXF
 * table parser.
 */
#include "tools/builtin_render_params.h"

#include <memory>
#include <string>
#include <string_view>

#include "exchange/cad/dxf_render_set.h"
#include "exchange/cad/sxf_render_set.h"
#include "foundation/qy_resources.h"
#include "platform/plat_file.h"
#include "render/symbology/render_params.h"

RenderParams* LoadBuiltInRenderParams(const char16_t* name, const char16_t* type) {
  std::unique_ptr<CFile> file(QyResources::OpenResourceFile(name, type));
  if (!file) return nullptr;
  auto set = std::make_unique<RenderParams>();
  int code = 0;
  file->Seek(0, CFile::begin);
  if (set->LoadBinary(file.get(), &code, nullptr)) return set.release();
  // The text tables: the DXF set's own form, else the SXF table.
  const QyResourceData* data = QyResources::FindResourceData(name, type);
  if (!data) return nullptr;
  if (std::u16string_view(name) == u"DXF_RENDER") return DxfLoadRenderSet(data->path);
  // Starts again with a fresh set, since the failed binary load may have left part of its data in
  // the first one.
  set = std::make_unique<RenderParams>();
  const std::string text(data->bytes.begin(), data->bytes.end());
  if (SxfParseRenderTable(text, set.get()) <= 0) return nullptr;
  set->SortArcPens(1);
  set->SetTitle(u"SXF");
  return set.release();
}
