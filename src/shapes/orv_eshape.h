// OrvEShape: the free-drawing elements of a project, sorted into named
// layers (EShapeLayer) that carry default styles, a reference scale and a
// visibility flag. Every project owns one. The stored form is the object's
// XML text (orv_eshape_xml.cpp).
//
// The element list is indexed from 1; a slot may be empty (a hole left by a
// removal) and indexes of the other elements never shift on removal. An
// element of Type 0 counts as absent for every walk of the list.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "shapes/eshape_elements.h"

class RenderParams;

class EShapeLayer {
 public:
  EShapeLayer();
  void WriteXml(OrvXmlWrite* writer, int level) const;
  // Always succeeds.
  int ReadXml(const COXParserElement* node);
  int IsVisible() const { return status & 1; }

  _EShapeLinePack line;
  _EShapeFillPack fill;
  _EShapeTextPack text;
  _EShapePointPack point;
  uint32_t id = 0;
  std::u16string title;
  double refscale = 1000.0;
  int32_t status = 1;  // bit 0 shown
  std::vector<_EShapePair> keys;
};

class OrvEShape : public OrvBase, public CoordInfo {
 public:
  static const OrvRuntimeClass kRuntimeClass;

  // Plane rectangular metres on JGD2000, title "EShape-%d", the layer
  // "default" with id 0, unmodified.
  OrvEShape();
  ~OrvEShape() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  int GetElementCount() const { return m_count; }
  // Element n when 1 <= n <= count, the slot is filled and its Type is not 0.
  OrvEShapeElm* GetElement(int n) const;
  // The address of slot n when 1 <= n < capacity, else null.
  std::unique_ptr<OrvEShapeElm>* GetElementSlot(int n);
  int GetCapacity() const { return static_cast<int>(m_slots.size()); }
  // Stores the element at count + 1 (its cache computed) and answers that
  // index; does not mark the object modified.
  int AddElement(std::unique_ptr<OrvEShapeElm> element);
  // Empties slot n (1..count), freeing the element when destroy is set or
  // handing it back through *taken; marks the object modified.
  int RemoveElement(int n, int destroy, std::unique_ptr<OrvEShapeElm>* taken = nullptr);
  // Moves element `from` to `to` (0 first, below 0 or past the end last),
  // rewriting group members and Par values; 1 when something moved. With
  // record set, a move of an object held by a project goes into the
  // project's undo history, whose undo moves the element back.
  int MoveElement(int from, int to, int record = 1);
  int FindElementByUid(uint64_t uid) const;
  int GetElementBounds(int n, QyDRect* rect) const;

  int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
  EShapeLayer* GetLayer(int i) const;
  EShapeLayer* FindLayerById(uint32_t id) const;
  // The element's layer, or the first layer when its id names none.
  EShapeLayer* LayerOf(const OrvEShapeElm& element) const;
  EShapeLayer* AddLayer(std::unique_ptr<EShapeLayer> layer);
  EShapeLayer* CreateLayer(uint32_t id, const char16_t* title);
  // The layer of the read layer's title (a new one with the next id when
  // none) receives its packs, refscale, status and keys.
  EShapeLayer* MergeLayer(const EShapeLayer& read);

  // The rendering parameters titled like this object, else "EShape", in
  // the owner project and then the active project.
  RenderParams* FindRenderParams() const;

  static OrvEShape* FindById(int id);

  void SetOwnerProject(OrvBase* project) override;
  void SetModified(int modified) override;
  // Converts coordinates to the project's current layer's system when its
  // kind differs, takes its coordinate block, recomputes caches and binds
  // groups.
  void OnAttachProject(OrvBase* project);

  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  // 0 when the file did not take the whole text or the progress cancelled.
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  void OnXmlChildElement(COXParserElement*, OrvBaseParser*) override {}
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildBegin(COXParserElement*, OrvBaseParser*) override {}
  void OnXmlReadEnd(OrvBaseParser* parser) override;
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  // The same with a progress object: 0 after a cancellation.
  int WriteXmlWithProgress(OrvXmlWrite* writer, int level, QyProgress* progress);

 private:
  bool MakeRoom(int wanted);

  std::vector<std::unique_ptr<OrvEShapeElm>> m_slots;  // slot 0 unused
  int m_count = 0;
  std::vector<std::unique_ptr<EShapeLayer>> m_layers;
};

inline OrvEShape* OrvFindEShapeById(int id) { return OrvEShape::FindById(id); }
// The undo history's mover: element `from` of the object with the id moved
// to `to` without being recorded again; 1 when it moved. Start-up installs it.
int OrvEShapeMoveForUndo(int objectId, int from, int to);
