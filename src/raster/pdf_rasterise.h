// The PDF import: page 1 of a PDF rasterised by an installed Ghostscript
// into a 24-bit BMP, loaded as an OrvImage and placed by the geospatial
// registration the PDF declares. Ghostscript runs from an argument list (no
// shell) on a copy of the PDF in a private temporary folder, under a time
// limit at which it is ended and collected.
#pragma once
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

// The Ghostscript program: the setting PdfConv when it is set (a file that
// is not there, or not a program, disables the conversion), else "gs" on
// the search path. False when none is found.
bool PdfFindGhostscript(std::u16string* path);
bool PdfIsGhostscriptAvailable();

// Page 1 of the PDF as a new image the caller owns, at dpi dots per inch
// (0: the setting), Ghostscript given at most wait seconds (0: the
// setting); null when Ghostscript is missing, cannot start, does not end in
// time or writes nothing loadable. The image has an empty path name and the
// georeference of the PDF's registration, when it has one.
OrvImage* PdfRasterisePage(const std::u16string& pdf, int dpi, int wait);

// Places a page image by a registration of PdfReadRegistrationFile: kind,
// corners, zone code, control points and projection parameters; the image
// may be replaced by a rectified one (the old one deleted). The UTM switch
// is the setting PdfConvUtm, or on for a UTM zone code.
OrvImage* PdfApplyRegistration(OrvImage* page, int kind, const _FPOINT corners[4], int zone,
                               const std::vector<OrvControlPoint>& points, const std::vector<double>& parameters,
                               bool utm);
