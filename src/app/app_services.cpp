#include "app/app_services.h"
#include "app/app_nmea_log_reader.h"

#include "app/app_chart_symbols.h"
#include "app/app_db_link_asker.h"
#include "app/app_file_path.h"
#include "app/app_kml_overlays.h"
#include "app/app_map_services.h"
#include "app/app_message_box.h"
#include "app/app_sketch_icons.h"
#include "app/app_survey_services.h"
#include "app/app_tour_solver.h"
#include "app/app_track_services.h"
#include "app/plane_zone_layer.h"
#include "crs/plane_converter.h"
#include "foundation/qy_builtin_keys.h"
#include "project/orv_project_waline.h"
#include "attrdb/expr_admin_codes.h"
#include "attrdb/expr_object_geometry.h"
#include "attrdb/expr_page_count.h"
#include "attrdb/expr_project_services.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_db_lookup.h"
#include "attrdb/orv_legacy_values.h"
#include "tools/excel_driver.h"
#include "core/orv_base.h"
#include "core/orv_offset_polyline.h"
#include "core/orv_xml_write.h"
#include "exchange/io_schema.h"
#include "exchange/kml_export.h"
#include "exchange/sketch_shp_export.h"
#include "foundation/qy_progress_hooks.h"
#include "foundation/qy_trace.h"
#include "gps/geocode/qy_admin_codes.h"
#include "layers/orv_layer_image.h"
#include "mapview/map_gps_log_import.h"
#include "mapview/map_husen_commands.h"
#include "mapview/map_status_panes.h"
#include "mapview/map_view_host.h"
#include "mapview/map_view_tips.h"
#include "mapview/track_shell.h"
#include "media/raster_photo_tags.h"
#include "mapview/map_sticky_notes.h"
#include "mapview/map_view_commands.h"
#include "mapview/map_web_link.h"
#include "mapview/paint_orv_mgr_project.h"
#include "mapview/survey_point_tool.h"
#include "print/orv_print_info.h"
#include "project/orv_mgr_db_tables.h"
#include "project/orv_print_info_member.h"
#include "project/orv_sketch_codec.h"
#include "project/orv_web_tile_member.h"
#include "raster/jp2_gdal_decoder.h"
#include "raster/plugin_codec_hooks.h"
#include "raster/orv_picture.h"
#include "raster/pdf_tin_placement.h"
#include "raster/tin/tin_pdf_placement.h"
#include "raster/waline/wvec_sql_odbc_loader.h"
#include "print/print_frame_text.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_offset_polyline_hook.h"
#include "layers/layer_db_selection.h"
#include "layers/orv_layer_calc_geometry.h"
#include "layers/orv_undo_buffer.h"
#include "platform/plat_desktop_clipboard.h"
#include "platform/plat_input_pump.h"
#include "platform/plat_memory.h"
#include "platform/plat_shell_open.h"
#include "platform/plat_sqlite_start.h"
#include "project/orv_layer_images.h"
#include "project/orv_layer_view.h"
#include "project/orv_mgr.h"
#include "project/orv_picture_content.h"
#include "project/orv_project_wai.h"
#include "raster/orv_wai.h"
#include "raster/orv_image_block.h"
#include "raster/orv_image_xml_files.h"
#include "raster/orv_photo_tags.h"
#include "render/symbology/render_params.h"
#include "survey/photo_intake.h"
#include "raster/orv_wtiff.h"
#include "render/paint/circle_value_styles.h"
#include "render/paint/paint_chart_symbol.h"
#include "render/paint/paint_eshape.h"
#include "shapes/cj_shape.h"
#include "shapes/eshape_paint_records.h"
#include "shapes/orv_eshape.h"
#include "shapes/shape_icons.h"
#include "shapes/shape_project_members.h"
#include "shapes/zq_shape.h"
#include "shapes/zq_shape_named_elements.h"
#include "shapes/zq_stamps.h"
#include "tools/project_def_symbols.h"
#include "graphics/image_file_load.h"
#include "raster/image_kit_files.h"
#include "render/paint/orv_paint.h"
#include "ui/qy_scale_bar.h"
#include "ui/qy_script_file.h"
#include "webmap/orv_cjbk.h"
#include "webmap/project_map_services.h"
#include "webmap/web_tile_stages.h"

