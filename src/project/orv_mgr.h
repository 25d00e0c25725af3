// OrvMgr: the project document. One project holds, from construction to
// destruction, the layers, attribute tables, rendering-parameter sets and
// background projects of one open map document, each kind in a tree of titled
// folders (OrvFolder<T>), together with the project-wide members (system
// palette, current layer, measurement settings) and every member whose class
// this program does not model yet, which it carries as stored images
// (OrvCarriedMember) and writes back unchanged. It deletes what it holds,
// except its attribute tables when it was made with table ownership off (the
// default, as for a new project): then whoever handed the tables in deletes
// them. The project readers make projects with table ownership on.
//
// The project registry (object id to project) is guarded by one lock held for
// each registration, removal, re-keying, lookup and listing. Everything else
// runs on the user-interface thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_scale_disp_control.h"
#include "core/orv_sys_env.h"
#include "foundation/qy_array.h"
#include "layers/orv_layer_texts.h"
#include "layers/orv_undo_recorder.h"

template <class T>
class OrvFolder;
struct OrvFileImage;
class OrvLayer;
class OrvDb;
class RenderParams;
class OrvCarriedMember;
class OrvTin;
class TinColormap;
class OrvScreenOverlay;
class OrvDispMode;
class OrvWebTileMember;
class OrvMapServiceMember;
class OrvWClp;
class Orv3DBookMarkList;
class OrvBookMarkList;
class OrvPicture;
class OrvPrintInfoMember;
class OrvWai;
class OrvWaLine;
class OrvImage;
class OrvHMeshMgr;
class OrvUndoBuffer;
class NetConnectParams;
class GLLinkBase;
class QyFile;
class QyProgress;
struct OrvProjectHeader;
struct _FPOINT;
struct QyRotRect;
struct CoordBlock;

// The length, area and height read-out settings of the project's system
// environment, with the environment's defaults.
struct OrvMeasureSettings {
  int32_t LengthDecimal = 2;
  int32_t LengthRound = 0;
  double LengthUnit = 1.0;
  std::u16string LengthUnitText = u"(m)";
  int32_t AreaDecimal = 2;
  int32_t AreaRound = 0;
  double AreaUnit = 1.0;
  std::u16string AreaUnitText = u"(m2)";
  int32_t HeightDecimal = 3;
  int32_t HeightRound = 0;
  double HeightUnit = 1.0;
  std::u16string HeightUnitText = u"(m)";
};

// The value text of the measurement operations: the value times the unit
// factor, rounded to n decimals by the rounding mode, with thousands
// separators when flags bit 1 is set, and the unit text appended when flags
// bit 0 is set.
std::u16string OrvFormatMeasureValue(double value, int decimals, int roundMode, double unitFactor,
                                     unsigned flags, const std::u16string& unitText);
// The texts of the measurement operations for given settings (the project's
// operations pass its own).
std::u16string OrvFormatLengthText(const OrvMeasureSettings& settings, double value, unsigned flags);
std::u16string OrvFormatAreaText(const OrvMeasureSettings& settings, double value, unsigned flags);
std::u16string OrvFormatHeightText(const OrvMeasureSettings& settings, double value, unsigned flags);
// point (x, y); coordType 2 degrees, 3 paper millimetres, 1 plane
// rectangular (northing first), others x first.
std::u16string OrvFormatCoordinateText(const OrvMeasureSettings& settings, const _FPOINT& point,
                                       int coordType, int decimals, int withUnits, int grouped);

class OrvMgr : public OrvBase, public OrvLayerTextFormatter, public OrvUndoRecorder, public OrvUndoPictureHost {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  // The run-time class's factory: a project with table ownership off.
  static OrvBase* CreateObject();

  // tableOwnership: the flag word of the table folder (1: the folder owns
  // and deletes its tables; 0, the default: the tables stay the caller's).
  explicit OrvMgr(int tableOwnership = 0);
  ~OrvMgr() override;

  // ---- Registry and identity ----
  static int IsRegistered(const OrvMgr* project);
  int IsRegistered() const { return IsRegistered(this); }
  static int IsActiveProject(const OrvMgr* project);
  // Moves the project to another id in the registry. An id that another
  // project holds is refused: the project keeps its id and its entry.
  void SetObjectId(int id) override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  // ---- Project-wide state ----
  int SetTitle(const char16_t* title) override;
  int IsModified() const override;
  void SetModified(int modified) override;
  void ClearModified() override;
  // IsModified and ClearModified for what the project file holds itself: a
  // layer kept in a file of its own answers for that file, and keeps its mark.
  int IsModifiedApartFromLayerFiles() const;
  void ClearModifiedApartFromLayerFiles();
  uint32_t GetChangeCount() const override;
  OrvBase* SetAccessFlagA(int userLevel, int allow) override;
  OrvBase* SetAccessFlagB(int userLevel, int allow) override;
  void SetAccessFlags(int userLevel, int flags) override;
  int LoadDeferred(int unused, QyProgress* progress) override;
  // Mode 0 answers 1; mode 1 answers 1 without layers, else rebuilds the
  // layer id list and answers 0. An unregistered project or a nested call
  // answers 0.
  int RefreshObjects(int mode);

