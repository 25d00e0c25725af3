/*
 * Computes the brightness of a mesh triangle from its corners, the light and the viewing
 * direction. SetView stores angles and scales, and SetLight turns the angles into the vectors L
 * and V that Shade uses. SetView must therefore come before SetLight, and a changed view needs
 * SetLight again.
 */
#include "raster/mesh/mesh_bird_view.h"

#include <algorithm>
#include <cmath>

#include "raster/mesh/orv_hmesh.h"

namespace {

constexpr double kQuarterTurn = M_PI / 2;

}  // namespace

void MeshBirdView::SetView(double viewElevation, double viewAzimuth, double exaggeration, double zFactor) {
  ViewElevation = viewElevation, ViewAzimuth = viewAzimuth;
  Exaggeration = exaggeration, ZFactor = zFactor;
}

void MeshBirdView::SetLight(double lightElevation, double lightAzimuth, double ambient, double diffuse,
                            double specular) {
  LightElevation = lightElevation, LightAzimuth = lightAzimuth, Ambient = ambient;
  // Diffuse 3 and specular 4 give a norm of 5 and weights of 0.6 and 0.8. If both are 0, the
  // weights are 0 too.
  const double norm = std::sqrt(diffuse * diffuse + specular * specular);
  DiffuseWeight = norm > 0 ? diffuse / norm : 0;
  SpecularWeight = norm > 0 ? specular / norm : 0;
  const double a = lightElevation, b = lightAzimuth;
  L[0] = std::cos(a) * std::cos(b + kQuarterTurn);
  L[1] = std::cos(a) * std::sin(b + kQuarterTurn);
  L[2] = std::sin(a);
  const double e = -ViewElevation, c = ViewAzimuth;
  V[0] = std::cos(e) * std::cos(c + kQuarterTurn);
  V[1] = std::cos(e) * std::sin(c + kQuarterTurn);
  V[2] = std::sin(e);
}

void MeshBirdView::TriangleNormal(const double* p0, const double* p1, const double* p2, double* n) const {
  const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double v[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double k = Exaggeration * ZFactor;
  // Scaling x and y of the cross product by k equals scaling the heights first, as z has no height
  // in it.
  n[0] = k * (u[1] * v[2] - u[2] * v[1]);
  n[1] = k * (u[2] * v[0] - u[0] * v[2]);
  n[2] = u[0] * v[1] - u[1] * v[0];
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length > 0) n[0] /= length, n[1] /= length, n[2] /= length;
}

int MeshBirdView::Shade(const double* n) const {
  const double e = std::clamp(L[0] * n[0] + L[1] * n[1] + L[2] * n[2], 0.0, 1.0);
  const double r[3] = {2 * e * n[0] - L[0], 2 * e * n[1] - L[1], 2 * e * n[2] - L[2]};
  const double s = std::clamp(V[0] * r[0] + V[1] * r[1] + V[2] * r[2], 0.0, 1.0);
  const double g = std::clamp(e * DiffuseWeight + s * SpecularWeight, 0.0, 1.0);
  // With an ambient of 0.2, g = 0 gives 0.2 x 255 = 51 and g = 1 gives 255.
  return static_cast<int>(HMeshRound((1 - (1 - Ambient) * (1 - g)) * 255));
}
