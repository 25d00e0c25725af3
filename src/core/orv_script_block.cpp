// The script block of framework objects: the script text, or the file name
// of an external script, and the script options.
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resolve_path.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

OrvScriptFileHooks g_scriptFiles;

constexpr int kHeadSize = 160;
constexpr int kOlderHeadSize = 128;

}  // namespace

OrvScriptFileHooks OrvSetScriptFileHooks(OrvScriptFileHooks hooks) {
  const OrvScriptFileHooks previous = g_scriptFiles;
  g_scriptFiles = hooks;
  return previous;
}

int OrvBase::WriteScriptBlock(CFile* file) const {
  int external = 0;
  if (m_scriptExternal && !m_scriptFileName.empty() && g_scriptFiles.writer) {
    int mode = m_scriptFlags ? 1 : 0;
    if (QyGetProfileInt(u"SystemEnvMgr", u"ScriptUTF8", 0, nullptr)) mode |= 2;
    external = g_scriptFiles.writer(m_scriptFileName, m_scriptText, mode) ? 1 : 0;
  }
  uint8_t head[kHeadSize] = {};
  orv_le::PutI32(head, kHeadSize);
  orv_le::PutI32(head + 4, static_cast<int32_t>(m_scriptText.size()));
  orv_le::PutI32(head + 8, m_scriptFlags);
  orv_le::PutI32(head + 12, static_cast<int32_t>(m_scriptOptions.size()));
  orv_le::PutI32(head + 16, external);
  file->Write(head, kHeadSize);
  if (external) OrvWriteCountedString(file, &m_scriptFileName, 0);
  else OrvWriteCountedString(file, &m_scriptText, m_scriptFlags ? 1 : 0);
  if (!m_scriptOptions.empty()) {
    std::vector<uint8_t> options(8 * m_scriptOptions.size());
    size_t i = 0;
    for (const auto& [key, value] : m_scriptOptions) {
      orv_le::PutI32(options.data() + 8 * i, key);
      orv_le::PutI32(options.data() + 8 * i + 4, value);
      ++i;
    }
    file->Write(options.data(), static_cast<unsigned>(options.size()));
  }
  return 1;
}

namespace {

// Reads count option pairs; the object's options change only when all arrive.
void ReadOptions(CFile* file, int32_t count, std::map<int, int>* options) {
  if (count <= 0 || static_cast<uint64_t>(count) * 8 > file->GetLength()) return;
  std::vector<uint8_t> bytes(8 * static_cast<size_t>(count));
  if (file->Read(bytes.data(), static_cast<unsigned>(bytes.size())) != bytes.size()) return;
  options->clear();
  for (int32_t i = 0; i < count; ++i)
    (*options)[orv_le::GetI32(bytes.data() + 8 * i)] = orv_le::GetI32(bytes.data() + 8 * i + 4);
}

}  // namespace

int OrvBase::ReadScriptBlock(CFile* file, const char16_t* base, std::u16string* storedName, int tryAbsoluteFirst,
                             const std::function<CFile*(const std::u16string& name)>& fetch) {
  if (file == nullptr) return 0;
  try {
    const uint64_t start = file->GetPosition();
    uint8_t head[kHeadSize];
    if (file->Read(head, kHeadSize) != static_cast<unsigned>(kHeadSize) ||
        orv_le::GetI32(head) != kHeadSize) {
      // The older form.
      file->Seek(static_cast<int64_t>(start), CFile::begin);
      uint8_t older[kOlderHeadSize];
      if (file->Read(older, kOlderHeadSize) != static_cast<unsigned>(kOlderHeadSize) ||
          orv_le::GetI32(older) != kOlderHeadSize)
        return 0;
      m_scriptFlags = orv_le::GetI32(older + 8);
      OrvReadCountedStringV6(file, &m_scriptText, m_scriptFlags ? 1 : 0);
      ReadOptions(file, orv_le::GetI32(older + 12), &m_scriptOptions);
      return 1;
    }
    m_scriptFlags = orv_le::GetI32(head + 8);
    int result = 0;
    if (orv_le::GetI32(head + 16) < 1) {
      result = OrvReadCountedString(file, &m_scriptText, m_scriptFlags ? 1 : 0) > 0 ? 1 : 0;
      m_scriptExternal = 0;
      m_scriptFileName.clear();
    } else {
      std::u16string name;
      OrvReadCountedString(file, &name, 0);
      if (storedName) *storedName = name;
      const std::u16string found = base && !fetch ? QyFindMemberPath(name, base, tryAbsoluteFirst) : name;
      std::u16string text;
      int mode = 0;
      if (fetch) {
        std::unique_ptr<CFile> fetched(name.empty() ? nullptr : fetch(name));
        result = fetched && g_scriptFiles.textReader ? g_scriptFiles.textReader(fetched.get(), &text, &mode) : 0;
      } else {
        result = g_scriptFiles.reader ? g_scriptFiles.reader(found, &text, &mode) : 0;
      }
      if (result) {
        m_scriptText = text;
        m_scriptFlags |= mode;
      }
      m_scriptExternal = 1;
      m_scriptFileName = found;
    }
    ReadOptions(file, orv_le::GetI32(head + 12), &m_scriptOptions);
    return result;
  } catch (const CException&) {
    return 0;
  }
}
