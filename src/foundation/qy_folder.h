// Small folder helpers of the file layer: folder test, find one file, create
// one folder or a folder tree, move a file. Whole trees: qy_folder_tree.h.
#pragma once
#include <string_view>

#include "platform/plat_find_data.h"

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
