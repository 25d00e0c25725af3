// The reading loop of a fundamental geospatial data set: the ".xml" files
// of a data folder in name order, each read through one importer (streamed,
// or one parsed top-level element at a time), whose project is returned with
// what could not be read.
#pragma once
#include <memory>
#include <string>
#include <vector>


class OrvMgr;
class QyProgress;
class FGDImport;

struct FgdFolderOptions {
  int extendedMode = 0;
  int updateFlagField = 0;
  int collectSrsNames = 1;
  int maintenanceDateTitles = 0;
  int checkMode = 0;
  int importNumber = 0;
  // 0: each file is streamed through the pull reader; 1: each top-level
  // element is parsed into a tree first and read from there.
  int treeMode = 0;
  // The tree mode's bounds on one top-level element: an element nested
  // deeper, or holding more elements, is refused whole. The count lets a
  // 5 m DEM of the JPGIS encoding (843,750 values of three elements) in.
  int treeMaxDepth = 64;
  int treeMaxElements = 4'000'000;
  std::u16string checkLogPath;  // empty: no check log
  std::u16string outputFolder;  // mesh-cell layer files; empty: none
};

struct FgdFolderResult {
  std::unique_ptr<OrvMgr> project;  // null when no layer was read
  std::u16string messages;          // the importer's messages and a line per refused file
  std::vector<std::u16string> refusedFiles;
  int filesRead = 0;
};

// The ".xml" files of the folder (not its sub-folders), in name order.
std::vector<std::u16string> FgdDataFiles(const std::u16string& folder);

// Reads the files in the given order into one importer and builds the
// project. The importer may be given to see what it read; it must be new.
FgdFolderResult FgdReadFiles(const std::vector<std::u16string>& files, const FgdFolderOptions& options,
                             QyProgress* progress = nullptr, FGDImport* importer = nullptr);
