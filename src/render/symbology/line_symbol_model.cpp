/*
 * Empties the symbol library's records in place and looks up user phases by id. The free functions
 * work downwards, from a list to its definitions and phases and on to their lines, parts and
 * points, and zero the counts to match the emptied arrays. The records themselves stay with their
 * owner, and freeing one twice does no harm.
 */
#include "render/symbology/line_symbol_model.h"

void FreeUsrLine(_USRLINE* line) {
  if (line == nullptr) return;
  // Clearing alone keeps the vector's capacity; shrink_to_fit asks for the memory back.
  line->points.clear();
  line->points.shrink_to_fit();
  line->n = 0;
}

void FreeUsrCircle(_USRCIRCLE* circle) {
  if (circle == nullptr) return;
  circle->points.clear();
  circle->points.shrink_to_fit();
  circle->n = 0;
}

void FreeUsrPhase(_USRPHASE* phase) {
  if (phase == nullptr) return;
  for (_USRLINE& l : phase->lines) FreeUsrLine(&l);
  for (_USRCIRCLE& c : phase->circles) FreeUsrCircle(&c);
  phase->lines.clear();
  phase->circles.clear();
  phase->lineCount = 0;
  phase->circleCount = 0;
}

void FreeSLine(_SLINE* line) {
  if (line == nullptr) return;
  line->parts.clear();
  for (std::vector<int32_t>* group : {&line->stp, &line->edp, &line->rpt, &line->lin, &line->etc}) group->clear();
  line->partCount = 0;
  line->stpCount = line->edpCount = line->rptCount = line->linCount = line->etcCount = 0;
}

void FreeSymDef(_SYMDEF* def) {
  if (def == nullptr) return;
  for (_SLINE& l : def->lines) FreeSLine(&l);
  def->lines.clear();
  def->parts.clear();
  def->lineCount = 0;
  def->partCount = 0;
}

void FreeSymList(_SYMLIST* list) {
  if (list == nullptr) return;
  for (_SYMDEF& d : list->defs) FreeSymDef(&d);
  for (_USRPHASE& p : list->phases) FreeUsrPhase(&p);
  list->defs.clear();
  list->phases.clear();
  list->defCapacity = list->defCount = 0;
  list->phaseCapacity = list->phaseCount = 0;
}

// The count must not exceed the array's length. A count of 0 or below finds nothing.
const _USRPHASE* FindUserPhaseIn(int count, const _USRPHASE* phases, int id) {
  if (phases == nullptr) return nullptr;
  for (int i = 0; i < count; ++i)
    if (phases[i].id == id) return &phases[i];
  return nullptr;
}
