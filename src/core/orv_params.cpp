// The data any framework object may carry besides its class's own: the
// parameter list, named texts and memory blocks, id blocks, the script text
// and options, the access block, and their sub-blocks in block files.
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_block_io.h"
#include "core/orv_key_pair.h"
#include "core/orv_le.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_crypt.h"
#include "foundation/qy_line_value.h"
#include "foundation/qy_letter_code.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_text_coder.h"
#include "net/qy_xml_object.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "platform/plat_crypto.h"
#include "platform/plat_exception.h"
#include "platform/plat_wformat.h"

namespace {

bool IsValidName(const char16_t* name) { return name != nullptr && name[0] >= 32; }

// The decimal number at the start of a text (spaces and one sign allowed).
int64_t LeadingNumber(const std::u16string& text, size_t start = 0) {
  size_t i = start;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10 + (text[i] - u'0');
    ++i;
  }
  return negative ? -value : value;
}

double LeadingDouble(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
  return std::strtod(narrow.c_str(), nullptr);
}

// The next token after skipping delimiter characters, or false at the end.
bool NextToken(const std::u16string& text, size_t* position, const char16_t* delimiters,
               std::u16string* token) {
  const std::u16string_view set(delimiters);
  size_t i = *position;
  while (i < text.size() && set.find(text[i]) != std::u16string_view::npos) ++i;
  if (i >= text.size()) return false;
  size_t j = i;
  while (j < text.size() && set.find(text[j]) == std::u16string_view::npos) ++j;
  *token = text.substr(i, j - i);
  *position = j;
  return true;
}

QyMemFile* NewBlobOf(const uint8_t* bytes, size_t size) {
  auto* blob = new QyMemFile();
  if (size) blob->Write(bytes, static_cast<unsigned>(size));
  blob->SeekToBegin();
  return blob;
}

std::vector<uint8_t> BlobBytes(QyMemFile& blob) {
  std::vector<uint8_t> bytes(static_cast<size_t>(blob.GetLength()));
  blob.SeekToBegin();
  if (!bytes.empty()) blob.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  blob.SeekToBegin();
  return bytes;
}

bool SeekTo(CFile* file, int64_t base, int64_t offset) {
  if (base < 0 || offset < 0) return false;
  return file->Seek(base + offset, CFile::begin) == static_cast<uint64_t>(base + offset);
}

// Reads a table of `count` elements of elementSize bytes; false when short
// or absurdly large for the file.
bool ReadTable(CFile* file, int32_t count, int elementSize, std::vector<uint8_t>* table) {
  const uint64_t size = static_cast<uint64_t>(count) * static_cast<uint64_t>(elementSize);
  if (size > file->GetLength()) return false;
  table->assign(static_cast<size_t>(size), 0);
  return file->Read(table->data(), static_cast<unsigned>(size)) == size;
}

// Reads the entry table an entry points at and hands each element's bytes to
// `each`, in order. False for a missing or empty entry, a table that cannot
// be reached or read, or a file exception on the way.
template <typename Entry, typename Each>
bool ReadEntryTable(CFile* file, const Entry* entry, int64_t base, int elementSize, Each each) {
  if (file == nullptr || entry == nullptr || entry->count < 1) return false;
  try {
    std::vector<uint8_t> table;
    if (!SeekTo(file, base, entry->offset) || !ReadTable(file, entry->count, elementSize, &table))
      return false;
    for (int32_t i = 0; i < entry->count; ++i) each(i, table.data() + elementSize * i);
  } catch (const CException&) {
    return false;
  }
  return true;
}

std::vector<uint8_t> ReadBytes(CFile* file, int64_t size) {
  std::vector<uint8_t> bytes;
  if (size <= 0 || static_cast<uint64_t>(size) > file->GetLength()) return bytes;
  bytes.assign(static_cast<size_t>(size), 0);  // short reads stay zero-filled
  file->Read(bytes.data(), static_cast<unsigned>(size));
  return bytes;
}

constexpr int kAccessRecordSize = 148;

}  // namespace

void OrvBase::CopyKeyPairs(const OrvKeyList& list) { m_keyList = list; }

int OrvBase::SetParam(const char16_t* key, const char16_t* value) {
  return OrvSetKeyPairValue(key, value, &m_keyList);
}

