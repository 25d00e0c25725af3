// The project's sketch layers (an ordered list of owned sketches, found by
// index or by object id) and its web-map drawing layers.
#include <algorithm>

#include "project/orv_mgr.h"
#include "project/orv_sketch_codec.h"

namespace {
OrvSketchCodec g_sketchCodec;
OrvSketchCodec g_webDrawingCodec;
}  // namespace

// The project writer takes this codec for section 45. While its write member is empty, the carried
// section is written back in place of the drawing layers.
OrvSketchCodec OrvSetWebDrawingCodec(const OrvSketchCodec& codec) { return OrvExchangeCodec(g_webDrawingCodec, codec); }

const OrvSketchCodec& OrvGetWebDrawingCodec() { return g_webDrawingCodec; }

OrvBase* OrvMgr::GetCJShape(int index) const {
  return index >= 0 && index < GetCJShapeCount() ? m_cjShapes[static_cast<size_t>(index)] : nullptr;
}

// The project takes ownership: DeleteCJShapes deletes what is listed here. The answer is the new
// count, not the index, so the first shape added answers 1 and sits at index 0.
int OrvMgr::AddCJShape(OrvBase* shape) {
  if (!shape) return 0;
  m_cjShapes.push_back(shape);
  shape->SetOwnerProject(this);
  SetModified(1);
  return GetCJShapeCount();
}

void OrvMgr::DeleteCJShapes() {
  for (OrvBase* shape : m_cjShapes) delete shape;
  m_cjShapes.clear();
}

OrvSketchCodec OrvSetSketchCodec(const OrvSketchCodec& codec) { return OrvExchangeCodec(g_sketchCodec, codec); }

const OrvSketchCodec& OrvGetSketchCodec() { return g_sketchCodec; }

int OrvMgr::GetZQShapeCount() const { return static_cast<int>(m_zqShapes.size()); }

// The key is a list index when byIndex is set, otherwise an object id; -1 means not found. The
// search runs from the end, and the test before the decrement suits the unsigned counter: three
// sketches are tried as 2, 1, 0, and an empty list is never entered.
int OrvMgr::FindZQShapeIndex(uint32_t key, int byIndex) const {
  if (byIndex) return key < m_zqShapes.size() ? static_cast<int>(key) : -1;
  for (size_t i = m_zqShapes.size(); i-- > 0;)
    if (static_cast<uint32_t>(m_zqShapes[i]->GetObjectId()) == key) return static_cast<int>(i);
  return -1;
}

OrvBase* OrvMgr::GetZQShape(uint32_t key, int byIndex) const {
  const int index = FindZQShapeIndex(key, byIndex);
  return index < 0 ? nullptr : m_zqShapes[static_cast<size_t>(index)];
}

// Answers the sketch's object id, or 0 when the sketch is null or its id is already listed. After
// a 0 the list is unchanged and the caller still owns the sketch.
uint32_t OrvMgr::AddZQShape(OrvBase* shape) {
  if (!shape) return 0;
  const uint32_t id = static_cast<uint32_t>(shape->GetObjectId());
  if (FindZQShapeIndex(id, 0) >= 0) return 0;
  m_zqShapes.push_back(shape);
  shape->SetOwnerProject(this);
  SetModified(1);
  return id;
}

// Without deleteShape the sketch passes to the caller with its owner project cleared.
int OrvMgr::RemoveZQShape(uint32_t key, int byIndex, int deleteShape) {
  const int index = FindZQShapeIndex(key, byIndex);
  if (index < 0) return 0;
  OrvBase* shape = m_zqShapes[static_cast<size_t>(index)];
  m_zqShapes.erase(m_zqShapes.begin() + index);
  if (deleteShape)
    delete shape;
  else
    shape->SetOwnerProject(nullptr);
  SetModified(1);
  return 1;
}

void OrvMgr::DeleteZQShapes() {
  for (OrvBase* shape : m_zqShapes) delete shape;
  m_zqShapes.clear();
}
