# Sources batched after the others of their target (VELUNOR_UNITY_LATER_*)
# or compiled on their own (VELUNOR_UNITY_APART_*): their file-local names or
# macros clash with those of an earlier source of their batch, or they would
# see a free function of the same name as one they see on their own from an
# earlier source (an overload of one could take the other's calls without a
# word).

set(VELUNOR_UNITY_LATER_test_app
  tests/app/dxf_drawing_png_test.cpp
)

set(VELUNOR_UNITY_LATER_test_app_walk_xvfb
  tests/app/xvfb/walk_control_points_xvfb_test.cpp
  tests/app/xvfb/walk_drawing_snap_xvfb_test.cpp
  tests/app/xvfb/walk_field_input_xvfb_test.cpp
  tests/app/xvfb/walk_cad_base_xvfb_test.cpp
  tests/app/xvfb/walk_dxf_units_xvfb_test.cpp
  tests/app/xvfb/walk_pdf_base_xvfb_test.cpp
  tests/app/xvfb/walk_sxf_base_xvfb_test.cpp
)

set(VELUNOR_UNITY_LATER_test_attrdb
  tests/attrdb/orv_db_export_odbc_test.cpp
  tests/attrdb/orv_db_odbc_link_test.cpp
  tests/attrdb/orv_db_older_block_test.cpp
  tests/attrdb/orv_db_setters_test.cpp
  tests/attrdb/orv_db_xml_test.cpp
)

set(VELUNOR_UNITY_LATER_test_cad
  tests/exchange/cad/sxf_import_test.cpp
)

set(VELUNOR_UNITY_LATER_test_core
  tests/core/orv_block_header_test.cpp
  tests/core/orv_block_io_test.cpp
  tests/core/orv_protected_file_test.cpp
  tests/core/orv_screen_overlay_test.cpp
  tests/core/orv_xml_framework_test.cpp
)

set(VELUNOR_UNITY_LATER_test_crs
  tests/crs/coord_info_extent_test.cpp
  tests/crs/coord_info_test.cpp
  tests/crs/projection_engines_test.cpp
)

set(VELUNOR_UNITY_LATER_test_exchange
  tests/exchange/prj_japan_write_back_test.cpp
  tests/exchange/fgd_dem_test.cpp
  tests/exchange/fgd_import_test.cpp
  tests/exchange/fgd_mesh_cells_test.cpp
  tests/exchange/gsi_draw_import_test.cpp
  tests/exchange/jpgis_base_reader_test.cpp
  tests/exchange/kml_export_test.cpp
  tests/exchange/kml_geojson_sweep_test.cpp
  tests/exchange/kml_import_test.cpp
  tests/exchange/kml_read_links_test.cpp
)

set(VELUNOR_UNITY_LATER_test_foundation
  tests/foundation/qy_crypt_test.cpp
  tests/foundation/qy_folder_tree_test.cpp
)

set(VELUNOR_UNITY_LATER_test_geometry
  tests/geometry/poly_mask_op_test.cpp
  tests/geometry/qy_circle_arcs_test.cpp
  tests/geometry/qy_lsq_numpy_test.cpp
  tests/geometry/qy_segment_relations_test.cpp
)

set(VELUNOR_UNITY_LATER_test_graphics
  tests/graphics/image_file_load_test.cpp
)

set(VELUNOR_UNITY_LATER_test_labels
  tests/render/labels/text_block_layout_test.cpp
)

set(VELUNOR_UNITY_LATER_test_layers
  tests/layers/orv_layer_edit_test.cpp
  tests/layers/orv_layer_island_rebuild_test.cpp
  tests/layers/orv_layer_xml_test.cpp
  tests/layers/trace_cleanup_test.cpp
)

set(VELUNOR_UNITY_LATER_test_mapview
  tests/mapview/husen_kanri_dlg_test.cpp
  tests/mapview/map_point_commands_test.cpp
  tests/mapview/map_view_paint_test.cpp
  tests/mapview/map_view_snapping_test.cpp
  tests/mapview/map_view_tip_sources_test.cpp
  tests/mapview/orv_track_corners_test.cpp
  tests/mapview/orv_track_m_attr_test.cpp
  tests/mapview/orv_track_range_op_test.cpp
  tests/mapview/orv_track_test.cpp
  tests/mapview/orv_track_zoom_search_test.cpp
  tests/mapview/orv_track_zoom_test.cpp
  tests/mapview/orv_track_zq_shape_test.cpp
  tests/mapview/paint_picture_project_test.cpp
  tests/mapview/search_all_dlg_test.cpp
)

