// CoordInfo: another coordinate system for the same extent.
#include "crs/coord_info.h"

int CoordInfo::ChangeSystem(const CoordBlock& system) {
  CoordInfo work(*this);
  const bool toUtm = system.Type == kCoordPlane && system.RectKei <= 0 && system.UtmZone != 0;
  int changed = 0;
  switch (system.Type) {
    case kCoordPaper:
      changed = work.IsPaper() || work.ConvertToPaper();
      break;
    case kCoordDegrees:
      changed = work.IsDegrees() || work.ConvertPlaneToDegrees();
      break;
    case kCoordPlane:
      if (system.Projection == 2) {
        // A projection of its own is reached only from the same one.
        changed = work.IsCoordType(kCoordPlane) && work.GetBlock().Projection == 2;
      } else if (toUtm) {
        changed = (work.IsUtm() && work.GetUtmZone() == system.UtmZone) || work.ConvertDegreesToUtm(system.UtmZone);
      } else {
        // A plane without a zone is no place for a UTM extent.
        changed = (system.RectKei > 0 || !work.IsUtm()) && work.ConvertDegreesToPlane(system.RectKei);
        if (changed && work.GetBlock().RectKei != system.RectKei) changed = 0;
      }
      break;
    default:
      break;
  }
  if (!changed) return 0;
  CoordBlock b = work.GetBlock();
  // Between the Tokyo datum and a JGD datum the corners are shifted too.
  if (!work.IsPaper() && work.IsTokyoDatum() != (system.JGD == 0)) {
    CoordInfo shifted(work);
    CoordBlock target = b;
    target.JGD = system.JGD;
    shifted.SetBlock(target);
    _FPOINT corners[4], moved[4];
    if (!work.GetCornerPoints(corners) || !ConvertPoints(work, corners, shifted, moved, 4)) return 0;
    shifted.SetExtentCorners(moved);
    b = shifted.GetBlock();
  }
  b.JGD = system.JGD;
  b.Wgs84 = system.Wgs84;
  if (b.Type == kCoordPlane) {
    b.Projection = system.Projection;
    b.OrgPos = system.OrgPos;
    b.iEP = system.iEP;
    b.MO = system.MO;
  }
  block_ = b;
  Recompute();
  return 1;
}
