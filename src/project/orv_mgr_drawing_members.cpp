// The project's quick-shape and drawing-element objects: made by the
// installed codecs, replaced by what a project file holds, and the section
// images they were read from.
#include "project/orv_mgr.h"
#include "project/orv_sketch_codec.h"
#include "project/project_file_layout.h"

namespace {
OrvSketchCodec g_quickShapeCodec;
OrvSketchCodec g_drawingElementCodec;
}  // namespace

OrvSketchCodec OrvSetQuickShapeCodec(const OrvSketchCodec& codec) { return OrvExchangeCodec(g_quickShapeCodec, codec); }
const OrvSketchCodec& OrvGetQuickShapeCodec() { return g_quickShapeCodec; }

OrvSketchCodec OrvSetDrawingElementCodec(const OrvSketchCodec& codec) { return OrvExchangeCodec(g_drawingElementCodec, codec); }
const OrvSketchCodec& OrvGetDrawingElementCodec() { return g_drawingElementCodec; }

void OrvMgr::MakeDrawingMembers() {
  if (g_quickShapeCodec.make) SetDrawingMember(kOrvSectionQShape, g_quickShapeCodec.make(), {});
  if (g_drawingElementCodec.make) SetDrawingMember(kOrvSectionEShape, g_drawingElementCodec.make(), {});
}

void OrvMgr::DeleteDrawingMembers() {
  delete m_qShape;
  m_qShape = nullptr;
  delete m_eShape;
  m_eShape = nullptr;
  m_qShapeImage.clear();
  m_eShapeImage.clear();
}

void OrvMgr::SetDrawingMember(int section, OrvBase* object, std::vector<uint8_t> stored) {
  OrvBase*& slot = section == kOrvSectionQShape ? m_qShape : m_eShape;
  if (slot != object) delete slot;
  slot = object;
  SetDrawingMemberImage(section, std::move(stored));
  if (!object) return;
  object->SetOwnerProject(this);
  object->ClearModified();
}

const std::vector<uint8_t>& OrvMgr::GetDrawingMemberImage(int section) const {
  return section == kOrvSectionQShape ? m_qShapeImage : m_eShapeImage;
}

void OrvMgr::SetDrawingMemberImage(int section, std::vector<uint8_t> stored) {
  (section == kOrvSectionQShape ? m_qShapeImage : m_eShapeImage) = std::move(stored);
}
