/*
 * Copies pixels one by one between top-down QImages and bottom-up DIB rows. On the way in each
 * row's red and blue change places; on the way out palette pixels are looked up in the colour
 * table. Both directions build new pixels, so the result does not depend on the source staying
 * alive.
 */
#include "raster/gui/orv_image_qt.h"

#include <cstring>

#include "raster/orv_image.h"

OrvImage* OrvImageFromQImage(const QImage& picture, int dpi) {
  if (picture.isNull()) return nullptr;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  auto* image = new OrvImage;
  if (!image->CreateDib(rgb.width(), rgb.height(), 24, 0, nullptr, 0)) {
    delete image;
    return nullptr;
  }
  uint8_t* bits = image->GetBits();
  const int stride = image->GetRowBytes();
  for (int y = 0; y < rgb.height(); ++y) {
    // Rows of the DIB run from the bottom; pixels are blue, green, red.
    const uchar* from = rgb.constScanLine(y);
    // Computed in size_t because row times stride can exceed an int in a large picture.
    uint8_t* to = bits + static_cast<size_t>(rgb.height() - 1 - y) * stride;
    for (int x = 0; x < rgb.width(); ++x) {
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  if (dpi > 0) image->SetResolution(dpi);
  return image;
}

QImage QImageFromOrvImage(const OrvImage& image) {
  const int width = image.GetWidth(), height = image.GetHeight(), bits = image.GetBitCount();
  const uint8_t* rows = image.GetBits();
  if (width <= 0 || height <= 0 || !rows) return {};
  const uint8_t* table = image.GetColourTable();
  const int stride = image.GetRowBytes();
  QImage out(width, height, bits == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows + static_cast<size_t>(height - 1 - y) * stride;
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (bits == 24) {
        line[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
      } else if (bits == 32) {
        // Alpha is copied unmultiplied, which is what Format_ARGB32 expects.
        line[x] = qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
      } else if (bits <= 8 && table) {
        // The leftmost pixel sits in the highest bits of a byte. At 1 bit, x = 10 reads byte 1
        // with shift 5; at 4 bits, x = 3 reads byte 1 with shift 0.
        const int perByte = 8 / bits;
        const int shift = (perByte - 1 - x % perByte) * bits;
        const int index = (row[x / perByte] >> shift) & ((1 << bits) - 1);
        const uint8_t* entry = table + 4 * index;
        line[x] = qRgb(entry[2], entry[1], entry[0]);
      } else {
        // Other depths, and palette depths without a table, give a null picture.
        return {};
      }
    }
  }
  return out;
}
