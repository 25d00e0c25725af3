// What the crafted-link tests over the SQLite driver start from, in a scratch
// folder: the marker library (odbc_marker) copied under a name of the crafted
// file's choosing, the file it leaves when loaded, and a database survey.db
// whose table pts holds two points.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/test_scratch.h"

struct SqliteLinkScratch {
  std::string library, marker, database;

  // False when the database could not be made.
  bool Make(const TestScratch& scratch) {
    library = scratch.Path("libmarker.so");
    std::filesystem::copy_file(VELUNOR_MARKER_MODULE, library);
    marker = scratch.Path("loaded.marker");
    database = scratch.Path("survey.db");
    return std::system(("sqlite3 '" + database + "' \"CREATE TABLE pts (id INTEGER, name TEXT);"
                        "INSERT INTO pts VALUES (1, 'a'); INSERT INTO pts VALUES (2, 'b');\"")
                           .c_str()) == 0;
  }
};
