// The disk cache of reduced picture images: its folder, the names of its
// files, and reading and writing them with the checks that keep a file
// that is not what the program wrote from being drawn.
#include "raster/orv_picture_cache_files.h"

#include <time.h>

#include <cstdlib>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "graphics/packed_dib.h"
#include "net/qy_cache_folder.h"
#include "platform/plat_crypto.h"
#include "platform/plat_file_times.h"
#include "platform/plat_private_file.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"

namespace {

constexpr size_t kFolderSettingLimit = 1024;
constexpr size_t kBaseLimit = 250;
constexpr size_t kHashDigits = 16;
constexpr size_t kFileNameBytes = 255;
// "_" and the largest factor's digits.
constexpr size_t kFactorBytes = 3;
// The digest, a line break, the picture's path of at most this many bytes
// and a line break.
constexpr uint64_t kPathBytesLimit = 4096;
constexpr uint64_t kDigestFileLimit = 64 + 1 + kPathBytesLimit + 1;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kUnixEpochTicks = 116444736000000000;

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string DigestText(const std::string& bytes) {
  plat::Sha256Hash hash;
  hash.Update(bytes.data(), bytes.size());
  const plat::Sha256Digest digest = hash.Final();
  return plat::HexText(digest.data(), digest.size());
}

std::u16string FolderOf(const std::u16string& path) {
  const QySplitPath parts(path);
  return parts.Drive() + parts.Folder();
}

int64_t UnixSecondsOfTicks(uint64_t ticks) {
  return (static_cast<int64_t>(ticks) - kUnixEpochTicks) / kTicksPerSecond;
}

// Seconds east of UTC of the local time at the Unix time.
int64_t LocalOffset(int64_t seconds) {
  const time_t at = static_cast<time_t>(seconds);
  struct tm local {};
  if (localtime_r(&at, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

// The digest file's text: the image file's digest and the picture's path,
// a line each.
std::string DigestFileText(const std::string& bytes, const std::u16string& sourcePath) {
  return DigestText(bytes) + "\n" + plat::ToUtf8(sourcePath) + "\n";
}

}  // namespace

std::u16string OrvPictureCacheFolder(int withSubfolder) {
  const std::u16string fallback = plat::GetUserCacheFolder();
  std::u16string folder = QyGetProfileString(u"OrvPicture", u"CacheFolder", fallback.c_str());
  if (folder.size() > kFolderSettingLimit) folder.resize(kFolderSettingLimit);
  if (folder.empty()) return {};
  if (folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  if (withSubfolder) folder += u"piccache/";
  return folder;
}

bool OrvPictureCacheBaseName(const std::u16string& path, std::u16string* base, std::u16string* extension) {
  const QySplitPath parts(path);
  std::u16string folder = parts.Folder();
  for (char16_t& c : folder)
    if (c == u'/' || c == u'\\') c = u'_';
  std::u16string name = folder + u"_" + parts.Name();
  const size_t extBytes = plat::ToUtf8(parts.Ext()).size();
  if (extBytes + kFactorBytes + 1 + kHashDigits + 1 > kFileNameBytes) return false;
  const size_t nameBytes = kFileNameBytes - kFactorBytes - extBytes;
  if (name.size() > kBaseLimit || plat::ToUtf8(name).size() > nameBytes) {
    // The end of the base, which tells files of one folder apart, behind a
    // hash of the whole, which tells apart bases of the same end.
    const std::string whole = plat::ToUtf8(name);
    const std::u16string hash = Ascii(DigestText(whole).substr(0, kHashDigits));
    size_t keep = std::min(name.size(), kBaseLimit - kHashDigits);
    size_t start = name.size() - keep;
    auto fits = [&](size_t from) {
      return 1 + kHashDigits + plat::ToUtf8(std::u16string_view(name).substr(from)).size() <= nameBytes;
    };
    while (start < name.size() && !fits(start)) ++start;
    // A character of two code units is never cut in half.
    if (start < name.size() && name[start] >= 0xDC00 && name[start] <= 0xDFFF) ++start;
    name = u"_" + hash + name.substr(start);
  }
  if (base) *base = name;
  if (extension) *extension = parts.Ext();
  return true;
}

std::u16string OrvPictureCacheFilePath(const std::u16string& picturePath, int factor) {
  std::u16string base, extension;
  if (picturePath.empty() || !OrvPictureCacheBaseName(picturePath, &base, &extension)) return {};
  const std::u16string folder = OrvPictureCacheFolder(1);
  if (folder.empty()) return {};
  return folder + base + u"_" + Ascii(std::to_string(factor)) + extension;
}

int64_t OrvPictureCacheAgeDays(int64_t writtenUnixSeconds, int64_t nowUnixSeconds) {
  const int64_t localNow = nowUnixSeconds + LocalOffset(nowUnixSeconds);
  const int64_t localWritten = writtenUnixSeconds + LocalOffset(writtenUnixSeconds);
  return localNow <= localWritten ? 0 : (localNow - localWritten) / 86400;
}

PackedDib* OrvPictureCacheRead(const std::u16string& cachePath, const std::u16string& sourcePath, int maxDays,
                               uint64_t maxBytes, int32_t width, int32_t height) {
  // Only a folder of this user's own, which nobody else may enter, is
  // read: its files cannot be changed between the checks and the decoding.
  if (cachePath.empty() || !plat::MakeOwnFolder(FolderOf(cachePath))) return nullptr;
  uint64_t written = 0, size = 0;
  // A link is no cache file (its target's times are not even taken).
  if (!QyCacheFileTimes(cachePath, &written, nullptr, &size)) return nullptr;
  if (OrvPictureCacheAgeDays(UnixSecondsOfTicks(written), time(nullptr)) > maxDays) return nullptr;
  // A copy made before the picture's file was last written shows another
  // picture.
  plat::FileTime sourceWrite{};
  if (!plat::GetFileTimes(plat::ToUtf8(sourcePath), nullptr, nullptr, &sourceWrite) ||
      written < plat::FileTimeTicks(sourceWrite))
    return nullptr;
  if (size == 0 || size > maxBytes) return nullptr;
  const std::u16string digestPath = cachePath + u".sum";
  uint64_t digestSize = 0;
  std::string digest, bytes;
  if (!QyCacheFileTimes(digestPath, nullptr, nullptr, &digestSize) || digestSize > kDigestFileLimit ||
      !QyReadCacheBytes(digestPath, digest))
    return nullptr;
  // The bytes must be those written, and written for this picture.
  if (!QyReadCacheBytes(cachePath, bytes) || bytes.size() != size || DigestFileText(bytes, sourcePath) != digest)
    return nullptr;
  OrvImage image;
  if (!image.OpenFile(cachePath, nullptr, nullptr)) return nullptr;
  const PackedDib* dib = image.GetDib();
  if (dib == nullptr || DibTotalSize(dib) == 0 || dib->biWidth != width || dib->biHeight != height) return nullptr;
  return image.DetachDib();
}

bool OrvPictureCacheWrite(const std::u16string& cachePath, const std::u16string& sourcePath, PackedDib* block,
                          int cmyk) {
  if (cachePath.empty() || block == nullptr || plat::ToUtf8(sourcePath).size() > kPathBytesLimit ||
      !plat::MakeOwnFolder(FolderOf(cachePath)))
    return false;
  OrvImage image;
  image.ExchangeDib(block);
  image.SetCmyk(cmyk);
  const int saved = image.SaveFile(cachePath, nullptr, nullptr);
  image.ExchangeDib(nullptr);
  std::string bytes;
  if (!saved || !QyReadCacheBytes(cachePath, bytes)) return false;
  return plat::WritePrivateFile(cachePath + u".sum", DigestFileText(bytes, sourcePath));
}
