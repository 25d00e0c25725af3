// OrvPrintInfo: block form, XML form, the older project block and the
// class's id registry.
#include "print/orv_print_info.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/orv_base_parser.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "core/orv_object_registry.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_codepage.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "platform/plat_wformat.h"
#include "print/print_block.h"
#include "print/print_xml_read.h"

namespace {

// Entry positions in the head, 16 bytes apart, after the PrintView byte at 16 and CurType at 20.
constexpr size_t kMapEntry = 36, kImageEntry = 52, kAuxEntry = 68, kTitleEntry = 84;
constexpr int32_t kChangeKindPrintInfo = 20;

// Built on first use, so it exists whenever the first print info is constructed, even during
// static initialization.
OrvObjectRegistry<OrvPrintInfo>& Registry() {
  static OrvObjectRegistry<OrvPrintInfo> registry;
  return registry;
}

// Loads an old record's rectangle with the field list of the present blocks; both use 40 bytes,
// for example 580 to 619 in the map part.
template <class R>
void OldRotRect(const uint8_t* at, R& rect) {
  OrvFieldLoad io(at);
  RotRectField(io, 0, rect);
}

}  // namespace

const OrvRuntimeClass OrvPrintInfo::kRuntimeClass = {"OrvPrintInfo", &OrvPrintInfo::CreateObject};

OrvBase* OrvPrintInfo::CreateObject() { return new OrvPrintInfo(); }

OrvPrintInfo* OrvFindPrintInfo(int id) { return Registry().Find(id); }

// The calls name OrvBase explicitly to pass by this class's SetModified, so building an object
// sends no change notice. The registry supplies the id, which also makes up the default title.
OrvPrintInfo::OrvPrintInfo() {
  const int id = Registry().Register(this);
  OrvBase::SetObjectId(id);
  OrvBase::SetTitle(plat::Format(u"PrintInfo-%d", id).c_str());
  OrvBase::SetModified(0);
}

OrvPrintInfo::~OrvPrintInfo() { Registry().Unregister(GetObjectId(), this); }

const OrvRuntimeClass* OrvPrintInfo::GetRuntimeClass() const { return &kRuntimeClass; }

void OrvPrintInfo::SetModified(int modified) {
  if (IsReadOnly()) return;
  const int before = IsModified();
  OrvBase::SetModified(modified);
  // The flag is compared after the base has set it, so setting the same state again sends no
  // notice. Owner id 0 stands for a setting without a project.
  if (before != IsModified()) {
    OrvBase* owner = GetOwnerProject();
    OrvNotifyChange(kChangeKindPrintInfo, GetObjectId(), owner ? owner->GetObjectId() : 0, 1, 0, 0);
  }
}

// Takes over the contents and title, but not the id, which belongs to the registration of this
// object.
void OrvPrintInfo::Copy(const OrvPrintInfo& other) {
  if (&other == this) return;
  PrintView = other.PrintView;
  CurType = other.CurType;
  Map.Copy(other.Map);
  Image.Copy(other.Image);
  Aux.Copy(other.Aux);
  OrvBase::SetTitle(other.GetTitle().c_str());
}

void OrvPrintInfo::CopyFrom(const OrvPrintInfoMember& other) {
  // A member of another class is ignored, leaving this setting as it is.
  if (const auto* setting = dynamic_cast<const OrvPrintInfo*>(&other)) Copy(*setting);
}

// For an unknown CurType the result is 0 and both outputs stay untouched, so callers must test the
// result first.
int OrvPrintInfo::GetPaperSize(double* width, double* height) const {
  switch (CurType) {
    case kKindMap: *width = Map.SizeX, *height = Map.SizeY; return 1;
    case kKindImage: *width = Image.SizeX, *height = Image.SizeY; return 1;
    case kKindAux: *width = Aux.Real6, *height = Aux.Real7; return 1;
    default: return 0;
  }
}