std::u16string OrvBase::GetParam(const char16_t* key, const char16_t* defaultValue) const {
  return OrvGetKeyPairValue(key, m_keyList, defaultValue);
}

int OrvBase::SetParamInt(const char16_t* key, int value) {
  return SetParam(key, plat::Format(u"%d", value).c_str());
}

int OrvBase::GetParamInt(const char16_t* key, int defaultValue) const {
  const std::u16string value = GetParam(key);
  return value.empty() ? defaultValue : static_cast<int>(LeadingNumber(value));
}

int64_t OrvBase::GetParamInt64(const char16_t* key, int64_t defaultValue) const {
  const std::u16string value = GetParam(key);
  return value.empty() ? defaultValue : LeadingNumber(value);
}

int OrvBase::SetParamColor(const char16_t* key, uint32_t color) {
  return SetParam(key, plat::Format(u"RGB(%d,%d,%d)", color & 0xFF, (color >> 8) & 0xFF,
                                    (color >> 16) & 0xFF).c_str());
}

uint32_t OrvBase::GetParamColor(const char16_t* key, uint32_t defaultColor) const {
  std::u16string value = GetParam(key);
  if (value.empty()) return defaultColor;
  value.push_back(u' ');
  std::u16string red, green, blue;
  size_t position = 0;
  if (!NextToken(value, &position, u"RGB(,)", &red) || !NextToken(value, &position, u"(,)", &green) ||
      !NextToken(value, &position, u"(,)", &blue))
    return defaultColor;
  return (static_cast<uint32_t>(LeadingNumber(red)) & 0xFF) |
         ((static_cast<uint32_t>(LeadingNumber(green)) & 0xFF) << 8) |
         ((static_cast<uint32_t>(LeadingNumber(blue)) & 0xFF) << 16);
}

int OrvBase::SetParamDouble(const char16_t* key, double value) {
  uint8_t bytes[8];
  orv_le::PutF64(bytes, value);
  std::u16string letters;
  QyEncodeLettersStr(bytes, 8, letters, 0);
  return SetParam(key, (QyFormatDouble(value, 15) + u"(" + letters + u")").c_str());
}

double OrvBase::GetParamDouble(const char16_t* key, double defaultValue) const {
  const std::u16string value = GetParam(key);
  if (value.empty()) return defaultValue;
  std::u16string number, letters;
  size_t position = 0;
  if (!NextToken(value, &position, u"()", &number)) return defaultValue;
  if (NextToken(value, &position, u"()", &letters) && QyDecodeLetters(letters.c_str(), nullptr) == 8) {
    uint8_t bytes[8];
    QyDecodeLetters(letters.c_str(), bytes);
    return orv_le::GetF64(bytes);
  }
  return LeadingDouble(number);
}

std::u16string OrvBase::GetKeyPairCyript(const char16_t* key, const char16_t* defaultValue) const {
  const std::u16string value = GetParam(key, u"@ @");
  if (value == u"@ @") return defaultValue ? std::u16string(defaultValue) : std::u16string();
  const std::string cipherKey = QyGetBuiltinKeyText(QyBuiltinKey::kParameterValues);
  return QyDecodeScrambledText(value.c_str(), cipherKey.c_str());
}

void OrvBase::SetParamAndMemoLine(const char16_t* key, const char16_t* value) {
  if (key == nullptr || *key == 0) return;
  std::u16string name = key;
  if (name.back() == u'=') name.pop_back();
  SetParam(name.c_str(), value);
  QySetLineValue(key, value, m_memo);
}

int OrvBase::WriteKeyListXml(OrvXmlWrite* writer, int level) const {
  writer->WriteLine(level, u"<OrvKeyList>");
  for (const OrvKeyPair& pair : m_keyList) {
    const std::u16string key = QyXmlEscape(pair.key, 1);
    if (pair.value.find(u'\n') == std::u16string::npos) {
      writer->WriteLine(level + 1, u"<OrvKeyListKey Key=\"%s\">%s</OrvKeyListKey>", key.c_str(),
                        QyXmlEscape(pair.value, 1).c_str());
    } else {
      writer->WriteLine(level + 1, u"<OrvKeyListKey Key=\"%s\">", key.c_str());
      writer->WriteCData(level + 2, pair.value);
      writer->WriteLine(level + 1, u"</OrvKeyListKey>");
    }
  }
  writer->WriteLine(level, u"</OrvKeyList>");
  return 1;
}

