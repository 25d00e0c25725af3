// OrvMgr: construction, destruction, the run-time class, the carried
// members and the creation of a new project from the active one.
#include "project/orv_mgr.h"

#include "core/orv_3d_bookmark.h"
#include "core/orv_bookmark.h"
#include "project/orv_project_wai.h"
#include "project/orv_project_waline.h"

#include <algorithm>
#include <cstdio>

#include "attrdb/orv_db.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_ui_language.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "core/gl_link_base.h"
#include "layers/orv_undo_buffer.h"
#include "net/net_connect_params.h"
#include "project/folder_tree.h"
#include "core/orv_screen_overlay.h"
#include "project/orv_carried_member.h"
#include "project/orv_map_service_member.h"
#include "project/orv_mgr_registry.h"
#include "project/orv_print_info_member.h"
#include "project/orv_web_tile_member.h"
#include "project/orv_wclp.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "raster/waline/orv_waline.h"
#include "raster/orv_picture.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_colormap.h"
#include "render/symbology/render_params.h"

namespace {

// The cache sizes a new project's wide-area image and line sets take.
constexpr char16_t kNewProjectCacheSection[] = u"SystemEnvMgr";
constexpr int kNewProjectWaiCacheMb = 128;
constexpr int kNewProjectWalineCache = 16;

std::u16string DefaultTitle(int id) {
  const std::u16string word = QyIsJapaneseUi() ? u"プロジェクト" : u"Project";
  char digits[32];
  std::snprintf(digits, sizeof digits, "-%d", id);
  return word + qy_text::FromAscii(digits);
}

}  // namespace

// Background projects are live while the project registry maps their id to them.
template <>
OrvFolderClass& OrvFolderClassOf<OrvMgr>() {
  static OrvFolderClass record(
      [](const OrvBase* item, int id) -> int { return static_cast<const OrvBase*>(OrvFindMgrById(id)) == item; },
      &OrvNewFolderAttribute<OrvMgr>, &OrvNewFolderOf<OrvMgr>);
  return record;
}

const OrvRuntimeClass OrvMgr::kRuntimeClass = {"OrvMgr", &OrvMgr::CreateObject};

OrvBase* OrvMgr::CreateObject() { return new OrvMgr(0); }

const OrvRuntimeClass* OrvMgr::GetRuntimeClass() const { return &kRuntimeClass; }

