// OrvDispMode: a named set of drawing settings of a project's map view: the
// 520-byte switch block (which decorations and which parts of each object
// kind are drawn, two grids), the draw order of the renderer's stages, and
// the per-layer display records. The per-layer records are kept as the bytes
// of their stored form and written back unchanged.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_base.h"

class LayerDispMode;
class OrvLayer;

// The layers of a project as taking and applying a display mode sees them;
// the project implements it over its layer folders.
class OrvDispModeProject {
 public:
  virtual ~OrvDispModeProject() = default;
  // The layers of every layer folder, in depth-first order.
  virtual int GetLayerCount() = 0;
  virtual OrvLayer* GetLayerAt(int index) = 0;
  virtual OrvLayer* GetLayerById(int id) = 0;
  // By folder path first, then by title at any depth; null when none.
  virtual OrvLayer* FindLayer(const std::u16string& name) = 0;
  // The folder path joined with the title; empty outside the tree.
  virtual std::u16string GetLayerFullName(OrvLayer* layer) = 0;
  // With a flat layer tree (no subfolders of the root), the ordered layer
  // list is rebuilt.
  virtual void RebuildFlatLayerList() = 0;
};

// The switch block, stored byte for byte; kDm* name the offsets of its fields.
struct OrvDispModeSwitches {
  static constexpr int kSize = 520;
  uint8_t bytes[kSize];
  OrvDispModeSwitches();  // the defaults of a new display mode
  uint8_t Get(int offset) const { return bytes[offset]; }
  void Set(int offset, uint8_t value) { bytes[offset] = value; }
};

enum OrvDispModeSwitch : int {
  kDmSize = 0,
  kDmLayoutVersion = 4,
  kDmGrid = 16,
  kDmGridCross = 17,
  kDmBkColor = 18,
  kDmIndirectDraw = 19,
  kDmWai = 20,
  kDmWaLine = 21,
  kDmBkPicture = 22,
  kDmChukiAlign = 23,
  kDmGridCoord = 24,
  kDmGridAuto = 25,
  kDmWebTileMode = 26,
  kDmSemiCoordConv = 27,
  kDmHideBpos = 29,
  kDmUnion = 30,
  kDmNodePointOptions = 31,
  kDmInScreenText = 32,
  kDmQuickShape = 33,
  kDmBackProject = 34,
  kDmScaleBar2 = 35,
  kDmGridType = 36,
  kDmGridDrawnType = 37,
  kDmMeshDraw = 38,
  kDmTinDraw = 39,
  kDmForeground = 96,   // 84-byte object-kind flags of the current layer
  kDmBackground = 180,  // the same for every other layer
  kDmKindFlagsSize = 84,
  kDmDrawLayerMode = 264,
  kDmD2Scale = 265,
  kDmSketchDisp = 270,
  kDmSecondGrid = 272,  // 64-byte grid record; its byte 0 is the shown switch
  kDmGridSpace = 48,     // the first grid's spacing x, y, z
  kDmGridPoint2 = 72,    // the first grid's second point x, y, z
  kDmGridOptions = 266,  // the first grid's four option bytes
};
inline constexpr int kGridRecordSize = 64;

// Values of the web-tile switch that the map commands set.
inline constexpr uint8_t kWebTileOff = 0;
inline constexpr uint8_t kWebTileCatalogue = 20;
inline constexpr uint8_t kWebTileList = 30;

class OrvDispMode : public OrvBase {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  // One element of the draw order: skip flag, spare byte, stage code.
  struct DrawStep {
    uint8_t skip = 0;
    uint8_t spare = 0;
    uint16_t code = 0;
  };

  OrvDispMode();
  ~OrvDispMode() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  OrvDispModeSwitches& GetSwitches() { return m_switches; }
  const OrvDispModeSwitches& GetSwitches() const { return m_switches; }
  std::vector<DrawStep>& GetDrawOrder() { return m_drawOrder; }
  const std::vector<DrawStep>& GetDrawOrder() const { return m_drawOrder; }
  int GetLayerRecordCount() const { return static_cast<int>(m_layerRecords.size()); }

  // The block form: a block-file head of kind 13, the 272-byte display-mode
  // record, the title, the switch block, the per-layer records and the draw
  // order. LoadBinary also reads the earlier forms (the previous block
  // generation, the legacy 496-byte-head file and the oldest 528-byte
  // record; orv_disp_mode_older.cpp): a fall-back sets 102 first and 0 when
  // that form reads. A read clears the modified flag.
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  // Makes this display mode equal to the source through its block form.
  int CopyFrom(OrvDispMode* source);

  // The 64-byte grid record of grid 1 (the second grid, kept whole) or of
  // any other number (the first grid, gathered from the switch block with
  // its reserved bytes 0), and the reverse. Both answer 1.
  int GetGridSettings(int grid, uint8_t* record) const;
  int SetGridSettings(int grid, const uint8_t* record);

  // The per-layer record at the index taken apart into `out`; 0 outside the
  // array or when its stored form does not read.
  int GetLayerDispMode(int index, LayerDispMode* out) const;
  // Appends a per-layer record in its stored form.
  void AppendLayerDispMode(const LayerDispMode& record);
  // Drops every per-layer record.
  void ClearLayerDispModes() { m_layerRecords.clear(); }
  // The index of the per-layer record for a layer name: the exact title,
  // the title without its first character, then the last path component;
  // -1 for none (orv_disp_mode_layers.cpp).
  int FindLayerDispMode(const std::u16string& name) const;
  // One record per layer of the project (default records for hidden layers
  // with shownOnly), and the records put back onto the layers they name.
  void TakeLayersFrom(OrvDispModeProject* project, int shownOnly);
  // Answers how many layers took their record.
  int ApplyToLayers(OrvDispModeProject* project, int rebuild);

  // The <OrvDispMode> element: title, switches, the Foreground and
  // Background kind flags, the per-layer records and the draw order.
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  // Takes each completed element of its form; 1 for the ones it consumed.
  // Absent elements and attributes leave their values as they were.
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  // Clears the modified flag.
  void OnXmlReadEnd(OrvBaseParser* parser) override;
  // Nothing on a read-only object; otherwise the base's, and a real change
  // of the flag is reported to the change hook (kind 13, this id, the owner
  // project's id, code 1).
  void SetModified(int modified) override;

 private:
  // The current form after its head (previous: the previous block
  // generation, whose texts and per-layer records are of that generation).
  int LoadBlockBody(CFile* file, int64_t start, bool previous, int* code);
  // The legacy forms; 1 when read.
  int LoadLegacyForm(CFile* file, int64_t start);
  int LoadOldestForm(CFile* file, int64_t start);
  OrvDispModeSwitches m_switches;
  std::vector<DrawStep> m_drawOrder;
  std::vector<std::vector<uint8_t>> m_layerRecords;
};
