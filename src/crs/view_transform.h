// ViewTransform: the data-to-display mapping of one drawing. The ordinary
// way: an optional change of system (data CoordInfo into view CoordInfo)
// followed by the affine pair with rotation and vertical flip. The Web
// Mercator way: longitude/latitude through WebMercatorConverter and its own
// matrix. Also the Web Mercator setting tests and the row resampling of
// images between plate carree and Web Mercator spacing.
#pragma once

#include "crs/coord_info.h"
#include "crs/web_mercator_converter.h"
#include "geometry/qy_matrix3.h"
#include "graphics/packed_dib_fwd.h"

class ViewTransform {
 public:
  ViewTransform();
  ~ViewTransform();
  ViewTransform(const ViewTransform&) = delete;
  ViewTransform& operator=(const ViewTransform&) = delete;

  void DataToView(const _FPOINT& in, _FPOINT& out);
  tagPOINT DataToPixel(double x, double y);
  void ViewToData(const _FPOINT& in, _FPOINT& out);
  // Metre-corrected rotation when a CoordInfo is given; flags bit 0 sets the
  // Web Mercator mode from the setting "UseWebMercator".
  ViewTransform& SetMapping(const QyRotRect& visible, const QyDRect& display, double angle,
                            int flip, CoordInfo* coord, unsigned flags);
  void SetMappingRotated(const QyRotRect& visible, const QyDRect& display, double angle,
                         int flip);
  void SetSystems(const CoordInfo* data, const CoordInfo* view);
  // Everything but the Web Mercator mode flag.
  void CopyFrom(const ViewTransform& other);

  QyAffine2D& Affine() { return *affine_; }
  WebMercatorConverter& Converter() { return *converter_; }
  int WebMercatorMode() const { return web_mercator_; }
  void SetWebMercatorMode(int mode) { web_mercator_ = mode; }
  double RotationAngle() const { return angle_; }
  int SystemConversion() const { return convert_systems_; }
  CoordInfo& DataSystem() { return data_; }
  CoordInfo& ViewSystem() { return view_; }

 private:
  QyAffine2D* affine_;
  WebMercatorConverter* converter_;
  int web_mercator_ = 0;
  double angle_ = 0;
  int convert_systems_ = 0;
  CoordInfo data_;
  CoordInfo view_;
};

// The setting "UseWebMercator" of section "WebMercator" (default 1).
int IsWebMercatorEnabled();
// The projection kind of a degree system (1: shown in Web Mercator); 0 for
// no object or another system.
int LayerWebMercatorMode(const CoordInfo* layer);
int IsLayerWebMercator(const CoordInfo* layer);

// New images of the same size and format whose rows are resampled from
// plate carree into Web Mercator spacing and back (bottom row at lat0, top
// edge at lat1); null when memory runs out. The caller frees them.
PackedDib* DibRowsToWebMercator(const PackedDib* image, double lat0, double lat1);
PackedDib* DibRowsFromWebMercator(const PackedDib* image, double lat0, double lat1);