set(VELUNOR_UNITY_LATER_test_media
  tests/media/sound_dlg_test.cpp
  tests/media/video_capture_dlg_test.cpp
)

set(VELUNOR_UNITY_LATER_test_mesh
  tests/raster/mesh/hmesh_shade_gdal_test.cpp
)

set(VELUNOR_UNITY_LATER_test_net
  tests/net/qy_http_cache_test.cpp
  tests/net/qy_xml_write_test.cpp
)

set(VELUNOR_UNITY_LATER_test_paint
  tests/render/paint/paint_arc_arrows_test.cpp
  tests/render/paint/paint_eshape_elements_test.cpp
  tests/render/paint/paint_text_along_line_test.cpp
)

set(VELUNOR_UNITY_LATER_test_platform
  tests/platform/plat_big_memory_test.cpp
  tests/platform/plat_gdi_held_text_test.cpp
  tests/platform/plat_gdiplus_clear_test.cpp
  tests/platform/plat_gdiplus_string_through_test.cpp
)

set(VELUNOR_UNITY_LATER_velunor_project
  src/project/orv_mgr_read_v6.cpp
)

set(VELUNOR_UNITY_APART_velunor_project
  src/project/orv_mgr_read_legacy.cpp
)

set(VELUNOR_UNITY_LATER_test_project
  tests/project/project_damage_test.cpp
  tests/project/project_version6_test.cpp
  tests/project/project_version6_sections_test.cpp
)

set(VELUNOR_UNITY_LATER_test_print
  tests/print/printer_record_choice_test.cpp
)

set(VELUNOR_UNITY_LATER_test_raster
  tests/raster/orv_image_block_test.cpp
  tests/raster/orv_image_palette_test.cpp
  tests/raster/orv_image_resample_test.cpp
  tests/raster/geotiff_japan_sweep_test.cpp
  tests/raster/orv_metafile_test.cpp
  tests/raster/orv_wai_tile_store_test.cpp
  tests/raster/tiff_codec_test.cpp
  tests/raster/orv_wmf_to_emf_test.cpp
  tests/raster/orv_wai_tile_store_test.cpp
)

set(VELUNOR_UNITY_LATER_test_shapes
  tests/shapes/orv_qshape_test.cpp
)

set(VELUNOR_UNITY_LATER_test_survey
  tests/survey/db_list_item_menu_test.cpp
  tests/survey/point_delete_test.cpp
  tests/survey/record_list_test.cpp
  tests/survey/survey_export_test.cpp
)

set(VELUNOR_UNITY_LATER_test_symbology
  tests/render/symbology/arc_pen_aurora_test.cpp
  tests/render/symbology/line_symbol_xml_test.cpp
)

set(VELUNOR_UNITY_LATER_test_tin
  tests/raster/tin/tin_layer_test.cpp
)

set(VELUNOR_UNITY_LATER_test_waline
  tests/raster/waline/wvec_sql_odbc_test.cpp
)

set(VELUNOR_UNITY_LATER_test_webmap
  tests/webmap/gsi_preset_tiles_test.cpp
  tests/webmap/project_map_services_test.cpp
)

set(VELUNOR_UNITY_LATER_velunor_app
  src/app/velunor_app.cpp
)

set(VELUNOR_UNITY_LATER_velunor_app_gui
  src/app/gui/app_layer_server.cpp
)

set(VELUNOR_UNITY_LATER_test_tools
  tests/tools/workbook_sheet_data_test.cpp
)

set(VELUNOR_UNITY_LATER_velunor_attrdb
  src/attrdb/expr_fn_dates.cpp
  src/attrdb/orv_blob_pack.cpp
  src/attrdb/orv_db_dbf_import.cpp
  src/attrdb/orv_db_dup.cpp
  src/attrdb/orv_db_legacy.cpp
  src/attrdb/orv_decimal_math.cpp
  src/attrdb/orv_note_def_xml.cpp
  src/attrdb/orv_variant_text.cpp
)

set(VELUNOR_UNITY_LATER_velunor_cad
  src/exchange/cad/dxf_assembly.cpp
  src/exchange/cad/dxf_entity_builders.cpp
  src/exchange/cad/dxf_tables.cpp
  src/exchange/cad/sxf_area_build.cpp
  src/exchange/cad/sxf_layer_build.cpp
  src/exchange/cad/sxf_library.cpp
)

