// OrvWTiff writing pages: one image a page with its resolution, page name,
// copyright, no-data value and GeoTIFF georeference.
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crs/geotiff_read_info.h"
#include "crs/geotiff_write_info.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_utf8.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"
#include "raster/orv_tiff_page.h"
#include "raster/orv_wtiff.h"
#include "raster/orv_wtiff_errors.h"
#include "raster/tiff_rules.h"

namespace {

// Palette entries are blue, green, red and a fourth byte that is not looked at.
bool PureBlackOrWhite(const uint8_t* e) {
  return (e[0] == 0 && e[1] == 0 && e[2] == 0) || (e[0] == 255 && e[1] == 255 && e[2] == 255);
}

// Takes its own copy to upper-case, ASCII letters only. The two parts may stand anywhere in the
// text, so "WGS 84" and "wgs_1984" both match.
bool HasWgs84(std::u16string text) {
  for (char16_t& c : text) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return text.find(u"WGS") != std::u16string::npos && text.find(u"84") != std::u16string::npos;
}

void SetPaletteTags(TIFF* tiff, const uint8_t* entries, int colours, int bitsPerSample) {
  // A ColorMap has 2^bits values per channel whatever the picture uses: a 4-bit page with 10
  // colours writes 16, the last 6 black.
  const int size = 1 << bitsPerSample;
  std::vector<uint16_t> red(size, 0), green(size, 0), blue(size, 0);
  for (int i = 0; i < colours && i < size; ++i) {
    // Widens 0..255 to the 0..65535 of a ColorMap: 255 gives 65535 and 128 gives 32896.
    blue[i] = static_cast<uint16_t>(entries[4 * i] * 65535 / 255);
    green[i] = static_cast<uint16_t>(entries[4 * i + 1] * 65535 / 255);
    red[i] = static_cast<uint16_t>(entries[4 * i + 2] * 65535 / 255);
  }
  // libtiff copies the three arrays, so the vectors may go when this returns.
  TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
}

}  // namespace

// Refused while a file is open, so Close must come first or the handle in use would be lost.
int OrvWTiff::OpenForWrite(const std::u16string& path, int flags) {
  if (m_tiff != nullptr || path.empty()) return 0;
  m_tiff = OpenTiffFile(path, (flags & kWriteBigTiff) ? "w8" : "w");
  if (!m_tiff) return 0;
  m_bigTiff = (flags & kWriteBigTiff) ? 1 : 0;
  m_filePath = path;
  return 1;
}

int OrvWTiff::Close() {
  if (!m_tiff) return 0;
  // Writes out what is pending, including the directory of a page below 1, which WriteGeoTiff does
  // not write itself.
  TIFFFlush(m_tiff);
  TIFFClose(m_tiff);
  // Cleared so that a second Close returns 0 and OpenForWrite can be used again.
  m_tiff = nullptr;
  return 1;
}

void OrvWTiff::SetError(const std::u16string& text) {
  if (m_tiff) OrvWTiffSetHandleError(m_tiff, text);
}

