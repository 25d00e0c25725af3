// The renderer's view of one sketch of a project: PaintZQSketch answers
// PaintSketch over a ZQShape, its elements in the renderer's plain form,
// its geodesic circles, and its point icons from the project's sketch
// symbols.
#pragma once
#include <map>
#include <string>

#include "graphics/packed_dib_fwd.h"
#include "render/paint/paint_sketch.h"
#include "render/symbology/symbol_records.h"

class OrvMgr;
class ZQShape;

// A picture pattern over the image (not copied: it must outlive the
// pattern), centred on its point, the colour as its transparent key.
PntPat IconPicturePattern(PackedDib* image, uint32_t transparent);

class PaintZQSketch : public PaintSketch {
 public:
  // Neither is owned; both must outlive the adapter.
  PaintZQSketch(OrvMgr* project, ZQShape* sketch) : m_project(project), m_sketch(sketch) {}
  int GetStatus() override;
  int GetElementCount() override;
  int GetLiveElement(int n, PaintSketchElement* out) override;
  int MakeCirclePoints(const _FPOINT& centre, double metres, int count, std::vector<_FPOINT>* out) override;
  // The point pattern whose class code the icon name gives, in the
  // project's sketch symbols; else the sketch's icon image of the name
  // (ZQShape::GetIconImage) as a picture pattern centred on the point.
  const PntPat* GetIconPattern(const std::u16string& icon) override;

 private:
  OrvMgr* m_project;
  ZQShape* m_sketch;
  // Picture patterns over the sketch's cached images, by icon name.
  std::map<std::u16string, PntPat> m_iconPatterns;
};
