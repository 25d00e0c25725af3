// The PDF import: page 1 of a PDF rasterised by an installed Ghostscript
// into a 24-bit BMP, loaded as an OrvImage and placed by the geospatial
// registration the PDF declares. Ghostscript runs from an argument list (no
// shell) on a copy of the PDF in a private temporary folder, under a time
// limit at which it is ended and collected. Ghostscript is asked for the
// page's size first and then draws it on a fixed device of that size, under
// limits on its memory and on the size of the file it may write.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_point.h"

class OrvImage;
struct OrvControlPoint;

// Settings of section "PDFImport".
inline constexpr char16_t kPdfConvKey[] = u"PdfConv";
inline constexpr char16_t kPdfConvDpiKey[] = u"PdfConvDPI";
inline constexpr char16_t kPdfConvWaitKey[] = u"PdfConvWait";
inline constexpr char16_t kPdfConvUtmKey[] = u"PdfConvUtm";
constexpr int kPdfConvDpiDefault = 300;
constexpr int kPdfConvWaitDefault = 120;
// The least resolution a page is drawn at to keep it within the pixel cap
// (OrvPictureMaxPixels): below it a drawing's lines and text are lost.
constexpr int kPdfConvMinDpi = 72;

// The Ghostscript program: the setting PdfConv when it is set (a file that
// is not there, or not a program, disables the conversion), else "gs" on
// the search path. False when none is found.
bool PdfFindGhostscript(std::u16string* path);
bool PdfIsGhostscriptAvailable();

// Why a page was not drawn, for the caller that asks.
enum class PdfRasteriseOutcome {
  kDrawn,
  kFailed,    // no Ghostscript, no page size, no picture within the cap
  kTimedOut,  // Ghostscript passed its time or processor limit on this file
  kSkipped,   // this file passed a limit earlier in this run: not tried again
};

// Page 1 of the PDF as a new image the caller owns, at dpi dots per inch
// (0: the setting), Ghostscript given at most wait seconds (0: the
// setting) and a quarter of that in processor time (at least a second);
// null when Ghostscript is missing, cannot start, passes either limit or
// writes nothing loadable, and when the page's size cannot be had or it
// cannot be drawn within the pixel cap (PdfFitResolution). A file that
// passed a limit is remembered (by its path, size and change time) and not
// given to Ghostscript again while the program runs. The image has an
// empty path name and the georeference of the PDF's registration, when it
// has one.
OrvImage* PdfRasterisePage(const std::u16string& pdf, int dpi, int wait, PdfRasteriseOutcome* outcome = nullptr);
// The processor seconds Ghostscript is given under a wait of so many seconds.
int PdfGhostscriptCpuSeconds(int waitSeconds);

// The pixels a side of so many points takes at the resolution (rounded up).
uint64_t PdfPagePixels(double points, int dpi);
// The resolution a page of that size is drawn at: *dpi when the picture
// keeps within maxPixels, else the highest that does; false (*dpi
// unchanged) when that is below kPdfConvMinDpi or the size is not positive.
bool PdfFitResolution(double widthPoints, double heightPoints, uint64_t maxPixels, int* dpi);

// Places a page image by a registration of PdfReadRegistrationFile: kind,
// corners, zone code, control points and projection parameters; the image
// may be replaced by a rectified one (the old one deleted). The UTM switch
// is the setting PdfConvUtm, or on for a UTM zone code.
OrvImage* PdfApplyRegistration(OrvImage* page, int kind, const _FPOINT corners[4], int zone,
                               const std::vector<OrvControlPoint>& points, const std::vector<double>& parameters,
                               bool utm);
