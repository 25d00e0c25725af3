// The application's address dictionary: the file "OrvGC.orgc", found where
// the program's own files are (as given, beside the settings file, in the
// program folder), opened on first use and kept for the run.
#pragma once

class OrvGcDictionary;

// The address the dictionary is downloaded from: a setting with no default.
constexpr const char16_t* kGcDownloadSection = u"App";
constexpr const char16_t* kGcDownloadKey = u"GcDownloadURL";

// The open dictionary, or null after telling the user that it could not be
// read and asking whether to download it (Yes opens the download address
// with the desktop's opener; without an address the user is told where the
// file belongs); the next call tries again.
OrvGcDictionary* GetGeocodingDb();
// Forgets the open dictionary (tests that change the file).
void ResetGeocodingDb();