namespace {

bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

}  // namespace

int OrvBase::ReadKeyListXml(const COXParserElement* element) {
  if (element == nullptr || !element->IsElement()) return 0;
  const char16_t* name = element->GetName();
  if (SameNoCase(name, u"[Root]") || SameNoCase(name, u"OrvKeyList")) {
    for (int i = 0; i < element->NumObjects(); ++i) {
      const COXParserObject* child = element->GetObject(i);
      if (child->IsElement()) ReadKeyListXml(static_cast<const COXParserElement*>(child));
    }
    return 1;
  }
  if (!SameNoCase(name, u"OrvKeyListKey")) return 1;
  OrvKeyPair pair;
  // A CDATA value reads back as written (see OrvXmlReadCDataBlock).
  bool cdata = false;
  for (int i = 0; i < element->NumObjects(); ++i) cdata = cdata || element->GetObject(i)->GetType() == QyXmlNodeCData;
  if (!cdata || !OrvXmlReadCDataBlock(element, &pair.value)) pair.value = QyXmlElementText(element);
  if (const COXAttribute* key = element->FindAttribute(u"Key")) pair.key = QyXmlAttrText(key);
  if (const COXAttribute* value = element->FindAttribute(u"Value")) pair.value = QyXmlAttrText(value);
  if (!pair.key.empty()) m_keyList.push_back(pair);
  return 1;
}

void OrvBase::SetNamedText(const char16_t* name, const char16_t* text) {
  if (!IsValidName(name)) return;
  auto found = m_namedTexts.find(name);
  if (found != m_namedTexts.end()) {
    if (text) found->second = text;
    else m_namedTexts.erase(found);
  } else if (text) {
    m_namedTexts.emplace(name, text);
  }
}

int OrvBase::GetNamedText(const char16_t* name, std::u16string* text) const {
  if (!IsValidName(name)) return 0;
  auto found = m_namedTexts.find(name);
  if (found == m_namedTexts.end()) return 0;
  if (text) *text = found->second;
  return 1;
}

void OrvBase::SetNamedBlob(const char16_t* name, QyMemFile* blob) {
  std::unique_ptr<QyMemFile> owned(blob);
  if (!IsValidName(name)) return;
  auto found = m_namedBlobs.find(name);
  if (found != m_namedBlobs.end()) {
    if (owned) found->second = std::move(owned);
    else m_namedBlobs.erase(found);
  } else if (owned) {
    m_namedBlobs.emplace(name, std::move(owned));
  }
}

QyMemFile* OrvBase::GetNamedBlob(const char16_t* name) const {
  if (!IsValidName(name)) return nullptr;
  auto found = m_namedBlobs.find(name);
  if (found == m_namedBlobs.end()) return nullptr;
  found->second->SeekToBegin();
  return found->second.get();
}

void OrvBase::SetIdBlob(int id, QyMemFile* blob) {
  std::unique_ptr<QyMemFile> owned(blob);
  auto found = m_idBlobs.find(id);
  if (found != m_idBlobs.end()) {
    if (owned) found->second = std::move(owned);
    else m_idBlobs.erase(found);
  } else if (owned) {
    m_idBlobs.emplace(id, std::move(owned));
  }
}

QyMemFile* OrvBase::GetIdBlob(int id) const {
  auto found = m_idBlobs.find(id);
  if (found == m_idBlobs.end()) return nullptr;
  found->second->SeekToBegin();
  return found->second.get();
}

void OrvBase::SetScriptText(const char16_t* text, int flags) {
  const std::u16string value = text ? text : u"";
  if (!value.empty() && value != m_scriptText) {
    m_scriptText = value;
    SetModified(1);
  } else if (value.empty() && !m_scriptText.empty()) {
    m_scriptText.clear();
    SetModified(1);
  }
  m_scriptFlags = flags;
}

int OrvBase::GetScriptOption(int key) const {
  auto found = m_scriptOptions.find(key);
  return found == m_scriptOptions.end() ? 0 : found->second;
}

void OrvBase::SetScriptOption(int key, int value) {
  if (value == GetScriptOption(key)) return;
  m_scriptOptions[key] = value;
  SetModified(1);
}

