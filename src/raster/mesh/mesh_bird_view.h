// MeshBirdView: the shading model of one mesh drawing. A triangle's normal
// (height differences scaled by the exaggeration) is lit by a diffuse term
// against the light and a specular term towards the viewer, weighted so
// that the squares of the weights sum to 1, above an ambient floor.
#pragma once

class MeshBirdView {
 public:
  // Angles in radians.
  void SetView(double viewElevation, double viewAzimuth, double exaggeration, double zFactor);
  void SetLight(double lightElevation, double lightAzimuth, double ambient, double diffuse, double specular);
  void TriangleNormal(const double* p0, const double* p1, const double* p2, double* normal) const;
  // 0..255: ambient x 255 for a patch turned away, 255 fully lit.
  int Shade(const double* normal) const;

  double ViewElevation = 0, ViewAzimuth = 0;
  double Exaggeration = 1, ZFactor = 1;
  double LightElevation = 0, LightAzimuth = 0;
  double L[3] = {0, 0, 0};
  double V[3] = {0, 0, 0};
  double DiffuseWeight = 1, SpecularWeight = 0;
  double Ambient = 0;
};