set(VELUNOR_UNITY_LATER_velunor_core
  src/core/orv_block_header.cpp
  src/core/orv_grid_points.cpp
  src/core/orv_text_frame.cpp
  src/core/orv_value_pools.cpp
)

set(VELUNOR_UNITY_LATER_velunor_crs
  src/crs/geotiff_keys.cpp
  src/crs/sphere_geodesy.cpp
)

set(VELUNOR_UNITY_LATER_velunor_exchange
  src/exchange/basemap/ntxgml_classes_buildings.cpp
  src/exchange/basemap/ntxgml_shapefile.cpp
  src/exchange/geojson_token_import.cpp
  src/exchange/kml_import.cpp
  src/exchange/kml_import_overlays.cpp
  src/exchange/kml_read_variant.cpp
)

set(VELUNOR_UNITY_LATER_velunor_foundation
  src/foundation/qy_popup_place.cpp
  src/foundation/qy_private_profile.cpp
)

set(VELUNOR_UNITY_LATER_velunor_geometry
  src/geometry/poly_mask_op.cpp
  src/geometry/qy_cover_quad.cpp
  src/geometry/qy_simplify_corridor.cpp
)

set(VELUNOR_UNITY_LATER_velunor_gps_gui
  src/gps/gui/gps_log_play_dlg.cpp
)

set(VELUNOR_UNITY_LATER_velunor_layers
  src/layers/arc_split.cpp
  src/layers/polygon_closed_arcs.cpp
)

set(VELUNOR_UNITY_LATER_velunor_mapview
  src/mapview/map_measure.cpp
  src/mapview/map_point_commands.cpp
  src/mapview/map_sketch_commands.cpp
  src/mapview/map_sticky_notes.cpp
)

set(VELUNOR_UNITY_LATER_velunor_mapview_gui
  src/mapview/gui/quick_menu_frame.cpp
  src/mapview/gui/search_all_dlg.cpp
  src/mapview/gui/sketch_window_dialogs.cpp
)

set(VELUNOR_UNITY_LATER_velunor_media_gui
  src/media/gui/video_capture_dlg.cpp
)

set(VELUNOR_UNITY_LATER_velunor_mesh
  src/raster/mesh/gsi_mesh_text.cpp
)

set(VELUNOR_UNITY_LATER_velunor_net
  src/net/orv_sock_server.cpp
  src/net/qy_http_impl.cpp
  src/net/qy_xml_parser.cpp
)

set(VELUNOR_UNITY_LATER_velunor_paint
  src/render/paint/paint_arc_lines.cpp
  src/render/paint/paint_credits.cpp
  src/render/paint/paint_fill_symbol.cpp
  src/render/paint/paint_gcp_marks.cpp
  src/render/paint/paint_raster_look.cpp
  src/render/paint/paint_tins.cpp
)

set(VELUNOR_UNITY_LATER_velunor_platform
  src/platform/plat_gdiplus_brushes.cpp
  src/platform/plat_image_over.cpp
)

set(VELUNOR_UNITY_LATER_velunor_print
  src/print/print_frame_info.cpp
)

set(VELUNOR_UNITY_LATER_velunor_raster
  src/raster/orv_image_block_old.cpp
  src/raster/orv_image_depth_copies.cpp
  src/raster/orv_image_tga.cpp
  src/raster/orv_image_webp.cpp
  src/raster/orv_wai_block_old.cpp
  src/raster/orv_wtiff_region.cpp
  src/raster/pdf_xref.cpp
)

set(VELUNOR_UNITY_LATER_velunor_shapes
  src/shapes/orv_qshape.cpp
)

set(VELUNOR_UNITY_LATER_velunor_survey
  src/survey/db_list_box.cpp
  src/survey/photo_points.cpp
  src/survey/survey_export.cpp
)

set(VELUNOR_UNITY_LATER_velunor_survey_gui
  src/survey/gui/attr_db_dlg.cpp
)

set(VELUNOR_UNITY_LATER_velunor_symbology
  src/render/symbology/arc_pen_aurora.cpp
  src/render/symbology/gdi_pens.cpp
  src/render/symbology/line_symbol_draw.cpp
  src/render/symbology/line_symbol_masks.cpp
  src/render/symbology/line_symbol_point_parts.cpp
  src/render/symbology/render_params_xml.cpp
  src/render/symbology/symbol_records.cpp
)

