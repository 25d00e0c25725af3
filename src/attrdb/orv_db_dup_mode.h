// Modes of OrvDb::Dup.
#pragma once

enum OrvDbDupMode : int {
  kDupStructure = 0,         // fields, settings and rows -15 to 0, no records
  kDupFull = 1,              // everything
  kDupSelected = 2,          // the selected records, in selection order
  kDupLayerSelected = 3,     // the owner layer's selected objects of the table's kind (without a layer as kDupFull)
  kDupModeMask = 0x0F,
  kDupMaterialise = 0x100,   // computed and linked fields become stored fields of their values
};
