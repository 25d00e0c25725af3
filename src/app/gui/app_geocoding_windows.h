// Installs the batch geocoding dialog behind the attribute table dialog's
// entry "住所データがあります".
#pragma once

void InstallGeocodingWindows();
