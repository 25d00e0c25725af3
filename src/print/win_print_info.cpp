// The map print record: its 804-byte head listed once for both directions,
// its sub-records and texts, and its XML element.
#include "print/win_print_info.h"

#include "core/orv_field_io.h"
#include "core/orv_xml_write.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"
#include "platform/plat_file.h"
#include "print/print_block.h"
#include "print/print_xml_read.h"

namespace {

// Moves one map print record between memory, its binary block and its XML element. HeadFields
// lists the fixed fields of the head once, and Write and Read both run it, so the two directions
// cannot disagree on an offset. The sub-records and texts go through entries at the offsets named
// here. WriteXml spreads the same fields over several child elements, and ReadXml calls itself on
// the children and picks the fields by element name. ApplyPrinterTypeRule runs after Read and
// Copy, because both can bring in a printer type and a BitmapPrinter flag that differ.
constexpr size_t kPathNameEntry = 228, kFileNameEntry = 244, kTempMgrEntry = 260, kTempDbEntry = 276,
                 kPrinterEntry = 292, kFrameEntry = 308, kSzEntry = 324, kFrameExEntry = 340;

// IO is OrvFieldStore with a const record when writing, and OrvFieldLoad with a changeable one
// when reading. The numbers are byte offsets in the head, not member offsets: a double may start
// at 172, which is no multiple of 8. Changing an offset changes the stored format for both
// directions at once.
template <class IO, class R>
void HeadFields(IO& io, R& r) {
  io.F64(16, r.ScaleDenomi);
  io.F64(24, r.SizeX);
  io.F64(32, r.SizeY);
  io.I32(40, r.ImageOut);
  io.I32(44, r.ImageMode);
  io.I32(48, r.CenterMode);
  io.I32(52, r.FileOut);
  // The word at 56, between FileOut and this field, is BitmapPrinter. It is left out of the list
  // because Write does not store it, while Read loads it by itself.
  io.I32(60, r.ReadyView);
  // A rotated rectangle takes the 40 bytes from 64 up to the next field at 104, just as LocalRect
  // runs from 112 to 152.
  RotRectField(io, 64, r.PrintView);
  io.I32(104, r.MenuCenterMode);
  io.I32(108, r.NextMenu);
  RotRectField(io, 112, r.LocalRect);
  io.I32(152, r.LockScale);
  io.I32(156, r.LockSize);
  io.I32(160, r.PrinterSizeX);
  io.I32(164, r.PrinterSizeY);
  io.I32(168, r.PrinterReso);
  io.F64(172, r.DataPrintSizeX);
  io.F64(180, r.DataPrintSizeY);
  io.I32(188, r.FrameMode);
  io.I32(192, r.TempDbRec);
  io.I32(196, r.Title), io.I32(200, r.Date), io.I32(204, r.Time);
  io.I32(208, r.Scale), io.I32(212, r.Comment), io.I32(216, r.Conditional);
  io.F64(220, r.pt);
  // The list jumps from 220 to 484 over the entries of texts and sub-records. These stand 16 bytes
  // apart from 228 on, so the eighth starts at 228 + 7 x 16 = 340.
  io.I32(484, r.OverPrint);
  io.F32(488, r.ArcOverPrintLen);
  io.I32(492, r.FtScaleBar);
  io.F32(496, r.PolOverPrintLen);
  io.F32(500, r.TextOverPrintLen);
  io.F32(504, r.SymOverPrintLen);
  io.F32(508, r.BkPicOverPrintLen);
  io.I32(512, r.WorldFile);
  io.I32(516, r.StrictClip);
  io.I32(520, r.FtCompassBar);
  io.F32(524, r.BkImageOverPrintLen);
  io.I32(528, r.PrintFrame);
  io.F32(532, r.PrintFramePenWidth);
  io.U32(536, r.PrintFrameColor);
  io.I32(540, r.QRCode);
  io.I32(544, r.FrameEx);
}

// Attribute readers by exact attribute name; a missing one keeps the field.
struct Attrs {
  // Borrowed, not owned. ReadXml builds this helper only after it has tested the element for null,
  // so the readers do not test it again.
  const COXParserElement* e;
  const COXAttribute* Find(const char16_t* name) const { return e->FindAttribute(name); }
  template <class T>
  void Int(const char16_t* name, T* v) const { PrintReadIntAttr(e, name, v); }
  void Double(const char16_t* name, double* v) const { PrintReadDoubleAttr(e, name, v); }
  // The value is parsed as a double and then narrowed, so it keeps float precision only.
  void Float(const char16_t* name, float* v) const {
    if (const COXAttribute* a = Find(name)) *v = static_cast<float>(QyXmlAttrDouble(a));
  }
  void Text(const char16_t* name, std::u16string* v) const {
    if (const COXAttribute* a = Find(name)) *v = QyXmlAttrText(a);
  }
  void Rect(const char16_t* name, QyRotRect* v) const {
    if (const COXAttribute* a = Find(name)) *v = QyParseRotRect(QyXmlAttrTextPtr(a));
  }
};

// Texts such as paths and titles pass through here before they go between quotes in WriteXml,
// since a raw quote or ampersand would break the element.
std::u16string Esc(const std::u16string& text) { return QyXmlEscape(text, 1); }
std::u16string Num(double value) { return QyFormatDoubleCompact(value); }

}  // namespace