  // ---- Layers ----
  int GetLayerCount() const;
  OrvLayer* GetLayerAt(int index);
  OrvLayer* GetLayer(uint32_t key, int byIndex);
  OrvLayer* GetLayerById(uint32_t id) const;
  OrvLayer* FindLayer(const char16_t* text) const;
  OrvLayer* FindLayerInFolders(const char16_t* title) const;
  int IndexOfLayer(uint32_t id) const;
  int GetCurrentLayerIndex();
  OrvLayer* GetCurrentLayer();
  uint32_t ValidateCurrentLayer();
  int SetCurrentLayer(uint32_t key, int byIndex);
  int IsCurrentLayer(uint32_t key, int byIndex);
  uint32_t AddLayer(OrvLayer* layer);
  int RemoveLayer(uint32_t key, int byIndex, int deleteLayer);
  int ReplaceLayer(uint32_t oldId, OrvLayer* layer);
  void RebuildLayerList();
  int GetLayerIdList(QyArray<unsigned int>& ids);
  OrvFolder<OrvLayer>* GetLayerFolder() const { return m_layerFolder; }
  // The extent of the current layer and the shown layers, in the current
  // layer's system, angle 0; 0 without a current layer.
  int GetFitExtent(QyRotRect* out);
  // The coordinate block that takes in the current layer and every shown
  // layer of a fitting coordinate type (plane and paper together, degrees
  // alone); 1 when a layer counted.
  int GetFitExtentOf(CoordBlock* out);
  uint32_t GetCurrentLayerId() const { return m_currentLayerId; }

  // ---- Attribute tables ----
  int GetDbCount() const;
  OrvDb* GetDbAt(int index) const;
  OrvDb* GetDbItem(uint32_t key, int byIndex) const;
  OrvDb* GetDbById(uint32_t id) const;
  OrvDb* FindDb(const char16_t* text) const;
  OrvDb* FindDbInFolders(const char16_t* title) const;
  uint32_t AddDb(OrvDb* table);
  int RemoveDb(uint32_t key, int byIndex);
  OrvFolder<OrvDb>* GetDbFolder() const { return m_dbFolder; }
  OrvFolder<OrvDb>* GetShadowDbFolder() const { return m_shadowDbFolder; }

  // ---- Rendering parameters and the system palette ----
  int GetRenderParamsCount() const;
  RenderParams* GetRenderParamsAt(int index);
  RenderParams* GetRenderParams(uint32_t key, int byIndex);
  RenderParams* FindRenderParams(const char16_t* text) const;
  RenderParams* FindRenderParamsInFolders(const char16_t* title) const;
  int AddRenderParams(RenderParams* params);
  int RemoveRenderParams(uint32_t key, int byIndex, int deleteParams);
  RenderParams* GetSystemPalette();
  RenderParams* GetSystemPaletteCached();
  void SetSystemPalette(RenderParams* palette);
  OrvFolder<RenderParams>* GetRenderParamsFolder() const { return m_renderFolder; }
  // The palette-window parameter sets; the project owns them.
  std::vector<RenderParams*>& PaletteWindowParams() { return m_paletteWindowParams; }

  // ---- Pictures ----
  // Counted and indexed over every picture folder, in tree order.
  int GetPictureCount() const;
  OrvPicture* GetPicture(int index) const;
  OrvPicture* GetPictureById(uint32_t id) const;
  // The first picture of the title in the picture folder tree, or null.
  OrvPicture* FindPictureByName(const char16_t* title) const;
  // Puts the picture into the root picture folder; the project owns it.
  uint32_t AddPicture(OrvPicture* picture);
  // Takes the picture out of its folder, deleting it when asked.
  int RemovePicture(uint32_t id, int deletePicture);
  OrvFolder<OrvPicture>* GetPictureFolder() const { return m_pictureFolder; }
  // Makes the picture's content available (1 when it is at hand). Pictures
  // loaded on demand are kept in the picture cache, least recently used
  // first: before one is added, the oldest are released while the costs of
  // the listed pictures (OrvPictureCacheCost) exceed 64 x the cache count (at
  // most 1024), and once more while the list holds the cache count.
  int TouchPictureCache(OrvPicture* picture);
  // The picture-cache count: the environment's count when above 1, else 2.
  int GetPictureCacheCount() const;