set(VELUNOR_UNITY_LATER_velunor_tools
  src/tools/no11_export.cpp
  src/tools/project_base.cpp
  src/tools/report_engine.cpp
  src/tools/report_tool_rules.cpp
  src/tools/system_project_description.cpp
  src/tools/workbook_sheet.cpp
)

set(VELUNOR_UNITY_LATER_velunor_tools_gui
  src/tools/gui/excel_tool_dlg.cpp
)

set(VELUNOR_UNITY_LATER_velunor_ui_gui
  src/ui/gui/owner_draw_menu.cpp
  src/ui/gui/qy_dialog_base.cpp
)

set(VELUNOR_UNITY_LATER_velunor_waline
  src/raster/waline/orv_waline_block_old.cpp
  src/raster/waline/orv_wvec_tile_info.cpp
)

set(VELUNOR_UNITY_LATER_velunor_webmap
  src/webmap/overlay_link_layers.cpp
  src/webmap/tile_download.cpp
  src/webmap/tile_image_loader.cpp
  src/webmap/wms_client.cpp
)

set(VELUNOR_UNITY_APART_velunor_project
  src/project/orv_mgr_read_legacy.cpp
)

set(VELUNOR_UNITY_APART_test_app
  tests/app/new_project_tiles_png_test.cpp
  tests/app/gps_log_import_test.cpp
  tests/app/wai_layers_png_test.cpp
)

set(VELUNOR_UNITY_APART_test_app_walk_xvfb
  tests/app/xvfb/walk_older_project_xvfb_test.cpp
  tests/app/xvfb/walk_measure_xvfb_test.cpp
  tests/app/xvfb/walk_server_project_xvfb_test.cpp
  tests/app/xvfb/walk_sketch_xvfb_test.cpp
)

set(VELUNOR_UNITY_APART_test_attrdb
  tests/attrdb/orv_db_odbc_link_load_test.cpp
  tests/attrdb/orv_db_odbc_postgres_test.cpp
  tests/attrdb/orv_db_sort_test.cpp
  tests/attrdb/orv_db_undo_test.cpp
  tests/attrdb/orv_db_value_set_test.cpp
  tests/attrdb/orv_record_marks_test.cpp
)

set(VELUNOR_UNITY_APART_test_core
  tests/core/orv_bookmark_test.cpp
)

set(VELUNOR_UNITY_APART_test_crs
  tests/crs/coord_info_paper_length_test.cpp
)

set(VELUNOR_UNITY_APART_test_exchange
  tests/exchange/kml_overlays_test.cpp
  tests/exchange/kml_read_test.cpp
  tests/exchange/kml_read_variant_test.cpp
  tests/exchange/kml_screen_overlays_test.cpp
)

set(VELUNOR_UNITY_APART_test_geometry
  tests/geometry/qy_matrix3_test.cpp
  tests/geometry/qy_poly_label_test.cpp
  tests/geometry/qy_ring_inner_point_test.cpp
  tests/geometry/qy_smooth_curves_scipy_test.cpp
)

set(VELUNOR_UNITY_APART_test_layers
  tests/layers/orv_disp_mode_older_test.cpp
  tests/layers/orv_layer_arc_shape_test.cpp
)

set(VELUNOR_UNITY_APART_test_mapview
  tests/mapview/map_view_tips_test.cpp
  tests/mapview/map_view_wheel_test.cpp
  tests/mapview/map_web_link_test.cpp
  tests/mapview/paint_pictures_test.cpp
  tests/mapview/tip_template_test.cpp
)

set(VELUNOR_UNITY_APART_test_media
  tests/media/video_capture_test.cpp
)

set(VELUNOR_UNITY_APART_test_net
  tests/net/qy_http_client_test.cpp
  tests/net/xml_round_trip_test.cpp
)

set(VELUNOR_UNITY_APART_test_paint
  tests/render/paint/paint_arcs_test.cpp
  tests/render/paint/paint_fills_test.cpp
  tests/render/paint/paint_gcp_marks_test.cpp
  tests/render/paint/paint_image_picture_test.cpp
  tests/render/paint/paint_layer_images_test.cpp
  tests/render/paint/paint_quick_shapes_test.cpp
  tests/render/paint/paint_mark_lists_test.cpp
  tests/render/paint/paint_nodes_test.cpp
  tests/render/paint/paint_picture_furniture_test.cpp
  tests/render/paint/paint_picture_legend_test.cpp
  tests/render/paint/paint_picture_project_test.cpp
  tests/render/paint/paint_screen_overlays_test.cpp
  tests/render/paint/paint_view_test.cpp
)

