#include "foundation/qy_resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/qy_dib_row_bytes.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_screen_dpi.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_zlib_stream.h"
#include "platform/plat_bitmap_info.h"
#include "platform/plat_image_list.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kCompressedSuffix[] = u"-CPZ";

struct State {
  std::u16string mainFolder;              // empty: beside the program
  std::vector<std::u16string> modules;     // the most recent last
  std::map<std::u16string, std::unique_ptr<QyResourceData>> loaded;  // by path
  std::map<unsigned, std::u16string> strings;
  std::map<std::u16string, std::unique_ptr<PlatIcon>> icons;  // by path
  bool stringsRead = false;
};

State& TheState() {
  static State state;
  return state;
}

std::u16string WithSeparator(std::u16string folder) {
  if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder.push_back(u'/');
  return folder;
}

// The folders in search order: added modules, newest first, then the main one.
std::vector<std::u16string> SearchFolders() {
  const State& state = TheState();
  std::vector<std::u16string> folders(state.modules.rbegin(), state.modules.rend());
  folders.push_back(QyResources::MainFolder());
  return folders;
}

std::u16string PartName(const QyResName& name) {
  if (!name.IsNumber()) return name.text;
  if (name.number == kQyResBitmap) return u"BITMAP";
  if (name.number == kQyResRcData) return u"RCDATA";
  if (name.number == kQyResGroupCursor) return u"CURSOR";
  if (name.number == kQyResGroupIcon) return u"ICON";
  std::u16string text = u"#";
  for (char c : std::to_string(name.number)) text.push_back(static_cast<char16_t>(c));
  return text;
}

std::u16string TypeName(const QyResName& type, bool asType) {
  // Only types take the standard names; a numeric name stays "#<number>".
  if (!asType && type.IsNumber()) return u"#" + plat::FromUtf8(std::to_string(type.number));
  return PartName(type);
}

bool EndsWithCompressed(const std::u16string& type) {
  const std::size_t n = std::char_traits<char16_t>::length(kCompressedSuffix);
  if (type.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char16_t c = type[type.size() - n + i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (c != kCompressedSuffix[i]) return false;
  }
  return true;
}

// The file of the name in one type folder: the bare name, else the name with
// one extension (the first in name order).
std::filesystem::path FindFile(const std::u16string& folder, const std::u16string& type,
                               const std::u16string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path dir = fs::path(plat::ToUtf8(folder)) / plat::ToUtf8(type);
  const fs::path bare = dir / plat::ToUtf8(name);
  if (fs::is_regular_file(bare, error)) return bare;
  std::vector<fs::path> candidates;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (path.stem() == bare.filename() && path.has_extension() && fs::is_regular_file(path, error))
      candidates.push_back(path);
  }
  if (candidates.empty()) return {};
  return *std::min_element(candidates.begin(), candidates.end());
}

const QyResourceData* Load(const std::filesystem::path& path, const std::u16string& type) {
  State& state = TheState();
  const std::u16string key = plat::FromUtf8(path.string());
  auto found = state.loaded.find(key);
  if (found != state.loaded.end()) return found->second.get();
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto data = std::make_unique<QyResourceData>();
  data->path = key;
  data->type = type;
  data->bytes.assign(std::istreambuf_iterator<char>(in), {});
  return state.loaded.emplace(key, std::move(data)).first->second.get();
}

const QyResourceData* FindIn(const std::u16string& name, const std::u16string& type) {
  for (const std::u16string& folder : SearchFolders()) {
    const std::filesystem::path path = FindFile(folder, type, name);
    if (!path.empty()) return Load(path, type);
  }
  return nullptr;
}

// The resource, and when a plain type has none, the same under "<type>-CPZ".
const QyResourceData* FindEither(const QyResName& name, const QyResName& type) {
  const std::u16string typeText = TypeName(type, true);
  const std::u16string nameText = TypeName(name, false);
  const QyResourceData* data = FindIn(nameText, typeText);
  if (!data && !type.IsNumber() && !EndsWithCompressed(typeText))
    data = FindIn(nameText, typeText + kCompressedSuffix);
  return data;
}

