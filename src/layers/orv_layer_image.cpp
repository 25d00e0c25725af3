// OrvLayer's attached image: set, loaded on demand against the layer's or
// its project's folder, and kept in step with the layer's georeference.
#include "layers/orv_layer_image.h"

#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"

namespace {

// Bit of GetImage's options that skips the folder search; options 3 has it set too.
constexpr int kAsStored = 2;

// Shared by all layers. Its pointers start null, so each use tests the one it calls first.
OrvLayerImageService g_service;

}  // namespace

OrvLayerImageService OrvSetLayerImageService(const OrvLayerImageService& service) {
  const OrvLayerImageService previous = g_service;
  g_service = service;
  return previous;
}

void OrvReleaseLayerImage(OrvImage* image) {
  if (image && g_service.release) g_service.release(image);
}

OrvBase* OrvLayerImageWithPixels(OrvImage* image) {
  if (image == nullptr || !g_service.hasPixels || !g_service.hasPixels(image)) return nullptr;
  return OrvLayerImageObject(image);
}

OrvImage* OrvMakeLayerImage() { return g_service.make ? g_service.make() : nullptr; }

OrvBase* OrvLayerImageObject(OrvImage* image) {
  return image && g_service.object ? g_service.object(image) : nullptr;
}

void OrvLayer::SetImage(OrvImage* image, const std::u16string& path, int inLayer) {
  // Setting the image already held must not release it, or m_image would point to a deleted
  // object.
  if (image != m_image) OrvReleaseLayerImage(m_image);
  m_image = image;
  m_bkImage.ImagePath = image ? path : std::u16string();
  m_bkImage.ImageInLayer = inLayer;
  uint32_t color = 0;
  if (image && g_service.transparency && g_service.transparency(image, &color)) {
    m_bkImage.TransparentOn = 1;
    m_bkImage.ColorTP = color;
  }
  if (image && g_service.align) g_service.align(image, nullptr, 0, 0, 0);
}

OrvImage* OrvLayer::GetImage(int options) {
  if (m_image && g_service.hasPixels && g_service.hasPixels(m_image)) {
    // Runs on each call, so a changed coordinate block reaches an image that is already loaded.
    if (g_service.align) g_service.align(m_image, &GetBlock(), m_bkImage.TransparentOn, m_bkImage.ColorTP, 1);
    return m_image;
  }
  // An image without pixels is dropped and opened again from its path, so pointers to it from
  // earlier calls become invalid.
  OrvReleaseLayerImage(m_image);
  m_image = nullptr;
  if (!g_service.open || m_bkImage.ImagePath.empty()) return nullptr;
  std::u16string base = GetPathName();
  // A layer without a path of its own resolves the image against its project's folder; with
  // neither, the path is used as stored.
  if (base.empty())
    if (OrvBase* project = GetOwnerProject()) base = project->GetPathName();
  std::u16string path = m_bkImage.ImagePath;
  if (!base.empty() && !(options & kAsStored)) path = QyFindMemberPath(path, QySplitPath(base).GetFolder(), 0);
  m_image = g_service.open(path);
  if (!m_image) return nullptr;
  // The resolved path is kept only once the image has opened, so after a failure the next call
  // searches from the stored path again.
  m_bkImage.ImagePath = path;
  if (g_service.align) g_service.align(m_image, &GetBlock(), 0, 0, 0);
  return m_image;
}
