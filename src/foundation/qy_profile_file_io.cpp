#include "foundation/qy_profile_file_io.h"

#include <memory>

#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "platform/plat_exception.h"

namespace {

// Code pages of unmarked files: ini files in the ANSI code page, as the
// profile functions read them; the conversion's text reader in the OEM one.
constexpr int kAnsiCodePage = 0;
constexpr int kOemCodePage = 1;
constexpr int kUtf8CodePage = 65001;

// Decodes unmarked bytes; nothing when the code page refuses them, so that a
// file that cannot be read is never rewritten from an empty text.
std::optional<std::u16string> Decode(std::string_view bytes, int code_page) {
  if (bytes.empty()) return std::u16string();
  std::u16string text = QyMultiByteToWideStr(bytes, code_page);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> QyProfileLoadFile(const std::u16string& path) {
  std::unique_ptr<QyFile> file(QyOpenFileRaw(path, 0));
  if (!file) return std::nullopt;
  std::string bytes;
  try {
    uint64_t length = file->GetLength();
    bytes.resize(static_cast<size_t>(length));
    uint64_t got = length ? QyReadFileFully(*file, bytes.data(), static_cast<uint32_t>(length)) : 0;
    if (got != length) return std::nullopt;
    file->Close();
  } catch (CException&) {
    return std::nullopt;
  }
  return bytes;
}

bool QyProfileSaveFile(const std::u16string& path, const std::string& bytes) {
  // Rewritten in place, as the profile functions do, so that the file keeps
  // its identity; others may read meanwhile, nobody else may write.
  QyFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareOthersRead)) return false;
  QyFile::ThrowException throwing(1);
  try {
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    file.Close();
  } catch (CException&) {
    file.Abort();
    return false;
  }
  return true;
}

bool QyProfileFileExists(const std::u16string& path) { return QyFileExists(path) != 0; }

bool QyProfileCopyFile(const std::u16string& from, const std::u16string& to) {
  std::unique_ptr<QyFile> source(QyOpenFileRaw(from, 0));
  if (!source) return false;
  QyFile target;
  if (!target.Open(to, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) return false;
  QyFile::ThrowException throwing(1);
  try {
    uint64_t length = source->GetLength();
    if (QyCopyFileData(source.get(), &target, -1) != length) {
      target.Abort();
      return false;
    }
    target.Close();
  } catch (CException&) {
    target.Abort();
    return false;
  }
  return true;
}

std::optional<std::u16string> QyProfileAnsiToWide(std::string_view bytes) {
  return Decode(bytes, kAnsiCodePage);
}

std::string QyProfileWideToAnsi(std::u16string_view text) {
  return QyWideToMultiByteStr(text, kAnsiCodePage);
}

std::optional<std::u16string> QyProfileUtf8ToWide(std::string_view bytes) {
  return Decode(bytes, kUtf8CodePage);
}

std::string QyProfileWideToUtf8(std::u16string_view text) {
  return QyWideToMultiByteStr(text, kUtf8CodePage);
}

std::optional<std::vector<std::u16string>> QyProfileReadTextLines(const std::string& bytes,
                                                                  size_t max_line) {
  std::optional<std::u16string> text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text.emplace();
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text->push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = Decode(std::string_view(bytes).substr(3), kUtf8CodePage);
  } else {
    text = Decode(bytes, kOemCodePage);
  }
  if (!text) return std::nullopt;
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find(u'\n', start);
    std::u16string line =
        text->substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (line.empty()) lines.emplace_back();
    for (size_t i = 0; i < line.size(); i += max_line) lines.push_back(line.substr(i, max_line));
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return lines;
}