int OrvBase::WriteAccessBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const {
  uint8_t record[kAccessRecordSize] = {};
  orv_le::PutI32(record, kAccessRecordSize);
  orv_le::PutI32(record + 4, m_accessOptions);
  std::memcpy(record + 8, m_accessThresholds, 4);
  const plat::Sha1Digest digest = plat::Sha1Of(record, 128);
  std::memcpy(record + 128, digest.data(), 20);
  uint8_t enciphered[kAccessRecordSize];
  std::memcpy(enciphered, record, sizeof record);
  const std::string key = QyGetBuiltinKeyText(QyBuiltinKey::kAccessBlock);
  QyCrypt cipher;
  const bool ok = cipher.DeriveKey(key.data(), static_cast<int>(key.size())) &&
                  cipher.EncryptInPlace(enciphered, kAccessRecordSize, kAccessRecordSize) == kAccessRecordSize;
  OrvBlockWriteArray(file, entry, ok ? enciphered : record, kAccessRecordSize, 1, base, 0);
  return 1;
}

int OrvBase::ReadAccessBlock(CFile* file, const OrvBlockEntry* entry, int64_t base) {
  uint8_t stored[kAccessRecordSize];
  if (!OrvBlockReadArray(file, entry, stored, kAccessRecordSize, 1, base, 0)) return 0;
  const std::string key = QyGetBuiltinKeyText(QyBuiltinKey::kAccessBlock);
  QyCrypt cipher;
  if (!cipher.DeriveKey(key.data(), static_cast<int>(key.size()))) return 0;
  uint8_t deciphered[kAccessRecordSize];
  std::memcpy(deciphered, stored, sizeof stored);
  if (cipher.DecryptInPlace(deciphered, kAccessRecordSize) != kAccessRecordSize) return 0;
  const uint8_t* record =
      (orv_le::GetI32(deciphered) == kAccessRecordSize || orv_le::GetI32(stored) != kAccessRecordSize)
          ? deciphered
          : stored;
  const plat::Sha1Digest digest = plat::Sha1Of(record, 128);
  if (std::memcmp(digest.data(), record + 128, 20) != 0) {
    std::memset(m_accessThresholds, 200, 4);
    m_accessOptions = 0;
    return 0;
  }
  m_accessOptions = orv_le::GetI32(record + 4);
  std::memcpy(m_accessThresholds, record + 8, 4);
  return 1;
}

namespace {

// Writes a table of 24-byte entries, one per item, then each item's data;
// the table is written first as zeros and rewritten once every entry is
// known. `fill` sets an entry's count and length and writes the item's data
// at the file's position (the entry's offset is taken before it runs).
template <typename Map, typename Fill>
int WriteEntryTableBlock(CFile* file, OrvBlockEntry* entry, int64_t base, const Map& items,
                         Fill fill) {
  if (items.empty()) return 0;
  const uint64_t at = file->GetPosition();
  entry->count = static_cast<int32_t>(items.size());
  entry->offset = static_cast<int64_t>(at) - base;
  std::vector<uint8_t> table(24 * items.size(), 0);
  file->Write(table.data(), static_cast<unsigned>(table.size()));
  size_t i = 0;
  for (const auto& [key, value] : items) {
    OrvBlockEntry element;
    element.offset = static_cast<int64_t>(file->GetPosition()) - base;
    fill(key, value, &element);
    element.StoreTo(table.data() + 24 * i++);
  }
  const uint64_t end = file->GetPosition();
  entry->length = static_cast<int64_t>(end - at);
  file->Seek(static_cast<int64_t>(at), CFile::begin);
  file->Write(table.data(), static_cast<unsigned>(table.size()));
  file->Seek(static_cast<int64_t>(end), CFile::begin);
  return 1;
}

}  // namespace

int OrvBase::WriteNamedTextsBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const {
  return WriteEntryTableBlock(file, entry, base, m_namedTexts,
                              [file](const auto& name, const auto& text, OrvBlockEntry* element) {
                                element->count = static_cast<int32_t>(name.size());
                                element->length = static_cast<int64_t>(text.size());
                                OrvWriteCountedString(file, &name, 0);
                                OrvWriteCountedString(file, &text, 0);
                              });
}