  // ---- Undo and redo (orv_mgr_undo.cpp) ----
  // Two histories (OrvUndoBuffer), undo and redo, made and destroyed with the
  // project. A step holds the records made after it began: layer records,
  // attribute values and pictures as they were before a change, and markers
  // of what was added. Undoing restores a step's records newest first and
  // leaves a step of counter-records in the other history. Recording
  // operations add to the newest step and answer 1 when stored.
  // 1 when a step began, 0 while recording is off; empties the redo history.
  int BeginUndoStep(const char16_t* title);
  int UndoSaveNode(int layerId, int node) override;
  int UndoSaveArc(int layerId, int arc) override;
  int UndoSavePolygon(int layerId, int polygon) override;
  int UndoSavePoint(int layerId, int point) override;
  int UndoSaveElement(int layerId, int memberKind, int record) override;
  // The values of one record of the layer's table of the kind; every field
  // when fields is null.
  int UndoSaveValues(int layerId, int kind, int record, const std::vector<int>* fields);
  int UndoSaveAttributes(int layerId, int kind, int record, const std::vector<int>* fields) override {
    return UndoSaveValues(layerId, kind, record, fields);
  }
  int UndoMarkNodeAdded(int layerId, int node) override;
  int UndoMarkArcAdded(int layerId, int arc) override;
  int UndoMarkElementAdded(int layerId, int memberKind, int record);
  int UndoMarkUnionAdded(int layerId, int memberKind, int record) override {
    return UndoMarkElementAdded(layerId, memberKind, record);
  }
  // Records the picture held under the id as it is now (as added when there
  // is none); 1 when recorded.
  int UndoSavePicture(uint32_t pictureId);
  // The element of the drawing-element object with the id moved from one
  // index to another (undo kind 22); undoing moves it back.
  int UndoSaveEShapeMove(int objectId, int from, int to);
  // Records that the picture with the id was added, whether or not it exists.
  int UndoMarkPicture(uint32_t pictureId);
  // The number of records restored (0 when there was nothing to apply).
  int Undo();
  int Redo();
  // As Undo, but nothing goes to the redo history.
  int UndoDiscard();
  // 1 when there is a step, its title copied when asked.
  int GetUndoTitle(std::u16string* title) const;
  int GetRedoTitle(std::u16string* title) const;
  // Answers the previous state; a change empties both histories.
  int SetUndoEnabled(int enabled) override;
  // Empties both histories and keeps the recording state.
  void ClearUndo() override;
  OrvUndoBuffer* GetUndoBuffer() const { return m_undoBuffer; }
  OrvUndoBuffer* GetRedoBuffer() const { return m_redoBuffer; }
  // The picture host of the histories.
  OrvBase* FindUndoPicture(int pictureId) const override;
  OrvBase* FindAnyUndoPicture(int pictureId) const override;
  OrvBase* NewUndoPicture() const override;
  int RestorePicture(int pictureId, OrvBase* picture) override;
  int DropUndoPicture(int pictureId) override;

  // ---- Display modes (orv_mgr_disp_modes.cpp) ----
  // The saved display modes, in the display-mode folder tree; index or key
  // -1 stands for the current display mode.
  int GetDisplayModeCount() const;
  OrvDispMode* GetDisplayModeAt(int index) const;
  OrvDispMode* GetDisplayModeItem(int32_t key, int byIndex) const;
  OrvDispMode* FindDisplayMode(const char16_t* title) const;
  // Adds to the root folder (the project takes the mode), after taking the
  // project's layer settings into it when takeLayers is set; 0 for null.
  int AddDisplayMode(OrvDispMode* mode, int takeLayers);
  int RemoveDisplayMode(int32_t key, int byIndex, int deleteMode);
  // Removes every saved mode, deleting them when asked; answers 0.
  int ClearDispModes(int deleteModes);
  // Copies the saved mode of the title into the current one; 1 applied.
  int ApplyDisplayModeByName(const char16_t* title);
  // Copies the mode into the current one through its stored form.
  void SetDisplayMode(OrvDispMode* mode);
  OrvFolder<OrvDispMode>* GetDispModeFolder() const { return m_dispModeFolder; }

  // ---- TINs (orv_mgr_tins.cpp) ----
  // Counted and indexed over every TIN folder, in tree order; the first TIN
  // is the one the height read-outs ask.
  int GetTinCount() const;
  OrvTin* GetTin(int index) const;
  OrvTin* GetFirstTin() const { return GetTin(0); }
  // Puts the TIN into the root TIN folder; the project owns it.
  int AddTin(OrvTin* tin);
  // Puts the TIN in place of the first TIN (deleting that one), or adds it
  // when there is none.
  void SetTin(OrvTin* tin);
  OrvFolder<OrvTin>* GetTinFolder() const { return m_tinFolder; }
  // The TIN colour map, or null until one is read or set; the project owns it.
  TinColormap* GetTinColormap() const { return m_tinColormap; }
  void SetTinColormap(TinColormap* colormap);
  // The project's three TIN words, stored beside every TIN record.
  int32_t* TinBlock() { return m_tinBlock; }
  // Whether the read image held the TIN folder tree, which is then written
  // back also while the folders hold no TIN.
  bool IsTinTreeStored() const { return m_tinTreeStored; }
  void SetTinTreeStored(bool stored) { m_tinTreeStored = stored; }

  // ---- Point clouds (orv_mgr_clouds.cpp) ----
  // Counted and indexed over every point-cloud folder, in tree order; the
  // folders own the clouds.
  int GetCloudCount() const;
  OrvWClp* GetCloud(int index) const;
  // Puts the cloud into the root point-cloud folder and marks the project
  // modified; 0 for null.
  int AddCloud(OrvWClp* cloud);
  OrvFolder<OrvWClp>* GetCloudFolder() const { return m_cloudFolder; }
  // The project's three point-cloud words, stored beside every point-cloud
  // record.
  int32_t* CloudBlock() { return m_cloudBlock; }
  // Whether the read image held the point-cloud folder tree, which is then
  // written back also while the folders hold no cloud.
  bool IsCloudTreeStored() const { return m_cloudTreeStored; }
  void SetCloudTreeStored(bool stored) { m_cloudTreeStored = stored; }