// The bitmap state wins from either side: a bitmap type sets the flag, and a set flag forces the
// type. Clearing BitmapPrinter alone therefore does not last, because a type still at kTypeBitmap
// sets it back to 1; a caller leaving bitmap output must change both. With the flag at 0, the type
// becomes kTypeDevice only when both device structures are valid, and otherwise stays as it was.
void WinPrintInfo::ApplyPrinterTypeRule() {
  if (Printer.Type == PrinterInfo::kTypeBitmap) BitmapPrinter = 1;
  if (BitmapPrinter != 0)
    Printer.Type = PrinterInfo::kTypeBitmap;
  else if (Printer.HasValidDevMode() && Printer.HasValidDevNames())
    Printer.Type = PrinterInfo::kTypeDevice;
}

// Differs from plain assignment in two ways: this record keeps its own printer form name, and the
// type rule is applied to the result. The name must be saved before the assignment, which
// overwrites it.
void WinPrintInfo::Copy(const WinPrintInfo& other) {
  if (&other == this) return;
  const std::u16string formName = Printer.FormName;
  *this = other;
  Printer.FormName = formName;  // the printer's copy leaves the form name
  ApplyPrinterTypeRule();
}

// A null file writes nothing. The fixed fields are stored straight into the head's bytes, then the
// entries are added, and Finish has to come last, when the head is complete.
void WinPrintInfo::Write(CFile* file) const {
  if (file == nullptr) return;
  PrintHeadWriter head(file, kHeadSize);
  OrvFieldStore io(head.Bytes());
  HeadFields(io, *this);  // BitmapPrinter's word stays 0
  head.Record(kPrinterEntry, Printer);
  head.Record(kFrameEntry, Frame);
  head.Text(kPathNameEntry, PathName);
  head.Text(kFileNameEntry, FileName);
  head.Text(kTempMgrEntry, TempMgrFileName);
  head.Text(kTempDbEntry, TempDbFileName);
  head.Text(kSzEntry, sz);
  head.Record(kFrameExEntry, FrameExtended);
  head.Finish();
}

// Answers 0 for a null file or a head that is not Ok, before any field is touched, so the record
// then keeps its former values. The entries are taken in the same order in which Write adds them.
int WinPrintInfo::Read(CFile* file, uint64_t length) {
  if (file == nullptr) return 0;
  PrintHeadReader head(file, kHeadSize, length);
  if (!head.Ok()) return 0;
  OrvFieldLoad io(head.Bytes());
  HeadFields(io, *this);
  // A nonzero word here makes the rule below turn the printer into a bitmap printer. In a record
  // made by Write the word is 0, so the flag is then set only if the printer's own type says
  // bitmap.
  io.I32(56, BitmapPrinter);
  head.Record(kPrinterEntry, &Printer);
  head.Record(kFrameEntry, &Frame);
  head.Text(kPathNameEntry, &PathName);
  head.Text(kFileNameEntry, &FileName);
  head.Text(kTempMgrEntry, &TempMgrFileName);
  head.Text(kTempDbEntry, &TempDbFileName);
  head.Text(kSzEntry, &sz);
  head.Record(kFrameExEntry, &FrameExtended);
  // Has to follow the printer record and the flag, since it compares the two.
  ApplyPrinterTypeRule();
  return 1;
}