set(VELUNOR_UNITY_APART_test_project
  tests/project/project_xml_test.cpp
  tests/project/project_damage_round_test.cpp
  tests/project/project_older_pictures_test.cpp
  tests/project/project_version6_members_test.cpp
  tests/project/project_file_layout_test.cpp
  tests/project/project_file_test.cpp
  tests/project/project_further_sections_test.cpp
  tests/project/project_server_test.cpp
  tests/project/project_sys_env_test.cpp
  tests/project/project_tins_test.cpp
  tests/project/project_wai_test.cpp
  tests/project/project_legacy_test.cpp
  tests/project/project_pictures_test.cpp
)

set(VELUNOR_UNITY_APART_test_raster
  tests/raster/orv_picture_test.cpp
  tests/raster/orv_wai_test.cpp
  tests/raster/orv_wimage_test.cpp
  tests/raster/orv_wtiff_region_test.cpp
  tests/raster/tiff_save_dib_geo_test.cpp
  tests/raster/orv_wimage_test.cpp
)

set(VELUNOR_UNITY_APART_test_shapes
  tests/shapes/orv_qshape_xml_test.cpp
  tests/shapes/zq_shape_project_test.cpp
)

set(VELUNOR_UNITY_APART_test_symbology
  tests/render/symbology/gdiplus_symbology_test.cpp
  tests/render/symbology/render_params_older_test.cpp
  tests/render/symbology/line_symbol_collision_test.cpp
  tests/render/symbology/line_symbol_dc_test.cpp
  tests/render/symbology/line_symbol_file_test.cpp
  tests/render/symbology/line_symbol_geometry_test.cpp
  tests/render/symbology/line_symbol_layout_test.cpp
  tests/render/symbology/line_symbol_waves_test.cpp
  tests/render/symbology/palette_merge_region_test.cpp
  tests/render/symbology/pnt_pat_thumbnails_test.cpp
  tests/render/symbology/render_params_binary_test.cpp
  tests/render/symbology/render_params_lookup_test.cpp
  tests/render/symbology/render_params_xml_test.cpp
  tests/render/symbology/symbol_file_records_test.cpp
  tests/render/symbology/symbol_record_copy_test.cpp
  tests/render/symbology/system_palette_test.cpp
  tests/render/symbology/vpat_pen_line_test.cpp
)

set(VELUNOR_UNITY_APART_velunor_app_gui
  src/app/gui/menu_dlg.cpp
  src/app/gui/msg_box_dlg.cpp
  src/app/gui/unsetup_dlg.cpp
)

set(VELUNOR_UNITY_APART_velunor_attrdb
  src/attrdb/orv_db_setters.cpp
  src/attrdb/orv_db_odbc_link_import.cpp
  src/attrdb/expr_fn_geometry.cpp
  src/attrdb/expr_fn_logic.cpp
  src/attrdb/expr_fn_numbers.cpp
  src/attrdb/expr_fn_numerals.cpp
  src/attrdb/expr_fn_paths.cpp
  src/attrdb/expr_fn_records.cpp
  src/attrdb/expr_fn_text.cpp
  src/attrdb/orv_db_cells.cpp
  src/attrdb/orv_db_link_records.cpp
  src/attrdb/orv_db_odbc_link_import.cpp
  src/attrdb/orv_db_older_block.cpp
  src/attrdb/orv_db_shadow.cpp
  src/attrdb/orv_db_sort.cpp
  src/attrdb/orv_db_store_team.cpp
)

set(VELUNOR_UNITY_APART_velunor_cad
  src/exchange/cad/dxf_layers.cpp
  src/exchange/cad/sxf_feature_read.cpp
  src/exchange/cad/sxf_figure_place.cpp
  src/exchange/cad/sxf_import.cpp
)

set(VELUNOR_UNITY_APART_velunor_crs
  src/crs/tile_arithmetic.cpp
  src/crs/tm_series.cpp
  src/crs/tokyo_jgd_grid.cpp
  src/crs/utm_converter.cpp
  src/crs/web_mercator.cpp
)