  // ---- Background projects and the area map ----
  int GetBackgroundProjectCount() const;
  OrvMgr* GetBackgroundProject(int index) const;
  int AddBackgroundProject(OrvMgr* project);
  OrvFolder<OrvMgr>* GetBackgroundFolder() const { return m_backgroundFolder; }
  OrvMgr* GetAreaMap() const { return m_areaMap; }
  void SetAreaMap(OrvMgr* project);

  // ---- Server projects (orv_mgr_net.cpp) ----
  // The connection parameters of a project kept on a server (null for a
  // local project), owned by the project. With create set, the present ones
  // are replaced by new empty parameters.
  NetConnectParams* GetNetConnectParams(int create);
  NetConnectParams* GetNetConnectParams() const { return m_netConnect; }
  // Takes the parameters (deleting the present ones); null makes the
  // project local.
  void SetNetConnectParams(NetConnectParams* params);
  // 1 when the parameters name a server; 1 from IsServerOnly when the
  // server copy is the whole project.
  int IsNetworkProject() const;
  int IsServerOnly() const;
  // 1 when the project or one of its background projects keeps a server
  // password: its files are then written for the user alone (mode 0600).
  int HoldsSecrets() const override;
  // The server's copy of the file (null: the project's own path), rewound
  // and owned by the caller; null for a local project or when nothing came.
  // The fetch runs on a thread of its own while the calling thread keeps
  // the windows answering, shows its progress and hands on the progress
  // object's cancel.
  QyFile* OpenNetworkFile(const std::u16string* path, uint32_t fetchFlags, QyProgress* progress);
  // Why the last fetch from the server failed, in the user's words (empty
  // after a fetch that came), and whether the project's own file, when it
  // was last fetched, came from the cache without the server being asked.
  const std::u16string& GetNetworkFailure() const { return m_netFailure; }
  int IsFromNetworkCache() const { return m_netFromCache; }
  // Copies the server's file into the temporary folder under its own file
  // name (which must be one plain path component), readable by its owner
  // only, and answers its length with the copy's path in tempPath; 0 when
  // the project is local, nothing came or the copy could not be made. The
  // caller deletes the copy.
  uint32_t CopyNetworkFileToTemp(const std::u16string& path, std::u16string* tempPath, uint32_t fetchFlags,
                                 QyProgress* progress);
  // A server-linked file (.orvl): its local headers and parameters, the
  // server's copy of the project, then the sections kept locally over it.
  int ReadLinkedProject(CFile* file, int* code, QyProgress* progress, uint32_t mask);
  // The server-linked form: the parameters, the title and the locally kept
  // sections the mask chooses; 0 without parameters.
  int WriteLinkedProject(CFile* file, int* code, QyProgress* progress, uint32_t mask);
  // One background-project record at the file's position: the project it
  // names (by server, by file or inline) with its view block, display modes
  // and status; null when the record is damaged or three readings are
  // nested.
  OrvMgr* ReadBackgroundProject(CFile* file);
  // A background-project entry of the version-6 layout at the file's
  // position (orv_mgr_background_older.cpp): a new project with this one as
  // owner, or null for a malformed entry or a server that sends nothing. A
  // project file that does not open gives an empty project keeping its path.
  OrvMgr* ReadVersion6BackgroundProject(CFile* file);
  // The same for an entry of the legacy layout, its project read by the
  // legacy reader.
  OrvMgr* ReadLegacyBackgroundProject(CFile* file);
  // Writes the background project's record at the file's position.
  void WriteBackgroundProject(CFile* file, OrvMgr* background);
  // The link record (who made the project's link, and when): null until a
  // project file brings one. Setting deletes the present record unless it
  // is the one given, and does not mark the project modified.
  GLLinkBase* GetGLLink() const { return m_glLink; }
  void SetGLLink(GLLinkBase* link);
  // The 12-byte view block a background project keeps.
  int32_t* ViewBlock() { return m_viewBlock; }

  // ---- Single records ----
  void SetScaleDispControl(const ScaleDispControl& control);
  const ScaleDispControl& GetScaleDispControl() const { return m_scaleDispControl; }
  const ScaleDispControl& GetTinScaleDispControl() const { return m_tinScaleDisp; }
  // The first mesh manager's scale display control, or the project's mesh
  // record when there is no mesh manager.
  const ScaleDispControl& GetMeshScaleDispControl() const;
  // The system environment's aperture size in millimetres.
  double GetApertureSize() const { return m_sysEnv.ApertureSize; }
  std::u16string GetStoredPath(const char16_t* workingPath) const;
  std::vector<std::u16string>& SavePathPairs() { return m_savePathPairs; }
  std::vector<std::u16string>& LoadedPathPairs() { return m_loadedPathPairs; }
  double GetLastScaleDenominator() const { return m_lastScaleDenominator; }
  void SetLastScaleDenominator(double value) { m_lastScaleDenominator = value; }
  double GetLastViewRotation() const { return m_lastViewRotation; }
  void SetLastViewRotation(double degrees) { m_lastViewRotation = degrees; }

