// Folder operations: removing and copying whole folders, absolute folder paths,
// network names of mapped paths, unique file names.
#pragma once

#include "found/base/DString.h"

// Removes the folder and everything in it. Links are removed themselves, never
// followed; the root folder is refused. Failures of single entries are not reported.
void RmDirRcrsv(const char* path);
// Copies the folder into the new folder to (which must not exist yet); with
// recursive, sub-folders and their files too. Links are copied as links.
bool CopyDir(const char* from, const char* to, bool recursive, bool copyFiles);
// Absolute path of a folder (relative paths start in the library's folder), created
// when missing, without a trailing separator.
DString GetAbsoluteDirPath(const DString& path);
DString GetAbsoluteFilePath(const DString& path);
// Network name of a path on a network mount; other paths unchanged.
DString MappedDrivePathToUNC(const char* path);
// A file name (without the folder) that does not exist yet in the folder.
DString CreateUnqFileName(const DString& folder, const DString& name);
