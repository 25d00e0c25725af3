// The PDF writer (see pdf_export.h): the document, its pages and images.
#include "raster/pdf_export.h"

#include <fcntl.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image_jpeg.h"
#include "raster/pdf_fax_data.h"

namespace {

// Builds a PDF in two stages: AddImage and AddPage queue page records that borrow their pixels,
// then SaveAs or WriteToFile runs WriteDocument over the queue in one forward pass. That pass
// never seeks back, so references to later objects are computed ahead from a fixed numbering, and
// NewObject must be called in just that order. Output goes through WriteRaw, which advances
// offset_ for the cross-reference table and sets failed_ on a short write. An image without data
// or a nonzero answer from the progress object ends in false, and SaveAs then drops its scratch
// file.
constexpr size_t kPrintfBuffer = 8192;
constexpr size_t kDeflateBuffer = 4096;
constexpr double kPointsPerMm = 72 / 25.4;

// Pages of each kind take this many objects: page, resources, image and its
// length, contents; then the measure and its coordinate system, or the
// LGIDict.
constexpr int kPageObjects = 5;

std::string Utf8(const std::u16string& text) { return plat::ToUtf8(text); }

// The characters XML reserves, as references.
std::string XmlText(const std::u16string& text) {
  // Works on single UTF-8 bytes, which is sound because the bytes of a multi-byte character are
  // 0x80 or above and cannot match the four ASCII cases.
  std::string out;
  for (char c : Utf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The RGB row (top row first: row y from the top) of any depth the writer
// takes: 1, 2, 4 and 8 bits through the colour table, 24 and 32 bits
// reordered.
void RgbRow(const PdfPageRecord& page, int y, uint8_t* out) {
  const PackedDib* dib = page.dib;
  const int width = dib->biWidth, height = std::abs(dib->biHeight), bits = dib->biBitCount;
  // A positive biHeight means the rows are stored bottom first: with height 100, row 0 from the
  // top is stored row 99. With a negative height the rows are stored from the top and y is used as
  // it is.
  const int stored = dib->biHeight > 0 ? height - 1 - y : y;
  const uint8_t* row = page.bits + static_cast<size_t>(stored) * QyDibHeaderStride(*dib);
  // DIB pixels are stored blue, green, red; at 32 bits the fourth byte is skipped.
  if (bits == 24 || bits == 32) {
    const int step = bits / 8;
    for (int x = 0; x < width; ++x, row += step, out += 3) out[0] = row[2], out[1] = row[1], out[2] = row[0];
    return;
  }
  const uint8_t* table = QyDibColorTable(const_cast<PackedDib*>(dib));
  const int entries = static_cast<int>(dib->biClrUsed);
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  for (int x = 0; x < width; ++x, out += 3) {
    // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives byte 3 / 2 = 1 and shift
    // 8 - 4 * 2 = 0, the low nibble; at 1 bit, x = 0 gives shift 7.
    const int index = row[x / perByte] >> (8 - bits * (x % perByte + 1)) & mask;
    // An index past the declared colours comes out black instead of reading beyond the table.
    if (index < entries) {
      out[0] = table[4 * index + 2], out[1] = table[4 * index + 1], out[2] = table[4 * index];
    } else {
      out[0] = out[1] = out[2] = 0;
    }
  }
}

}  // namespace

// ObjectsOfPage and both page writers ask this same question, which keeps the predicted object
// count and the objects written in step.
bool PdfPageIsGeoreferenced(const PdfPageRecord& page) {
  return page.block.Type != 0 && page.block.Type != kCoordPaper;
}

// The profile supplies the starting values, and SetGeospatial and SetVersion may replace them
// before a save. The version is ten times the PDF version, so 16 is written as 1.6.
PDFExport::PDFExport()
    : geospatial_(QyGetProfileInt(kPdfExportSection, u"Geospatial", 1)),
      version_(QyGetProfileInt(kPdfExportSection, u"Version", 16)) {}

PDFExport::~PDFExport() = default;

// Turns pixels into millimetres for AddPage: 3000 pixels at 300 dpi are 3000 / 300 * 25.4 = 254
// mm. A null image or a dpi of zero or less adds no page and reports nothing; GetPageCount shows
// the difference.
void PDFExport::AddImage(const PackedDib* dib, const uint8_t* bits, int dpi, const CoordBlock* block,
                         const std::u16string& name, int maskColour, int jpegQuality,
                         const std::vector<OrvControlPoint>& points) {
  if (dib == nullptr || dpi <= 0) return;
  if (bits == nullptr) bits = QyDibBits(const_cast<PackedDib*>(dib));
  AddPage(dib, bits, dib->biWidth / static_cast<double>(dpi) * 25.4, std::abs(dib->biHeight) / static_cast<double>(dpi) * 25.4,
          block, name, maskColour, jpegQuality, points);
}

// The header and pixels are kept as pointers, so the caller must keep them alive and unchanged
// until the last save. The block, name and points are copied into the record.
void PDFExport::AddPage(const PackedDib* dib, const uint8_t* bits, double widthMm, double heightMm,
                        const CoordBlock* block, const std::u16string& name, int maskColour, int jpegQuality,
                        const std::vector<OrvControlPoint>& points) {
  // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
  if (dib == nullptr || bits == nullptr || !(widthMm > 0) || !(heightMm > 0)) return;
  PdfPageRecord page;
  page.name = name;
  // Without a block the page counts as paper, so no measure objects are written or counted for it.
  if (block) page.block = *block;
  else page.block.Type = kCoordPaper;
  page.dib = dib;
  page.bits = bits;
  page.widthMm = widthMm, page.heightMm = heightMm;
  page.maskColour = maskColour;
  page.jpegQuality = jpegQuality;
  page.points = points;
  pages_.push_back(std::move(page));
}

// Formats into a fixed stack buffer, so one call emits at most 8191 bytes and longer text is cut.
// Text of open length, such as the XMP packet or the layered page's contents, goes through
// WriteRaw instead.
void PDFExport::Printf(const char* format, ...) {
  char buffer[kPrintfBuffer];
  va_list arguments;
  va_start(arguments, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  // vsnprintf answers the length the full text would have had, so the count is clamped to what the
  // buffer really holds.
  if (n > 0) WriteRaw(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// offset_ advances by the requested count even when the write falls short; failed_ then stays set
// until the next WriteToFile, so a document with such offsets is never reported as written.
void PDFExport::WriteRaw(const void* bytes, size_t count) {
  if (count == 0) return;
  if (std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
  offset_ += static_cast<int64_t>(count);
}

// Emits a hexadecimal string of big-endian UTF-16 behind the FEFF mark: u"A" becomes <FEFF0041>
// and an empty text <FEFF>. In this form parentheses and backslashes need no escaping, and a
// surrogate pair passes as two units.
void PDFExport::WriteTextString(const std::u16string& text) {
  std::string out = "<FEFF";
  char unit[5];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof unit, "%02x%02x", c >> 8, c & 0xFF);
    out += unit;
  }
  out += ">";
  WriteRaw(out);
}

// Records the current offset as the start of the new object, so the "n 0 obj" line must be the
// next thing written. Numbers start at 1, because 0 is the free entry of the cross-reference
// table.
int PDFExport::NewObject() {
  objects_.push_back(offset_);
  return static_cast<int>(objects_.size());
}

// Must equal the number of NewObject calls made for the page by WritePage: 5 for a plain page, 7
// with a GEO measure and its coordinate system, 6 with an LGIDict. WriteDocument adds these up to
// predict the page numbers in /Kids.
int PDFExport::ObjectsOfPage(const PdfPageRecord& page) const {
  return kPageObjects + (PdfPageIsGeoreferenced(page) ? (geospatial_ ? 2 : 1) : 0);
}

bool PDFExport::SaveAs(const std::u16string& path, QyProgress* progress) {
  if (path.empty() || pages_.empty()) return false;
  const QySplitPath parts(path);
  const std::u16string temporary = parts.Drive() + parts.Folder() + parts.Name() + u"-" + parts.Ext();
  // Made anew: whatever stood under the scratch name (a link, say) is
  // removed, never written through.
  plat::DeleteFile(temporary);
  const int descriptor = ::open(plat::ToUtf8(temporary).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  // Once this succeeds the stream owns the descriptor and fclose closes it; when it fails, the
  // descriptor still has to be closed here.
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (file == nullptr) {
    ::close(descriptor);
    plat::DeleteFile(temporary);
    return false;
  }
  // The stream borrows this 1 MiB buffer, so it must outlive fclose, and setvbuf has to come
  // before the first write.
  std::vector<char> buffer(1 << 20);
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  bool written = WriteToFile(file, progress);
  // fclose stands first in the condition so that it runs even after a failed write. It flushes the
  // last buffered bytes, so a full disk may show up only here.
  written = std::fclose(file) == 0 && written;
  if (!written) {
    plat::DeleteFile(temporary);
    return false;
  }
  if (!QyMoveFile(temporary, path)) {
    plat::DeleteFile(temporary);
    return false;
  }
  return true;
}

// Resets the offset, error flag and object list, so the same pages can be written again. Offsets
// count from zero, so the file should stand at its beginning. It stays open and belongs to the
// caller, who must also check the close, since buffered bytes can still fail there.
bool PDFExport::WriteToFile(std::FILE* file, QyProgress* progress) {
  if (file == nullptr || pages_.empty()) return false;
  file_ = file;
  offset_ = 0;
  failed_ = false;
  objects_.clear();
  const bool written = WriteDocument(progress) && !failed_;
  file_ = nullptr;
  return written;
}

// The packet is assembled in memory because its byte size goes into the stream's /Length before
// the data. The rights, title and producer pass through XmlText, so reserved characters in them
// cannot break the markup.
std::string PDFExport::XmpPacket() const {
  std::string x;
  auto line = [&x](const std::string& text) { x += text + "\r\n"; };
  line("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>");
  line("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.0-c060 61.134777, 2010/02/12-17:32:00        \">");
  line("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">");
  line(" <rdf:Description rdf:about=\"\" xmlns:xmpRights=\"http://ns.adobe.com/xap/1.0/rights/\">");
  line("  <xmpRights:WebStatement></xmpRights:WebStatement>");
  line("  <xmpRights:Marked>True</xmpRights:Marked>");
  line(" </rdf:Description>");
  line(" <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">");
  line("   <dc:format>application/pdf</dc:format>");
  line("     <dc:rights>");
  line("       <rdf:Alt>");
  line("          <rdf:li xml:lang=\"x-default\">" + XmlText(rights_) + "</rdf:li>");
  line("       </rdf:Alt>");
  line("     </dc:rights>");
  line("     <dc:title>");
  line("       <rdf:Alt>");
  line("          <rdf:li xml:lang=\"x-default\">" + XmlText(title_) + "</rdf:li>");
  line("       </rdf:Alt>");
  line("     </dc:title>");
  line(" </rdf:Description>");
  line(" <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">");
  line("     <pdf:Producer>" + XmlText(producer_) + "</pdf:Producer>");
  line(" </rdf:Description>");
  line("</rdf:RDF>");
  line("</x:xmpmeta>");
  x += "<?xpacket end=\"w\"?>";
  return x;
}

// The order is fixed: catalog, optional metadata, page tree, optional groups, pages, information,
// then the cross-reference table and trailer. Moving a block would change object numbers that
// earlier blocks have already written as references.
bool PDFExport::WriteDocument(QyProgress* progress) {
  // The characters 254 and 239 form a comment with bytes above 127, which marks the file as binary
  // for tools that might otherwise treat it as text.
  Printf("%%PDF-%d.%d\r\n%%%c%c\r\n", version_ / 10, version_ % 10, 254, 239);
  // Empty texts are replaced in the members themselves, before XmpPacket and the information
  // dictionary read them, so both carry the same title and producer.
  if (title_.empty()) title_ = u"ORVISTA PDF";
  if (producer_.empty()) producer_ = u"orv";
  const bool metadata = !rights_.empty();

  const int catalog = NewObject();
  Printf("%d 0 obj\r\n", catalog);
  Printf("<< /Type /Catalog\r\n");
  // These objects do not exist yet. With metadata the catalog is 1, the packet 2 and the tree 3;
  // without it the tree is 2. The blocks below must call NewObject in that order.
  const int metadataObject = metadata ? catalog + 1 : 0;
  const int pageTree = metadata ? catalog + 2 : catalog + 1;
  if (metadata) Printf("/Metadata %d 0 R\r\n", metadataObject);
  Printf("/Pages %d 0 R\r\n", pageTree);
  Printf("/ViewerPreferences << /FitWindow true /DisplayDocTitle true >>\r\n");
  const int groups = layered_ ? static_cast<int>(pages_.size()) : 0;
  if (layered_) {
    // Every image on one page, each in its optional content group, all on.
    auto references = [&] {
      // The groups come right after the page tree: with tree 3 and three images they are 4, 5 and
      // 6.
      for (int k = 1; k <= groups; ++k) Printf("%d 0 R ", pageTree + k);
    };
    Printf("/PageMode /UseNone\r\n");
    Printf("/PageLayout /SinglePage\r\n");
    Printf("/OCProperties <<\r\n");
    Printf("/OCGs [");
    references();
    Printf("]\r\n");
    Printf("/D <<\r\n");
    Printf("/Order [");
    references();
    Printf("]\r\n");
    Printf("/ON [");
    references();
    Printf("]\r\n");
    Printf("/OFF []\r\n");
    Printf(">>\r\n");
    Printf(">>\r\n");
  } else if (pages_.size() > 1) {
    Printf("/PageMode /UseThumbs\r\n");
  }
  Printf(">>\r\n");
  Printf("endobj\r\n");

  if (metadata) {
    const std::string packet = XmpPacket();
    Printf("%d 0 obj\r\n", NewObject());
    Printf("<< /Length %d /Subtype/XML/Type/Metadata>>stream\r\n", static_cast<int>(packet.size()));
    WriteRaw(packet);
    Printf("\n\r\nendstream\r\n");
    Printf("endobj\r\n");
  }

  Printf("%d 0 obj\n", NewObject());
  Printf("<< /Type /Pages\r\n");
  Printf("/Kids [\r\n");
  if (layered_) {
    // The single page follows the groups: with tree 3 and three groups it is 3 + 3 + 1 = 7.
    Printf(" %d 0 R\r\n", pageTree + groups + 1);
  } else {
    // Pages follow the tree back to back. With tree 3, a first page that has a GEO measure is
    // object 4 and takes 7 numbers, so the second page is object 11.
    int kid = pageTree + 1;
    for (const PdfPageRecord& page : pages_) {
      Printf(" %d 0 R\r\n", kid);
      kid += ObjectsOfPage(page);
    }
  }
  Printf("]\r\n");
  Printf("/Count %d\r\n", layered_ ? 1 : static_cast<int>(pages_.size()));
  Printf(">>\r\n");
  Printf("endobj\r\n");

  if (layered_) {
    for (const PdfPageRecord& page : pages_) {
      Printf("%d 0 obj\n", NewObject());
      Printf("<< /Intent /View\r\n");
      Printf("/Type /OCG\r\n");
      Printf("/Name ");
      WriteTextString(page.name);
      Printf("\r\n");
      Printf(">>\r\n");
      Printf("endobj\r\n");
    }
    if (!WriteLayeredPage(pageTree, progress) || failed_) return false;
  } else {
    for (size_t i = 0; i < pages_.size(); ++i) {
      // The index equals the number of pages already finished. A nonzero answer abandons the
      // document half written.
      if (progress && progress->SetProgress(static_cast<int>(i), static_cast<int>(pages_.size()))) return false;
      if (!WritePage(static_cast<int>(i), pageTree) || failed_) return false;
    }
  }

  const int information = NewObject();
  Printf("%d 0 obj\n", information);
  Printf("<<\r\n");
  const std::pair<const char*, const std::u16string*> texts[] = {
      {"/Title ", &title_}, {"/Author ", &author_}, {"/Creator ", &creator_}, {"/Producer ", &producer_}};
  for (const auto& [key, text] : texts) {
    WriteRaw(std::string(key));
    WriteTextString(*text);
    Printf("\r\n");
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const long east = local.tm_gmtoff / 60;  // minutes east of UTC
  const char sign = east >= 0 ? '+' : '-';
  // The absolute value keeps a minus sign out of the digit fields. A tm_gmtoff of -12600 seconds
  // gives east = -210 and sign '-', then 210 / 60 = 3 and 210 % 60 = 30, written as -03'30'.
  const long offset = std::labs(east);
  for (const char* key : {"/CreationDate", "/ModDate"})
    Printf("%s (D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld')\r\n", key, local.tm_year + 1900, local.tm_mon + 1,
           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, offset / 60, offset % 60);
  Printf(">>\r\n");
  Printf("endobj\r\n");

  // Taken before the table is written, because startxref must point at the xref keyword itself.
  const int64_t xref = offset_;
  Printf("xref\r\n");
  Printf("0 %d\r\n", static_cast<int>(objects_.size()) + 1);
  Printf("0000000000 65535 f\r\n");
  // Readers find entries by position, so each must be 20 bytes: ten digits, space, five digits,
  // space, n, space, line feed. The free entry above reaches the same length with CR LF.
  for (int64_t at : objects_) Printf("%010lld 00000 n \n", static_cast<long long>(at));
  Printf("trailer\r\n");
  Printf("<<\r\n");
  Printf(" /Size %d\r\n", static_cast<int>(objects_.size()) + 1);
  // The catalog is object 1 because it makes the first NewObject call after WriteToFile clears the
  // list.
  Printf(" /Root 1 0 R\r\n");
  Printf(" /Info %d 0 R\r\n", information);
  Printf(">>\r\n");
  Printf("startxref\r\n");
  Printf("%lld\r\n", static_cast<long long>(xref));
  Printf("%%%%EOF\r\n");
  return !failed_;
}

// The page's viewport over the whole page (points), georeferenced by the
// measure object.
void PDFExport::WriteViewport(double width, double height, int measure) {
  // The box runs from the page's top-left corner (0, height) to its bottom-right (width, 0). The
  // measure number refers to an object the caller has yet to write.
  Printf("/VP [ <<\r\n");
  Printf("/Type /Viewport\r\n");
  Printf("/BBox [ 0 %.2f %.2f 0 ]\r\n", height, width);
  Printf("/Measure %d 0 R\r\n", measure);
  Printf(">> ]\r\n");
}

// Objects run on from n: resources n + 1, image n + 2, its length n + 3, contents n + 4, then the
// measure or LGIDict n + 5 and, for GEO, the coordinate system n + 6. The references rely on this
// run, so a new object in between means changing them and ObjectsOfPage. False when the image gave
// no data.
bool PDFExport::WritePage(int index, int pageTree) {
  const PdfPageRecord& page = pages_[index];
  const bool georeferenced = PdfPageIsGeoreferenced(page);
  const double width = page.widthMm * kPointsPerMm, height = page.heightMm * kPointsPerMm;
  const int n = NewObject();
  Printf("%d 0 obj\r\n", n);
  Printf("<< /Type /Page\r\n");
  Printf("/Parent %d 0 R\r\n", pageTree);
  Printf("/Resources %d 0 R\r\n", n + 1);
  if (georeferenced && !geospatial_) Printf("/LGIDict %d 0 R\r\n", n + 5);
  Printf("/MediaBox [ 0 0 %.2f %.2f ]\r\n", width, height);
  Printf("/Contents %d 0 R\r\n", n + 4);
  if (georeferenced && geospatial_) WriteViewport(width, height, n + 5);
  Printf(">>\r\n");
  Printf("endobj\r\n");

  const int bits = page.dib->biBitCount;
  Printf("%d 0 obj\r\n", NewObject());
  Printf("<< /ProcSet [ /PDF /Image%c ]\r\n", bits == 1 ? 'B' : bits <= 8 ? 'I' : 'C');
  Printf("/XObject << /Im%d %d 0 R >>\n", index, n + 2);
  Printf(">>\r\n");
  Printf("endobj\r\n");

  const int64_t written = WriteImage(page, index);

  char contents[256];
  // An image fills a unit square, so the matrix scales it to the page in points: 254 mm becomes
  // 254 * 72 / 25.4 = 720.
  std::snprintf(contents, sizeof contents, "q\n%.2f 0 0 %.2f 0 0 cm\n/Im%d Do\nQ\n", width, height, index);
  Printf("%d 0 obj\r\n", NewObject());
  Printf("<< /Length %d >>\r\n", static_cast<int>(std::strlen(contents)));
  Printf("stream\r\n");
  WriteRaw(std::string(contents));
  Printf("\n\r\nendstream\r\n");
  Printf("endobj\r\n");
  if (georeferenced) WriteMeasure(page);
  return written > 0;
}

// Objects run on from n: with three images these are n + 1, n + 3 and n + 5, each followed by its
// length, then the contents n + 7 and the measure n + 8.
bool PDFExport::WriteLayeredPage(int pageTree, QyProgress* progress) {
  // The first record gives the page's size, georeference and image kind.
  const PdfPageRecord& first = pages_.front();
  const int count = static_cast<int>(pages_.size());
  const bool georeferenced = PdfPageIsGeoreferenced(first);
  const double width = first.widthMm * kPointsPerMm, height = first.heightMm * kPointsPerMm;
  const int n = NewObject();
  Printf("%d 0 obj\r\n", n);
  Printf("<< /Type /Page\r\n");
  Printf("/Parent %d 0 R\r\n", pageTree);
  Printf("/MediaBox [ 0 0 %.2f %.2f ]\r\n", width, height);
  if (georeferenced && !geospatial_) Printf("/LGIDict %d 0 R\r\n", n + 2 * count + 2);
  Printf("/Resources <<\r\n");
  Printf("/Font <<\r\n");
  Printf(">>\r\n");
  Printf("/Pattern <<\r\n");
  Printf(">>\r\n");
  Printf("/XObject <<\r\n");
  for (int k = 0; k < count; ++k) Printf("/Im%d %d 0 R\r\n", k, n + 2 * k + 1);
  Printf(">>\r\n");
  Printf("/Properties <<\r\n");
  // The /oc names count from 1 and lead to the groups behind the page tree; the drawing commands
  // below must use the same k + 1.
  for (int k = 0; k < count; ++k) Printf("/oc%d %d 0 R\r\n", k + 1, pageTree + k + 1);
  Printf(">>\r\n");
  const int bits = first.dib->biBitCount;
  Printf("/ProcSet [ /PDF /Image%c ]\r\n", bits == 1 ? 'B' : bits <= 8 ? 'I' : 'C');
  Printf(">>\r\n");
  Printf("/Contents %d 0 R\r\n", n + 2 * count + 1);
  if (georeferenced && geospatial_) WriteViewport(width, height, n + 2 * count + 2);
  Printf(">>\r\n");
  Printf("endobj\r\n");

  // Drawing commands are gathered while the images are written, because the contents object is
  // numbered after them. Later records paint over earlier ones, and each keeps its own size,
  // measured from the lower-left corner.
  std::string contents;
  bool whole = true;
  for (int k = 0; k < count; ++k) {
    if (progress && progress->SetProgress(k, count)) return false;
    const PdfPageRecord& page = pages_[k];
    // A failed image does not stop the loop, but the page then answers false and the whole
    // document is refused.
    if (WriteImage(page, k) <= 0) whole = false;
    char drawing[256];
    std::snprintf(drawing, sizeof drawing, "/OC /oc%d BDC\r\nq\r\n%.2f 0 0 %.2f 0 0 cm\r\n/Im%d Do\r\nQ\r\nEMC\r\n", k + 1,
                  page.widthMm * kPointsPerMm, page.heightMm * kPointsPerMm, k);
    contents += drawing;
  }
  Printf("%d 0 obj\r\n", NewObject());
  Printf("<< /Length %d >>\r\n", static_cast<int>(contents.size()));
  Printf("stream\r\n");
  WriteRaw(contents);
  Printf("\n\r\nendstream\r\n");
  Printf("endobj\r\n");
  if (georeferenced) WriteMeasure(first);
  return whole;
}

// Writes two objects, the image and its byte length, which stands apart because the compressed
// size is known only after the data has gone out. Answers that size; zero means the image failed.
int64_t PDFExport::WriteImage(const PdfPageRecord& page, int index) {
  const PackedDib* dib = page.dib;
  const int bits = dib->biBitCount;
  // JPEG needs both 24 bits and a positive quality. One-bit images take fax coding, and the rest
  // is expanded to 8-bit RGB for Flate.
  const bool jpeg = bits == 24 && page.jpegQuality > 0;
  const int m = NewObject();
  Printf("%d 0 obj\r\n", m);
  Printf("<< /Type /XObject\r\n");
  Printf("/Subtype /Image\r\n");
  Printf("/Name /Im%d\r\n", index);
  Printf("/Width %d\r\n", static_cast<int>(dib->biWidth));
  Printf("/Height %d\r\n", static_cast<int>(std::abs(dib->biHeight)));
  Printf("/BitsPerComponent %d\r\n", bits == 1 ? 1 : 8);
  const bool masked = (page.maskColour & kPdfMaskColourOn) != 0;
  // Red is the lowest byte: 0x100000FF has bit 28 set and means red 255, green 0, blue 0.
  const int red = page.maskColour & 0xFF, green = page.maskColour >> 8 & 0xFF, blue = page.maskColour >> 16 & 0xFF;
  if (bits == 1 && dib->biClrUsed > 0) {
    const uint8_t* table = QyDibColorTable(const_cast<PackedDib*>(dib));
    std::string entries;
    // Eight bytes just hold the longest entry: a space, six hex digits and the terminating zero.
    char entry[8];
    for (uint32_t i = 0; i < dib->biClrUsed; ++i) {
      std::snprintf(entry, sizeof entry, "%s%02X%02X%02X", i ? " " : "", table[4 * i + 2], table[4 * i + 1], table[4 * i]);
      entries += entry;
    }
    Printf("/ColorSpace [ /Indexed /DeviceRGB %d <%s> ]\r\n", static_cast<int>(dib->biClrUsed) - 1, entries.c_str());
    if (masked) {
      for (uint32_t i = 0; i < dib->biClrUsed; ++i) {
        // An indexed image is masked by palette index, so the colour is looked up in the table.
        // The first match wins, and without a match no mask is written.
        if (table[4 * i + 2] == red && table[4 * i + 1] == green && table[4 * i] == blue) {
          Printf("/Mask [ %d %d ]\r\n", static_cast<int>(i), static_cast<int>(i));
          break;
        }
      }
    }
  } else {
    Printf("/ColorSpace /%s\r\n", bits == 1 ? "DeviceGray" : "DeviceRGB");
    if (masked) Printf("/Mask [ %d %d %d %d %d %d ]\r\n", red, red, green, green, blue, blue);
  }
  if (bits == 1) {
    Printf("/Filter [ /CCITTFaxDecode ] \r\n");
    Printf("/DecodeParms [ << /K -1 /EndOfLine false  /EncodedByteAlign false /Columns %d /Rows %d /EndOfBlock true >> ]\r\n",
           static_cast<int>(dib->biWidth), static_cast<int>(std::abs(dib->biHeight)));
  } else {
    Printf("/Filter [ /%s ]\r\n", jpeg ? "DCTDecode" : "FlateDecode");
  }
  Printf("/Length %d 0 R\r\n", m + 1);
  Printf(">>\r\n");
  Printf("stream\r\n");
  // The choice must agree with the /Filter written above; both test for one bit first and then for
  // jpeg.
  const int64_t written = bits == 1 ? WriteFaxData(page) : jpeg ? WriteJpegData(page) : WriteFlateData(page);
  Printf("\n\r\nendstream\r\n");
  Printf("endobj\r\n");
  Printf("%d 0 obj\r\n", NewObject());
  Printf("%lld\r\n", static_cast<long long>(written));
  Printf("endobj\r\n");
  return written;
}

// Compresses row by row, so memory holds one RGB row and a 4096-byte output buffer whatever the
// height. Rows carry no padding: a width of 5 gives 15 bytes.
int64_t PDFExport::WriteFlateData(const PdfPageRecord& page) {
  const int bits = page.dib->biBitCount;
  if (bits != 2 && bits != 4 && bits != 8 && bits != 24 && bits != 32 && bits != 1) return 0;
  const int width = page.dib->biWidth, height = std::abs(page.dib->biHeight);
  z_stream stream{};
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return 0;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  uint8_t out[kDeflateBuffer];
  int64_t total = 0;
  int result = Z_OK;
  for (int y = 0; y < height && result != Z_STREAM_ERROR; ++y) {
    RgbRow(page, y, row.data());
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    // The last row tells zlib to finish; without that the stream would lack its end and the result
    // could not be Z_STREAM_END.
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer may mean more is pending, so deflate runs again until it leaves room. A
    // repeat with nothing left to do may answer Z_BUF_ERROR, which is harmless here, as the next
    // row sets the result anew.
    do {
      stream.next_out = out;
      stream.avail_out = sizeof out;
      result = deflate(&stream, flush);
      const size_t produced = sizeof out - stream.avail_out;
      WriteRaw(out, produced);
      total += static_cast<int64_t>(produced);
    } while (stream.avail_out == 0 && result != Z_STREAM_ERROR);
  }
  deflateEnd(&stream);
  // Bytes may already be in the file when this answers 0, so callers must treat 0 as a failed page
  // and not as an empty image.
  return result == Z_STREAM_END ? total : 0;
}

// The whole JPEG is built in memory before any byte is written, so an encoder that returns nothing
// leaves the stream empty and the 0 fails the page.
int64_t PDFExport::WriteJpegData(const PdfPageRecord& page) {
  const std::vector<uint8_t> jpeg = JpegEncodeMemory(page.dib, page.jpegQuality, 0);
  if (jpeg.empty()) return 0;
  WriteRaw(jpeg.data(), jpeg.size());
  return static_cast<int64_t>(jpeg.size());
}

// Like WriteJpegData, encodes first and writes afterwards; an empty result becomes 0 and fails the
// page.
int64_t PDFExport::WriteFaxData(const PdfPageRecord& page) {
  const std::vector<uint8_t> fax = PdfGroup4Data(page.dib, page.bits);
  if (fax.empty()) return 0;
  WriteRaw(fax.data(), fax.size());
  return static_cast<int64_t>(fax.size());
}
