// OrvHMeshMgr: the elevation layer of a project, an ordered set of meshes
// and tiled meshes shown as one raster layer, with up to 256 colour ramps
// and 3-D parameter sets by slot, the display settings the renderer hands to
// its raster drawing, and a local metric frame (metres east and north of the
// extent's south-west corner for a degree system, the identity otherwise).
//
// It answers the height under a point (the last mesh in drawing order wins
// where meshes overlap), merges its meshes over a view for drawing, renders
// an image of any view, and is stored in block form (object kind 5; the
// current form written, two older forms read) and as the XML element
// <OrvHMeshProject>.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_scale_disp_control.h"
#include "crs/coord_info.h"
#include "graphics/packed_dib.h"

class H3DParams;
class HColorMap;
class OrvHMesh;
class OrvHMeshBuffer;
class OrvHWMesh;
class QyXmlWrite;

// The manager registered under an object id, null when none is.
class OrvHMeshMgr;
OrvHMeshMgr* OrvFindHMeshMgrById(int id);

class OrvHMeshMgr : public OrvBase, public CoordInfo {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  static constexpr int32_t kObjectKind = 5;
  static constexpr int kSlots = 256;

  OrvHMeshMgr();
  ~OrvHMeshMgr() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  // ---- Membership ----
  int GetCount() const { return static_cast<int>(m_meshes.size()); }
  OrvHMesh* GetMesh(int index) const;
  // Takes the mesh over; AddMeshChecked only when the manager is empty or
  // the mesh's coordinate type is mesh 0's (a refused mesh stays the
  // caller's).
  int AddMesh(OrvHMesh* mesh);
  int AddMeshChecked(OrvHMesh* mesh);
  int GetTiledCount() const { return static_cast<int>(m_tiled.size()); }
  OrvHWMesh* GetTiledMesh(int index) const;
  // Takes the tiled mesh over.
  int AddTiledMesh(OrvHWMesh* tiled);
  OrvHMesh* GetCurrentMesh() const { return m_current; }
  OrvHMesh* GetWorkingMesh() const;
  void DiscardCurrentMesh(int keep);
  int HasData() const { return !m_meshes.empty() || !m_tiled.empty(); }
  size_t GetCapacity() const { return m_capacity; }
  // 1 when the manager registered under this manager's id is this manager.
  int IsRegistered() const;

  // ---- Ramps and parameters ----
  void SetColorMap(int slot, HColorMap* ramp);
  HColorMap* GetColorMap(int slot) const;
  void SetH3DParams(int slot, H3DParams* params);
  H3DParams* GetH3DParams(int slot) const;

  // ---- Display settings ----
  int IsVisible() const { return Visible; }
  int GetBlendLevel() const { return BlendLevel; }
  int GetBlendMode() const { return BlendMode; }
  int GetKeyColorFlag() const { return KeyColorFlag; }
  uint32_t GetKeyColor() const { return KeyColor; }
  const ScaleDispControl& GetScaleDispControl() const { return m_scale; }
  void SetVisible(int visible);
  void SetBlendLevel(int level);
  void SetBlendMode(int mode);
  void SetKeyColorFlag(int flag);
  void SetKeyColor(uint32_t colour);
  void SetScaleDispControl(const ScaleDispControl& control);

  // ---- Geometry ----
  int GetExtent(QyDRect* out) const;
  int ToLocalMetric(const _FPOINT& in, _FPOINT* out) const;
  int ToLocalMetricRect(const QyDRect& in, QyDRect* out) const;
  int GetExtentLocal(QyDRect* out) const;
  double MaxCellSize(double* cellHeight) const;
  void Rebuild(int flags);
  // Spreads the entries of ramp 0 linearly so that its first entry lies at
  // the lowest and its last at the highest height of the meshes (their
  // Min and Max as the last Rebuild left them); nothing without a mesh.
  void FitColorMapToHeights();
  void SortForDrawing();

  // ---- Height ----
  // The mesh (or tiled mesh, as an OrvBase-less pointer) that answered.
  const void* HeightAt(const _FPOINT& point, double* height, int mode, int64_t* cell) const;

  // ---- Merged meshes and cell blocks ----
  int AlignRectToCells(QyDRect* rect, int* columns, int* rows) const;
  OrvHMeshBuffer* ExtractCells(const QyDRect& rect) const;
  OrvHMesh* MergeMeshes(const QyDRect& rect, int* width, int* height);

  // ---- Drawing ----
  // A new 24-bit bitmap of the part of the view the layer covers (the
  // rectangle comes back as the one the image covers, scale as pixels per
  // cell); null when nothing is drawn. The caller frees it (QyDibFree).
  PackedDib* RenderToImage(QyDRect* rect, double* scale);
  int RenderInto(PackedDib* bitmap, const QyDRect& rect);

  // ---- Stored forms ----
  int SaveBinaryImpl(CFile* file, int* error, QyProgress* progress, int raw);
  int SaveBinary(CFile* file, int* error, QyProgress* progress) override;
  int LoadBinary(CFile* file, int* error, QyProgress* progress) override;
  int LoadBinaryV6(CFile* file, int* error, QyProgress* progress);
  int LoadLegacy(CFile* file, int* error, QyProgress* progress);
  // One mesh record of the older block form (280-byte header, title, cells
  // and attribute table by their entries from the record's first byte) or
  // of the legacy form (336-byte header with its title, the cells behind
  // it), read at the file's position; null when it does not read.
  static OrvHMesh* ReadMeshV6(CFile* file);
  static OrvHMesh* ReadLegacyMesh(CFile* file);
  // The XML element: title, system and meshes (hmesh_xml.cpp).
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlReadEnd(OrvBaseParser* parser) override;

  // Display settings and the frame, named as stored.
  int32_t Visible = 1;
  int32_t CompressMeshes = 1;
  int32_t BlendLevel = 220;
  int32_t BlendMode = 2;
  int32_t KeyColorFlag = 1;
  uint32_t KeyColor = 0xFFFFFF;
  double LocalScaleX = 0, LocalScaleY = 0;
  double LocalOffsetX = 0, LocalOffsetY = 0;

 private:
  void MarkDisplayChanged();
  int LoadOlderForm(CFile* file, int64_t base, int* error, QyProgress* progress,
                    int (OrvHMeshMgr::*older)(CFile*, int*, QyProgress*));
  int ReadSlotRecords(CFile* file, int64_t at, int count, bool ramps, bool older, uint64_t length);

  std::vector<OrvHMesh*> m_meshes;
  size_t m_capacity = 0;
  OrvHMesh* m_current = nullptr;
  std::vector<OrvHWMesh*> m_tiled;
  std::array<HColorMap*, kSlots> m_ramps{};
  std::array<H3DParams*, kSlots> m_params{};
  ScaleDispControl m_scale{};
  int m_registeredId = 0;
};
