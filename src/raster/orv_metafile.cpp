// Enhanced metafiles with their coordinate block and title (see
// orv_metafile.h).
#include "raster/orv_metafile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/orv_base_parser.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "core/orv_legacy_header.h"
#include "core/orv_object_registry.h"
#include "core/orv_read_edge.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_ui_language.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "platform/plat_clipboard.h"
#include "platform/plat_codepage.h"
#include "platform/plat_enh_metafile.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "raster/orv_wmf_to_emf.h"

namespace {

// The size, the EMF count and the 692-byte block fill bytes 0 to 699, so the directory starts at
// 700; its 32 pairs of 8 bytes end at 956, the head size. In the older head the block is 420
// bytes, which puts the title's length at 428 and its offset at 432.
constexpr int kDirectoryAt = 700;
constexpr int kDirectoryEntries = 32;
constexpr int kOldCoordBlockSize = 420;
constexpr int kOldTitleLengthAt = 428;
constexpr int kOldTitleOffsetAt = 432;
constexpr uint32_t kLeastTitleBuffer = 256;
constexpr unsigned kCfEnhMetafile = 14;  // the clipboard's enhanced-metafile format

// A function-local static is built on first use, so a metafile created during static
// initialisation still finds a working registry.
OrvObjectRegistry<OrvMetafile>& Registry() {
  static OrvObjectRegistry<OrvMetafile> registry;
  return registry;
}

OrvBase* CreateMetafile() { return new OrvMetafile(); }

std::u16string Number(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

bool ReadExactly(CFile* file, void* buffer, uint32_t count) { return file->Read(buffer, count) == count; }

bool ReadFileBytes(const std::u16string& path, std::vector<uint8_t>* bytes) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareOthersRead)) return false;
  const uint64_t length = file.GetLength();
  // An empty file is refused, and so is one above 2^31 - 1 bytes, which keeps the length within
  // the 32-bit counts used for reading here and in the block head.
  if (length == 0 || length > 0x7FFFFFFF) return false;
  bytes->resize(static_cast<size_t>(length));
  return ReadExactly(&file, bytes->data(), static_cast<uint32_t>(length));
}

// The title at base + offset: a zeroed buffer of the length, at least 256
// bytes, plus the slack.
std::vector<uint8_t> ReadTitleBytes(CFile* file, uint64_t at, uint32_t length, uint32_t slack) {
  // Bytes beyond those read stay zero, so the slack ends the text even when the stored title lacks
  // a terminator or the read comes short. A length of 10 with a slack of 256 gives a buffer of 512
  // bytes, of which 10 are read.
  std::vector<uint8_t> buffer(std::max(length, kLeastTitleBuffer) + slack, 0);
  file->Seek(static_cast<int64_t>(at), CFile::begin);
  file->Read(buffer.data(), length);
  return buffer;
}

// The head of a block form (its size the first field) and the EMF bytes
// behind it; false for a short or foreign head or an EMF count of 0, with
// code 102 when the bytes are short.
bool ReadHeadAndEmf(CFile* file, uint8_t* head, int headSize, std::vector<uint8_t>* emf, int* code) {
  // The first field must equal the head size the caller expects, which tells the 956-byte form
  // from the 684-byte one. On success the file stands just behind the EMF bytes.
  if (!ReadExactly(file, head, static_cast<uint32_t>(headSize)) || orv_le::GetI32(head) != headSize) return false;
  const int32_t count = orv_le::GetI32(head + 4);
  if (count <= 0) return false;
  emf->resize(static_cast<size_t>(count));
  if (!ReadExactly(file, emf->data(), static_cast<uint32_t>(count))) {
    OrvSetCode(code, kOrvErrorShortRead);
    return false;
  }
  return true;
}

