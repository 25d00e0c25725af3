// OrvImage: the multi-picture JPEG route of the load by file type. Every
// picture of the file starts with a start of image followed by an APP1
// segment; the widest pictures are kept, and of them the first and the last
// are joined side by side (a stereo pair becomes one picture twice as wide).
#include <memory>
#include <vector>

#include "foundation/qy_text_search.h"
#include "raster/orv_image.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_picture_limits.h"

namespace {

constexpr unsigned char kPictureStart[] = {0xFF, 0xD8, 0xFF, 0xE1};
constexpr int kSearchStep = 256;            // the search goes on this far after each hit
constexpr int kSideByReceiverLeft = 2;      // JoinCopy: the receiving image on the left
constexpr int kMpoStorageCompression = 1;   // stored as JPEG

struct DibList {
  std::vector<PackedDib*> items;
  ~DibList() {
    for (PackedDib* dib : items) QyDibFree(dib);
  }
  void Drop(size_t index) {
    QyDibFree(items[index]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  }
};

}  // namespace

PackedDib* OrvImage::LoadMpoRoute(const std::u16string& path) {
  bool opened = false;
  const std::vector<uint8_t> bytes = OrvReadWholeFile(path, &opened);
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  const int size = static_cast<int>(bytes.size());
  DibList pictures;
  int widest = 0;
  for (int from = 0; from < size;) {
    const int found = QyFindBytes(bytes.data() + from, size - from, kPictureStart, sizeof kPictureStart);
    if (found < 0) break;
    const int at = from + found;
    JpegReadResult read;
    if (PackedDib* dib = JpegDecodeMemory(bytes.data() + at, static_cast<size_t>(size - at), &read)) {
      pictures.items.push_back(dib);
      if (dib->biWidth > widest) widest = dib->biWidth;
    }
    if (at > size - kSearchStep) break;
    from = at + kSearchStep;
  }
  // The narrower pictures go, then every one between the first and the last.
  for (size_t i = pictures.items.size(); i-- > 0;)
    if (pictures.items[i]->biWidth < widest) pictures.Drop(i);
  for (size_t i = pictures.items.size() >= 2 ? pictures.items.size() - 2 : 0; i >= 1; --i) pictures.Drop(i);
  PackedDib* result = nullptr;
  if (pictures.items.size() == 1) {
    result = pictures.items[0];
    pictures.items.clear();
  } else if (pictures.items.size() == 2) {
    OrvImage left, right;
    left.ExchangeDib(pictures.items[0]);
    right.ExchangeDib(pictures.items[1]);
    pictures.items.clear();
    std::unique_ptr<OrvImage> joined(left.JoinCopy(&right, kSideByReceiverLeft, 0));
    if (joined) result = joined->ExchangeDib(nullptr);
  }
  if (result) m_compress = kMpoStorageCompression;
  return result;
}
