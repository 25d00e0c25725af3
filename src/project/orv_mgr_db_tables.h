// What the table module reaches through a table's owner project: its tables
// for field links (OrvSetDbProjectTables), its folder paths for names
// (OrvSetDbNameContext) and the layers and projects of expressions
// (OrvCalcSetProjects). Each is one object for the process.
#pragma once

class OrvDbProjectTables;
class OrvDbNameContext;
class OrvCalcProjects;

OrvDbProjectTables* OrvProjectDbTables();
OrvDbNameContext* OrvProjectDbNames();
OrvCalcProjects* OrvProjectCalcProjects();
