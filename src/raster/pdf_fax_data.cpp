// Group 4 data through libtiff's coder (see pdf_fax_data.h): the rows are
// coded as one strip of a TIFF in this process's own temporary folder, and
// the strip's bytes are the stream.
#include "raster/pdf_fax_data.h"

#include <tiffio.h>

#include <cstdlib>
#include <cstring>

#include "platform/plat_private_folder.h"
#include "platform/plat_utf8.h"

namespace {

void QuietTiff(const char*, const char*, va_list) {}

}  // namespace

std::vector<uint8_t> PdfGroup4Data(const PackedDib* dib, const uint8_t* bits) {
  std::vector<uint8_t> data;
  if (dib == nullptr || bits == nullptr || dib->biBitCount != 1 || dib->biWidth <= 0 || dib->biHeight == 0) return data;
  const std::u16string folder = plat::MakePrivateFolder(plat::GetProcessTempFolder(), u"orvfax");
  if (folder.empty()) return data;
  const std::string path = plat::ToUtf8(folder + u"page.tif");
  const int width = dib->biWidth, height = std::abs(dib->biHeight);
  const size_t stride = QyDibHeaderStride(*dib), used = (static_cast<size_t>(width) + 7) / 8;
  const TIFFErrorHandler previousError = TIFFSetErrorHandler(QuietTiff);
  const TIFFErrorHandler previousWarning = TIFFSetWarningHandler(QuietTiff);
  bool coded = false;
  if (TIFF* out = TIFFOpen(path.c_str(), "w")) {
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(out, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The coder writes 0 bits as white runs, which the PDF decoder turns
    // into 1 samples: the rows go in inverted, so that every sample decodes
    // to the picture's own index.
    std::vector<uint8_t> row(used);
    coded = true;
    for (int y = 0; y < height && coded; ++y) {
      const int stored = dib->biHeight > 0 ? height - 1 - y : y;
      const uint8_t* source = bits + static_cast<size_t>(stored) * stride;
      for (size_t i = 0; i < used; ++i) row[i] = static_cast<uint8_t>(~source[i]);
      coded = TIFFWriteScanline(out, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    TIFFClose(out);
  }
  if (coded) {
    if (TIFF* in = TIFFOpen(path.c_str(), "r")) {
      uint64_t* counts = nullptr;
      if (TIFFGetField(in, TIFFTAG_STRIPBYTECOUNTS, &counts) && counts != nullptr && counts[0] > 0) {
        data.resize(static_cast<size_t>(counts[0]));
        if (TIFFReadRawStrip(in, 0, data.data(), static_cast<tmsize_t>(data.size())) != static_cast<tmsize_t>(data.size()))
          data.clear();
      }
      TIFFClose(in);
    }
  }
  TIFFSetErrorHandler(previousError);
  TIFFSetWarningHandler(previousWarning);
  plat::RemoveFolderTree(folder);
  return data;
}
