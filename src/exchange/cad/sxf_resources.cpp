// The built-in SXF symbology: the rendering parameters "SXF_RENDER" and the
// display mode "SXF_DISPMODE", resources of the program. A set is stored in
// its block-file form or, for "SXF_RENDER", as the text table of
// sxf_render_set.h. The SXF library's modules carry no resources here.
#include <memory>
#include <string>
#include <vector>

#include "exchange/cad/sxf_library.h"
#include "exchange/cad/sxf_render_set.h"
#include "foundation/qy_resources.h"
#include "layers/orv_disp_mode.h"
#include "platform/plat_mem_file.h"
#include "render/symbology/render_params.h"

namespace {

constexpr char16_t kRenderName[] = u"SXF_RENDER";
constexpr char16_t kRenderType[] = u"RenderParams";
constexpr char16_t kLibraryRenderType[] = u"ORVRENDER";
constexpr char16_t kDispModeName[] = u"SXF_DISPMODE";
constexpr char16_t kDispModeType[] = u"ORVDISPMODE";
// Layers made from SXF drawings title their kinds "SXF"; the set they find
// carries that title.
constexpr char16_t kRenderTitle[] = u"SXF";

std::string ReadAll(CFile& file) {
  file.Seek(0, CFile::begin);
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  if (!bytes.empty()) bytes.resize(file.Read(bytes.data(), static_cast<unsigned>(bytes.size())));
  return bytes;
}

// A set from a resource's bytes: its block-file form, else the text table.
RenderParams* RenderParamsFrom(CFile& file) {
  auto set = std::make_unique<RenderParams>();
  int code = 0;
  file.Seek(0, CFile::begin);
  if (!set->LoadBinary(&file, &code, nullptr)) {
    set = std::make_unique<RenderParams>();
    if (SxfParseRenderTable(ReadAll(file), set.get()) <= 0) return nullptr;
    set->SortArcPens(1);
    set->SetTitle(kRenderTitle);
  }
  return set.release();
}

}  // namespace

CFile* LoadResourceBlob(const char16_t* name, const char16_t* type, void* module) {
  if (module != nullptr) return nullptr;
  std::size_t size = 0;
  const QyResourceData* data = QyResources::FindResourceData(name, type, &size);
  if (data == nullptr || data->bytes.empty()) return nullptr;
  return new CMemFile(const_cast<uint8_t*>(data->bytes.data()), data->bytes.size(), 0);
}

RenderParams* SxfLibrary::LoadRenderParams() const {
  std::unique_ptr<CFile> file(QyResources::OpenResourceFile(kRenderName, kRenderType));
  if (!file) file.reset(LoadResourceBlob(kRenderName, kLibraryRenderType, module));
  if (!file) file.reset(LoadResourceBlob(kRenderName, kRenderType, nullptr));
  return file ? RenderParamsFrom(*file) : nullptr;
}

OrvDispMode* SxfLibrary::LoadDisplayMode() const {
  std::unique_ptr<CFile> file(LoadResourceBlob(kDispModeName, kDispModeType, module));
  if (!file) file.reset(LoadResourceBlob(kDispModeName, kDispModeType, nullptr));
  if (!file) return nullptr;
  auto mode = std::make_unique<OrvDispMode>();
  int code = 0;
  if (!mode->LoadBinary(file.get(), &code, nullptr)) return nullptr;
  return mode.release();
}