// The zlib stream inflated whole: one pass counts the bytes, one fills them.
bool Inflate(const std::vector<std::uint8_t>& source, std::vector<std::uint8_t>* out) {
  const auto length = static_cast<std::int64_t>(source.size());
  int status = 0;
  const std::int64_t size = QyInflateBuffer(source.data(), length, nullptr, 0, nullptr, &status);
  if (status != 0) return false;
  out->resize(static_cast<std::size_t>(size));
  QyInflateBuffer(source.data(), length, out->data(), size, nullptr, &status);
  return status == 0;
}

std::u16string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
    } else {
      out.push_back(text[i]);
    }
  }
  return plat::FromUtf8(out);
}

void ReadStrings() {
  State& state = TheState();
  if (state.stringsRead) return;
  state.stringsRead = true;
  // Folders searched last first, so that an added module's string wins.
  const std::vector<std::u16string> folders = SearchFolders();
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    std::ifstream in(std::filesystem::path(plat::ToUtf8(*folder)) / "STRING" / "strings.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos || tab == 0) continue;
      char* end = nullptr;
      const unsigned long id = std::strtoul(line.c_str(), &end, 10);
      if (end != line.c_str() + tab || id == 0 || id > 0xFFFF) continue;
      state.strings[static_cast<unsigned>(id)] = Unescape(line.substr(tab + 1));
    }
  }
}

// The scaling DPI of the user interface, measured at start-up.
int ScreenDpi() { return QyGetScreenDpi(); }

// A screen-compatible bitmap of width x height with the source stretched in.
HBITMAP StretchedCopy(HBITMAP source, int width, int height, int targetWidth, int targetHeight) {
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(from, targetWidth, targetHeight);
  HGDIOBJ oldFrom = SelectObject(from, source);
  HGDIOBJ oldTo = SelectObject(to, target);
  StretchBlt(to, 0, 0, targetWidth, targetHeight, from, 0, 0, width, height, SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  return target;
}

}  // namespace

std::u16string QyResources::MainFolder() {
  const State& state = TheState();
  if (!state.mainFolder.empty()) return state.mainFolder;
  return QySplitPath(QyGetModulePath(nullptr, nullptr, 0)).GetFolder() + u"resources/";
}

std::u16string QyResources::SetMainFolder(const std::u16string& folder) {
  std::u16string previous = TheState().mainFolder;
  TheState().mainFolder = WithSeparator(folder);
  Reset();
  return previous;
}

void QyResources::AddModule(const std::u16string& folder) {
  TheState().modules.push_back(WithSeparator(folder));
  TheState().stringsRead = false;
  TheState().strings.clear();
}

void QyResources::RemoveModule(const std::u16string& folder) {
  auto& modules = TheState().modules;
  modules.erase(std::remove(modules.begin(), modules.end(), WithSeparator(folder)), modules.end());
  TheState().stringsRead = false;
  TheState().strings.clear();
}

void QyResources::Reset() {
  TheState().icons.clear();
  TheState().loaded.clear();
  TheState().strings.clear();
  TheState().stringsRead = false;
}

const QyResourceData* QyResources::FindResourceData(const QyResName& name, const QyResName& type,
                                                    std::size_t* size) {
  const QyResourceData* data = FindIn(TypeName(name, false), TypeName(type, true));
  if (size) *size = data ? data->bytes.size() : 0;
  return data;
}

const QyResourceData* QyResources::FindResourceById(unsigned id, unsigned type) {
  return FindResourceData(QyResName(id), QyResName(type));
}

const std::uint8_t* QyResources::LockResourceData(const QyResName& name, const QyResName& type,
                                                  std::size_t* size) {
  const QyResourceData* data = FindResourceData(name, type, size);
  return data ? data->bytes.data() : nullptr;
}

CFile* QyResources::OpenResourceFile(const QyResName& name, const QyResName& type) {
  const QyResourceData* data = FindEither(name, type);
  if (!data) return nullptr;
  auto file = std::make_unique<QyMemFile>();
  std::vector<std::uint8_t> inflated;
  const std::vector<std::uint8_t>* content = &data->bytes;
  // A compressed resource that does not inflate is handed out as it is.
  if (EndsWithCompressed(data->type) && Inflate(data->bytes, &inflated)) content = &inflated;
  if (!content->empty()) file->Write(content->data(), static_cast<unsigned>(content->size()));
  file->SeekToBegin();
  return file.release();
}