  // Members kept in files of their own that did not load when the project
  // was last read (the paths tried), so that the user can be told the
  // project is not whole.
  const std::vector<std::u16string>& GetUnloadedMembers() const { return m_unloadedMembers; }
  void AddUnloadedMember(const std::u16string& path) { m_unloadedMembers.push_back(path); }
  // Members held inside an older project's file (legacy, version 4 and 6
  // layouts) that could not be read and were left out, each as its kind and
  // place ("属性テーブル 2 番目", "背景プロジェクト すべて"): the readers drop
  // them and go on, and the user is told.
  const std::vector<std::u16string>& GetDamagedMembers() const { return m_damagedMembers; }
  void AddDamagedMember(const std::u16string& what) { m_damagedMembers.push_back(what); }
  // Names, as damaged members, the objects each layer's load left out
  // (OrvLayer::GetDamagedObjects): "レイヤー 2 番目（道路）: ポイント 5 個".
  void NameDamagedLayerObjects();

  // ---- Header words ----
  int GetDeferredLayerWord() const { return m_deferredLayerWord; }
  int GetDeferredTableWord() const { return m_deferredTableWord; }
  int GetRelativePathWord() const { return m_relativePathWord; }
  void SetDeferredLayerWord(int value) { m_deferredLayerWord = value; }
  void SetDeferredTableWord(int value) { m_deferredTableWord = value; }
  void SetRelativePathWord(int value) { m_relativePathWord = value; }
  int32_t GetSerialWord() const { return m_serialWord; }
  void SetSerialWord(int32_t value) { m_serialWord = value; }
  const uint8_t* GetMarkBytes() const { return m_markBytes; }
  void SetMarkBytes(const uint8_t bytes[4]);
  int32_t GetMarkWord() const { return m_markWord; }
  void SetMarkWord(int32_t value) { m_markWord = value; }

  // ---- Measurement text ----
  // The read-out settings, as the environment record holds them.
  OrvMeasureSettings MeasureSettings() const;
  std::u16string FormatLength(double value, unsigned flags) const override;
  std::u16string FormatArea(double value, unsigned flags) const override;
  // The coordinate texts' decimals: those of the length read-out.
  int GetCoordinateDecimals() const override { return m_sysEnv.LengthDecimal; }
  std::u16string FormatHeight(double value, unsigned flags) const override;
  std::u16string FormatCoordinate(const _FPOINT& point, int coordType, int decimals, int withUnits,
                                  int grouped) const override;

  // ---- System environment ----
  // The project's environment settings (the credit drawn on the map among
  // them), read from and written to the project file's section 7.
  OrvSysEnv& SysEnv() { return m_sysEnv; }
  const OrvSysEnv& SysEnv() const { return m_sysEnv; }

  // ---- Display mode and web-tile background ----
  // The current display mode: the mode the map is drawn with (always present).
  OrvDispMode* GetDispMode() const { return m_dispMode; }
  // Whether the stored current display mode could not be read and is carried
  // as item 0 of the display-mode section instead of the modelled one.
  bool IsDispModeCarried() const { return m_dispModeCarried; }
  void SetDispModeCarried(bool carried) { m_dispModeCarried = carried; }
  // The web-tile background, made by the installed maker at construction;
  // null when none is installed (the stored one is then carried).
  OrvWebTileMember* GetWebTileBackground() const { return m_webTile; }
  // The second web-tile background: null until a project file brings one
  // or one is set; setting deletes the present one unless it is the one
  // given, and marks the project modified.
  OrvWebTileMember* GetSecondWebTileBackground() const { return m_webTile2; }
  void SetSecondWebTileBackground(OrvWebTileMember* background);
  // The current print setting (null while no print-setting maker is
  // installed) and the folder of named ones.
  OrvPrintInfoMember* GetPrintInfo() const { return m_printInfo; }
  OrvFolder<OrvPrintInfoMember>* GetPrintInfoFolder() const { return m_printInfoFolder; }
  // Copies the setting into the current one and marks the project modified;
  // null or the current setting itself does nothing.
  void SetPrintInfo(const OrvPrintInfoMember* setting);
  // The map bookmarks; the selected one is the project's initial view.
  OrvBookMarkList* GetBookmarkList() const { return m_bookmarks; }
  // The 3-D view bookmarks, carried through the project file as they are.
  Orv3DBookMarkList* Get3DBookmarkList() const { return m_3dBookmarks; }
  // The index-map image and the thumbnail image, owned by the project (null
  // until a project file brings one); setting deletes the present image.
  OrvImage* GetIndexMap() const { return m_indexMap; }
  void SetIndexMap(OrvImage* image);
  OrvImage* GetThumbnail() const { return m_thumbnail; }
  void SetThumbnail(OrvImage* image);
  // The wide-area image set (always present, owned by the project).
  OrvWai* GetWai() const { return m_wai; }
  OrvWaLine* GetWaLine() const { return m_waLine; }

  // ---- Elevation layers (orv_mgr_hmesh.cpp) ----
  // The mesh managers in the mesh folder tree (which owns them), counted
  // and addressed in tree order.
  int GetHMeshMgrCount() const;
  OrvHMeshMgr* GetHMeshMgr(int index) const;
  // Puts the manager into the root mesh folder (the project takes it); 0
  // for null.
  int AddHMeshMgr(OrvHMeshMgr* manager);
  OrvHMeshMgr* GetFirstHMeshMgr() const { return GetHMeshMgr(0); }
  // Puts the manager in place of the first one (deleting that), adds it when
  // there is none, or deletes the first one for null.
  void SetHMeshMgr(OrvHMeshMgr* manager);
  // The first manager, made when there is none.
  OrvHMeshMgr* GetOrMakeHMeshMgr();
  OrvFolder<OrvHMeshMgr>* GetHMeshFolder() const { return m_meshFolder; }
  // Whether the read image held the mesh folder tree, which is then written
  // back also while the folders hold no manager.
  bool IsMeshTreeStored() const { return m_meshTreeStored; }
  void SetMeshTreeStored(bool stored) { m_meshTreeStored = stored; }
  // Exchanges two managers of the root mesh folder's own; 1 swapped, 0
  // refused.
  int SwapHMeshMgrs(int a, int b);

