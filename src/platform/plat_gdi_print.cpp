// Printer device contexts over QPrinter writing PDF files (see plat_gdi_print.h).
#include "platform/plat_gdi_print.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/plat_gdi_impl.h"

// Prints by drawing each page into a bitmap and copying that bitmap onto a QPrinter, with this
// struct holding what one context carries from creation to deletion. PlatCreatePrinterDC settles
// the page geometry and hands the job to the context; StartDocW then picks file or queue and opens
// the painter. StartPage and EndPage alternate between StartDocW and EndDoc or AbortDoc, and the
// flags here refuse calls out of that order. The remaining functions query the print system's
// printers and papers, or pack and unpack the names block, without touching a job.
struct PlatPrintJob {
  PlatPrinterPage page;
  std::unique_ptr<QPrinter> printer;
  // Declared after the printer so that it is destroyed before it: a painter must not outlive the
  // device it paints on.
  QPainter painter;
  QRect paper;      // device pixels, the paper's corner at (0, 0)
  QRect printable;  // device pixels within the paper
  bool inDocument = false;
  // Set only inside a document and cleared by whatever ends one, so EndPage needs to test this
  // flag alone.
  bool inPage = false;
  bool pagePrinted = false;
  int job = 0;
  QString file;
};

// The painter is active only between StartDocW and the end of the document, so a file finished by
// EndDoc is not removed here.
void PlatDeletePrintJob(PlatPrintJob* job) {
  if (job == nullptr) return;
  if (job->painter.isActive()) {
    // An unfinished document: nothing of it is kept.
    job->painter.end();
    std::error_code ignored;
    std::filesystem::remove(job->file.toStdString(), ignored);
  }
  delete job;
}

namespace {

// Null both for a null context and for one that is no printer, so callers need a single test.
PlatPrintJob* Job(HDC dc) { return dc != nullptr ? dc->print.get() : nullptr; }

// Rounded to the nearest millimetre: 2480 dots at 300 dpi are 209.97 mm and give 210.
int MmOf(int pixels, int dpi) { return static_cast<int>(std::lround(pixels * 25.4 / dpi)); }

}  // namespace

namespace plat_gdi {

// On false the value is left untouched, whether the context is no printer or the index is not one
// answered here.
bool PrinterDeviceCaps(HDC dc, int index, int* value) {
  const PlatPrintJob* job = Job(dc);
  if (job == nullptr) return false;
  switch (index) {
    case TECHNOLOGY: *value = DT_RASPRINTER; return true;
    case HORZSIZE: *value = MmOf(job->printable.width(), dc->dpi); return true;
    case VERTSIZE: *value = MmOf(job->printable.height(), dc->dpi); return true;
    case PHYSICALWIDTH: *value = job->paper.width(); return true;
    case PHYSICALHEIGHT: *value = job->paper.height(); return true;
    case PHYSICALOFFSETX: *value = job->printable.x(); return true;
    case PHYSICALOFFSETY: *value = job->printable.y(); return true;
    default: return false;
  }
}

}  // namespace plat_gdi

HDC PlatCreatePrinterDC(const PlatPrinterPage& page) {
  // Written as "not above zero" so that a NaN size is refused too.
  if (!(page.paperWidthMm > 0) || !(page.paperHeightMm > 0) || page.dpi <= 0 || page.dpi > 2400) return nullptr;
  if (page.marginLeftMm < 0 || page.marginTopMm < 0 || page.marginRightMm < 0 || page.marginBottomMm < 0 ||
      page.marginLeftMm + page.marginRightMm >= page.paperWidthMm ||
      page.marginTopMm + page.marginBottomMm >= page.paperHeightMm)
    return nullptr;
  if (!PlatStartDrawing()) return nullptr;
  auto job = std::make_unique<PlatPrintJob>();
  // Kept because StartDocW later chooses the destination from the page's output path and printer
  // name.
  job->page = page;
  job->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrinter& printer = *job->printer;
  if (page.printerName.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
  } else {
    printer.setPrinterName(QString::fromStdString(page.printerName));
    // The name is read back, so the context is made only if the printer took exactly the queue
    // asked for.
    if (!printer.isValid() || printer.printerName() != QString::fromStdString(page.printerName)) return nullptr;
    // Qt keeps the grey scale of the print system's default printer when
    // that one has no colour; the page is sent in colour, and a printer
    // without colour makes it grey itself.
    printer.setColorMode(QPrinter::Color);
  }
  // The resolution has to be set before the paper and page rectangles are read below, as both are
  // in device pixels.
  printer.setResolution(page.dpi);
  printer.setFullPage(false);
  const QPageLayout layout(
      QPageSize(QSizeF(page.paperWidthMm, page.paperHeightMm), QPageSize::Millimeter, QString(),
                QPageSize::ExactMatch),
      page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
      QMarginsF(page.marginLeftMm, page.marginTopMm, page.marginRightMm, page.marginBottomMm),
      QPageLayout::Millimeter);
  if (!printer.setPageLayout(layout)) return nullptr;
  job->paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  job->printable = printer.pageRect(QPrinter::DevicePixel).toRect();
  if (job->printable.isEmpty()) return nullptr;
  HDC dc = PlatCreateSurfaceDC(job->printable.width(), job->printable.height(), page.dpi);
  if (dc == nullptr) return nullptr;
  // From here the context owns the job; on the earlier returns the local pointer frees it.
  dc->print.reset(job.release());
  return dc;
}

