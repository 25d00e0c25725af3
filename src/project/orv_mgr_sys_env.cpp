// The project's read-out settings: those of its system environment record.
#include "project/orv_mgr.h"

// Fills a new OrvMeasureSettings on each call, with the same four values for length, area and
// height, so callers must ask again after m_sysEnv changes.
OrvMeasureSettings OrvMgr::MeasureSettings() const {
  const OrvSysEnv& e = m_sysEnv;
  OrvMeasureSettings m;
  m.LengthDecimal = e.LengthDecimal, m.LengthRound = e.LengthRound;
  m.LengthUnit = e.LengthUnit, m.LengthUnitText = e.LengthUnitText;
  m.AreaDecimal = e.AreaDecimal, m.AreaRound = e.AreaRound;
  m.AreaUnit = e.AreaUnit, m.AreaUnitText = e.AreaUnitText;
  m.HeightDecimal = e.HeightDecimal, m.HeightRound = e.HeightRound;
  m.HeightUnit = e.HeightUnit, m.HeightUnitText = e.HeightUnitText;
  return m;
}