  // ---- Sketch layers ----
  // The sketches in list order, owned by the project (see orv_sketch_codec.h).
  int GetZQShapeCount() const;
  // By index: null unless the index is below the count; by id: the last
  // sketch with that id.
  OrvBase* GetZQShape(uint32_t key, int byIndex) const;
  // Appends the sketch and marks the project modified; its object id, 0 for
  // null or when a sketch with that id is listed.
  uint32_t AddZQShape(OrvBase* shape);
  // Takes the sketch out of the list (deleting it when deleteShape is set);
  // 1 removed, 0 not found.
  int RemoveZQShape(uint32_t key, int byIndex, int deleteShape);

  // ---- Web-map drawing layers ----
  // The drawing layers of section 45 in list order, owned by the project
  // (see orv_sketch_codec.h): by index, null beyond the count; adding marks
  // the project modified and answers the count (0 for null).
  int GetCJShapeCount() const { return static_cast<int>(m_cjShapes.size()); }
  OrvBase* GetCJShape(int index) const;
  int AddCJShape(OrvBase* shape);
  void DeleteCJShapes();

  // ---- Map services ----
  // The WMS sources (section 39) and the WMTS sources (section 43), each a
  // list in stored order owned by the project (see orv_map_service_member.h).
  int GetMapServiceCount(int32_t section) const;
  OrvMapServiceMember* GetMapService(int32_t section, int index) const;
  // Appends the service to the list of its section and marks the project
  // modified; answers the list's count, 0 for null or a service of no list.
  int AddMapService(OrvMapServiceMember* service);
  // The items of the section's services as they would be stored (and the
  // carried items while no maker is installed), still the project's;
  // answers how many.
  int GetMapServiceItems(int32_t section, std::vector<const std::vector<uint8_t>*>* items);
  // 0 for the WMS list, 1 for the WMTS list, -1 for any other section.
  static int MapServiceListIndex(int32_t section);

  // ---- Quick shapes and drawing elements ----
  // The project's one quick-shape object (section 28) and one drawing-element
  // object (section 38), made by the installed codecs when the project is
  // constructed (null without a codec) and replaced when a project file holds
  // them. The section image read with an object is written back unchanged
  // while the object stays unmodified.
  OrvBase* GetQShape() const { return m_qShape; }
  OrvBase* GetEShape() const { return m_eShape; }
  // Takes the object for the section (28 or 38) with the image it was read from.
  void SetDrawingMember(int section, OrvBase* object, std::vector<uint8_t> stored);
  const std::vector<uint8_t>& GetDrawingMemberImage(int section) const;
  void SetDrawingMemberImage(int section, std::vector<uint8_t> stored);

  // ---- Screen overlays ----
  // Copies the project's overlays (owned by the project; a null entry is an
  // empty place) into the list; answers how many were copied.
  int GetScreenOverlays(std::vector<OrvScreenOverlay*>* overlays) const;
  // Replaces the project's list by a copy of the given one; the project owns
  // the overlays listed from then on. Earlier entries are not deleted here
  // (a caller may hand back overlays it took from the list).
  void SetScreenOverlays(const std::vector<OrvScreenOverlay*>& overlays);

  // ---- Carried members ----
  // In section order, items of one section in item order. The project owns them.
  const std::vector<OrvCarriedMember*>& GetCarriedMembers() const { return m_carried; }
  // Appends a carried member (taken by the project); 0 for null.
  int AddCarriedMember(OrvCarriedMember* member);
  // The carried members of one section, in order.
  std::vector<OrvCarriedMember*> GetCarriedSection(int32_t section) const;
  // Deletes the carried members of one section.
  void DropCarriedSection(int32_t section);

