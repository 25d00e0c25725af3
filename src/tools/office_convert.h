// The office suite's converter (LibreOffice run headless, with a profile of
// its own, from an argument vector: no shell reads the paths): a file
// converted into a folder in the format named ("xlsx", "pdf", ...).
//
// Workbooks come from other people, and the suite would follow what they
// link to: pictures and data on this machine or on any server. So the
// suite never sees a received package as it is: an Office Open XML package
// is given as a copy without its external relationships, and every
// conversion runs with a profile that blocks links from documents, never
// updates linked data on load and never runs macros (this covers the binary
// .xls and .xlsb forms, whose links cannot be taken out beforehand). The
// suite runs without network (a network namespace of its own), under
// limits on its memory and on the size of any file it writes.
#pragma once
#include <string>

#include "platform/plat_process.h"

// The office program the converter runs: /usr/bin/libreoffice, else soffice
// on the PATH; empty when neither is there.
std::string OfficeProgram();

// The converted file's path in the folder (a folder path ending with '/'),
// empty when the converter could not start, failed, ran out of time or made
// no file. The profile is made in the folder ("profile").
std::string ConvertWithOffice(const std::string& office, const std::string& source, const std::string& folder,
                              const std::string& format, int timeoutMs);

// The run behind ConvertWithOffice, for callers that name the profile
// folder (a new folder the conversion may fill; it holds the link-free
// copy of the source too) and read the run's outcome themselves. The
// converted file is outFolder + the source's name with the format's
// extension.
plat::ProcessResult RunOfficeConversion(const std::string& office, const std::string& source,
                                        const std::string& outFolder, const std::string& profileFolder,
                                        const std::string& format, int timeoutMs);

// Writes the package at source to target without any relationship that
// points outside it (TargetMode "External", or a target that is an
// address); a relationships part that is not well-formed becomes empty.
// False when source is not a zip package or the copy cannot be written.
bool CopyPackageWithoutExternalLinks(const std::string& source, const std::string& target);
// Whether a relationships part holds a relationship that points outside
// the package (or is not well-formed).
bool RelationshipsPointOutside(const std::string& part);

// The settings file of a new profile folder that blocks links from
// documents, link updates on load and macros; false when it cannot be
// written.
bool WriteLockedOfficeProfile(const std::string& profileFolder);
