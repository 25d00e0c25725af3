#include "platform/plat_thumbnail.h"

#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace plat {

namespace {

struct SizeClass {
  const char* name;
  int pixels;
};
constexpr SizeClass kSizeClasses[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

std::string CacheHome() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) return cache;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.cache";
}

// The picture scaled to fit size (never enlarged), as top-down RGB rows.
bool Fill(const QImage& picture, int size, Thumbnail* out) {
  if (picture.isNull()) return false;
  QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.width() > size || image.height() > size)
    image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // Transparent parts lie on white, as the desktop shows them.
  QImage flat(image.size(), QImage::Format_RGB888);
  flat.fill(Qt::white);
  {
    const QImage over = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < over.height(); ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(over.constScanLine(y));
      uchar* to = flat.scanLine(y);
      for (int x = 0; x < over.width(); ++x) {
        const QRgb p = from[x];
        const int a = qAlpha(p);
        to[3 * x] = static_cast<uchar>(qRed(p) + (255 - a));
        to[3 * x + 1] = static_cast<uchar>(qGreen(p) + (255 - a));
        to[3 * x + 2] = static_cast<uchar>(qBlue(p) + (255 - a));
      }
    }
  }
  out->width = flat.width();
  out->height = flat.height();
  out->rgb.resize(static_cast<std::size_t>(out->width) * out->height * 3);
  for (int y = 0; y < out->height; ++y)
    std::memcpy(out->rgb.data() + static_cast<std::size_t>(y) * out->width * 3, flat.constScanLine(y),
                static_cast<std::size_t>(out->width) * 3);
  return true;
}

}  // namespace

std::u16string ThumbnailCacheFile(const std::u16string& path, const char* sizeClass) {
  const QByteArray uri = QUrl::fromLocalFile(QString::fromStdU16String(path)).toEncoded();
  const QByteArray md5 = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex();
  return FromUtf8(CacheHome() + "/thumbnails/" + sizeClass + "/" + md5.toStdString() + ".png");
}

bool ReadThumbnail(const std::u16string& path, int size, Thumbnail* out) {
  if (size < 1 || out == nullptr) return false;
  struct stat info {};
  if (::stat(ToOsPath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const QByteArray mtime = QByteArray::number(static_cast<qlonglong>(info.st_mtime));
  // The smallest cached class at least as large as asked for, then larger ones.
  for (const SizeClass& sizeClass : kSizeClasses) {
    if (sizeClass.pixels < size && &sizeClass != &kSizeClasses[std::size(kSizeClasses) - 1]) continue;
    QImageReader reader(QString::fromStdU16String(ThumbnailCacheFile(path, sizeClass.name)), "png");
    const QImage cached = reader.read();
    if (cached.isNull() || cached.text("Thumb::MTime").toUtf8() != mtime) continue;
    if (Fill(cached, size, out)) {
      out->fromCache = true;
      return true;
    }
  }
  QImageReader reader(QString::fromStdU16String(path));
  reader.setAutoTransform(true);
  out->fromCache = false;
  return Fill(reader.read(), size, out);
}

}  // namespace plat