// The pointer leads into this object and is valid only while it lives; an unknown kind gives null.
// Map.PrintView is a rectangle, unlike the PrintView flag of the setting itself.
QyRotRect* OrvPrintInfo::GetPrintArea() {
  switch (CurType) {
    case kKindMap: return &Map.PrintView;
    case kKindImage: return &Image.PrintArea;
    case kKindAux: return &Aux.PrintArea;
    default: return nullptr;
  }
}

int OrvPrintInfo::SaveBinary(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  try {
    PrintHeadWriter head(file, kHeadSize);
    // The flag takes a single byte in the head, so only values from 0 to 255 come back unchanged.
    head.Bytes()[16] = static_cast<uint8_t>(PrintView);
    orv_le::PutI32(head.Bytes() + 20, CurType);
    head.Text(kTitleEntry, GetTitle());
    head.Record(kMapEntry, Map);
    head.Record(kImageEntry, Image);
    head.Record(kAuxEntry, Aux);
    head.Finish();
  } catch (const CException&) {
    // code is written only on an exception. The modified flag is cleared after Finish, so a failed
    // write leaves the setting marked as it was.
    if (code) *code = kOrvErrorWriteException;
    return 0;
  }
  SetModified(0);
  return 1;
}

// Fields go straight into this object. An exception part-way returns 0 with those already read
// replaced and the modified flag untouched.
int OrvPrintInfo::LoadBinary(CFile* file, int*, QyProgress*) {
  if (file == nullptr) return 0;
  try {
    PrintHeadReader head(file, kHeadSize);
    if (!head.Ok()) return 0;
    PrintView = head.Bytes()[16];
    CurType = orv_le::GetI32(head.Bytes() + 20);
    std::u16string title;
    head.Text(kTitleEntry, &title);
    OrvBase::SetTitle(title.c_str());
    head.Record(kMapEntry, &Map);
    head.Record(kImageEntry, &Image);
    head.Record(kAuxEntry, &Aux);
    // The file stands after the last block read; the block's end is wherever
    // its entries reach.
    int64_t end = static_cast<int64_t>(file->GetPosition());
    // The blocks need not lie in the order they are read. With the head at 1000, an entry at
    // offset 900 and length 40 ends at 1940; if the file stands at 1700, the end moves to 1940.
    // Entries not present are left out.
    for (size_t at : {kTitleEntry, kMapEntry, kImageEntry, kAuxEntry}) {
      const OrvBlockEntry16 entry = head.Entry(at);
      if (head.Present(entry)) end = std::max(end, head.Base() + entry.offset + entry.length);
    }
    // Whatever follows in the file is read from here, so the position must be past the furthest
    // entry.
    file->Seek(end, CFile::begin);
  } catch (const CException&) {
    return 0;
  }
  SetModified(0);
  return 1;
}

// Writes the title, the flags and the map part only. Image and Aux are not written here, so
// SaveBinary is the form that carries them.
int OrvPrintInfo::WriteXml(OrvXmlWrite* writer, int level, int) {
  writer->WriteLine(level, u"<OrvPrintInfo>");
  writer->WriteOrvVersion(level + 1);
  writer->WriteLine(level + 1, u"<Title>%s</Title>", QyXmlEscape(GetTitle(), 1).c_str());
  writer->WriteLine(level + 1, u"<Flags PrintView=\"%d\" CurType=\"%d\" />", PrintView, CurType);
  Map.WriteXml(writer, level + 1);
  writer->WriteLine(level, u"</OrvPrintInfo>");
  return 1;
}

void OrvPrintInfo::OnXmlChildElement(COXParserElement*, OrvBaseParser*) {}
void OrvPrintInfo::OnXmlChildBegin(COXParserElement*, OrvBaseParser*) {}
void OrvPrintInfo::OnXmlReadEnd(OrvBaseParser*) {}

