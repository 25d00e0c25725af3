// Small folder helpers of the file layer: folder test, find one file, create
// one folder or a folder tree, move a file.
#pragma once
#include <string_view>

#include "platform/plat_find_data.h"

class QyProgress;

// 0 for an empty path; one trailing separator is dropped; 1 for a folder.
int QyIsDirectory(std::u16string_view path);

// Looks up the long-path form of the path (the last component may hold * and
// ?); when found copies the 592-byte find record into `record` (when given)
// and returns 1, else 0. 0 for an empty path.
int QyFindFile(std::u16string_view path, plat::FindData* record = nullptr);

// Creates one folder at the long-path form; 1 on success, 0 otherwise.
int QyCreateDirectory(std::u16string_view path);

// Creates the folder and every missing folder above it; 1 when the folder
// exists afterwards. 0 for an empty path and for a path of more than 4,095
// characters, which is not cut short.
int QyCreateFolderTree(std::u16string_view path);

// Moves or renames, across file systems too, replacing an existing target;
// 0 when either path is empty or the move fails, else 1.
int QyMoveFile(std::u16string_view oldPath, std::u16string_view newPath);

// Copies the folder tree (files and subfolders up to depth levels below it)
// into the target folder, creating it and replacing files there; 1 when
// every file was copied, 0 when the source is no folder or a copy failed.
int QyCopyFolder(std::u16string_view source, std::u16string_view target, int depth);
// The same with a progress object (or none): the files are counted first,
// then each file reports its source path as the status text and (done,
// total) as its position before it is copied; a non-zero answer of the
// position report stops the copy (0).
int QyCopyFolder(std::u16string_view source, std::u16string_view target, QyProgress* progress, int depth);