// The values are matched to the format texts by position alone, so an attribute added to a text
// needs its value at the same place in the list. Names repeat between elements: CenterMode under
// MenuInfo is MenuCenterMode, and QRect is PrintView in one element and LocalRect in another.
void WinPrintInfo::WriteXml(OrvXmlWrite* w, int level) const {
  const int in = level + 1;
  w->WriteLine(level, u"<WinPrintInfo>");
  Printer.WriteXml(w, in);
  w->WriteLine(in,
               u"<PrintInfo ScaleDenomi=\"%s\" SizeX=\"%s\" SizeY=\"%s\" CenterMode=\"%d\" StrictClip=\"%d\" "
               u"ImageOut=\"%d\" ImageMode=\"%d\" FileOut=\"%d\" WorldFile=\"%d\" BitmapPrinter=\"%d\" "
               u"PathName=\"%s\" />",
               Num(ScaleDenomi).c_str(), Num(SizeX).c_str(), Num(SizeY).c_str(), CenterMode, StrictClip, ImageOut,
               ImageMode, FileOut, WorldFile, BitmapPrinter, Esc(PathName).c_str());
  w->WriteLine(in, u"<PrintView ReadyView=\"%d\" QRect=\"%s\" />", ReadyView, QyFormatRotRect(PrintView).c_str());
  w->WriteLine(in, u"<MenuInfo CenterMode=\"%d\" NextMenu=\"%d\" />", MenuCenterMode, NextMenu);
  // The element stays open because the frame is written inside it as a child. The overprint
  // lengths are rounded to two decimals, so 1.236 comes back as 1.24, unlike the sizes, which go
  // through Num.
  w->WriteLine(in,
               u"<FrameInfo FrameMode=\"%d\" FileName=\"%s\" TempMgrFileName=\"%s\" TempDbRec=\"%d\" "
               u"OverPrint=\"%d\" ArcOverPrintLen=\"%.2f\" PolOverPrintLen=\"%.2f\" TextOverPrintLen=\"%.2f\" "
               u"SymOverPrintLen=\"%.2f\" BkPicOverPrintLen=\"%.2f\" BkImageOverPrintLen=\"%.2f\" "
               u"TempDbFileName=\"%s\" >",
               FrameMode, Esc(FileName).c_str(), Esc(TempMgrFileName).c_str(), TempDbRec, OverPrint,
               static_cast<double>(ArcOverPrintLen), static_cast<double>(PolOverPrintLen),
               static_cast<double>(TextOverPrintLen), static_cast<double>(SymOverPrintLen),
               static_cast<double>(BkPicOverPrintLen), static_cast<double>(BkImageOverPrintLen),
               Esc(TempDbFileName).c_str());
  Frame.WriteXml(w, in + 1);
  w->WriteLine(in, u"</FrameInfo>");
  w->WriteLine(in,
               u"<LocalInfo QRect=\"%s\" LockScale=\"%d\" LockSize=\"%d\"  PrinterSizeX=\"%d\"  "
               u"PrinterSizeY=\"%d\"  PrinterReso=\"%d\" DataPrintSizeX=\"%s\" DataPrintSizeY=\"%s\" />",
               QyFormatRotRect(LocalRect).c_str(), LockScale, LockSize, PrinterSizeX, PrinterSizeY, PrinterReso,
               Num(DataPrintSizeX).c_str(), Num(DataPrintSizeY).c_str());
  w->WriteLine(in,
               u"<FooterInfo Title=\"%d\" Date=\"%d\" Time=\"%d\" Scale=\"%d\" Comment=\"%d\" Conditional=\"%d\" "
               u"FtScaleBar=\"%d\" FtCompassBar=\"%d\" PrintFrame=\"%d\" QRCode=\"%d\" FrameEx=\"%d\" "
               u"PrintFramePenWidth=\"%s\" PrintFrameColor=\"%s\" pt=\"%s\" sz=\"%s\" />",
               Title, Date, Time, Scale, Comment, Conditional, FtScaleBar, FtCompassBar, PrintFrame, QRCode, FrameEx,
               Num(static_cast<double>(PrintFramePenWidth)).c_str(), QyColorToText(PrintFrameColor).c_str(),
               Num(pt).c_str(), Esc(sz).c_str());
  w->WriteLine(level, u"</WinPrintInfo>");
}