  // ---- Files ----
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int OpenFile(const std::u16string& path, int* code, QyProgress* progress) override;
  int SaveFile(const std::u16string& path, int* code, QyProgress* progress) override;
  int SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code,
                     QyProgress* progress) override;
  // The project's file image for a save to path split off its thread
  // (OrvMakeFileImage in the form SaveFileSafely writes there): 1 made, 0
  // failed with the code, -1 when this save cannot be split (an XML form, a
  // zipped path, a file another process holds: SaveFileSafely it is). The
  // project's own lock on the file moves with OrvCompleteSplitSave.
  int MakeSaveImage(const std::u16string& path, OrvFileImage* image, int* code, size_t sizeHint);
  int LoadProjectFile(CFile* file, int* code, QyProgress* progress);
  int ReadProjectSections(CFile* file, int* code, QyProgress* progress, uint32_t mask);
  // The older project layouts (orv_mgr_read_v6.cpp), read, never written.
  // ReadOlderProject takes a file that is not a current project and hands
  // it to ReadProtectedContainer or ReadVersion1056Project, which proves the password of a version-6
  // project (1005 when it does not match) and reads its sections with
  // ReadVersion6Sections (mask as ReadProjectSections), or its server's
  // copy for the server-linked form. A file of an older layout goes on to
  // the legacy readers below. 1, or 0 with the code: 1002 not a project of
  // any layout, 102 a short or wrong project header, 9 cancelled, 1010 no
  // layer read.
  int ReadOlderProject(CFile* file, int* code, QyProgress* progress);
  // The older password-protected container (orv_mgr_protected_container.cpp):
  // the body deciphered (RC4 under the password) or unscrambled into a
  // temporary file, its SHA-1 digest checked, then read as a version-6
  // project. 1001 not a container, 1005 the password is not accepted, 1015
  // the body differs from its digest, 104/105 the temporary file failed.
  int ReadProtectedContainer(CFile* file, int* code, QyProgress* progress);
  int ReadVersion1056Project(CFile* file, int* code, QyProgress* progress);
  int ReadVersion6Sections(CFile* file, int* code, QyProgress* progress, uint32_t mask);
  // The legacy project file (orv_mgr_read_legacy.cpp): a legacy-header file
  // read by ReadLegacySections, or, when its header links it to a server,
  // the server's copy with the display modes, id blob and quick shapes kept
  // locally. ReadLegacySections reads the legacy layout (format 500): 1002
  // not of it, 1004/1005 from the header check (final), 1001 the password
  // proof or a connection block is wrong, 102 short, 9 cancelled, 1010 no
  // layer. Older files go on to ReadOldBinaryProject, the version-4 layout
  // (orv_mgr_read_version4.cpp, format 400).
  int ReadLegacyProjectFile(CFile* file, int* code, QyProgress* progress);
  int ReadLegacySections(CFile* file, int* code, QyProgress* progress, uint32_t mask);
  int ReadOldBinaryProject(CFile* file, int* code, QyProgress* progress, uint32_t mask);
  // Copies the script text of a legacy project unless it is stored
  // scrambled (then 0); *scrambled becomes 0.
  static int ReadScriptBlob(CFile* source, CFile* target, int ignored, int* scrambled);
  // Sets the numbered script options (1, 2, 3, 8 to 29) whose bits are set.
  static void ApplyLegacyScriptOptions(OrvMgr* project, const uint32_t* bits);
  // The reader's lap for one section: nothing without a progress object or
  // when the section's count is 0; "OrvMgr::_Read  <name> <count> <length>
  // <extra>", the length left out when it is 0.
  static void LogSectionLap(QyProgress* progress, const OrvProjectHeader& header, int section,
                            const char16_t* name, const char16_t* extra);
  int WriteProjectSections(CFile* file, int* code, QyProgress* progress, uint32_t mask);

  // ---- XML form and duplication (orv_mgr_xml_*.cpp, project_duplicate.cpp) ----
  // The <OrvProject> element: written at the level given (always 1), read
  // element by element as the parser's target. Writing leaves the project
  // as it was.
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  void OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildBegin(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlReadEnd(OrvBaseParser* parser) override;
  // A copy of the project through its binary image, the sections chosen by
  // the mask; mode bit 0x1 writes every member inline, bit 0x2 copies
  // layers and tables that the mask leaves out object by object. The copy
  // belongs to the caller; null when it could not be made.
  OrvMgr* Duplicate(uint32_t mask);
  OrvMgr* DuplicateWithMode(int selfContained, uint32_t mask);
  OrvMgr* DuplicateWithRetry(uint32_t mask, int mode);
  OrvMgr* DuplicateThroughFile(uint32_t mask, int mode, CFile* file);
  int WriteDuplicateImage(CFile* file, int selfContained, uint32_t mask);

 private:
  // A completed <BkProject>: the project its file holds, with its status
  // and current display mode, added to the background folder.
  void ReadBackgroundProjectXml(const COXParserElement* element, OrvBaseParser* parser);

 public:

 private:
  void DeleteOwnedMembers();
  // Clears the marks of the project and its members; with keepLayerFiles the
  // layers kept in files of their own keep theirs.
  void ClearModifiedMarks(bool keepLayerFiles);
  int HasModifiedMarks(bool apartFromLayerFiles) const;
  uint32_t FallbackCurrentLayer(bool searchProgram);
  int FindZQShapeIndex(uint32_t key, int byIndex) const;
  void DeleteZQShapes();
  void DeleteMapServices();

  // Members in the order of the project's model; the members whose classes
  // are not modelled yet live in m_carried.
  OrvMgr* m_areaMap = nullptr;
  uint32_t m_currentLayerId = 0;
  OrvFolder<OrvLayer>* m_layerFolder = nullptr;
  QyArray<unsigned int> m_layerIds;
  OrvFolder<OrvDb>* m_dbFolder = nullptr;
  OrvFolder<OrvDb>* m_shadowDbFolder = nullptr;
  OrvFolder<RenderParams>* m_renderFolder = nullptr;
  OrvFolder<OrvMgr>* m_backgroundFolder = nullptr;
  OrvFolder<OrvPicture>* m_pictureFolder = nullptr;
  OrvFolder<OrvTin>* m_tinFolder = nullptr;
  TinColormap* m_tinColormap = nullptr;
  int32_t m_tinBlock[3] = {0, 0, 0};
  bool m_tinTreeStored = false;
  OrvFolder<OrvWClp>* m_cloudFolder = nullptr;
  int32_t m_cloudBlock[3] = {0, 0, 0};
  bool m_cloudTreeStored = false;
  std::vector<uint32_t> m_pictureCache;  // ids of loaded pictures, oldest first
  ScaleDispControl m_scaleDispControl;
  ScaleDispControl m_meshScaleDisp;
  ScaleDispControl m_tinScaleDisp;
  ScaleDispControl m_cloudScaleDisp;
  RenderParams* m_systemPalette = nullptr;
  std::vector<RenderParams*> m_paletteWindowParams;
  std::vector<std::u16string> m_savePathPairs;
  std::vector<std::u16string> m_loadedPathPairs;
  double m_lastScaleDenominator = 0.0;
  double m_lastViewRotation = 0.0;
  int32_t m_deferredLayerWord = 0;
  std::vector<std::u16string> m_unloadedMembers;
  std::vector<std::u16string> m_damagedMembers;
  int32_t m_deferredTableWord = 0;
  int32_t m_relativePathWord = 0;
  int32_t m_refreshing = 0;
  int32_t m_serialWord = 0;
  uint8_t m_markBytes[4] = {0, 0, 0, 0};
  int32_t m_markWord = 0;
  OrvSysEnv m_sysEnv;
  std::vector<OrvBase*> m_zqShapes;
  std::vector<OrvBase*> m_cjShapes;
  std::vector<OrvMapServiceMember*> m_mapServices[2];
  OrvBase* m_qShape = nullptr;
  OrvBase* m_eShape = nullptr;
  std::vector<uint8_t> m_qShapeImage;
  std::vector<uint8_t> m_eShapeImage;
  void MakeDrawingMembers();
  void DeleteDrawingMembers();
  std::vector<OrvScreenOverlay*> m_screenOverlays;
  std::vector<OrvCarriedMember*> m_carried;
  OrvDispMode* m_dispMode = nullptr;
  bool m_dispModeCarried = false;
  OrvWebTileMember* m_webTile = nullptr;
  OrvWebTileMember* m_webTile2 = nullptr;
  OrvPrintInfoMember* m_printInfo = nullptr;
  OrvFolder<OrvPrintInfoMember>* m_printInfoFolder = nullptr;
  OrvBookMarkList* m_bookmarks = nullptr;
  Orv3DBookMarkList* m_3dBookmarks = nullptr;
  OrvWai* m_wai = nullptr;
  OrvFolder<OrvHMeshMgr>* m_meshFolder = nullptr;
  bool m_meshTreeStored = false;
  OrvWaLine* m_waLine = nullptr;
  OrvUndoBuffer* m_undoBuffer = nullptr;
  OrvUndoBuffer* m_redoBuffer = nullptr;
  OrvFolder<OrvDispMode>* m_dispModeFolder = nullptr;
  NetConnectParams* m_netConnect = nullptr;
  std::u16string m_netFailure;
  int m_netFromCache = 0;
  GLLinkBase* m_glLink = nullptr;
  OrvImage* m_indexMap = nullptr;
  OrvImage* m_thumbnail = nullptr;
  int32_t m_viewBlock[3] = {0, 0, 0};
  int WriteSectionsOfLayout(CFile* file, int* code, QyProgress* progress, uint32_t mask, bool linked);
};