// A file named in info wins over everything, even a queue; otherwise the page's queue is used, and
// without one the page's output path. The document counts as open only once the painter has begun,
// so after a failure StartDocW may be called again.
int StartDocW(HDC dc, const DOCINFOW* info) {
  PlatPrintJob* job = Job(dc);
  if (job == nullptr || job->inDocument) return SP_ERROR;
  job->file = info != nullptr && info->lpszOutput != nullptr ? QString::fromUtf16(info->lpszOutput)
                                                               : QString::fromUtf8(job->page.outputPath);
  // A print-system printer takes the job unless a file is asked for.
  const bool toPrinter = !job->page.printerName.empty() && (info == nullptr || info->lpszOutput == nullptr);
  // With no file name Qt prints to the queue, and a later abort has no file to remove.
  if (toPrinter) job->file.clear();
  if (job->file.isEmpty() && !toPrinter) return SP_ERROR;
  if (!toPrinter) job->printer->setOutputFormat(QPrinter::PdfFormat);
  job->printer->setOutputFileName(job->file);
  if (info != nullptr && info->lpszDocName != nullptr) job->printer->setDocName(QString::fromUtf16(info->lpszDocName));
  if (!job->painter.begin(job->printer.get())) return SP_ERROR;
  // Pages go into the file unaltered (no lossy image compression).
  job->painter.setRenderHint(QPainter::LosslessImageRendering);
  job->inDocument = true;
  job->pagePrinted = false;
  // Numbers count up per context, starting at 1.
  return ++job->job;
}

int StartPage(HDC dc) {
  PlatPrintJob* job = Job(dc);
  if (job == nullptr || !job->inDocument || job->inPage) return SP_ERROR;
  // The same bitmap serves every page, so it is wiped here; anything drawn before StartPage is
  // lost.
  plat_gdi::Surface(dc->own.get())->fill(qRgb(255, 255, 255));
  job->inPage = true;
  return 1;
}

int EndPage(HDC dc) {
  PlatPrintJob* job = Job(dc);
  if (job == nullptr || !job->inPage) return SP_ERROR;
  // The sheet is advanced just before a later page is placed, not after each one, because begin
  // already opened the first. Three pages thus make two newPage calls, and no blank sheet trails
  // the document.
  if (job->pagePrinted && !job->printer->newPage()) return SP_ERROR;
  // The painter's origin is the printable corner, one unit a device dot.
  job->painter.drawImage(QRect(QPoint(0, 0), job->printable.size()), *plat_gdi::Surface(dc->own.get()));
  job->inPage = false;
  job->pagePrinted = true;
  return 1;
}

int EndDoc(HDC dc) {
  PlatPrintJob* job = Job(dc);
  if (job == nullptr || !job->inDocument) return SP_ERROR;
  // A page still open is put on paper first; if that fails, the document stays open.
  if (job->inPage && EndPage(dc) <= 0) return SP_ERROR;
  const bool ok = job->painter.end();
  job->inDocument = false;
  return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC dc) {
  PlatPrintJob* job = Job(dc);
  if (job == nullptr || !job->inDocument) return SP_ERROR;
  // The painter is ended first so that the file is closed before it is removed; a failed removal
  // is not reported.
  job->painter.end();
  std::error_code ignored;
  std::filesystem::remove(job->file.toStdString(), ignored);
  job->inDocument = false;
  job->inPage = false;
  return 1;
}

