// The stage codes of the renderer's draw order: what each code of a display
// mode's order draws. A per-layer code c applies to every layer but the
// project's current one; c + kStageCurrentLayer applies to the current layer
// alone, and the feature drawers receive c (the sub-stage code) either way.
#pragma once

namespace paint_stage {

inline constexpr int kNoStage = 0;  // an element without a stage code

// Background and overlay stages, drawn once per code.
inline constexpr int kGrids = 2;
inline constexpr int kWideImages = 21;        // wide-area images, first pass
inline constexpr int kWideImagesSecond = 22;  // wide-area images, second pass
inline constexpr int kMesh = 31;
inline constexpr int kTin32 = 32;  // 32 to 35: TIN, the part drawn chosen by the code
inline constexpr int kTin33 = 33;
inline constexpr int kTin34 = 34;
inline constexpr int kTin35 = 35;
inline constexpr int kWmsLayer = 41;
inline constexpr int kWebTiles = 42;  // web tiles and their overlays
inline constexpr int kWmtsLayer = 43;
inline constexpr int kEmpty44 = 44;   // draws nothing
inline constexpr int kAuxImages = 45;
inline constexpr int kBackProjects = 51;  // no drawing of its own: where background projects go
inline constexpr int kMapService61 = 61;  // the map-service stage: draws nothing
inline constexpr int kOverlay601 = 601;
inline constexpr int kFlagMarks = 602;  // flag marks and numbered vertices
inline constexpr int kRangeScanVertices = 603;
inline constexpr int kViewPolygons = 604;
inline constexpr int kPicturesLevel0 = 901;  // 901 to 904: pictures of levels 0 to 3
inline constexpr int kPicturesLevel1 = 902;
inline constexpr int kPicturesLevel2 = 903;
inline constexpr int kPicturesLevel3 = 904;
inline constexpr int kSketchLayers = 8001;
inline constexpr int kScaleBar = 8101;
inline constexpr int kScreenMarkProject = 8102;
inline constexpr int kQrMap = 8103;
inline constexpr int kDrawingElements = 8201;

// Wide-area vector layers: the range 801 to 899.
inline constexpr int kWideVectorTexts = 801;
inline constexpr int kWideVectorGeometry = 821;
inline constexpr int kWideVectorFills = 899;
inline constexpr int kWideVectorFirst = kWideVectorTexts;
inline constexpr int kWideVectorLast = kWideVectorFills;

// Per-layer stages (sub-stage codes).
inline constexpr int kLayerMarks = 1;
inline constexpr int kArcs = 101;
inline constexpr int kArcSymbols = 111;  // arc attribute symbols
inline constexpr int kArcCharts = 113;
inline constexpr int kArcTexts = 121;
inline constexpr int kNodes = 201;
inline constexpr int kNodeSymbols = 211;
inline constexpr int kNodeCharts = 213;
inline constexpr int kNodeTexts = 221;
inline constexpr int kPolygonsGroup0 = 301;  // 301 to 304: polygons of fill groups 0 to 3
inline constexpr int kPolygonsGroup1 = 302;
inline constexpr int kPolygonsGroup2 = 303;
inline constexpr int kPolygonsGroup3 = 304;
inline constexpr int kPolygonSymbols = 311;  // draws nothing
inline constexpr int kPolygonCentreMarks = 312;
inline constexpr int kPolygonCharts = 313;
inline constexpr int kPolygonTexts = 321;
inline constexpr int kPoints = 401;
inline constexpr int kPointSymbols = 411;
inline constexpr int kPointCharts = 413;
inline constexpr int kPointTexts = 421;
inline constexpr int kMapServiceImages = 511;
inline constexpr int kMapServiceImagesSecond = 512;
inline constexpr int kGridCellLabels = 523;
inline constexpr int kMarkLists23 = 701;  // 701 to 704: the mark lists of the selected features
inline constexpr int kMarkLists01 = 702;
inline constexpr int kMarkLists45 = 703;
inline constexpr int kMarkLists67 = 704;

// The offset of the current layer's codes and their range.
inline constexpr int kStageCurrentLayer = 1000;
inline constexpr int kCurrentLayerFirst = 1000;
inline constexpr int kCurrentLayerLast = 1999;
// The current layer's code of a per-layer stage.
constexpr int CurrentLayer(int sub) { return sub + kStageCurrentLayer; }

// Control-point marks, current layer only (as sub-stage codes: 991 and 992).
inline constexpr int kGcpMarks = 1991;
inline constexpr int kGcpMarksSecond = 1992;

// Draw-order stages of the paint pass.
inline constexpr int kLayerComplete = 9001;  // each layer complete, with DrawLayerMode on
inline constexpr int kPlaceLabels = 9999;    // placement of the collected labels

}  // namespace paint_stage
