#include "foundation/qy_profile_file_io.h"

#include <unistd.h>

#include <memory>

#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_text_file.h"
#include "foundation/qy_char16.h"
#include "platform/plat_exception.h"
#include "platform/plat_file_security.h"
#include "platform/plat_fs.h"

namespace {

// Code pages of unmarked files: ini files in the ANSI code page, as the
// profile functions read them.
constexpr int kAnsiCodePage = 0;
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
  // Others may go on reading and writing while the file is read.
  std::unique_ptr<QyFile> file(new QyFile());
  if (!file->Open(path, CFile::modeRead | CFile::shareOthersReadWrite)) return std::nullopt;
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
  // The new content goes to a scratch file beside the old one, which then
  // takes its place: a reader in another process sees the old file or the
  // new one, never a half-written one.
  std::u16string scratch = path + u".~" + qy_text::FromAscii(std::to_string(getpid()));
  {
    QyFile file;
    if (!file.Open(scratch, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) return false;
    // Settings may hold secrets: a new file is the user's alone (0600), and
    // a rewrite keeps the mode the file had, set before any byte is written.
    plat::FileSecurity security = plat::ReadFileSecurity(path);
    if (!security.valid) {
      security = plat::ReadFileSecurity(scratch);
      security.mode = 0600;
    }
    if (!plat::ApplyFileSecurity(scratch, security)) {
      file.Abort();
      plat::DeleteFile(scratch);
      return false;
    }
    QyFile::ThrowException throwing(1);
    try {
      if (!bytes.empty()) file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
      file.Close();
    } catch (CException&) {
      file.Abort();
      plat::DeleteFile(scratch);
      return false;
    }
  }
  if (!plat::MoveFileReplace(scratch, path)) {
    plat::DeleteFile(scratch);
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

std::vector<std::u16string> QyProfileReadTextLines(const std::string& bytes, size_t max_line) {
  std::vector<std::u16string> lines;
  // The text reader reads the bytes from a memory file over them.
  auto* memory = new QyMemFile(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())),
                               bytes.size(), 0, false);
  QyTextFile reader(memory);
  std::vector<char16_t> line(max_line + 1);
  while (reader.ReadLine(line.data(), static_cast<int>(line.size())) != 0) {
    lines.emplace_back(line.data());
  }
  return lines;
}
