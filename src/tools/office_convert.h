// The office suite's converter (LibreOffice run headless, with a profile of
// its own in the work folder, from an argument vector: no shell reads the
// paths): a file converted into the folder in the format named ("xlsx",
// "pdf", ...).
#pragma once
#include <string>

// The office program the converter runs: /usr/bin/libreoffice, else soffice
// on the PATH; empty when neither is there.
std::string OfficeProgram();

// The converted file's path in the folder (a folder path ending with '/'),
// empty when the converter could not start, failed, ran out of time or made
// no file.
std::string ConvertWithOffice(const std::string& office, const std::string& source, const std::string& folder,
                              const std::string& format, int timeoutMs);
