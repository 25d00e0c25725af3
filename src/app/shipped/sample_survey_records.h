// The survey records of the sample project: a point at every site of the
// sample's base, numbered as the program numbers a newly placed point, and
// filled in as a survey under way: some records registered, some registered
// with their required item missing, some not visited yet.
#pragma once

class OrvLayer;
class OrvMgr;

// Adds the records to the survey layer; answers how many.
int AddSampleSurveyRecords(OrvMgr& project, OrvLayer& survey);

// The survey layer's companion polygon layer (its title followed by "_POL"):
// one polygon for every lot of the base, each around the survey point at the
// lot's centre, so that a double click inside a lot takes its point. The
// layer is kept in the project file and starts hidden (the base drawing shows
// the lots). Answers the number of polygons.
int AddSampleCompanionPolygons(OrvMgr& project, OrvLayer& survey);
