// _OrvLayerInfoSt: one layer entry of a vector background slot, the
// 1264-byte record the slot's block stores byte for byte: status, the title
// and path offsets into the slot's text pool, the state bits, the layer's
// four capacities, its scale range, its four background display records and
// its coordinate block.
#pragma once
#include <cstdint>

#include "crs/coord_info.h"
#include "layers/layer_disp.h"

// State bit 0: the last attempt to open the layer succeeded.
constexpr int32_t kLayerInfoOpened = 0x1;
// Status bit of a copy whose layer is in the container's cache.
constexpr int32_t kLayerInfoCached = 0x10;

// The display records in entry order: nodes, arcs, polygons, points.
constexpr int kLayerInfoDispCount = 4;

#pragma pack(push, 4)
struct _OrvLayerInfoSt {
  int32_t Status;
  int32_t title;  // offset of the title in the text pool, 0 for none
  int32_t Path;   // offset of the path
  int32_t state;
  int32_t nodeCapacity;
  int32_t arcCapacity;  // the larger of the arc and polygon capacities
  int32_t polygonCapacity;
  int32_t pointCapacity;
  int32_t ScaleCtrl;
  float ScaleMinDenomi;
  float ScaleMaxDenomi;
  LayerDispValues disp[kLayerInfoDispCount];
  CoordBlock coord;
};
#pragma pack(pop)
static_assert(sizeof(_OrvLayerInfoSt) == 1264, "_OrvLayerInfoSt keeps its 1264-byte layout");
static_assert(offsetof(_OrvLayerInfoSt, disp) == 44 && offsetof(_OrvLayerInfoSt, coord) == 572,
              "_OrvLayerInfoSt keeps its field offsets");

// The scale test of an entry's range at a denominator.
int OrvLayerInfoInScale(int32_t ctrl, float minDenomi, float maxDenomi, double denominator);
