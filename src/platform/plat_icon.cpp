#include "platform/plat_icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr unsigned kStandardCursors[] = {IDC_ARROW,    IDC_IBEAM,    IDC_WAIT,   IDC_CROSS,  IDC_UPARROW,
                                         IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL,
                                         IDC_NO,       IDC_HAND,     IDC_APPSTARTING, IDC_HELP};

unsigned Word(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// The icon directory of an .ico (type 1) or .cur (type 2) file: per image its
// width and hot spot; empty for other files and directories that leave the data.
struct DirEntry {
  int width = 0;
  int hotX = 0, hotY = 0;
};
std::vector<DirEntry> IconDirectory(const std::uint8_t* data, std::size_t size, bool* cursor) {
  std::vector<DirEntry> entries;
  *cursor = false;
  if (size < 6 || Word(data) != 0 || (Word(data + 2) != 1 && Word(data + 2) != 2)) return entries;
  const unsigned count = Word(data + 4);
  if (count == 0 || 6 + 16ull * count > size) return entries;
  *cursor = Word(data + 2) == 2;
  for (unsigned i = 0; i < count; ++i) {
    const std::uint8_t* e = data + 6 + 16 * i;
    DirEntry entry;
    entry.width = e[0] == 0 ? 256 : e[0];
    if (*cursor) entry.hotX = static_cast<int>(Word(e + 4)), entry.hotY = static_cast<int>(Word(e + 6));
    entries.push_back(entry);
  }
  return entries;
}

int Nearest(const std::vector<int>& widths, int want) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(widths.size()); ++i) {
    const bool better = want <= 0 ? widths[i] > widths[best] : std::abs(widths[i] - want) < std::abs(widths[best] - want);
    if (better) best = i;
  }
  return best;
}

}  // namespace

HCURSOR PlatSystemCursor(unsigned id) {
  static std::map<unsigned, PlatIcon> cursors = [] {
    std::map<unsigned, PlatIcon> made;
    for (unsigned number : kStandardCursors) made[number].systemCursor = static_cast<int>(number);
    return made;
  }();
  const auto found = cursors.find(id);
  return found == cursors.end() ? nullptr : &found->second;
}

std::unique_ptr<PlatIcon> PlatDecodeIcon(const std::uint8_t* data, std::size_t size, int wantWidth) {
  if (data == nullptr || size == 0) return nullptr;
  bool cursor = false;
  const std::vector<DirEntry> directory = IconDirectory(data, size, &cursor);
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (cursor) {
    // The image reader knows icon files only: a cursor's directory differs
    // from an icon's in its type and in the hot spot where an icon keeps its
    // planes and bit count, which the pictures themselves carry again.
    bytes[2] = 1;
    for (std::size_t i = 0; i < directory.size(); ++i) std::memset(bytes.data() + 6 + 16 * i + 4, 0, 4);
  }
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, directory.empty() ? QByteArray() : QByteArray("ico"));
  std::vector<QImage> images;
  std::vector<int> widths;
  const int count = std::max(1, reader.imageCount());
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage image = reader.read();
    if (image.isNull()) break;
    widths.push_back(image.width());
    images.push_back(std::move(image));
  }
  if (images.empty()) return nullptr;
  const int chosen = Nearest(widths, wantWidth);
  const QImage image = images[chosen].convertToFormat(QImage::Format_ARGB32);
  auto icon = std::make_unique<PlatIcon>();
  icon->width = image.width();
  icon->height = image.height();
  if (chosen < static_cast<int>(directory.size())) {
    icon->hotX = std::min(directory[chosen].hotX, icon->width - 1);
    icon->hotY = std::min(directory[chosen].hotY, icon->height - 1);
  }
  icon->argb.resize(static_cast<std::size_t>(icon->width) * icon->height);
  for (int y = 0; y < icon->height; ++y)
    std::memcpy(icon->argb.data() + static_cast<std::size_t>(y) * icon->width, image.constScanLine(y),
                static_cast<std::size_t>(icon->width) * 4);
  return icon;
}
