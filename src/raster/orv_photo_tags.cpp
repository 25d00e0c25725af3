/*
 * Keeps one process-wide reader pointer, null until installed; replacing it deletes nothing.
 */
#include "raster/orv_photo_tags.h"

namespace {
OrvPhotoTagReader* g_reader = nullptr;
}  // namespace

OrvPhotoTagReader* SetOrvPhotoTagReader(OrvPhotoTagReader* reader) {
  OrvPhotoTagReader* previous = g_reader;
  g_reader = reader;
  return previous;
}

OrvPhotoTagReader* GetOrvPhotoTagReader() { return g_reader; }