std::vector<std::string> PlatPrinterNames() {
  std::vector<std::string> names;
  if (!PlatStartDrawing()) return names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
  return names;
}

std::string PlatDefaultPrinterName() {
  if (!PlatStartDrawing()) return {};
  return QPrinterInfo::defaultPrinterName().toStdString();
}

// The page is written only after the checks have passed, so on false it is unchanged. Its output
// path is never touched, and its dpi stays when the printer reports no resolution.
bool PlatPrinterPageOf(const std::string& printerName, PlatPrinterPage& page) {
  if (!PlatStartDrawing()) return false;
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
  if (info.isNull()) return false;
  QPrinter printer(info, QPrinter::HighResolution);
  const QPageLayout layout = printer.pageLayout();
  const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
  if (!(paper.width() > 0) || !(paper.height() > 0)) return false;
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  page.paperWidthMm = paper.width();
  page.paperHeightMm = paper.height();
  page.landscape = layout.orientation() == QPageLayout::Landscape;
  page.marginLeftMm = margins.left();
  page.marginTopMm = margins.top();
  page.marginRightMm = margins.right();
  page.marginBottomMm = margins.bottom();
  page.dpi = printer.resolution() > 0 ? printer.resolution() : page.dpi;
  page.printerName = printerName;
  page.driverName = info.makeAndModel().toStdString();
  return true;
}

std::vector<PlatPaperSize> PlatPrinterPapers(const std::string& printerName) {
  std::vector<PlatPaperSize> papers;
  if (!PlatStartDrawing()) return papers;
  QList<QPageSize> sizes;
  if (!printerName.empty()) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
    if (!info.isNull()) sizes = info.supportedPageSizes();
  }
  // Also reached when the named printer is unknown.
  if (sizes.isEmpty())
    for (const QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B4, QPageSize::B5,
                                           QPageSize::Letter, QPageSize::Legal})
      sizes.push_back(QPageSize(id));
  for (const QPageSize& size : sizes) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    if (mm.width() > 0 && mm.height() > 0) papers.push_back({size.name().toStdString(), mm.width(), mm.height()});
  }
  return papers;
}

// For the names "abc", "de" and "f" the offsets are 4, 4+3+1 = 8 and 8+2+1 = 11, and the block has
// 13 words, or 26 bytes.
std::vector<uint8_t> PlatMakeDevNames(const std::u16string& driver, const std::u16string& device,
                                      const std::u16string& port) {
  std::u16string words(4, u'\0');
  words[0] = 4;
  words[1] = static_cast<char16_t>(4 + driver.size() + 1);
  words[2] = static_cast<char16_t>(words[1] + device.size() + 1);
  for (const std::u16string* name : {&driver, &device, &port}) {
    words += *name;
    words += u'\0';
  }
  std::vector<uint8_t> block(words.size() * 2);
  for (size_t i = 0; i < words.size(); ++i) {
    // Low byte first whatever the machine's own byte order, as PlatReadDevNames expects.
    block[2 * i] = static_cast<uint8_t>(words[i] & 0xff);
    block[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
  }
  return block;
}

bool PlatReadDevNames(const std::vector<uint8_t>& block, std::u16string* driver, std::u16string* device,
                      std::u16string* port) {
  // An odd last byte is ignored.
  const size_t count = block.size() / 2;
  if (count < 4) return false;
  const auto at = [&](size_t i) { return static_cast<char16_t>(block[2 * i] | block[2 * i + 1] << 8); };
  std::u16string* names[] = {driver, device, port};
  for (size_t n = 0; n < 3; ++n) {
    size_t i = at(n);
    // An offset below 4 would point into the four leading words rather than at a name.
    if (i < 4 || i >= count) return false;
    std::u16string name;
    for (; i < count && at(i) != 0; ++i) name += at(i);
    if (i == count) return false;
    // A null output is skipped but its name is still checked. Names ahead of a bad one are already
    // stored, so the outputs count only when the result is true.
    if (names[n] != nullptr) *names[n] = name;
  }
  return true;
}
