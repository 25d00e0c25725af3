#include "foundation/qy_open_mem_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/qy_codepage.h"
#include "foundation/qy_encoding_detect.h"
#include "foundation/qy_file.h"
#include "foundation/qy_http_agent.h"
#include "foundation/qy_http_limits.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_wait_cursor.h"
#include "platform/plat_download.h"
#include "platform/plat_fs.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"

namespace {

constexpr unsigned kGrowBytes = 1024;

bool HasPrefix(std::u16string_view text, std::u16string_view prefix) {
  return text.size() > prefix.size() && plat::EqualIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The memory file of a body, or null when it cannot be held: a memory file
// counts its bytes in 32 bits, and its memory may not be there.
CMemFile* ToMemFile(const plat::Download& download) {
  if (download.body.size() >= 0xFFFFFFFFu) return nullptr;
  std::unique_ptr<CMemFile> file;
  try {
    file = std::make_unique<CMemFile>(kGrowBytes);
    if (!download.body.empty()) file->Write(download.body.data(), static_cast<unsigned>(download.body.size()));
  } catch (...) {
    return nullptr;
  }
  file->SeekToBegin();
  return file.release();
}

enum class Encoding { kOpen, kUtf16Be, kUtf16Le, kUtf8 };

bool SampleContains(std::string_view sample, std::string_view what) {
  return sample.find(what) != std::string_view::npos;
}

// The XML declaration names UTF-8: the text after "encoding=" between its
// first character and the next occurrence of that character.
bool XmlDeclaresUtf8(std::string_view sample) {
  if (!SampleContains(sample, "<?xml")) return false;
  const size_t at = sample.find("encoding=");
  if (at == std::string_view::npos) return false;
  const size_t open = at + 9;
  if (open >= sample.size()) return false;
  const char quote = sample[open];
  if (static_cast<unsigned char>(quote) >= 0x80) return false;
  const size_t close = sample.find(quote, open + 1);
  if (close == std::string_view::npos || close - open - 1 > 998) return false;
  const std::string_view name = sample.substr(open + 1, close - open - 1);
  return name.size() == 5 && plat::EqualIgnoreCase(plat::FromUtf8(name), u"UTF-8");
}

bool MetaNamesUtf8(std::string_view sample) {
  if (!SampleContains(sample, "<meta") || !SampleContains(sample, "charset=")) return false;
  return SampleContains(sample, "UTF-8") || SampleContains(sample, "utf-8") || SampleContains(sample, "UTF8") ||
         SampleContains(sample, "utf8");
}

unsigned ReadUpTo(CFile& file, void* buffer, unsigned count) {
  unsigned total = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (total < count) {
    const unsigned got = file.Read(out + total, count - total);
    if (got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace

CMemFile* QyOpenHttpMemFile(std::u16string_view address) {
  if (!HasPrefix(address, u"http:") && !HasPrefix(address, u"https:")) return nullptr;
  const QyWaitCursorScope waiting;
  const plat::Download download =
      plat::DownloadHttp(plat::ToUtf8(address), kQyHttpAgent, QyHttpLimit(plat::TransferKind::kDocument));
  if (!download.transferred || download.status != 200) return nullptr;
  return ToMemFile(download);
}

CMemFile* QyOpenFtpMemFile(std::u16string_view address) {
  if (!HasPrefix(address, u"ftp:")) return nullptr;
  const QyWaitCursorScope waiting;
  const plat::Download download =
      plat::DownloadFtp(plat::ToUtf8(address), kQyHttpAgent, QyHttpLimit(plat::TransferKind::kDocument));
  if (!download.transferred) return nullptr;
  return ToMemFile(download);
}

QyFile* QyOpenLocalMemFile(std::u16string_view path) {
  const std::u16string name(path);
  if (name.empty() || !QyFileExists(name, 0)) return nullptr;
  return QyOpenFile(name, 0);
}

CFile* QyOpenMemFile(std::u16string_view name) {
  if (name.empty()) return nullptr;
  if (CFile* file = QyOpenHttpMemFile(name)) return file;
  if (CFile* file = QyOpenFtpMemFile(name)) return file;
  return QyOpenLocalMemFile(name);
}

CFile* QyConvertTextEncoding(CFile* file) {
  if (!file) return nullptr;
  const uint64_t start = file->GetPosition();
  uint8_t mark[3] = {};
  if (ReadUpTo(*file, mark, 2) < 2) return file;
  if (mark[0] == 0xFF && mark[1] == 0xFE) return file;

  Encoding encoding = Encoding::kOpen;
  size_t markBytes = 0;
  if (mark[0] == 0xFE && mark[1] == 0xFF) {
    encoding = Encoding::kUtf16Be;
    markBytes = 2;
  } else if (mark[0] == 0xEF && mark[1] == 0xBB && ReadUpTo(*file, mark + 2, 1) == 1 &&
             mark[2] == 0xBF) {
    encoding = Encoding::kUtf8;
    markBytes = 3;
  }
  if (encoding == Encoding::kOpen) {
    file->Seek(static_cast<int64_t>(start), CFile::begin);
    char sample[1024] = {};
    const unsigned n = ReadUpTo(*file, sample, 1023);
    const std::string_view view(sample, n);
    if (XmlDeclaresUtf8(view) || MetaNamesUtf8(view)) {
      encoding = Encoding::kUtf8;
    } else {
      const int code = QyIsUtf8Text(sample, static_cast<int>(n));
      if (code == 1) encoding = Encoding::kUtf16Le;
      if (code == 2) encoding = Encoding::kUtf8;
    }
  }

  file->Seek(static_cast<int64_t>(start), CFile::begin);
  const uint64_t length = file->GetLength();
  if (length >= 0x100000000ULL || length < start) return nullptr;
  const size_t count = static_cast<size_t>(length - start);
  std::vector<uint8_t> bytes;
  try {
    bytes.reserve(count + 256);
    bytes.resize(count);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (ReadUpTo(*file, bytes.data(), static_cast<unsigned>(count)) < count) return nullptr;

  if (encoding == Encoding::kUtf16Be) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  }
  const uint8_t* text = bytes.data() + markBytes;
  const size_t textBytes = count - markBytes;

  auto* out = new QyMemFile(true);
  if (encoding == Encoding::kUtf16Be || encoding == Encoding::kUtf16Le) {
    if (textBytes) out->Write(text, static_cast<unsigned>(textBytes));
  } else {
    const unsigned codePage = encoding == Encoding::kUtf8 ? 65001 : 1;
    std::vector<char16_t> wide;
    try {
      wide.resize(textBytes + 128 + 1);
    } catch (const std::bad_alloc&) {
      delete out;
      return nullptr;
    }
    const int64_t units =
        textBytes == 0 ? 0
                       : QyMultiByteToWideStrict(reinterpret_cast<const char*>(text),
                                                 static_cast<int64_t>(textBytes), wide.data(),
                                                 static_cast<int64_t>(wide.size()), codePage);
    wide[static_cast<size_t>(std::max<int64_t>(units, 0))] = 0;
    out->Write(wide.data(), static_cast<unsigned>((std::max<int64_t>(units, 0) + 1) * 2));
  }
  out->SeekToBegin();
  return out;
}

CFile* QyOpenTextMemFile(std::u16string_view name) {
  CFile* opened = QyOpenMemFile(name);
  if (!opened) return nullptr;
  CFile* converted = QyConvertTextEncoding(opened);
  if (converted != opened) delete opened;
  return converted;
}

int QyLoadFileBytes(std::u16string_view name, std::u16string& out) {
  std::unique_ptr<CFile> file(QyOpenTextMemFile(name));
  if (!file) return 0;
  const uint64_t length = file->GetLength();
  const uint64_t position = file->GetPosition();
  std::vector<char16_t> units(static_cast<size_t>((length - position) / 2));
  const unsigned got = ReadUpTo(*file, units.data(), static_cast<unsigned>(units.size() * 2));
  units.resize(got / 2);
  const auto end = std::find(units.begin(), units.end(), u'\0');
  out.assign(units.begin(), end);
  return static_cast<int>(length);
}