int QyResources::ExtractToFile(const QyResName& name, const QyResName& type, const std::u16string& path) {
  std::unique_ptr<CFile> source(OpenResourceFile(name, type));
  if (!source) return 0;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source->GetLength()));
  if (!bytes.empty()) source->Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  const int throwMode = QyFileThrowMode;
  QyFileThrowMode = 0;
  std::unique_ptr<QyFile> target(QyCreateOutputFile(path));
  int result = 0;
  if (target) {
    if (!bytes.empty()) target->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    target->Close();
    result = 1;
  }
  QyFileThrowMode = throwMode;
  return result;
}

std::uint8_t* QyResources::LoadDib(const QyResName& name, const QyResName& type) {
  std::unique_ptr<CFile> file(OpenResourceFile(name, type));
  if (!file) return nullptr;
  std::uint8_t fileHeader[14];
  BITMAPINFOHEADER header;
  if (file->Read(fileHeader, 14) != 14 || fileHeader[0] != 'B' || fileHeader[1] != 'M') return nullptr;
  if (file->Read(&header, sizeof header) != sizeof header || header.biSize != 40 || header.biCompression != 0)
    return nullptr;
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biBitCount == 0 || header.biBitCount > 32)
    return nullptr;
  const std::uint64_t rowBytes = QyDibRowBytes(static_cast<std::uint64_t>(header.biWidth), header.biBitCount);
  const std::uint64_t height = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(header.biHeight)));
  const std::uint64_t imageSize = rowBytes * height;
  if (header.biClrUsed == 0 && header.biBitCount <= 8) header.biClrUsed = 1u << header.biBitCount;
  if (header.biClrUsed > 256) return nullptr;
  const std::uint64_t tableBytes = 4ull * header.biClrUsed;
  // A claimed picture larger than the resource itself cannot be read whole.
  if (imageSize + tableBytes > file->GetLength()) return nullptr;
  auto* block = static_cast<std::uint8_t*>(std::malloc(40 + tableBytes + imageSize));
  if (!block) return nullptr;
  std::memcpy(block, &header, 40);
  const std::uint32_t pixelOffset = fileHeader[10] | fileHeader[11] << 8 | fileHeader[12] << 16 |
                                    static_cast<std::uint32_t>(fileHeader[13]) << 24;
  bool complete = file->Read(block + 40, static_cast<unsigned>(tableBytes)) == tableBytes;
  if (complete && pixelOffset != 0) file->Seek(pixelOffset, CFile::begin);
  std::uint64_t read = 0;
  while (complete && read < imageSize) {
    const unsigned step = static_cast<unsigned>(std::min<std::uint64_t>(262144, imageSize - read));
    const unsigned got = file->Read(block + 40 + tableBytes + read, step);
    if (got == 0) break;
    read += got;
  }
  if (!complete || read < imageSize) {
    std::free(block);
    return nullptr;
  }
  return block;
}

std::u16string QyResources::LoadStringById(unsigned id) {
  ReadStrings();
  const auto found = TheState().strings.find(id);
  return found == TheState().strings.end() ? std::u16string() : found->second;
}

