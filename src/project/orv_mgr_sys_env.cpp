// The project's read-out settings kept in step with its system environment.
#include "project/orv_mgr.h"

void OrvMgr::TakeMeasureSettingsFromSysEnv() {
  const OrvSysEnv& e = m_sysEnv;
  OrvMeasureSettings& m = m_measure;
  m.LengthDecimal = e.LengthDecimal, m.LengthRound = e.LengthRound;
  m.LengthUnit = e.LengthUnit, m.LengthUnitText = e.LengthUnitText;
  m.AreaDecimal = e.AreaDecimal, m.AreaRound = e.AreaRound;
  m.AreaUnit = e.AreaUnit, m.AreaUnitText = e.AreaUnitText;
  m.HeightDecimal = e.HeightDecimal, m.HeightRound = e.HeightRound;
  m.HeightUnit = e.HeightUnit, m.HeightUnitText = e.HeightUnitText;
}

void OrvMgr::PutMeasureSettingsIntoSysEnv() {
  OrvSysEnv& e = m_sysEnv;
  const OrvMeasureSettings& m = m_measure;
  e.LengthDecimal = m.LengthDecimal, e.LengthRound = m.LengthRound;
  e.LengthUnit = m.LengthUnit, e.LengthUnitText = m.LengthUnitText;
  e.AreaDecimal = m.AreaDecimal, e.AreaRound = m.AreaRound;
  e.AreaUnit = m.AreaUnit, e.AreaUnitText = m.AreaUnitText;
  e.HeightDecimal = m.HeightDecimal, e.HeightRound = m.HeightRound;
  e.HeightUnit = m.HeightUnit, e.HeightUnitText = m.HeightUnitText;
}
