#include "ui/qy_script_file.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_encoding_detect.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_scrambler.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

constexpr std::size_t kMarkerLength = sizeof(kQyScriptMarker) - 1;

void Scramble(std::vector<char>& bytes) {
  const std::string key = QyGetBuiltinKeyText(QyBuiltinKey::kScriptFile);
  QyScrambleBytes(bytes.data(), bytes.size(), key.data(), key.size());
}

std::u16string DecodeText(const char* bytes, std::size_t size) {
  const auto* u = reinterpret_cast<const unsigned char*>(bytes);
  if (size >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
    return QyMultiByteToWideStr(std::string_view(bytes + 3, size - 3), 65001);
  if (size >= 2 && u[0] == 0xFF && u[1] == 0xFE) {
    std::u16string text((size - 2) / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(u[2 + 2 * i] | (u[3 + 2 * i] << 8));
    return text;
  }
  const std::string_view view(bytes, size);
  const int utf8 = QyLooksUtf8(bytes, static_cast<int>(size));
  return QyMultiByteToWideStr(view, utf8 ? 65001 : 1);
}

std::vector<char> EncodeText(const std::u16string& text, int flags) {
  std::vector<char> bytes;
  if (flags & kQyScriptUtf8) {
    const std::string utf8 = QyWideToMultiByteStr(text, 65001);
    bytes = {'\xEF', '\xBB', '\xBF'};
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
  } else if (flags & kQyScriptUtf16) {
    bytes = {'\xFF', '\xFE'};
    for (char16_t c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
  } else {
    const std::string oem = QyWideToMultiByteStr(text, 1);
    bytes.assign(oem.begin(), oem.end());
  }
  return bytes;
}

}  // namespace

bool QyReadScriptText(CFile* file, std::u16string* text, int* scrambled) {
  if (file == nullptr || text == nullptr) return false;
  std::vector<char> bytes;
  try {
    const uint64_t length = file->GetLength();
    const uint64_t position = file->GetPosition();
    if (length <= position) return false;
    bytes.resize(static_cast<std::size_t>(length - position));
    bytes.resize(file->Read(bytes.data(), static_cast<unsigned>(bytes.size())));
  } catch (const CException&) {
    return false;
  }
  if (bytes.empty()) return false;
  int isScrambled = 0;
  if (bytes.size() > kMarkerLength && std::memcmp(bytes.data(), kQyScriptMarker, kMarkerLength) == 0) {
    bytes.erase(bytes.begin(), bytes.begin() + kMarkerLength);
    Scramble(bytes);
    isScrambled = 1;
  }
  if (scrambled) *scrambled = isScrambled;
  *text = DecodeText(bytes.data(), bytes.size());
  return true;
}

bool QyReadScriptFile(const std::u16string& path, std::u16string* text, int* scrambled) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  return file && QyReadScriptText(file.get(), text, scrambled);
}

bool QyWriteScriptFile(const std::u16string& path, const std::u16string& text, int flags) {
  std::u16string drive, folder, name, extension;
  QySplitPathParts(path, &drive, &folder, &name, &extension);
  const std::u16string temporary = drive + folder + name + u"-" + extension;
  std::vector<char> bytes = EncodeText(text, flags);
  std::vector<char> stored;
  if (flags & kQyScriptScramble) {
    Scramble(bytes);
    stored.assign(kQyScriptMarker, kQyScriptMarker + kMarkerLength);
  }
  stored.insert(stored.end(), bytes.begin(), bytes.end());
  {
    std::unique_ptr<QyFile> file;
    try {
      file.reset(QyCreateFile(temporary, 0, 0));
      if (!file) return false;
      if (!stored.empty()) file->Write(stored.data(), static_cast<unsigned>(stored.size()));
      file->Close();
    } catch (const CException&) {
      file.reset();
      QyDeleteFile(temporary, 0);
      return false;
    }
  }
  return QyMoveFile(temporary, path) == 1;
}