// Whether the path lies inside the folder (both made absolute and normal).
bool InsideFolder(const std::u16string& path, const std::u16string& folder) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::path file = fs::weakly_canonical(fs::absolute(plat::ToUtf8(path), ignored), ignored);
  const fs::path base = fs::weakly_canonical(fs::absolute(plat::ToUtf8(folder), ignored), ignored);
  const std::string f = file.lexically_normal().string(), b = base.lexically_normal().string();
  // The closing slash makes the comparison stop at a folder boundary: for "/doc" the prefix is
  // "/doc/", which "/doc/a.emf" matches and "/docs/a.emf" does not. Subfolders count as inside.
  // Links and ".." in existing parts are resolved beforehand, and an empty folder gives an empty
  // prefix, hence false.
  const std::string prefix = b.empty() || b.back() == '/' ? b : b + '/';
  return !prefix.empty() && f.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

const OrvRuntimeClass OrvMetafile::kRuntimeClass = {"OrvMetafile", &CreateMetafile};

const OrvRuntimeClass* OrvMetafile::GetRuntimeClass() const { return &kRuntimeClass; }

OrvMetafile::OrvMetafile() {
  // The id must be known before the title is built, since it numbers the default title, as in
  // "MetaFile-3".
  m_objectId = Registry().Register(this);
  m_title = (QyIsJapaneseUi() ? std::u16string(u"メタファイル") : std::u16string(u"MetaFile")) + u"-" +
            Number(m_objectId);
}

OrvMetafile::~OrvMetafile() { Registry().Unregister(m_objectId, this); }

int OrvMetafile::SetEmf(std::vector<uint8_t> bytes) {
  PlatEmfHeader header;
  // The header is checked before the move, so refused bytes leave the present metafile in place.
  // This is the only place that assigns m_emf, so it is either empty or holds bytes that passed
  // this check.
  if (!PlatReadEmfHeader(bytes.data(), bytes.size(), &header)) return 0;
  m_emf = std::move(bytes);
  return 1;
}

int OrvMetafile::PasteFromClipboard() {
  if (!plat::OpenClipboard()) return 0;
  plat::ClipboardBlock block;
  const bool offered = plat::GetClipboardData(kCfEnhMetafile, block);
  // The clipboard is closed before the bytes are checked, so neither outcome leaves it open.
  plat::CloseClipboard();
  // A copy of the clipboard's metafile, when it is one; nothing changes
  // otherwise.
  return offered ? SetEmf(std::move(block)) : 0;
}

int OrvMetafile::OpenFile(const std::u16string& path, int* code, QyProgress* progress) {
  // The second attempt runs only when the base class could not open the file. The path name
  // changes only after one of them succeeded.
  const int opened = OrvBase::OpenFile(path, code, progress) || LoadFromPath(path);
  if (opened) SetPathName(path.c_str());
  return opened;
}

int OrvMetafile::LoadFromPath(const std::u16string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, &bytes)) return 0;
  // Passing no header merely tests the bytes. Those that fail go through the Windows metafile
  // translator, and its result must pass the check in SetEmf too, so a failed translation changes
  // nothing.
  if (PlatReadEmfHeader(bytes.data(), bytes.size(), nullptr)) return SetEmf(std::move(bytes));
  return SetEmf(OrvWmfBytesToEmf(bytes.data(), bytes.size()));
}

int OrvMetafile::SaveEmfFile(const std::u16string& path) const {
  if (m_emf.empty() || path.empty()) return 0;
  // The temporary file lies in the target's own folder: "map.emf" is first written as
  // "map.emf.part". The inner block ends its use before the rename.
  const std::u16string temporary = path + u".part";
  {
    CFile out;
    if (!out.Open(temporary, CFile::modeCreate | CFile::modeWrite)) return 0;
    out.Write(m_emf.data(), static_cast<unsigned>(m_emf.size()));
    // The length on disk shows whether all bytes arrived; a shorter file is deleted and the target
    // is not touched.
    const bool whole = out.GetLength() == m_emf.size();
    out.Close();
    if (!whole) {
      QyDeleteFile(temporary, 0);
      return 0;
    }
  }
  if (!QyMoveFile(temporary, path)) {
    QyDeleteFile(temporary, 0);
    return 0;
  }
  return 1;
}

int OrvMetafile::GetBounds(RECT* rect) const {
  PlatEmfHeader header;
  if (!PlatReadEmfHeader(m_emf.data(), m_emf.size(), &header)) return 0;
  // The rectangle may be null when a caller only wants to know whether there is a readable header.
  if (rect) *rect = header.bounds;
  return 1;
}