OrvMgr::OrvMgr(int tableOwnership) {
  m_objectId = OrvRegistryAdd(this);
  m_title = DefaultTitle(m_objectId);
  m_currentLayerId = 0;
  m_undoBuffer = new OrvUndoBuffer(this);
  m_redoBuffer = new OrvUndoBuffer(this);

  m_layerFolder = new OrvFolder<OrvLayer>(0);
  m_layerFolder->SetProject(this);
  m_layerFolder->SetTitle(m_title.c_str());

  m_dbFolder = new OrvFolder<OrvDb>(0);
  m_dbFolder->SetProject(this);
  m_dbFolder->SetTitle(m_title.c_str());
  m_dbFolder->SetFlagWord(tableOwnership, 9999);
  m_shadowDbFolder = new OrvFolder<OrvDb>(0);
  m_shadowDbFolder->SetProject(this);
  m_renderFolder = new OrvFolder<RenderParams>(0);
  m_renderFolder->SetProject(this);
  m_renderFolder->SetTitle(m_title.c_str());
  m_backgroundFolder = new OrvFolder<OrvMgr>(1);
  m_backgroundFolder->SetProject(this);
  m_pictureFolder = new OrvFolder<OrvPicture>(kOrvFolderNoAttributeObject);
  m_pictureFolder->SetProject(this);
  m_tinFolder = new OrvFolder<OrvTin>(0);
  m_tinFolder->SetProject(this);
  m_tinFolder->SetFlagWord(1, 9999);  // the folders own their TINs
  m_cloudFolder = new OrvFolder<OrvWClp>(0);
  m_cloudFolder->SetProject(this);
  m_cloudFolder->SetFlagWord(1, 9999);  // the folders own their clouds
  m_meshFolder = new OrvFolder<OrvHMeshMgr>(0);
  m_meshFolder->SetProject(this);
  m_meshFolder->SetFlagWord(1, 9999);  // the folders own their managers
  m_dispMode = new OrvDispMode();
  m_dispMode->SetOwnerProject(this);
  m_dispModeFolder = new OrvFolder<OrvDispMode>(0);
  m_dispModeFolder->SetProject(this);
  m_dispModeFolder->SetFlagWord(1, 9999);  // the folders own their modes
  m_webTile = OrvMakeWebTileMember();
  if (m_webTile) m_webTile->SetOwnerProject(this);
  m_printInfo = OrvMakePrintInfoMember();
  if (m_printInfo) m_printInfo->SetOwnerProject(this);
  m_printInfoFolder = new OrvFolder<OrvPrintInfoMember>(0);
  m_printInfoFolder->SetProject(this);
  m_printInfoFolder->SetFlagWord(1, 9999);
  m_bookmarks = new OrvBookMarkList();
  m_3dBookmarks = new Orv3DBookMarkList();
  m_wai = OrvMakeProjectWai(this);
  m_waLine = OrvMakeProjectWaLine(this);
  MakeDrawingMembers();

  // The system environment: the active project's settings when another
  // project is active.
  OrvMgr* active = OrvGetActiveProject();
  if (active && active != this) {
    m_sysEnv.CopyFrom(active->m_sysEnv);
    for (OrvCarriedMember* member : active->GetCarriedSection(7))
      AddCarriedMember(new OrvCarriedMember(member->GetSection(), member->GetCount(),
                                            member->IsItem(), member->GetKind(),
                                            member->GetBytes()));
  }
  GetSystemPalette();

  // Construction and the folders' titles leave nothing to save.
  m_layerFolder->SetModified(0, 0, 9999);
  m_dbFolder->SetModified(0, 0, 9999);
  m_shadowDbFolder->SetModified(0, 0, 9999);
  m_renderFolder->SetModified(0, 0, 9999);
  m_backgroundFolder->SetModified(0, 0, 9999);
  m_pictureFolder->SetModified(0, 0, 9999);
  m_printInfoFolder->SetModified(0, 0, 9999);
  if (m_printInfo) m_printInfo->SetModified(0);
  m_tinFolder->SetModified(0, 0, 9999);
  m_meshFolder->SetModified(0, 0, 9999);
  m_cloudFolder->SetModified(0, 0, 9999);
  m_dispMode->SetModified(0);
  m_dispModeFolder->SetModified(0, 0, 9999);
  if (m_webTile) m_webTile->SetModified(0);
  OrvClearWaiModified(m_wai);
  OrvClearWaLineModified(m_waLine);
  m_modified = 0;
}

OrvMgr::~OrvMgr() {
  // Unregistered first, so that no member finds the project by id from here on.
  OrvRegistryRemove(m_objectId, this);
  DeleteOwnedMembers();
  // The histories go last, deleting their scratch files.
  delete m_undoBuffer;
  m_undoBuffer = nullptr;
  delete m_redoBuffer;
  m_redoBuffer = nullptr;
}

void OrvMgr::DeleteOwnedMembers() {
  delete m_areaMap;
  m_areaMap = nullptr;
  delete m_layerFolder;
  m_layerFolder = nullptr;
  delete m_dbFolder;
  m_dbFolder = nullptr;
  delete m_shadowDbFolder;
  m_shadowDbFolder = nullptr;
  delete m_renderFolder;
  m_renderFolder = nullptr;
  delete m_backgroundFolder;
  m_backgroundFolder = nullptr;
  delete m_pictureFolder;  // the folders own their pictures
  m_pictureFolder = nullptr;
  m_pictureCache.clear();
  delete m_tinFolder;
  m_tinFolder = nullptr;
  delete m_tinColormap;
  m_tinColormap = nullptr;
  delete m_systemPalette;
  m_systemPalette = nullptr;
  delete m_dispMode;
  m_dispMode = nullptr;
  delete m_dispModeFolder;
  m_dispModeFolder = nullptr;
  delete m_webTile;
  m_webTile = nullptr;
  delete m_webTile2;
  m_webTile2 = nullptr;
  delete m_printInfo;
  m_printInfo = nullptr;
  delete m_printInfoFolder;
  m_printInfoFolder = nullptr;
  delete m_bookmarks;
  m_bookmarks = nullptr;
  delete m_3dBookmarks;
  m_3dBookmarks = nullptr;
  delete m_netConnect;
  m_netConnect = nullptr;
  delete m_glLink;
  m_glLink = nullptr;
  delete m_indexMap;
  m_indexMap = nullptr;
  delete m_thumbnail;
  m_thumbnail = nullptr;
  OrvDeleteProjectWai(m_wai);
  m_wai = nullptr;
  delete m_meshFolder;  // the folders own their managers
  m_meshFolder = nullptr;
  delete m_cloudFolder;
  m_cloudFolder = nullptr;
  OrvDeleteProjectWaLine(m_waLine);
  m_waLine = nullptr;
  DeleteZQShapes();
  DeleteCJShapes();
  DeleteMapServices();
  DeleteDrawingMembers();
  for (OrvScreenOverlay* overlay : m_screenOverlays) delete overlay;
  m_screenOverlays.clear();
  for (RenderParams* params : m_paletteWindowParams) delete params;
  m_paletteWindowParams.clear();
  for (OrvCarriedMember* member : m_carried) delete member;
  m_carried.clear();
}

