// The batch geocoding dialog behind the attribute table dialog's entry
// "住所データがあります".
#pragma once

class OrvDb;
class QWidget;

// Geocodes the table's addresses with the batch dialog over the parent.
bool GeocodeTable(OrvDb& table, QWidget* parent);