// Handles one element by its name. Fields whose attributes are absent keep their values, so a
// partial element changes only what it names. Null, a node that is no element and an empty name
// answer 0; an unknown name changes nothing and answers 1.
int WinPrintInfo::ReadXml(OrvBaseParser* parser, const COXParserElement* element) {
  if (element == nullptr || element->GetType() != QyXmlNodeElement) return 0;
  const char16_t* name = element->GetName();
  if (name == nullptr || *name == 0) return 0;
  const Attrs a{element};
  if (PrintNameIs(name, u"[Root]") || PrintNameIs(name, u"WinPrintInfo")) {
    // The children's answers are dropped, so one unreadable child neither stops its siblings nor
    // fails the whole.
    PrintForEachChildElement(element, [&](const COXParserElement* child) { ReadXml(parser, child); });
    return 1;
  }
  // Reached when the frame element stands directly under the container or is passed in itself; one
  // nested in FrameInfo is read by that branch.
  if (PrintNameIs(name, u"PrintFrameInfo")) return Frame.ReadXml(parser, element);
  if (PrintNameIs(name, u"OrvPrinterInfo")) return Printer.ReadXml(element);
  if (PrintNameIs(name, u"PrintInfo")) {
    a.Double(u"ScaleDenomi", &ScaleDenomi);
    a.Double(u"SizeX", &SizeX);
    a.Double(u"SizeY", &SizeY);
    a.Int(u"CenterMode", &CenterMode);
    a.Int(u"StrictClip", &StrictClip);
    a.Int(u"ImageOut", &ImageOut);
    a.Int(u"ImageMode", &ImageMode);
    a.Int(u"FileOut", &FileOut);
    a.Int(u"WorldFile", &WorldFile);
    a.Int(u"BitmapPrinter", &BitmapPrinter);
    a.Text(u"PathName", &PathName);
  } else if (PrintNameIs(name, u"PrintView")) {
    a.Int(u"ReadyView", &ReadyView);
    a.Rect(u"QRect", &PrintView);
  } else if (PrintNameIs(name, u"MenuInfo")) {
    a.Int(u"CenterMode", &MenuCenterMode);
    a.Int(u"NextMenu", &NextMenu);
  } else if (PrintNameIs(name, u"FrameInfo")) {
    // In document order, so that an OverPrint after TextOverPrint replaces it.
    for (int i = 0; i < element->NumAttributes(); ++i) {
      const COXAttribute* attr = element->GetAttribute(i);
      const std::u16string_view n(attr->GetName());
      if (n == u"FrameMode") FrameMode = QyXmlAttrInt(attr);
      else if (n == u"TempDbRec") TempDbRec = QyXmlAttrInt(attr);
      else if (n == u"OverPrint") OverPrint = QyXmlAttrInt(attr);
      else if (n == u"TextOverPrint") {
        // Sets the lowest bit and leaves the others: OverPrint="2" followed by TextOverPrint="1"
        // gives 3, while the reverse order ends at 2. A zero clears nothing. WriteXml writes only
        // OverPrint.
        if (QyXmlAttrInt(attr) != 0) OverPrint |= 1;
      } else if (n == u"FileName") FileName = QyXmlAttrText(attr);
      else if (n == u"TempMgrFileName") TempMgrFileName = QyXmlAttrText(attr);
      else if (n == u"TempDbFileName") TempDbFileName = QyXmlAttrText(attr);
      else if (n == u"ArcOverPrintLen") ArcOverPrintLen = static_cast<float>(QyXmlAttrDouble(attr));
      else if (n == u"PolOverPrintLen") PolOverPrintLen = static_cast<float>(QyXmlAttrDouble(attr));
      else if (n == u"TextOverPrintLen") TextOverPrintLen = static_cast<float>(QyXmlAttrDouble(attr));
      else if (n == u"SymOverPrintLen") SymOverPrintLen = static_cast<float>(QyXmlAttrDouble(attr));
      else if (n == u"BkPicOverPrintLen") BkPicOverPrintLen = static_cast<float>(QyXmlAttrDouble(attr));
      else if (n == u"BkImageOverPrintLen") BkImageOverPrintLen = static_cast<float>(QyXmlAttrDouble(attr));
    }
    // Children with other names are passed over here, without going back through the dispatch
    // above.
    PrintForEachChildElement(element, [&](const COXParserElement* child) {
      if (PrintNameIs(child->GetName(), u"PrintFrameInfo")) Frame.ReadXml(parser, child);
    });
  } else if (PrintNameIs(name, u"LocalInfo")) {
    a.Rect(u"QRect", &LocalRect);
    a.Int(u"LockScale", &LockScale);
    a.Int(u"LockSize", &LockSize);
    a.Int(u"PrinterSizeX", &PrinterSizeX);
    a.Int(u"PrinterSizeY", &PrinterSizeY);
    a.Int(u"PrinterReso", &PrinterReso);
    a.Double(u"DataPrintSizeX", &DataPrintSizeX);
    a.Double(u"DataPrintSizeY", &DataPrintSizeY);
  } else if (PrintNameIs(name, u"FooterInfo")) {
    a.Int(u"Title", &Title);
    a.Int(u"Date", &Date);
    a.Int(u"Time", &Time);
    a.Int(u"Scale", &Scale);
    a.Int(u"Comment", &Comment);
    a.Int(u"Conditional", &Conditional);
    a.Int(u"FtScaleBar", &FtScaleBar);
    a.Int(u"FtCompassBar", &FtCompassBar);
    a.Int(u"PrintFrame", &PrintFrame);
    a.Int(u"QRCode", &QRCode);
    a.Int(u"FrameEx", &FrameEx);
    a.Double(u"pt", &pt);
    a.Float(u"PrintFramePenWidth", &PrintFramePenWidth);
    // The colour is stored as text, the counterpart of QyColorToText in WriteXml, so it needs its
    // own parser rather than the integer reader.
    if (const COXAttribute* color = a.Find(u"PrintFrameColor")) PrintFrameColor = QyXmlAttrColor(color);
    a.Text(u"sz", &sz);
  }
  return 1;
}
