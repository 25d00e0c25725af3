// The photo tags of a loaded picture: GPS position, altitude, direction and
// time, map datum, measuring date-time and copyright, stored as parameters
// of the image. They are read by the photo module, which the application
// installs here; without it a picture loads without its tags.
#pragma once
#include <string>

class OrvImage;

// Where the picture came from, which decides how its tags are read.
enum class OrvPhotoSource {
  kJpegFile,           // a JPEG decoded by the program's own readers
  kTiffFile,           // a TIFF read through libtiff
  kImagingComponent,   // a picture the imaging component or GDI+ decoded
};

class OrvPhotoTagReader {
 public:
  virtual ~OrvPhotoTagReader() = default;
  // Stores the file's photo tags (and a non-empty copyright as "CopyRight")
  // as parameters of the image; answers how many parameters were stored.
  virtual int StorePhotoTags(const std::u16string& path, OrvPhotoSource source, OrvImage* image) = 0;
  // Stores every tag the outside metadata tool prints for the photo, its
  // panorama tags among them, as parameters named by the tool; answers how
  // many were stored, 0 when the tool is not there.
  virtual int StoreToolTags(const std::u16string& path, OrvImage* image) = 0;
  // Writes the image's panorama parameters back into the JPEG file it was
  // saved as, through the metadata tool; answers the tool's run, 0 when
  // nothing was written.
  virtual int WriteToolTags(const std::u16string& /*path*/, const OrvImage& /*image*/) { return 0; }
  // Writes the image's photo values (the parameters "GPS-POS",
  // "GPS-ALTITUDE", "GPS-IMAGEDIRECTION", "GPS-UTC", "MeasureDateTime" and
  // "CopyRight") into the EXIF of the JPEG file it is being saved as;
  // answers 1 when written, 0 when nothing was.
  virtual int WritePhotoTags(const std::u16string& /*path*/, const OrvImage& /*image*/) { return 0; }
};

// Installs the reader (null: none) and answers the one installed before.
OrvPhotoTagReader* SetOrvPhotoTagReader(OrvPhotoTagReader* reader);
OrvPhotoTagReader* GetOrvPhotoTagReader();

// Installs a reader for its lifetime (tests).
class OrvPhotoTagReaderScope {
 public:
  explicit OrvPhotoTagReaderScope(OrvPhotoTagReader* reader) : previous_(SetOrvPhotoTagReader(reader)) {}
  ~OrvPhotoTagReaderScope() { SetOrvPhotoTagReader(previous_); }
  OrvPhotoTagReaderScope(const OrvPhotoTagReaderScope&) = delete;
  OrvPhotoTagReaderScope& operator=(const OrvPhotoTagReaderScope&) = delete;

 private:
  OrvPhotoTagReader* previous_;
};
