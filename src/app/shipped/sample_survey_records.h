// The survey records of the sample project: a point at every site of the
// sample's base, numbered as the program numbers a newly placed point, and
// filled in as a survey under way: some records registered, some registered
// with their required item missing, some not visited yet.
#pragma once

class OrvLayer;
class OrvMgr;

// Adds the records to the survey layer; answers how many.
int AddSampleSurveyRecords(OrvMgr& project, OrvLayer& survey);
