// A print setting as the project sees it: the object it keeps as its current
// print setting, in its print-setting folder and in bookmarks, stored in the
// project file and copied into the current one. The printing module gives
// the class and installs the maker at start-up; without a maker the project
// carries its stored print settings unchanged.
#pragma once
#include "core/orv_base.h"

class CFile;

class OrvPrintInfoMember : public OrvBase {
 public:
  // Copies the other setting's print records, flags and title; the object
  // id, the owner and the modified flag stay.
  virtual void CopyFrom(const OrvPrintInfoMember& other) = 0;
  // Reads the setting's block of the legacy project layout at the file's
  // position; 0 when it does not read (a setting without that form).
  virtual int ReadOldBlock(CFile*, int*) { return 0; }
};

using OrvPrintInfoMaker = OrvPrintInfoMember* (*)();
// Installs the maker of print settings and answers the previous one.
OrvPrintInfoMaker OrvSetPrintInfoMaker(OrvPrintInfoMaker maker);
// A new print setting, or null when no maker is installed.
OrvPrintInfoMember* OrvMakePrintInfoMember();