int QyResources::LoadStringToBuffer(unsigned id, char16_t* buffer, int size) {
  ReadStrings();
  const auto found = TheState().strings.find(id);
  if (found == TheState().strings.end() || buffer == nullptr || size < 1) return 0;
  const std::size_t n = std::min<std::size_t>(found->second.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(found->second.data(), n, buffer);
  buffer[n] = 0;
  return 1;
}

namespace {

// The icon or cursor decoded from a resource file, kept for the run.
PlatIcon* LoadIconResource(const QyResName& name, unsigned type, int wantWidth) {
  const QyResourceData* data = QyResources::FindResourceData(name, QyResName(type));
  if (data == nullptr) return nullptr;
  auto& icons = TheState().icons;
  auto found = icons.find(data->path);
  if (found == icons.end())
    found = icons.emplace(data->path, PlatDecodeIcon(data->bytes.data(), data->bytes.size(), wantWidth)).first;
  return found->second.get();
}

constexpr int kIconWidth = 32;

}  // namespace

HICON QyResources::LoadIcon(const QyResName& name) {
  return LoadIconResource(name, kQyResGroupIcon, kIconWidth * ScreenDpi() / 96);
}

HICON QyResources::LoadIconById(unsigned id) { return LoadIcon(QyResName(id)); }

HCURSOR QyResources::LoadCursor(const QyResName& name) {
  if (HCURSOR own = LoadIconResource(name, kQyResGroupCursor, kIconWidth)) return own;
  return name.IsNumber() ? PlatSystemCursor(name.number) : nullptr;
}

HCURSOR QyResources::LoadCursorById(unsigned id) { return LoadCursor(QyResName(id)); }

HBITMAP QyResources::LoadBitmapHandle(unsigned id, int flags) {
  std::uint8_t* dib = LoadDib(QyResName(id), QyResName(kQyResBitmap));
  if (!dib) return nullptr;
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib, 40);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  if (bitmap && bits) {
    const std::size_t rowBytes = QyDibRowBytes(static_cast<std::uint64_t>(header.biWidth), header.biBitCount);
    const std::size_t rows = static_cast<std::size_t>(std::abs(header.biHeight));
    std::memcpy(bits, dib + 40 + 4 * header.biClrUsed, rowBytes * rows);
  }
  std::free(dib);
  if (bitmap && (flags & 1)) bitmap = QyScaleBitmapToDpi(bitmap);
  return bitmap;
}

int QyResources::LoadBitmap(unsigned id, HBITMAP* bitmap, int flags) {
  HBITMAP loaded = LoadBitmapHandle(id, flags);
  if (!loaded || !bitmap) {
    if (loaded) DeleteObject(loaded);
    return 0;
  }
  if (*bitmap) DeleteObject(*bitmap);
  *bitmap = loaded;
  return 1;
}

int QyResources::LoadImageList(unsigned id, CImageList* list, int imageWidth, COLORREF maskColour, int flags) {
  if (imageWidth < 1 || list == nullptr) return 0;
  HBITMAP strip = LoadBitmapHandle(id, 0);
  if (!strip) return 0;
  BITMAP info{};
  GetObjectW(strip, sizeof info, &info);
  const int dpi = ScreenDpi();
  int width = imageWidth;
  if ((flags & 1) && dpi > 96) {
    const int count = info.bmWidth / imageWidth;
    const int scaledWidth = imageWidth * dpi / 96;
    const int scaledHeight = info.bmHeight * dpi / 96;
    HBITMAP scaled = StretchedCopy(strip, info.bmWidth, info.bmHeight, scaledWidth * count, scaledHeight);
    DeleteObject(strip);
    strip = scaled;
    width = scaledWidth;
    GetObjectW(strip, sizeof info, &info);
  }
  UINT listFlags = maskColour != static_cast<COLORREF>(-1) ? ILC_MASK : 0;
  switch (info.bmBitsPixel) {
    case 8: listFlags |= 0x0008; break;
    case 16: listFlags |= 0x0010; break;
    case 24: listFlags |= ILC_COLOR24; break;
    case 32: listFlags |= ILC_COLOR32; break;
    default: listFlags |= 0x0004; break;
  }
  list->Create(width, info.bmHeight, listFlags, 0, 0);
  // The list takes the strip image by image.
  const int count = info.bmWidth / width;
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, strip);
  for (int i = 0; i < count; ++i) {
    HBITMAP image = CreateCompatibleBitmap(from, width, info.bmHeight);
    HGDIOBJ oldTo = SelectObject(to, image);
    BitBlt(to, 0, 0, width, info.bmHeight, from, i * width, 0, SRCCOPY);
    SelectObject(to, oldTo);
    list->Add(image, maskColour);
    DeleteObject(image);
  }
  SelectObject(from, oldFrom);
  DeleteDC(from);
  DeleteDC(to);
  DeleteObject(strip);
  return 1;
}

HBITMAP QyScaleBitmapToDpi(HBITMAP bitmap, int dpi) {
  if (dpi == 0) dpi = ScreenDpi();
  BITMAP info{};
  if (dpi <= 96 || !bitmap || GetObjectW(bitmap, sizeof info, &info) == 0) return bitmap;
  HBITMAP scaled = StretchedCopy(bitmap, info.bmWidth, info.bmHeight, info.bmWidth * dpi / 96,
                                 info.bmHeight * dpi / 96);
  DeleteObject(bitmap);
  return scaled;
}