// The cost of a picture's loaded content in the picture cache: an image one
// unit per whole MB of bitmap plus one, a metafile or palette 1, a project
// 16, any other kind 4; 0 for null.
unsigned OrvPictureCacheCost(OrvPicture* picture);

// The application's BrokenLinkMode setting, read once at start-up: above 0,
// a member whose own file cannot be loaded is kept as a read-only placeholder
// with the path tried; 0 drops it.
extern int OrvBrokenLinkMode;

// The project registry and the active project. OrvFindRegisteredProject is
// the object base's project finder (OrvSetProjectFinder): with it installed,
// OrvFindProjectById answers the same project.
OrvMgr* OrvFindMgrById(int id);
OrvBase* OrvFindRegisteredProject(int id);
// The active project's system palette, the palette source of merged
// rendering parameters (RenderParams::SetActivePaletteSource); null without
// an active project.
RenderParams* OrvActiveProjectPalette();
// Appends every registered project in ascending id order; answers the
// vector's size afterwards.
int OrvListProjects(std::vector<OrvMgr*>& projects);
OrvMgr* OrvGetActiveProject();
void OrvSetActiveProject(OrvMgr* project);
// A new project derived from the active project (its system palette and
// current display settings), or an empty one when there is none.
OrvMgr* OrvNewProject();

// The fields of a 936-byte legacy environment record copied into the
// environment; the others keep their values.
void OrvLegacyEnvRecordToSysEnv(OrvSysEnv& env, const uint8_t* record);
// The two headers of a version-4 project file; 1 when both are of that
// layout, else 0 with 102, 1002, 1003 or the legacy header check's code.
int OrvReadVersion4Headers(CFile* file, uint8_t* legacyHeader, uint8_t* projectHeader, int* code);
