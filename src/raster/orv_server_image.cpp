// Images of a network project read from its server (see orv_server_image.h).
#include "raster/orv_server_image.h"

#include <memory>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "raster/orv_image.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_png.h"
#include "raster/orv_wai.h"

namespace {

// The most an image file fetched from a server may hold.
constexpr uint64_t kMaxServerImageBytes = uint64_t{1} << 31;

bool ExtIs(const std::u16string& ext, const char16_t* want) { return plat::EqualIgnoreCase(ext, want); }

}  // namespace

// Goes by the extension alone and does not touch the server, so 1 does not mean that the file
// exists.
int OrvIsServerStreamImage(const std::u16string& path) {
  const std::u16string ext = QySplitPath(path).Ext();
  return ExtIs(ext, u".jpg") || ExtIs(ext, u".jpeg") || ExtIs(ext, u".png") || ExtIs(ext, u".nai") ? 1 : 0;
}

PackedDib* OrvReadServerStreamImage(OrvBase* project, const std::u16string& path, uint32_t flags,
                                    PngReadResult* png) {
  if (project == nullptr || !OrvIsServerStreamImage(path)) return nullptr;
  const OrvWaiProjectQueries& queries = OrvGetWaiProjectQueries();
  if (queries.openNetworkFile == nullptr) return nullptr;
  // The pointer owns the opened file and deletes it on each return below.
  std::unique_ptr<CFile> file(queries.openNetworkFile(project, path, flags));
  if (!file) return nullptr;
  file->SeekToBegin();
  const std::u16string ext = QySplitPath(path).Ext();
  if (ExtIs(ext, u".nai")) {
    OrvImage image;
    // The project's password has to be set before LoadBinary reads the block.
    image.SetPassword(project->GetPassword().c_str(), 0);
    int error = 0;
    if (!image.LoadBinary(file.get(), &error, nullptr)) return nullptr;
    // Takes the picture out of the local image, which is destroyed on return; the caller gets the
    // DIB.
    return image.DetachDib();
  }
  const uint64_t length = file->GetLength();
  // An empty file has nothing to decode. The upper limit of 2^31 bytes also keeps the size within
  // the unsigned count passed to Read below.
  if (length == 0 || length > kMaxServerImageBytes) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // A short read counts as a failure, so the decoders get whole files only.
  if (file->Read(bytes.data(), static_cast<unsigned>(bytes.size())) != bytes.size()) return nullptr;
  if (ExtIs(ext, u".png")) {
    PngReadResult result;
    PackedDib* dib = PngDecodeMemory(bytes.data(), bytes.size(), &result);
    // Copied even when decoding gave null, so the returned pointer, not `png`, tells of success.
    if (png != nullptr) *png = result;
    return dib;
  }
  JpegReadResult result;
  return JpegDecodeMemory(bytes.data(), bytes.size(), &result);
}
