#include "layers/orv_registration_fit.h"

#include "geometry/qy_lsq_transform.h"

int OrvFitHelmertToRegistration(const CArray<_BPOS>& points, QyLsqTransform* result, QyArray<_FPOINT>* residuals,
                                int flags) {
  QyArray<_FPOINT> source, target;
  source.SetSize(points.GetSize());
  target.SetSize(points.GetSize());
  for (ptrdiff_t i = 0; i < points.GetSize(); ++i) {
    const _BPOS& p = points[i];
    // The weight stands in the source's z place, where the fit takes it.
    source[i] = _FPOINT(p.P[0], p.P[1], p.W);
    target[i] = _FPOINT(p.R[0], p.R[1], p.R[2]);
  }
  QyLsqTransform local;
  return QyLsqFitHelmert(source, target, result ? result : &local, residuals, flags) ? 1 : 0;
}
