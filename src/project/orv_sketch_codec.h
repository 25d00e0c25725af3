// The project's sketch layers as the project sees them: objects of a higher
// module that the project keeps in a list and stores as the items of its
// sketch section, each item the sketch's GeoJSON text. The sketch module
// gives the codec and start-up installs it; without a codec the project
// carries the stored section unchanged.
#pragma once
#include <cstdint>
#include <vector>

class OrvBase;

struct OrvSketchCodec {
  // A new empty sketch.
  OrvBase* (*make)() = nullptr;
  // Appends the elements of a stored item to the sketch; 1 when its text was
  // read (kind is the item's storage kind).
  int (*read)(OrvBase* sketch, int32_t kind, const std::vector<uint8_t>& bytes) = nullptr;
  // The sketch's stored item; 1 on success.
  int (*write)(const OrvBase* sketch, std::vector<uint8_t>* bytes) = nullptr;
  // Marks a sketch read from a file fetched from the project's server.
  void (*markFetched)(OrvBase* sketch) = nullptr;
};

// Puts the codec into its slot and answers the one it held.
inline OrvSketchCodec OrvExchangeCodec(OrvSketchCodec& slot, const OrvSketchCodec& codec) {
  const OrvSketchCodec previous = slot;
  slot = codec;
  return previous;
}

// Installs the codec and answers the one installed before.
OrvSketchCodec OrvSetSketchCodec(const OrvSketchCodec& codec);
// The installed codec (its functions null when none is installed).
const OrvSketchCodec& OrvGetSketchCodec();

// The same for the web-map drawing layers of section 45, each item a
// drawing layer's KML document.
OrvSketchCodec OrvSetWebDrawingCodec(const OrvSketchCodec& codec);
const OrvSketchCodec& OrvGetWebDrawingCodec();

// The same for the one quick-shape object (section 28) and the one
// drawing-element object (section 38) of a project. Here read is handed the
// whole section image (its record and what follows; kind is the section's
// count) and write answers the whole image, or 1 with no bytes when the
// object holds nothing to store.
OrvSketchCodec OrvSetQuickShapeCodec(const OrvSketchCodec& codec);
const OrvSketchCodec& OrvGetQuickShapeCodec();
OrvSketchCodec OrvSetDrawingElementCodec(const OrvSketchCodec& codec);
const OrvSketchCodec& OrvGetDrawingElementCodec();