namespace {

// A workbook's sheet for a table linked to it, its first row naming the
// fields, through the program's workbook reader.
OrvDb* ReadLinkedWorkbookSheet(const std::u16string& path, const std::u16string& sheet,
                               const std::u16string& password) {
  ExcelDriver driver;
  if (!driver.Connect()) return nullptr;
  return driver.ReadSheetToDb(path, sheet, password, 1, nullptr);
}
// A linked table's stored import schema applied by the exchange formats'
// schema reader.
int ApplyStoredImportSchema(CFile* file, OrvDb* table) {
  ImportSchema schema;
  return schema.LoadForDbFromFile(file, table);
}
// Freed memory the program keeps for reuse: decoded map tiles and composite
// images come and go by the hundred while the user pans.
constexpr std::size_t kKeptFreedMemory = std::size_t{256} << 20;

int AdminCodeOfAddress(std::u16string_view text) { return GetAdminCodes().CodeFromAddress(text); }

std::u16string AdminCodeName(int code) {
  char16_t name[64];
  return GetAdminCodes().NameFromCode(code, name, 64) ? std::u16string(name) : std::u16string();
}

int ReadScriptFileHook(const std::u16string& path, std::u16string* text, int* mode) {
  return QyReadScriptFile(path, text, mode) ? 1 : 0;
}

int ReadScriptTextHook(CFile* file, std::u16string* text, int* mode) {
  return QyReadScriptText(file, text, mode) ? 1 : 0;
}

int WriteScriptFileHook(const std::u16string& path, const std::u16string& text, int mode) {
  return QyWriteScriptFile(path, text, mode) ? 1 : 0;
}

// A scale-bar control made for one drawing, as the scale-bar pictures use it.
void DrawFittedScaleBar(HDC dc, RECT* box, double metresPerPixel, int dpi, HBRUSH background) {
  QyScaleBar bar;
  bar.SetShown(1);
  bar.DrawFitted(dc, box, metresPerPixel, dpi, background);
}

// The fields of a credit the renderer draws on the map, for the project the
// map view hands it.
std::u16string ExpandMapText(const std::u16string& text, PaintProject* project, double scaleDenominator) {
  auto* adapter = dynamic_cast<PaintOrvMgrProject*>(project);
  return PrintFrameTextExpand(text, adapter != nullptr ? adapter->GetOrvMgr() : nullptr, scaleDenominator, nullptr);
}

// The rendering parameters of a title in the active project's folders.
RenderParams* FindActiveParams(const char16_t* title) {
  OrvMgr* active = OrvGetActiveProject();
  return active != nullptr ? active->FindRenderParamsInFolders(title) : nullptr;
}

// The pages of a TIFF: its directories.
int TiffPageCount(const std::u16string& path) {
  OrvWTiff tiff;
  return tiff.Open(path);
}

}  // namespace