int OrvBase::WriteNamedBlobsBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const {
  return WriteEntryTableBlock(file, entry, base, m_namedBlobs,
                              [file](const auto& name, const auto& blob, OrvBlockEntry* element) {
                                const std::vector<uint8_t> bytes = BlobBytes(*blob);
                                element->count = static_cast<int32_t>(name.size());
                                element->length = static_cast<int64_t>(bytes.size());
                                OrvWriteCountedString(file, &name, 0);
                                if (!bytes.empty())
                                  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
                              });
}

int OrvBase::WriteIdBlobsBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const {
  return WriteEntryTableBlock(file, entry, base, m_idBlobs,
                              [file](const auto& id, const auto& blob, OrvBlockEntry* element) {
                                const std::vector<uint8_t> bytes = BlobBytes(*blob);
                                element->count = id;
                                element->length = static_cast<int64_t>(bytes.size());
                                if (!bytes.empty())
                                  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
                              });
}

int OrvBase::ReadNamedTextsBlock(CFile* file, const OrvBlockEntry* entry, int64_t base) {
  return ReadEntryTable(file, entry, base, 24, [&](int32_t, const uint8_t* bytes) {
           OrvBlockEntry element;
           element.LoadFrom(bytes);
           if (!SeekTo(file, base, element.offset)) return;
           std::u16string name, text;
           OrvReadCountedString(file, &name, 0);
           OrvReadCountedString(file, &text, 0);
           SetNamedText(name.c_str(), text.c_str());
         })
             ? entry->count
             : 0;
}

int OrvBase::ReadNamedBlobsBlock(CFile* file, const OrvBlockEntry* entry, int64_t base) {
  return ReadEntryTable(file, entry, base, 24, [&](int32_t, const uint8_t* bytes) {
           OrvBlockEntry element;
           element.LoadFrom(bytes);
           if (!SeekTo(file, base, element.offset)) return;
           std::u16string name;
           OrvReadCountedString(file, &name, 0);
           const std::vector<uint8_t> data = ReadBytes(file, element.length);
           SetNamedBlob(name.c_str(), NewBlobOf(data.data(), data.size()));
         })
             ? entry->count
             : 0;
}

int OrvBase::ReadIdBlobsBlock(CFile* file, const OrvBlockEntry* entry, int64_t base) {
  return ReadEntryTable(file, entry, base, 24, [&](int32_t, const uint8_t* bytes) {
           OrvBlockEntry element;
           element.LoadFrom(bytes);
           if (!SeekTo(file, base, element.offset)) return;
           const std::vector<uint8_t> data = ReadBytes(file, element.length);
           SetIdBlob(element.count, NewBlobOf(data.data(), data.size()));
         })
             ? entry->count
             : 0;
}

int OrvBase::WriteParamsBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const {
  if (m_keyList.empty()) {
    entry->count = 0;
    return 0;
  }
  const uint64_t at = file->GetPosition();
  entry->count = static_cast<int32_t>(m_keyList.size());
  entry->offset = static_cast<int64_t>(at) - base;
  std::vector<uint8_t> table(48 * m_keyList.size(), 0);
  file->Write(table.data(), static_cast<unsigned>(table.size()));
  for (size_t i = 0; i < m_keyList.size(); ++i) {
    OrvBlockEntry keyEntry, valueEntry;
    OrvBlockWriteString(file, &keyEntry, &m_keyList[i].key, base, 0);
    OrvBlockWriteString(file, &valueEntry, &m_keyList[i].value, base, 0);
    keyEntry.StoreTo(table.data() + 48 * i);
    valueEntry.StoreTo(table.data() + 48 * i + 24);
  }
  const uint64_t end = file->GetPosition();
  entry->length = static_cast<int64_t>(end - at);
  file->Seek(static_cast<int64_t>(at), CFile::begin);
  file->Write(table.data(), static_cast<unsigned>(table.size()));
  file->Seek(static_cast<int64_t>(end), CFile::begin);
  return 1;
}

