#include "platform/plat_desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>

#include <algorithm>
#include <cstring>

#include "platform/plat_bitmap_info.h"

namespace plat {
namespace {

// Registered formats travel under their names, so that every copy of the
// program finds them whatever order it registered them in.
QString FormatType(unsigned format) {
  const std::u16string name = GetClipboardFormatName(format);
  if (!name.empty()) return QString::fromStdString(ClipboardFormatMimeType(name));
  return QStringLiteral("application/x-velunor-clipboard-format-%1").arg(format);
}

// The text of UTF-16LE bytes up to the terminator.
QString TextOf(const ClipboardBlock& block) {
  QString text;
  for (size_t i = 0; i + 1 < block.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(block[i] | (block[i + 1] << 8));
    if (c == 0) break;
    text.append(QChar(c));
  }
  return text;
}

ClipboardBlock BlockOf(const QString& text) {
  ClipboardBlock block(static_cast<size_t>(text.size() + 1) * 2, 0);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    block[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(c & 0xFF);
    block[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(c >> 8);
  }
  return block;
}

// A desktop picture as a packed bitmap: 24 bits a pixel, rows bottom-up.
ClipboardBlock DibOf(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  const int width = rgb.width(), height = rgb.height();
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<uint32_t>(stride * static_cast<size_t>(height));
  ClipboardBlock block(sizeof header + header.biSizeImage, 0);
  std::memcpy(block.data(), &header, sizeof header);
  for (int y = 0; y < height; ++y) {
    const uchar* from = rgb.constScanLine(y);
    uint8_t* to = block.data() + sizeof header + stride * static_cast<size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  return block;
}

// A packed bitmap (uncompressed, 1 to 8 bits with its colour table, 24 or
// 32 bits) as a desktop picture; a null picture for anything else.
QImage PictureOf(const ClipboardBlock& block) {
  if (block.size() < sizeof(BITMAPINFOHEADER)) return {};
  BITMAPINFOHEADER header;
  std::memcpy(&header, block.data(), sizeof header);
  const int bits = header.biBitCount;
  const int width = header.biWidth;
  const bool topDown = header.biHeight < 0;
  const int64_t height = topDown ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  if (header.biSize < sizeof header || header.biCompression != 0 || width <= 0 || height <= 0 || height > 1 << 24 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    return {};
  const size_t colours = bits <= 8 ? (header.biClrUsed ? header.biClrUsed : 1u << bits) : 0;
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t pixels = header.biSize + colours * 4;
  if (colours > 256 || pixels > block.size() || stride * static_cast<size_t>(height) > block.size() - pixels) return {};
  const uint8_t* table = block.data() + header.biSize;
  QImage out(width, static_cast<int>(height), QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    const uint8_t* row = block.data() + pixels + stride * static_cast<size_t>(topDown ? y : out.height() - 1 - y);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (bits >= 24) {
        const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
        line[x] = qRgb(p[2], p[1], p[0]);
      } else {
        const int perByte = 8 / bits;
        const int index = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1 << bits) - 1);
        const uint8_t* entry = table + 4 * std::min<size_t>(static_cast<size_t>(index), colours - 1);
        line[x] = qRgb(entry[2], entry[1], entry[0]);
      }
    }
  }
  return out;
}

class DesktopClipboard : public ClipboardBackend {
 public:
  bool Open() override {
    if (open_) return false;
    open_ = true;
    return true;
  }
  // What was emptied or set while open goes to the desktop in one piece when
  // the clipboard closes; without a desktop it stays here.
  void Close() override {
    if (!open_) return;
    open_ = false;
    if (!changed_) return;
    changed_ = false;
    QClipboard* clipboard = Desktop();
    if (clipboard == nullptr) return;
    auto* data = new QMimeData();
    for (const auto& [format, block] : pending_) {
      if (format == kCfUnicodeText) {
        data->setText(TextOf(block));
      } else {
        // A bitmap reaches other programs as a picture, and this program
        // as its own bytes.
        if (format == kCfDib) {
          const QImage picture = PictureOf(block);
          if (!picture.isNull()) data->setImageData(picture);
        }
        data->setData(FormatType(format), QByteArray(reinterpret_cast<const char*>(block.data()),
                                                     static_cast<qsizetype>(block.size())));
      }
    }
    pending_.clear();
    clipboard->setMimeData(data);
  }
  bool Empty() override {
    if (!open_) return false;
    pending_.clear();
    changed_ = true;
    return true;
  }
  bool SetData(unsigned format, ClipboardBlock block) override {
    if (!open_) return false;
    pending_[format] = std::move(block);
    changed_ = true;
    return true;
  }
  bool GetData(unsigned format, ClipboardBlock& block) override {
    if (!open_) return false;
    const auto it = pending_.find(format);
    if (it != pending_.end()) {
      block = it->second;
      return true;
    }
    QClipboard* clipboard = Desktop();
    if (clipboard == nullptr) return false;
    const QMimeData* data = clipboard->mimeData();
    if (data == nullptr) return false;
    if (format == kCfUnicodeText) {
      if (!data->hasText()) return false;
      block = BlockOf(data->text());
      return true;
    }
    // A picture another program copied is read as a packed bitmap.
    if (format == kCfDib && !data->hasFormat(FormatType(format))) {
      if (!data->hasImage()) return false;
      const QImage picture = qvariant_cast<QImage>(data->imageData());
      if (picture.isNull()) return false;
      block = DibOf(picture);
      return true;
    }
    if (!data->hasFormat(FormatType(format))) return false;
    const QByteArray bytes = data->data(FormatType(format));
    block.assign(bytes.begin(), bytes.end());
    return true;
  }

 private:
  static QClipboard* Desktop() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                    : nullptr;
  }

  bool open_ = false;
  bool changed_ = false;
  std::map<unsigned, ClipboardBlock> pending_;
};

}  // namespace

std::unique_ptr<ClipboardBackend> MakeDesktopClipboard() { return std::make_unique<DesktopClipboard>(); }

}  // namespace plat
