// Path conversions and predicates: absolute and relative forms, the long-path
// form, path kinds, existence and drive readiness, the program's own paths,
// folder parts, environment references and trailing separators.
//
// Paths are UTF-16 and may come from files made on Windows: both '\' and '/'
// separate folders, drive letters and UNC names ("\\srv\share") keep their
// form in the string results, and the OS sees '/' in their place.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Relative unless the path begins with a separator or its second character is
// ':'. Empty texts and addresses ("http:...") count as relative.
bool QyIsRelativePath(std::u16string_view path);

// The name made absolute against base (a folder ending with a separator, or a
// file standing for its folder); the name unchanged when it is empty, already
// absolute, equal to the base (ignoring case) or the base is empty. Leading
// ".." folders of the name take folders off the base.
std::u16string QyMakeAbsolutePath(std::u16string_view name, std::u16string_view base);

// The path relative to base (a folder when baseIsFolder, else a file standing
// for its folder), without leading ".\" or "./"; the path unchanged when no
// relative form exists (another drive or share) or the base is empty; empty
// for an empty path. pathIsFolder is accepted for the callers' sake and does
// not change the text.
std::u16string QyMakeRelativePath(std::u16string_view base, bool baseIsFolder,
                                  std::u16string_view path, bool pathIsFolder);

// The full form of a path. Paths that already carry "\\?" or "\\UNC" come
// back unchanged. A drive-letter or UNC path of 260 characters or more gets
// the prefix "\\?\" or "\\?\UNC" (those forms are kept for Windows-made
// names); every other path is returned as its full form (made absolute
// against the current folder, "." and ".." resolved) without a prefix, since
// the prefixes mean nothing here. Never fails: the input comes back when no
// full form can be had.
std::u16string QyToLongPath(std::u16string_view path);

// 0 empty; 2 "http:..."; 3 "ftp:..."; 4 "file:..."; 1 anything else. Prefixes
// ignore case and count only when something follows them.
int QyGetPathKind(std::u16string_view text);

// 0 for an empty path; for a drive letter and ':' the (cached, at most once a
// second per letter) readiness of that drive; 1 for any other path.
int QyIsDriveReady(std::u16string_view path);

// 1 when the drive is ready and something exists at the path.
int QyPathExists(std::u16string_view path);

// 1 when both paths open and name the same file (device and inode).
int QyIsSameFile(std::u16string_view path1, std::u16string_view path2);

// The program's own paths. The home path, when set, stands in for the
// program file; useProgramPath forces the real executable path. The result is
// the program's drive and folder joined with the name (null: the program's
// own file name without extension) and then the extension (when not null).
std::u16string QyGetModulePath(const char16_t* name, const char16_t* ext, int useProgramPath);

// Process-wide options, set at start-up. Search options: bits 0x1, 0x2, 0x4,
// 0x8 switch candidate rules on, 256 exactly means relative rules only, 0 no
// search (default 255). Resolve options: bit 0x1 searches UNC names too
// (default 0). The home path: a full program file name; null or empty clears.
void QySetSearchOptions(int options);
void QySetResolveOptions(int options);
void QySetHomeFolder(const char16_t* path);
int QyGetSearchOptions();
int QyGetResolveOptions();
int QyIsRelativeOnlySearch();

// Cuts a folder text at each separator: the first part runs to the first
// separator after the first character, every later part begins with its
// separator; a trailing separator becomes a last part of its own.
// \proj\sub\ gives \proj, \sub and \. Empties the list first.
void QySplitFolderParts(std::u16string_view folder, std::vector<std::u16string>& parts);

// Expands %NAME% references into out and returns it; an empty text gives the
// text unchanged.
const std::u16string& QyExpandEnvironment(std::u16string_view text, std::u16string& out);

// Appends a separator in place unless the text is empty or already ends with
// one; the separator is the one the text already uses (QyPathSeparatorFor).
// The buffer must have room for one more unit. Returns the buffer.
char16_t* QyAddBackslashBuf(char16_t* buffer);

// Joins a base folder and a name's folder the way the absolute form does:
// the base's trailing part is dropped, and each ".." part of the name's
// folder, walked from the last, takes one part off the base while base parts
// remain. A separator (the base's own) is put between the two when the name's
// remaining folder does not start with one.
std::u16string QyJoinFolderSteps(std::u16string_view baseFolder, std::u16string_view nameFolder);

// Appends the pieces of a backslash-separated path of titles to the list,
// cut by QyNextToken with the delimiter "\" (a quoted piece may hold
// backslashes; empty pieces are skipped); returns the list's size afterwards.
// Only '\' cuts: titles may hold '/'.
int QySplitPathList(std::u16string_view path, std::vector<std::u16string>& list);