void VelunorInstallServices() {
  // Freed tile images stay in the heap for the next ones.
  plat::KeepFreedMemory(kKeptFreedMemory);
  // SQLite runs without memory statistics and connection locks, set before
  // the coordinate library or a linked table opens the first database.
  plat::SetUpSqliteOnce();
  // The object base finds a project by its id in the project registry.
  OrvSetProjectFinder(&OrvFindRegisteredProject);
  // Palettes merged into another project's take the active project's.
  RenderParams::SetActivePaletteSource(&OrvActiveProjectPalette);
  // Field links of a table resolve through the tables of its owner project.
  OrvSetDbProjectTables(OrvProjectDbTables());
  // Table names with folder paths resolve through the project's folder trees.
  OrvSetDbNameContext(OrvProjectDbNames());
  // Expressions reach other layers and projects through the project registry.
  OrvCalcSetProjects(OrvProjectCalcProjects());
  // Circle values of older table files take their pen and brush through the
  // older symbol record converters.
  OrvSetLegacyCircleStyleConverter(&ConvertOlderCircleStyles);
  // The graphics library draws offset and double lines with the object
  // model's polyline offsetting.
  QySetOffsetPolylineHook(&OrvOffsetPolyline);
  // The object model's XML writer and reader keep bitmaps in image files of
  // the raster module.
  OrvSetImageFileService(OrvRasterImageFileService());
  // The expression function that counts the pages of image files reads
  // TIFFs and the program's own image files through the raster module.
  OrvCalcSetPageCounters({&TiffPageCount, &ImageFilePageCount});
  // GyCode, GyName and GyCodeX answer from the geocoding module's
  // administrative area codes.
  OrvCalcSetAdminCodes({&AdminCodeOfAddress, &AdminCodeName, &QyAdminCodes::CityOfWard});
  // Loaded photos take their EXIF and metadata-tool tags through the media module.
  SetOrvPhotoTagReader(MediaPhotoTagReader());
  // Plain image files other than BMP load through the raster module's readers.
  SetImageKitFileLoader(&LoadImageKitFile);
  // The outside codec of the wavelet pictures answers through the plug-in
  // raster entry points, where JPEG 2000 pictures decode through an installed
  // GDAL; other wavelet files have no decoder.
  QySetCodecHooks(OrvPluginCodecHooks());
  QyPluginRasterSetDecoders(OrvJp2GdalDecoder(), QyPluginRasterDecoder{});
  // Expressions of a layer's tables read their objects' geometry through
  // the layer module.
  static OrvLayerCalcGeometry layerGeometry;
  OrvCalcSetGeometry(&layerGeometry);
  // A table's copy of its owner layer's selected objects asks the layer.
  static OrvLayerDbSelection layerSelection;
  OrvSetDbLayerSelection(&layerSelection);
  // Long work reads the Escape key and keeps the windows alive through the
  // platform's input pump.
  QySetEscapePoller(&plat::PollEscapeKey);
  QySetMessagePeeker(&plat::PeekInputQueue);
  // A layer's attached image is an image of the raster module.
  OrvSetLayerImageService(OrvRasterLayerImages());
  // PDF pages registered by five or more pairs are placed through a TIN.
  PdfSetPairPlacement(&TinPlacePdfPage);
  // The layer queries, picks and snaps read the project's display mode,
  // aperture and symbology.
  OrvSetLayerViewService(OrvProjectLayerView());
  // The map view writes its read-outs into the main dialog's status bar.
  SetMapStatusPanes(&AppMapStatusPanes());
  // The map view shows the application's cancel button while it paints.
  SetMapPaintCancelHook(&AppPaintCancelHook());
  // A photo dropped on the map is placed at the position of its EXIF.
  SetMapPhotoPositionReader(&ReadPhotoPosition);
  // Photo intake of the record pane tags photos through the media module.
  SetPhotoServices(&AppPhotoServices());
  // The map tools ask their questions through the program's message box.
  SetOrvTrackShell(&AppTrackShell());
  // The renderer reaches the web-tile background (stage 42) through the
  // background stages of the web-map module.
  SetDefaultBackgroundStages(OrvWebTileStages());
  // The renderer finds rendering parameters in the active project by title.
  SetPaintActiveParamsFinder(&FindActiveParams);
  // Every project holds its web-tile background as the web-map module's object.
  OrvSetWebTileMaker(&OrvMakeWebTileBackground);
  // Every project holds its WMS and WMTS sources as the web-map module's clients.
  OrvSetMapServiceMaker(&MakeProjectMapService);
  // Every project keeps its print settings as the printing module's objects.
  OrvSetPrintInfoMaker(&OrvMakePrintInfo);
  // The web-tile background's KML link layers read their documents with the
  // KML reader and draw their features through the map view's adapter.
  SetKmlOverlayReader(&ReadKmlOverlayDocument);
  // Every project holds its sketches as sketch-layer objects.
  OrvSetSketchCodec(ZQProjectSketchCodec());
  // The project's web-map drawing layers (section 45) as drawing objects.
  OrvSetWebDrawingCodec(CJProjectDrawingCodec());
  // The project's quick shapes (section 28) as a quick-shape object.
  OrvSetQuickShapeCodec(ShapeQuickShapeCodec());
  // The project's drawing elements (section 38) as a drawing-element object.
  OrvSetDrawingElementCodec(ShapeDrawingElementCodec());
  // The renderer paints the drawing elements (stage 8201) from their records.
  SetPaintEShapeCollector(&CollectEShapeForPaint);
  // Sketch and web-map drawing icons decode through the raster module's
  // readers and may come from the program's resources folder.
  ZQSetIconServices({&DecodeSketchIconFile, &SketchIconResourceFolder});
  // Undoing a move of a drawing element moves it back in its object.
  OrvUndoSetElementMover(&OrvEShapeMoveForUndo);
  // A sketch turns into a vector layer through the GeoJSON importer.
  ZQSetGeoJsonLayerImporter(&GeoJsonImportStyledLayer);
  // The map window's "SaveShapeAsSHP" writes the sketches through the Shapefile writer.
  MapSetSketchShpSaver(&SaveProjectSketchesAsShp);
  // The map window's "RouteClear" and "TspClear" remove the drawn routes and
  // tours from the first sketch.
  MapSetSketchElementRemover(&ZQRemoveNamedElements);
  // The map window's "Tsp" orders the chosen points over the road network
  // with the GPS module's solver and draws the tour into the first sketch.
  MapSetTourSolver(&AppSolveTour);
  // The survey point tool's two-point measurement ("Route") measures and
  // draws the route over the road network with the same solver.
  MapSetRouteMeasurer(&AppMeasureRoute);
  // The outside web-map links open in the desktop's browser.
  // An opener that finds no browser is reported once it has ended.
  MapSetWebOpener([](const std::u16string& address) {
    return plat::ShellOpenWatched(address, [address] {
      VelunorMessageBox(NoBrowserMessage(address), mb::kIconInformation);
    });
  });
  // The map window's GPS log import reads NMEA sentences with the GPS module's parser.
  MapSetNmeaReaderFactory(&MakeNmeaLogReader);
  // The map window's "HusenKml" writes the sticky notes through the KML writer.
  MapSetPictureKmlSaver(&KmlSaveProjectPictures);
  // The map window's "StampCir" tours the stamps of the sketches.
  MapSetStampCollector(&ZQCollectStamps);
  // The clipboard reaches the desktop's, so that copied texts travel between
  // the program and others.
  plat::SetClipboardBackend(plat::MakeDesktopClipboard());
  // The drawing library's start-up failures go into the trace log.
  QyGdiLib::SetTraceHook([](const char* text) { QyTraceWrite(text); });
  // Objects with an external script read and write its file through the
  // widget library's script files (marks, scrambling, temporary-file writes).
  OrvSetScriptFileHooks({&ReadScriptFileHook, &WriteScriptFileHook, &ReadScriptTextHook});
  // The renderer's scale-bar pictures are drawn by the widget library's
  // scale-bar control.
  SetPaintScaleBarDrawer(&DrawFittedScaleBar);
  // The renderer's feature charts are the widget library's pie and bar charts.
  SetPaintChartMaker(&MakeChartSymbol);
  // The credit texts on the map expand their fields as print frames do.
  SetPaintFrameTextExpander(&ExpandMapText);
  // Line-slot entries of a spatial database are read over ODBC.
  OrvSetSqlSpatialLoader(&OrvLoadSqlSpatialOverOdbc);
  // The database links of a file ask the user through the program's
  // message box before the file's first connection.
  OrvSetDbLinkAsker(&AppDbLinkAsker());
  // A table linked to a workbook reads its sheet with the workbook reader.
  OrvSetWorkbookSheetReader(&ReadLinkedWorkbookSheet);
  // A linked table maps the fields it loads again through its stored import
  // schema.
  OrvSetImportSchemaApplier(&ApplyStoredImportSchema);
  // A project's wide-area image set asks its project whether its paths are
  // relative to the project's folder, whether it is a network project, and
  // for its server's copies of the images.
  OrvSetWaiProjectQueries(OrvProjectWaiQueries());
  // Legend pictures read their rendering parameters, and find the ones they
  // follow, through the project module.
  SetOrvPictureContentServices(OrvProjectPictureContent());
  // The symbol images that definition files name are found among the
  // program's own files and resources ("res/red1.png").
  SetSymbolPathResolver(&ResolveAppResourceFile);

  // Positions find their plane zone in the zone layer of the resources first.
  SetPlaneZoneSelector(&PlaneZoneFromLayer);
  // The built-in keys of the file formats follow the chosen settings file.
  QySetBuiltinKeySettingReader(&QyReadBuiltinKeySetting);
  // A project's wide-area line set opens its entries through its project's
  // layers and network files.
  OrvSetWaLineProjectQueries(OrvProjectWaLineQueries());

  // Slots that stay empty, and why:
  //   QySetMissingFileHook   the file layer's contract keeps the hook, but no
  //                          part of the program sets it: a missing file fails
  //   OrvSetChangeCallback   likewise: the framework reports its changes, and
  //                          nothing listens
}