void OrvMgr::SetMarkBytes(const uint8_t bytes[4]) {
  for (int i = 0; i < 4; ++i) m_markBytes[i] = bytes[i];
}

int OrvMgr::AddCarriedMember(OrvCarriedMember* member) {
  if (!member) return 0;
  // Kept in section order; a section's members keep the order they came in.
  auto place = std::upper_bound(m_carried.begin(), m_carried.end(), member,
                                [](const OrvCarriedMember* a, const OrvCarriedMember* b) {
                                  return a->GetSection() < b->GetSection();
                                });
  m_carried.insert(place, member);
  member->SetOwnerProject(this);
  return 1;
}

std::vector<OrvCarriedMember*> OrvMgr::GetCarriedSection(int32_t section) const {
  std::vector<OrvCarriedMember*> members;
  for (OrvCarriedMember* member : m_carried)
    if (member->GetSection() == section) members.push_back(member);
  return members;
}

void OrvMgr::DropCarriedSection(int32_t section) {
  auto keep = std::stable_partition(m_carried.begin(), m_carried.end(),
                                    [section](const OrvCarriedMember* member) {
                                      return member->GetSection() != section;
                                    });
  for (auto it = keep; it != m_carried.end(); ++it) delete *it;
  m_carried.erase(keep, m_carried.end());
}

namespace {
OrvWebTileMaker g_webTileMaker = nullptr;
}  // namespace

OrvWebTileMaker OrvSetWebTileMaker(OrvWebTileMaker maker) {
  const OrvWebTileMaker previous = g_webTileMaker;
  g_webTileMaker = maker;
  return previous;
}

void OrvMgr::SetSecondWebTileBackground(OrvWebTileMember* background) {
  if (background == m_webTile2) return;
  delete m_webTile2;
  m_webTile2 = background;
  if (m_webTile2) m_webTile2->SetOwnerProject(this);
  SetModified(1);
}

OrvWebTileMember* OrvMakeWebTileMember() { return g_webTileMaker != nullptr ? g_webTileMaker() : nullptr; }

namespace {
OrvPrintInfoMaker g_printInfoMaker = nullptr;
}  // namespace

OrvPrintInfoMaker OrvSetPrintInfoMaker(OrvPrintInfoMaker maker) {
  const OrvPrintInfoMaker previous = g_printInfoMaker;
  g_printInfoMaker = maker;
  return previous;
}

OrvPrintInfoMember* OrvMakePrintInfoMember() { return g_printInfoMaker != nullptr ? g_printInfoMaker() : nullptr; }

void OrvMgr::SetPrintInfo(const OrvPrintInfoMember* setting) {
  if (setting == nullptr || m_printInfo == nullptr || setting == m_printInfo) return;
  m_printInfo->CopyFrom(*setting);
  SetModified(1);
}

OrvMgr* OrvNewProject() {
  OrvMgr* active = OrvGetActiveProject();
  if (!OrvMgr::IsRegistered(active)) return new OrvMgr(0);
  // The new project starts with the active project's system palette and
  // environment (the constructor copies both) and its current display mode,
  // but none of its layers or tables: its callers, the importers, fill it
  // with what they read, and the active project's objects would come along
  // into the imported project.
  auto* project = new OrvMgr(0);
  if (active->GetDispMode() != nullptr) project->SetDisplayMode(active->GetDispMode());
  if (OrvWai* images = project->GetWai())
    images->SetCacheSize(QyGetProfileInt(kNewProjectCacheSection, u"WaiCache", kNewProjectWaiCacheMb));
  if (OrvWaLine* lines = project->GetWaLine())
    lines->SetCacheLimit(QyGetProfileInt(kNewProjectCacheSection, u"WalineCache", kNewProjectWalineCache));
  return project;
}
