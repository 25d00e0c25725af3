// Thin layers over the shell, the registry and folder access rights: the
// shell's special folders (the freedesktop folders here), shortcut files
// (desktop entries), registry values (the program's own settings file) and
// folders that every user of the machine may work in.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The special-folder number of the folder the path names (a trailing
// separator ignored), -1 when it is none.
int QyGetSpecialFolderId(std::u16string_view path);

// Writes a shortcut to the target program with its arguments (each word
// passed unchanged), named by the link file's name without ".desktop", the
// description as its comment, the icon file and the working folder when not
// empty, runnable by its owner as desktops ask. A desktop entry has no icon
// index: the file names its one icon. 1 when written.
int QyCreateShellLink(std::u16string_view target, std::u16string_view linkFile, std::u16string_view description,
                      const std::vector<std::u16string>& arguments, std::u16string_view iconFile,
                      std::u16string_view workingFolder = {});

// The program and the arguments of a shortcut file (a desktop entry); the
// arguments as one command line whose words the program-start calls cut back
// unchanged. Both outputs emptied first; 1 when a program came back.
int QyReadShortcut(std::u16string_view linkFile, std::u16string* target, std::u16string* arguments);
// 0 (both outputs emptied) when nothing is at the path; else the shortcut read from the path, or
// when that gives no program, from the path with ".desktop" appended (the
// shortcut files' extension here).
int QyResolveShortcut(std::u16string_view path, std::u16string* target, std::u16string* arguments);

// The file's thumbnail as the desktop shows it (the freedesktop thumbnail
// cache's current picture of it, else a picture read from the file), no
// larger than size pixels either way, as one malloc'd packed DIB: the 40-byte
// header, no colour table, 24-bit rows bottom up, each padded to 4 bytes. The
// caller frees it with free(). Null when the file has no picture.
std::uint8_t* QyGetShellImage(std::u16string_view path, int size);

// Registry values below the program's software key: level 1\level 2\section
// is the section of the settings file of the store "@Reg". 1 on success.
int QyRegWriteDword(std::u16string_view level1, std::u16string_view level2, std::u16string_view section,
                    std::u16string_view name, unsigned value);
int QyRegWriteString(std::u16string_view level1, std::u16string_view level2, std::u16string_view section,
                     std::u16string_view name, std::u16string_view text);
// The section name the two writes use.
std::u16string QyRegSectionName(std::u16string_view level1, std::u16string_view level2, std::u16string_view section);

// Creates one folder that every member of its group may work in (mode 2775:
// group-writable, new entries keep the group; nobody else writes). 1 created,
// 2 already there (left as it is), 0 failed.
int QyCreateSharedFolder(std::u16string_view path);
