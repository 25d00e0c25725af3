// Packing files into a new zip archive.
#pragma once
#include <string>
#include <utility>
#include <vector>

// Writes a new archive holding the source file (deflated) and deletes the
// source; 1 on success, 0 otherwise (the source stays). The entry is named
// after the source, except for an archive whose extension is longer than
// three characters and ends in "ZZ" (any case): then it is the archive's
// name with its extension in upper case less the last two letters
// ("Road.navzz" holds "Road.NAV"). Names outside ASCII are stored as UTF-8
// with the UTF-8 flag.
int QyZipSingleFile(const std::u16string& sourcePath, const std::u16string& archivePath);

// Writes a new archive of the files (source path, entry name in UTF-8, '/'
// between folders), each deflated, in the order given; the sources stay. 1
// when every entry was written, 0 otherwise (and no archive is left).
int QyZipFiles(const std::vector<std::pair<std::u16string, std::string>>& entries, const std::u16string& archivePath);