int OrvBase::ReadParamsBlock(CFile* file, const OrvBlockEntry* entry, int64_t base) {
  return ReadEntryTable(file, entry, base, 48, [&](int32_t i, const uint8_t* bytes) {
           if (i == 0) m_keyList.assign(static_cast<size_t>(entry->count), OrvKeyPair());
           OrvBlockEntry keyEntry, valueEntry;
           keyEntry.LoadFrom(bytes);
           valueEntry.LoadFrom(bytes + 24);
           OrvBlockReadString(file, &keyEntry, &m_keyList[static_cast<size_t>(i)].key, base, 0);
           OrvBlockReadString(file, &valueEntry, &m_keyList[static_cast<size_t>(i)].value, base, 0);
         })
             ? 1
             : 0;
}

int OrvBase::ReadNamedTextsBlock16(CFile* file, const OrvBlockEntry16* entry, int64_t base) {
  return ReadEntryTable(file, entry, base, 16, [&](int32_t, const uint8_t* element) {
           if (!SeekTo(file, base, orv_le::GetI64(element + 8))) return;
           std::u16string name, text;
           OrvReadCountedString(file, &name, 0);
           OrvReadCountedString(file, &text, 0);
           SetNamedText(name.c_str(), text.c_str());
         })
             ? entry->count
             : 0;
}

int OrvBase::ReadNamedBlobsBlock16(CFile* file, const OrvBlockEntry16* entry, int64_t base) {
  return ReadEntryTable(file, entry, base, 16, [&](int32_t, const uint8_t* element) {
           if (!SeekTo(file, base, orv_le::GetI64(element + 8))) return;
           std::u16string name;
           OrvReadCountedString(file, &name, 0);
           const std::vector<uint8_t> data = ReadBytes(file, orv_le::GetI32(element));
           SetNamedBlob(name.c_str(), NewBlobOf(data.data(), data.size()));
         })
             ? entry->count
             : 0;
}

int OrvBase::ReadIdBlobsBlock16(CFile* file, const OrvBlockEntry16* entry, int64_t base) {
  return ReadEntryTable(file, entry, base, 16, [&](int32_t, const uint8_t* element) {
           if (!SeekTo(file, base, orv_le::GetI64(element + 8))) return;
           const std::vector<uint8_t> data = ReadBytes(file, orv_le::GetI32(element));
           SetIdBlob(orv_le::GetI32(element + 4), NewBlobOf(data.data(), data.size()));
         })
             ? entry->count
             : 0;
}

int OrvBase::ReadParamsBlock16(CFile* file, const OrvBlockEntry16* entry, int64_t base) {
  return ReadEntryTable(file, entry, base, 32, [&](int32_t i, const uint8_t* bytes) {
           if (i == 0) m_keyList.assign(static_cast<size_t>(entry->count), OrvKeyPair());
           OrvBlockEntry16 keyEntry, valueEntry;
           keyEntry.LoadFrom(bytes);
           valueEntry.LoadFrom(bytes + 16);
           OrvBlockReadString16(file, &keyEntry, &m_keyList[static_cast<size_t>(i)].key, base, 0);
           OrvBlockReadString16(file, &valueEntry, &m_keyList[static_cast<size_t>(i)].value, base, 0);
         })
             ? 1
             : 0;
}

void OrvBase::SetXmlObject(QyXmlObject* object) {
  if (object == m_xmlObject.get()) return;
  m_xmlObject.reset(object);
}

int OrvBase::WriteXmlObjectBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const {
  if (!m_xmlObject) {
    entry->count = 0;
    return 0;
  }
  const uint64_t at = file->GetPosition();
  entry->count = 1;
  entry->offset = static_cast<int64_t>(at) - base;
  m_xmlObject->SaveKeyXml(file, 2);
  entry->length = static_cast<int64_t>(file->GetPosition() - at);
  return 1;
}

int OrvBase::ReadXmlObjectBlock(CFile* file, const OrvBlockEntry* entry, int64_t base) {
  if (file == nullptr || entry == nullptr || entry->count < 1 || entry->length <= 0) return 0;
  try {
    if (static_cast<uint64_t>(entry->length) > file->GetLength() || !SeekTo(file, base, entry->offset)) return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(entry->length) + 256, 0);
    file->Read(bytes.data(), static_cast<unsigned>(entry->length));
    auto object = std::make_unique<QyXmlObject>();
    if (!object->LoadKeyXml(bytes.data(), static_cast<uint32_t>(entry->length))) return 0;
    SetXmlObject(object.release());
    return 1;
  } catch (const CException&) {
    return 0;
  }
}