int OrvPrintInfo::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr) return 0;
  const char16_t* name = element->GetName();
  if (PrintNameIs(name, u"OrvPrintInfo")) {
    OnXmlReadEnd(parser);
    return 1;
  }
  // Child elements count only directly inside OrvPrintInfo; a Title nested in another element is
  // left alone. The result 0 tells the caller that the element was not taken.
  const std::vector<std::u16string>& open = parser->GetTagStack();
  if (open.empty() || !XmlEqualsNoCase(open.back(), u"OrvPrintInfo")) return 0;
  if (PrintNameIs(name, u"Title")) {
    OrvBase::SetTitle(QyXmlElementText(element).c_str());
    return 1;
  }
  if (PrintNameIs(name, u"Flags")) {
    // A missing attribute keeps the present value.
    if (const COXAttribute* a = element->FindAttributeNoCase(u"PrintView")) PrintView = QyXmlAttrInt(a);
    if (const COXAttribute* a = element->FindAttributeNoCase(u"CurType")) CurType = QyXmlAttrInt(a);
    return 1;
  }
  if (PrintNameIs(name, u"WinPrintInfo")) {
    Map.ReadXml(parser, element);
    return 1;
  }
  return 0;
}

// Reads a fixed head, a fixed record and up to three variable pieces: title, device mode and
// device names. The head and record must carry their own sizes as first word. Offsets in the head
// count from the position where the block starts.
int OrvPrintInfo::ReadOldBlock(CFile* file, int* error) {
  if (file == nullptr) return 0;
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  const uint64_t fileLength = file->GetLength();
  uint8_t head[kOldHeadSize];
  if (file->Read(head, sizeof head) != sizeof head || orv_le::GetI32(head) != kOldHeadSize) {
    if (error) *error = kOrvErrorShortRead;
    return 0;
  }
  std::vector<uint8_t> record(kOldRecordSize);
  if (file->Read(record.data(), kOldRecordSize) != static_cast<unsigned>(kOldRecordSize) ||
      orv_le::GetI32(record.data()) != kOldRecordSize)
    return 0;
  // A pair's bytes, its length bounded by what the file holds there.
  auto pair = [&](int index, std::vector<uint8_t>* bytes) -> bool {
    // Each pair is a length and an offset, 8 bytes together from 16 on, so pair 2 has its length
    // at 32 and its offset at 36. Comparing the length with what remains after the offset avoids a
    // sum that could overflow.
    const int32_t length = orv_le::GetI32(head + 16 + 8 * index);
    const int64_t offset = base + orv_le::GetI32(head + 20 + 8 * index);
    if (length <= 0 || offset < 0 || static_cast<uint64_t>(offset) > fileLength ||
        static_cast<uint64_t>(length) > fileLength - static_cast<uint64_t>(offset))
      return false;
    // The buffer has at least 260 zeroed bytes and at least 4 beyond the data, so text ends in
    // zeros: a 10-byte title leaves 250 of them.
    bytes->assign(std::max<size_t>(static_cast<size_t>(length), 256) + 4, 0);
    file->Seek(offset, CFile::begin);
    return file->Read(bytes->data(), static_cast<unsigned>(length)) == static_cast<unsigned>(length);
  };
  std::vector<uint8_t> bytes;
  if (pair(0, &bytes)) OrvBase::SetTitle(PrintNarrowText(bytes.data(), bytes.size()).c_str());
  std::vector<uint8_t> mode, names;
  // Mode and names are taken together or not at all. They are passed with the lengths from the
  // head, not the padded buffer sizes.
  if (orv_le::GetI32(head + 16 + 8) > 0 && orv_le::GetI32(head + 16 + 16) > 0 && pair(1, &mode) && pair(2, &names)) {
    Map.Printer.SetNarrowDevMode(mode.data(), static_cast<size_t>(orv_le::GetI32(head + 16 + 8)));
    Map.Printer.SetNarrowDevNames(names.data(), static_cast<size_t>(orv_le::GetI32(head + 16 + 16)));
  }

  const uint8_t* r = record.data();
  auto i32 = [&](size_t at) { return orv_le::GetI32(r + at); };
  auto f64 = [&](size_t at) { return orv_le::GetF64(r + at); };
  // Old texts are 260-byte narrow fields: PathName at 316 ends at 576, where ReadyView starts.
  auto text = [&](size_t at) { return PrintNarrowText(r + at, 260); };
  CurType = i32(4);
  PrintView = i32(8);
  Map.ScaleDenomi = f64(280);
  Map.SizeX = f64(288);
  Map.SizeY = f64(296);
  Map.ImageOut = i32(304);
  Map.ImageMode = i32(308);
  Map.PathName = text(316);
  Map.ReadyView = i32(576);
  OldRotRect(r + 580, Map.PrintView);
  Map.MenuCenterMode = i32(620);
  Map.NextMenu = i32(624);
  Map.FrameMode = i32(628);
  // The old record has one field for two purposes: in frame mode 4 the text at 632 names the
  // TempMgrFileName, otherwise the FileName. The same test later sends the text at 20992 to
  // Aux.Text3 or Aux.Text2.
  const bool frameMode4 = Map.FrameMode == 4;
  (frameMode4 ? Map.TempMgrFileName : Map.FileName) = text(632);
  // An old frame record covers 5128 bytes, here 892 to 6019; the image and auxiliary parts keep
  // the same distance.
  Map.Frame.ConvertOldRecord(r + 892);
  OldRotRect(r + 6020, Map.LocalRect);
  Map.LockScale = i32(6060), Map.LockSize = i32(6064), Map.PrinterSizeX = i32(6068);
  Map.PrinterSizeY = i32(6072), Map.PrinterReso = i32(6076);
  Map.DataPrintSizeX = f64(6080);
  Map.DataPrintSizeY = f64(6088);
  // Only the value 1 turns these two switches on; any other number becomes 0.
  Map.BitmapPrinter = i32(6096) == 1 ? 1 : 0;
  Map.FileOut = i32(6100) == 1 ? 1 : 0;
  Map.TempDbFileName = text(6104);
  Map.TempDbRec = i32(6364);

  // The numbering of the members does not follow the old layout: Int10 stands at 10800, well
  // before Int9 at 16496. The click map and the Extra fields are not set here and keep their
  // values.
  Image.SizeX = i32(10468), Image.SizeY = i32(10472), Image.Int3 = i32(10476);
  Image.Int4 = i32(10480), Image.Int5 = i32(10484);
  Image.Text1 = text(10488);
  Image.Int6 = i32(10748);
  OldRotRect(r + 10752, Image.PrintArea);
  Image.Int7 = i32(10792), Image.Int8 = i32(10796), Image.Int10 = i32(10800);
  Image.Text2 = text(10804);
  Image.Frame.ConvertOldRecord(r + 11064);
  Image.Text3 = text(16192);
  Image.Int11 = i32(16452);
  OldRotRect(r + 16456, Image.Rect2);
  Image.Int9 = i32(16496);

  // Int12 and Int13 are not read from the old record, so they stay as they were.
  Aux.Real1 = f64(20600), Aux.Real2 = f64(20608), Aux.Real3 = f64(20616), Aux.Real4 = f64(20624);
  Aux.Real5 = f64(20632), Aux.Real6 = f64(20640), Aux.Real7 = f64(20648);
  Aux.Int1 = i32(20656);
  Aux.Text1 = text(20660);
  Aux.Int2 = i32(20920), Aux.Int3 = i32(20924), Aux.Int4 = i32(20928), Aux.Int5 = i32(20932);
  Aux.Int6 = i32(20936);
  OldRotRect(r + 20940, Aux.PrintArea);
  Aux.Int7 = i32(20980), Aux.Int8 = i32(20984), Aux.Int10 = i32(20988);
  (frameMode4 ? Aux.Text3 : Aux.Text2) = text(20992);
  Aux.Frame.ConvertOldRecord(r + 21252);
  Aux.Text4 = text(26380);
  Aux.Int11 = i32(26640);
  OldRotRect(r + 26644, Aux.Rect2);
  Aux.Int9 = i32(26684);
  SetModified(0);
  return 1;
}

// The caller receives ownership of the new object, which is already registered under its id.
OrvPrintInfoMember* OrvMakePrintInfo() { return new OrvPrintInfo(); }
