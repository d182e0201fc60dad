// Path functions: taking paths apart, putting them together, testing them
// against the file system and creating folders. Stateless; '/' and '\' are
// both separators on input, '/' is written.
#pragma once

#include "found/base/DString.h"

// Taking paths apart
DString StripPath(const DString& path);    // file name
DString StripFile(const DString& path);    // folder part with its trailing separator
DString StripExtn(const DString& path);    // path without the extension of its file name
DString GetExtn(const DString& path);      // extension of the file name, without the point
DString StripLastDir(const DString& path); // parent folder with its trailing separator
bool IsAbsolutePath(const char* path);
bool IsUNCName(const DString& path);

// Putting paths together
DString MakePhysPath(const char* folder, const char* name, const char* extn);
bool AppendPath(DString& path, const char* part);
// Removes the root folder from the front of the path; matches only at a separator or the end.
bool StripRoot(DString& path, const char* root);
void UpdateLinuxPath(DString& path);

// Tests
bool PathExist(const char* path);
bool CanReadPath(const char* path);
bool CanWritePath(const char* path);

// Names of files
DString RplcIllgFileChar(const char* text, char by);
DString RmvIllgFileChar(const char* text);

// Creating folders
bool MkPath(const DString& path, DString* err, bool report);
// "Access error (errorcode:%d,%d)", with the reschedule variant for failures that may pass.
DString AccessErrorText(int errnum, unsigned osCode);

inline bool IsPathSep(char c) { return c == '/' || c == '\\'; }
// Position of the last separator; -1 when there is none.
int FindLastSep(const DString& path);
