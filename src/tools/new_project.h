// The new-project tool: a new field-survey project file is generated from a
// project definition file (a copy of the system project with one survey
// layer per defined layer), given an initial area (from a KML or KMZ file,
// from a web-map address, or from a CAD drawing or image that becomes its
// base), optionally the public map tiles and the road network of the area,
// and saved in plain (".orv") or password-protected (".orvs") form.
#pragma once
#include <string>

#include "tools/initial_area.h"

class CoordInfo;
class OrvMgr;
class OrvWaiLayer;
class ProjectToolHost;
struct QyDRect;

class CNewPrjDlg {
 public:
  static constexpr const char16_t* kSection = u"NewPrjDlg";
  // Sources of the initial area ("Radio").
  static constexpr int kAreaFromKml = 0;
  static constexpr int kAreaFromMapUrl = 1;
  static constexpr int kAreaFromBase = 2;

  // Reads the settings of section "NewPrjDlg".
  CNewPrjDlg();
  void SaveSettings() const;

  // The command "実行する": problems reported together, the password
  // confirmed, an existing target asked about, then the build. The build's
  // result, or 0 when nothing was built. systemProjectPath: the system
  // project file, which is never a target.
  int OnCreate(OrvMgr& systemProject, const std::u16string& systemProjectPath, ProjectToolHost& host);
  // Builds and saves the project; 1 on success, 0 on failure; the report is
  // appended to messages.
  int BuildProject(OrvMgr& systemProject, ProjectToolHost& host, std::u16string& messages);

  // The base of the project (project_base.cpp): the CAD drawing or image at
  // path, its extent applied to every layer; the number of objects taken
  // into the extent (0 on failure or for an extension not listed).
  int ImportCad(OrvMgr& project, const std::u16string& path, ProjectToolHost& host);
  // The map tiles and the road network of the area (initial_area_tiles.cpp).
  int AddMapTiles(OrvMgr& project, const LonLatRect& area, ProjectToolHost& host);
  int AddRoadNetwork(OrvMgr& project, const LonLatRect& area, ProjectToolHost& host);
  // The stored background-image list copied beside the target and
  // registered as the project's wide-area images (new_project_images.cpp);
  // failed copies are reported in messages. The number registered.
  int AddBackgroundImages(OrvMgr& project, std::u16string& messages);
  // The project's first wide-area image layer without images, or a new one.
  static OrvWaiLayer* FirstEmptyImageLayer(OrvMgr& project);

  std::u16string defPath;
  std::u16string targetPath;
  // The address base of the road-centre-line tiles (setting "RdclURL"); the
  // map tiles come from the GSI tile server of the web-tile background's
  // settings (section "CJBK").
  std::u16string roadTileBase = u"https://cyberjapandata.gsi.go.jp/xyz/experimental_rdcl/";
  // The top page of the GSI web map that "地理院地図サイト参照..." opens
  // (setting "GsiSiteURL").
  std::u16string siteUrl = u"https://maps.gsi.go.jp/";
  std::u16string password;  // kept in memory only
  std::u16string kml;
  std::u16string uid = u"0";
  std::u16string mapUrl;
  std::u16string dxf;
  int radio = kAreaFromMapUrl;
  int kei = 0;
  int autoPrj = 0;
  int wai = 0;
  int bkImg = 0;
  int tiff = 0;
  int rdcl = 0;

 private:
  int ImportDrawing(OrvMgr& project, const std::u16string& path, CoordInfo& base, QyDRect& extent,
                    ProjectToolHost& host);
  int ImportSxf(OrvMgr& project, const std::u16string& path, CoordInfo& base, QyDRect& extent,
                ProjectToolHost& host);
  // The objects of every layer counted into the extent.
  static int ProjectExtent(OrvMgr& project, QyDRect& extent);
};

// Reads an SXF drawing (".sfc", ".p21") into the target project: layers
// titled like a target layer are appended to it, the others added, the
// symbology sets of the drawing moved along. zone: 1 to 19 keeps the
// drawing's plane coordinates of that zone, 0 takes it in paper units. 1
// when the drawing's layers came in; 0 with the message to show
// ("SxfImport: %s 失敗しました" when the drawing cannot be read, also when no
// SXF library is configured; "SxfImport: %s　有効なデータがありませんでした"
// when it holds no sheet). The drawing's attribute file ("<name>.saf" beside
// it) is applied; one that cannot be read to its end leaves a message while
// the drawing still comes in.
int ImportSxfDrawing(OrvMgr* target, const std::u16string& path, int zone, std::u16string* message);

// The longitude/latitude rectangle of a KML file or of a KMZ archive's
// document: the bounds of the objects of the document imported as a
// temporary project (not its layers' extents, which the import widens to
// whole minutes of arc); 0 when it cannot be read or holds no object. What
// the reading said (a refused encoding, links left out) is appended to
// messages when given, each line ending in CR LF.
int ReadKmlArea(const std::u16string& path, LonLatRect* area, std::u16string* messages = nullptr);
