// The services that the project module gives the modules below it, installed
// for the tests of the project and of the modules above it that run without
// the application: projects found by their ids, merged palettes from the
// active project, tables and names through a table's project, a layer's
// image, view and pictures through the project, and the wide-area image
// set's relative paths. The raster module's image files keep the bitmaps of
// the XML forms.
#pragma once
#include "attrdb/expr_project_services.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_lookup.h"
#include "core/orv_base.h"
#include "core/orv_xml_write.h"
#include "layers/layer_view_service.h"
#include "layers/orv_layer_image.h"
#include "project/orv_layer_images.h"
#include "project/orv_layer_view.h"
#include "project/orv_mgr.h"
#include "project/orv_mgr_db_tables.h"
#include "project/orv_picture_content.h"
#include "project/orv_project_wai.h"
#include "raster/orv_image_xml_files.h"
#include "raster/orv_picture.h"
#include "raster/orv_wai.h"
#include "render/symbology/render_params.h"

inline void InstallProjectServices() {
  OrvSetProjectFinder(&OrvFindRegisteredProject);
  RenderParams::SetActivePaletteSource(&OrvActiveProjectPalette);
  OrvSetDbProjectTables(OrvProjectDbTables());
  OrvSetDbNameContext(OrvProjectDbNames());
  OrvCalcSetProjects(OrvProjectCalcProjects());
  OrvSetLayerImageService(OrvRasterLayerImages());
  OrvSetLayerViewService(OrvProjectLayerView());
  SetOrvPictureContentServices(OrvProjectPictureContent());
  OrvSetWaiProjectQueries(OrvProjectWaiQueries());
  OrvSetImageFileService(OrvRasterImageFileService());
}