int OrvMetafile::Draw(HDC dc, const RECT& rect) const {
  return PlayEnhMetaFile(dc, m_emf.data(), m_emf.size(), &rect) ? 1 : 0;
}

// Writes the head twice, because the title's place is known only after the EMF bytes are out. The
// first write reserves the 956 bytes with an empty directory, the second fills in entry 0. Offsets
// count from the head, so the block may start anywhere in a larger file.
int OrvMetafile::SaveBinary(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  const uint64_t base = file->GetPosition();
  uint8_t head[kHeadSize] = {};
  orv_le::PutI32(head, kHeadSize);
  orv_le::PutI32(head + 4, static_cast<int32_t>(m_emf.size()));
  const CoordBlock& block = GetBlock();
  std::memcpy(head + 8, &block, kCoordBlockSize);
  file->Write(head, kHeadSize);
  if (!m_emf.empty()) file->Write(m_emf.data(), static_cast<unsigned>(m_emf.size()));
  const uint64_t titleAt = file->GetPosition();
  std::u16string title = m_title;
  // The terminator is stored and counted: "Map" takes (3 + 1) * 2 = 8 bytes.
  title.push_back(u'\0');
  std::vector<uint8_t> titleBytes(title.size() * 2);
  for (size_t i = 0; i < title.size(); ++i) orv_le::PutU16(titleBytes.data() + 2 * i, title[i]);
  file->Write(titleBytes.data(), static_cast<unsigned>(titleBytes.size()));
  orv_le::PutI32(head + kDirectoryAt, static_cast<int32_t>(titleBytes.size()));
  // With 1000 EMF bytes the title starts at 956 + 1000 = 1956 from the head, wherever the head
  // itself lies.
  orv_le::PutI32(head + kDirectoryAt + 4, static_cast<int32_t>(titleAt - base));
  file->Seek(static_cast<int64_t>(base), CFile::begin);
  file->Write(head, kHeadSize);
  // The rewrite left the file just behind the head; going to the end lets the next writer append
  // instead of overwriting the EMF bytes.
  file->SeekToEnd();
  OrvSetCode(code, 0);
  return 1;
}

int OrvMetafile::LoadBinary(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  const uint64_t base = file->GetPosition();
  uint8_t head[kHeadSize];
  std::vector<uint8_t> bytes;
  if (!ReadHeadAndEmf(file, head, kHeadSize, &bytes, code)) return 0;
  const int made = SetEmf(std::move(bytes));
  // The coordinate block is taken only together with an accepted metafile, so refused bytes leave
  // the old georeference. Recompute follows SetBlock because it works from the new block.
  if (made) {
    CoordBlock block;
    std::memcpy(&block, head + 8, kCoordBlockSize);
    SetBlock(block);
    Recompute();
  }
  const int32_t titleLength = orv_le::GetI32(head + kDirectoryAt);
  const int32_t titleOffset = orv_le::GetI32(head + kDirectoryAt + 4);
  // A length or offset of 0, as in an unfilled directory entry, keeps the present title.
  if (titleLength > 0 && titleOffset > 0) {
    const std::vector<uint8_t> text = ReadTitleBytes(file, base + titleOffset, static_cast<uint32_t>(titleLength), 256);
    std::u16string title;
    // Units are joined low byte first, so 4D 00 gives U+004D. The loop ends at the first zero
    // unit, which the zeroed slack supplies if the file does not, and the bound keeps both bytes
    // of a pair inside the buffer.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      const char16_t c = static_cast<char16_t>(text[i] | text[i + 1] << 8);
      if (c == 0) break;
      title.push_back(c);
    }
    m_title = title;
    // Puts the file right behind the stored title even if reading it came short, so that whatever
    // follows the block can be read next. An offset of 1956 and a length of 8 lead to base + 1964.
    file->Seek(static_cast<int64_t>(base) + titleOffset + titleLength, CFile::begin);
  }
  return made;
}

