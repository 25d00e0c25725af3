// The renderer's view of a project's quick shape and web-map drawings:
// PaintOrvQShape answers PaintQuickShape over an OrvQShape (its valid,
// shown elements in the renderer's plain form, the point patterns of its
// named rendering parameters), PaintCJDrawing answers PaintWebDrawing over a
// CJShape (its live elements, its icons as picture patterns).
#pragma once
#include <map>
#include <string>

#include "render/paint/paint_quick_shape.h"
#include "render/symbology/symbol_records.h"

class CJShape;
class OrvQShape;

class PaintOrvQShape : public PaintQuickShape {
 public:
  // Not owned; it must outlive the adapter.
  explicit PaintOrvQShape(OrvQShape* shape) : m_shape(shape) {}
  int GetElementCount() override;
  int GetShownElement(int n, PaintQuickElement* out) override;
  RenderParams* GetPatternSource() override;

 private:
  OrvQShape* m_shape;
};

class PaintCJDrawing : public PaintWebDrawing {
 public:
  // Not owned; it must outlive the adapter.
  explicit PaintCJDrawing(CJShape* drawing) : m_drawing(drawing) {}
  int GetStatus() override;
  int GetElementCount() override;
  int GetLiveElement(int n, PaintWebElement* out) override;
  const PntPat* GetIconPattern(const std::u16string& icon) override;

 private:
  CJShape* m_drawing;
  std::map<std::u16string, PntPat> m_iconPatterns;
};
