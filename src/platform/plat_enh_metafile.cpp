// Enhanced metafiles drawn through libemf2svg and Qt's SVG renderer.
#include "platform/plat_enh_metafile.h"

#include <emf2svg.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/plat_gdi_impl.h"

namespace {

constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr size_t kHeaderLeast = 88;

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
RECT RectAt(const uint8_t* p) { return RECT{I32(p), I32(p + 4), I32(p + 8), I32(p + 12)}; }

}  // namespace

bool PlatReadEmfHeader(const uint8_t* bytes, size_t size, PlatEmfHeader* header) {
  if (bytes == nullptr || size < kHeaderLeast || U32(bytes) != kEmrHeader || U32(bytes + 40) != kEmfSignature)
    return false;
  const uint32_t total = U32(bytes + 48);
  if (total < kHeaderLeast || total > size) return false;
  if (header) {
    header->bounds = RectAt(bytes + 8);
    header->frame = RectAt(bytes + 24);
    header->bytes = total;
    header->records = U32(bytes + 52);
  }
  return true;
}

bool PlayEnhMetaFile(HDC dc, const uint8_t* bytes, size_t size, const RECT* rect) {
  PlatEmfHeader header;
  if (dc == nullptr || rect == nullptr || !PlatReadEmfHeader(bytes, size, &header)) return false;
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (width <= 0 || height <= 0) return false;
  // The converter reads from a buffer of its own.
  std::vector<char> copy(bytes, bytes + header.bytes);
  generatorOptions options{};
  options.nameSpace = const_cast<char*>("");
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = width;
  options.imgHeight = height;
  char* svg = nullptr;
  size_t svgLength = 0;
  const int converted = emf2svg(copy.data(), copy.size(), &svg, &svgLength, &options);
  QByteArray text;
  if (svg != nullptr) {
    text = QByteArray(svg, static_cast<qsizetype>(svgLength));
    std::free(svg);
  }
  if (!converted || text.isEmpty()) return false;
  QSvgRenderer renderer(text);
  if (!renderer.isValid()) return false;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, width, height));
  }
  plat_gdi::PaintImageOnDc(dc, image, rect->left, rect->top, "PlayEnhMetaFile");
  return true;
}