// Returns 0 when the call is refused before any tag is set, -1 when the rows could not be written
// and 1 on success. The tags come before the rows because libtiff fixes the layout once pixel data
// is written.
int OrvWTiff::WriteGeoTiff(OrvImage* image, int page, int pageCount, int flags) {
  if (!m_tiff || !image || !image->GetDib()) return 0;
  const int bits = image->GetBitCount();
  // Depths without a TIFF form are refused: a page without pixels is no page.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  uint16_t samples = bits == 24 ? 3 : bits == 32 ? 4 : 1;
  // A sample format makes a page of one sample: a 32-bit float grid, or
  // signed 16-bit heights (whose negative values an unsigned page would
  // turn into large ones). Other depths write none.
  const bool signedDeep = bits == 16 && m_sampleFormat == SAMPLEFORMAT_INT;
  if (m_sampleFormat != 0) {
    // This clears the member and not a local copy, so later pages written through this object have
    // no sample format either, unless it is set again.
    if (bits <= 24 && !signedDeep) m_sampleFormat = 0;
    else samples = 1;
  }
  // 32 bits give 4 samples of 8, or one of 32 when a sample format is set.
  const uint16_t bitsPerSample = static_cast<uint16_t>(bits / samples);
  // May alter the picture, so the header and palette pointers are taken only after it.
  image->NormalizeMonochrome();
  const PackedDib* dib = image->GetDib();
  const int colours = static_cast<int>(dib->biClrUsed);
  const uint8_t* entries = QyDibColorTable(dib);

  uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  if (bits == 1) {
    // Two colours need a palette as soon as one is neither pure black nor pure white: red and
    // white do, black and white do not.
    photometric = colours == 2 && (!PureBlackOrWhite(entries) || !PureBlackOrWhite(entries + 4))
                      ? PHOTOMETRIC_PALETTE
                      : TiffBilevelPhotometric(entries, colours);
  } else if (bits == 4 || bits == 8) {
    photometric = colours == 0 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
  } else if (bits == 16) {
    photometric = signedDeep ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
  } else if (bits == 24) {
    photometric = PHOTOMETRIC_RGB;
  } else if (bits == 32) {
    // A sample format wins over CMYK, as the 32 bits are then one number and not four inks.
    photometric = m_sampleFormat ? PHOTOMETRIC_MINISBLACK : image->IsCmyk() ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB;
  }

  const uint32_t width = static_cast<uint32_t>(dib->biWidth);
  // A negative biHeight marks rows stored top first. The tag takes the size alone; the sign goes
  // to TiffWriteRows.
  const uint32_t height = static_cast<uint32_t>(std::abs(dib->biHeight));
  TIFF* t = m_tiff;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  // RGB accounts for three samples, so the fourth is declared as alpha. In CMYK all four are inks
  // and nothing is extra.
  if (bits == 32 && photometric == PHOTOMETRIC_RGB && !(flags & kWriteNoExtraSamples)) {
    const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  if (m_sampleFormat) TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, static_cast<uint16_t>(m_sampleFormat));
  // Read as a signed number the argument is below 1, which makes libtiff choose the strip size. It
  // goes by the bytes in a row, so width, samples and bits must be set already.
  uint32_t rowsPerStrip = TIFFDefaultStripSize(t, 0xFFFFFFFFu);
  if (image->GetResolutionDpi() > 0) {
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(image->GetResolutionDpi()));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(image->GetResolutionDpi()));
  }
  if (page < 1) {
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
  } else {
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page), static_cast<uint16_t>(pageCount));
  }
  char text[1024] = {};
  QyWideToAnsiBuf(image->GetTitle().c_str(), text, sizeof text);
  if (text[0]) TIFFSetField(t, TIFFTAG_PAGENAME, text);
  // Tested after the format may have been cleared above, so a 24-bit page, for example, carries no
  // no-data value.
  if (!m_noData.empty() && m_sampleFormat) {
    char noData[1024] = {};
    QyWideToAnsiBuf(m_noData.c_str(), noData, sizeof noData);
    TIFFSetField(t, TIFFTAG_GDAL_NODATA, noData);
  }
  if (photometric == PHOTOMETRIC_PALETTE) SetPaletteTags(t, entries, colours, bitsPerSample);
  const uint16_t compression = TiffCompressionFor(image->GetTiffCompression(), bits);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  // Predictor and JPEG quality belong to the codec, so libtiff knows these tags only once the
  // compression is set.
  if (compression == COMPRESSION_LZW && bits >= 8) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (compression == COMPRESSION_JPEG) {
    TIFFSetField(t, TIFFTAG_JPEGQUALITY, image->GetJpegQuality());
    // JPEG codes blocks of 8 rows, so the strip is rounded up to a multiple of 8: 21 rows become
    // 24 and 16 stay 16.
    rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
  }
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

  if (!(flags & kWriteNoGeoTiff)) {
    int infoFlags = 0;
    // ReadImage stores this citation and the Web Mercator mark as image parameters, so a page that
    // was read and is written again keeps both hints.
    if (HasWgs84(image->GetParam(u"GTCitationGeoKey", u""))) infoFlags |= 0x1;
    if (image->GetParamInt(u"WebMercatorConv", 0) != 0) infoFlags |= 0x2;
    GeoTiffWriteInfo info;
    info.Clear();
    info.SetFromCoordInfo(image, static_cast<int>(width), static_cast<int>(height), infoFlags);
    info.SetProjectedCodes(flags & kWriteProjectedCodes);
    info.PageName = image->GetTitle();
    // Comes after the values taken from the image, so whatever CopyFrom copies replaces them.
    if (!(flags & kWriteNoReadInfo) && m_geoInfo) info.CopyFrom(*m_geoInfo);
    WriteGeoTiffTags(t, &info, static_cast<int>(width), static_cast<int>(height),
                     m_writeSoftware ? 0 : kGeoTagsNoSoftware);
  }

  const std::string copyright = plat::ToUtf8(image->GetParam(u"CopyRight", u""));
  if (!copyright.empty()) TIFFSetField(t, TIFFTAG_COPYRIGHT, copyright.c_str());

  // The picture stores blue first and TIFF stores red first. Pages with a sample format are left
  // out, as swapping bytes would break their numbers.
  const bool swapRedBlue = !m_sampleFormat && (bits == 24 || bits == 32);
  if (!TiffWriteRows(t, QyDibBits(dib), QyDibHeaderStride(*dib), width, height, dib->biHeight > 0,
                     swapRedBlue ? bits / 8 : 0, false))
    return -1;
  // Finishes this page so that the next call starts a new directory.
  if (page >= 1) TIFFWriteDirectory(t);
  return 1;
}