set(VELUNOR_UNITY_APART_velunor_exchange
  src/exchange/basemap/ntxgml_classes_other.cpp
  src/exchange/basemap/ntxgml_classes_traffic.cpp
  src/exchange/basemap/ntxgml_classes_water.cpp
  src/exchange/kml_overlays.cpp
  src/exchange/kml_read.cpp
  src/exchange/kml_read_links.cpp
  src/exchange/kml_read_overlays.cpp
  src/exchange/kml_read_placemarks.cpp
  src/exchange/kml_read_styles.cpp
  src/exchange/kml_screen_overlays.cpp
)

set(VELUNOR_UNITY_APART_velunor_foundation
  src/foundation/qy_profile_coded_values.cpp
  src/foundation/qy_profile_file_io.cpp
  src/foundation/qy_profile_values.cpp
  src/foundation/qy_text_search.cpp
  src/foundation/qy_tokenize.cpp
  src/foundation/qy_zip_single_file.cpp
)

set(VELUNOR_UNITY_APART_velunor_gps_gui
  src/gps/gui/gps_monitor_dlg.cpp
  src/gps/gui/magnet_compass_dlg.cpp
)

set(VELUNOR_UNITY_APART_velunor_layers
  src/layers/polygon_build.cpp
  src/layers/layer_nearest_arc.cpp
  src/layers/layer_pick.cpp
  src/layers/layer_query_shape.cpp
  src/layers/layer_snap.cpp
  src/layers/orv_layer_file.cpp
)

set(VELUNOR_UNITY_APART_velunor_mapview
  src/mapview/orv_track_m_attr.cpp
)

set(VELUNOR_UNITY_APART_velunor_mapview_gui
  src/mapview/gui/symbol_list_dlg.cpp
  src/mapview/gui/track_fix_dlg.cpp
  src/mapview/gui/zoom_rot_dlg.cpp
  src/mapview/gui/zq_shape_menu_dlg.cpp
)

set(VELUNOR_UNITY_APART_velunor_net
  src/net/qy_http_cache_file.cpp
  src/net/qy_http_request.cpp
  src/net/qy_request_cache.cpp
)

set(VELUNOR_UNITY_APART_velunor_paint
  src/render/paint/paint_arcs.cpp
  src/render/paint/paint_grid_utm.cpp
  src/render/paint/paint_polygons.cpp
  src/render/paint/paint_styled_ellipse.cpp
  src/render/paint/paint_text_along_line.cpp
)

set(VELUNOR_UNITY_APART_velunor_raster
  src/raster/orv_image_bmp.cpp
  src/raster/orv_image_resample.cpp
  src/raster/orv_metafile.cpp
  src/raster/orv_wai_block.cpp
  src/raster/qy_wic.cpp
)

set(VELUNOR_UNITY_APART_velunor_survey
  src/survey/field_input.cpp
  src/survey/record_navigation.cpp
)

set(VELUNOR_UNITY_APART_velunor_survey_gui
  src/survey/gui/coord_setup_dlg.cpp
  src/survey/gui/db_date_dlg.cpp
  src/survey/gui/db_text_dlg.cpp
  src/survey/gui/dic_key_dlg.cpp
  src/survey/gui/find_by_attr_dlg.cpp
)

set(VELUNOR_UNITY_APART_velunor_symbology
  src/render/symbology/line_symbol_overlap.cpp
  src/render/symbology/line_symbol_waves.cpp
  src/render/symbology/symbol_xml.cpp
  src/render/symbology/vpat_pen_line.cpp
)

set(VELUNOR_UNITY_APART_velunor_tools
  src/tools/project_base_drawing.cpp
  src/tools/new_project.cpp
  src/tools/project_base_sxf.cpp
)

set(VELUNOR_UNITY_APART_velunor_ui_gui
  src/ui/gui/qy_balloon_tip.cpp
  src/ui/gui/qy_color_bar.cpp
)

set(VELUNOR_UNITY_APART_velunor_webmap
  src/webmap/paint_images.cpp
  src/webmap/tile_download_queue.cpp
  src/webmap/web_map_requests.cpp
  src/webmap/wmts_client.cpp
)

# The ODBC headers define BOOL and friends as macros, which the drawing
# stand-ins declare as types.
set(VELUNOR_UNITY_APART_velunor_platform
  src/platform/plat_odbc.cpp
  src/platform/plat_odbc_ado_type.cpp
  src/platform/plat_odbc_connect_text.cpp
  src/platform/plat_odbc_registry.cpp
)
