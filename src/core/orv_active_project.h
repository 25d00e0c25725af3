// The project the user works in, held as the framework object that every
// module sees: the project module sets it when a project becomes active, and
// modules below it (the rendering parameters) ask whether an object is it.
#pragma once

class OrvBase;

OrvBase* OrvActiveProjectObject();
void OrvSetActiveProjectObject(OrvBase* project);
// 1 when the object is the active project (never for null).
int OrvIsActiveProjectObject(const OrvBase* object);