// Follows the same steps as LoadBinary, but with the smaller head, a coordinate block that needs
// converting and an 8-bit title.
int OrvMetafile::ReadBinaryOld(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  const uint64_t base = file->GetPosition();
  uint8_t head[kOldHeadSize];
  std::vector<uint8_t> bytes;
  if (!ReadHeadAndEmf(file, head, kOldHeadSize, &bytes, code)) return 0;
  const int made = SetEmf(std::move(bytes));
  if (made) {
    // The target starts zeroed at the current block size, and the older block behind the two
    // leading fields is converted into it before it is used like a current one.
    uint8_t block[kCoordBlockSize] = {};
    OrvCopyCoordBlock(block, head + 8, nullptr);
    CoordBlock converted;
    std::memcpy(&converted, block, kCoordBlockSize);
    SetBlock(converted);
    Recompute();
  }
  static_assert(kOldCoordBlockSize + 8 == kOldTitleLengthAt, "the title follows the older block");
  const int32_t titleLength = orv_le::GetI32(head + kOldTitleLengthAt);
  const int32_t titleOffset = orv_le::GetI32(head + kOldTitleOffsetAt);
  if (titleLength > 0 && titleOffset > 0) {
    // Four bytes of slack are enough to end an 8-bit text. It is decoded with the system's ANSI
    // code page, so a non-ASCII title depends on the system's setting.
    const std::vector<uint8_t> text = ReadTitleBytes(file, base + titleOffset, static_cast<uint32_t>(titleLength), 4);
    m_title = QyMultiByteToWideStr(reinterpret_cast<const char*>(text.data()), plat::kCpAcp);
  }
  return made;
}

int OrvMetafile::WriteXml(OrvXmlWrite* writer, int level, int) {
  if (writer == nullptr) return 0;
  const int in = level + 1;
  writer->WriteLineAt(level, u"<OrvMetafile>");
  writer->WriteLineAt(in, u"<Title>" + QyXmlEscape(m_title, 1) + u"</Title>");
  CoordInfo::WriteXml(writer, in);
  if (!m_emf.empty() && writer->CanWriteBesideFiles()) {
    // The file is named after the current path, else the stored one, else the title. A new
    // metafile titled "MetaFile-3" is thus exported as "MetaFile-3.emf" on the name's first use.
    std::u16string base = QySplitPath(GetPathName()).Name();
    if (base.empty()) base = QySplitPath(GetStoredPathName()).Name();
    if (base.empty()) base = m_title;
    const std::u16string folder = writer->GetImagesFolder();
    const std::u16string path = folder + writer->NumberedFileName(base, false) + u".emf";
    // The path is written only after the file is complete, so the XML does not name a file whose
    // export failed.
    if (!folder.empty() && SaveEmfFile(path)) writer->WriteLineAt(in, u"<MetafilePath>" + QyXmlEscape(path, 1) + u"</MetafilePath>");
  }
  writer->WriteLineAt(level, u"</OrvMetafile>");
  return 1;
}

int OrvMetafile::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  // Element names are compared exactly here, case included.
  if (element == nullptr || !element->IsElement() || std::u16string(element->GetName()) != u"OrvMetafile") return 0;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (object == nullptr || !object->IsElement()) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const std::u16string name = child->GetName();
    if (name == u"Title") {
      m_title = QyXmlElementText(child);
    } else if (name == u"MetafilePath") {
      // A document names files of its own folder only: a path that leads
      // elsewhere is not opened.
      std::u16string path = QyXmlElementText(child);
      // Without a base path there is no folder to measure against, so the element is skipped and
      // reading goes on with the next child.
      if (parser == nullptr || parser->GetBasePath().empty()) continue;
      path = parser->ResolvePath(path);
      // The file must lie in the folder of the document itself or below it. A refused or
      // unreadable file leaves the metafile as it was, and ReadXml still answers 1.
      if (InsideFolder(path, QySplitPath(parser->GetBasePath()).GetFolder())) LoadFromPath(path);
    }
  }
  SetModified(0);
  return 1;
}

void OrvMetafile::OnXmlReadEnd(OrvBaseParser*) { SetModified(0); }
