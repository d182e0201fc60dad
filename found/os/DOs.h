// Operating-system layer: files and folders, clocks, processes, memory, identity,
// dynamic libraries. Everything that the rest of the system takes from the OS.
#pragma once

#include "found/base/DString.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Processes and clocks
// Ends the own process at once with the exit code, without clean-up.
[[noreturn]] void TerminateSelf(int exitCode);
int64_t GetEpochFileTime();          // 100 ns units since 1970-01-01 UTC
int64_t GetSysFileTime();            // 100 ns units since 1601-01-01 UTC
uint32_t GetTickCnt();               // milliseconds since system start (monotonic)
void SleepMs(unsigned milliseconds);
uint32_t GetProcessCPUSec();
int32_t GetCurProcessId();
int32_t GetNumProcessors();
// Thread id of the calling thread (for priorities and crash reports).
int64_t GetCurThreadId();
// Sets a thread's scheduling priority from the Windows priority scale
// (-15 idle .. -1 below normal, 0 normal, 1 above normal .. 15 critical); 0 on success.
int SetThreadPriorityOf(int64_t threadId, int priority);

// Errors
unsigned GetDosErrno();
uint32_t GetLastErr();
DString GetLastErrorText();

// Streams
// Position of the stream; -1 for a null stream.
int64_t GetStreamPos(FILE* stream);
bool SetStreamPos(FILE* stream, uint64_t position);
// Opens or creates a private temporary file for reading and writing (open flags
// added by the caller): a symbolic link at the name is never followed, only a
// regular file of the own user is taken, its mode becomes 0600 and its name is
// removed at once. The descriptor, or -1 with errno set.
int OpenPrivateTmpFile(const char* path, int extraFlags);
// A byte stream opened "w+b" that is removed from the file system at once and
// vanishes when closed; readable and writable by the owner only. A symbolic
// link at the name is never followed.
FILE* OpenTmpStream(const char* path);

// Files and folders
int IsDir(const char* path);
// Creates the folder named without trailing separators: 0 on success, -1 on
// failure, 20 (nothing created) when the name ends in ".".
int MakeDir(const char* path);
int RemoveDir(const char* path);
// Creates the folder with every missing parent; true when it exists afterwards.
bool DirCreateAll(const char* path);
bool FileCopy(const char* from, const char* to);
// Renames or moves a file; an existing target is never replaced.
bool FileMove(const char* from, const char* to);
// File times (100 ns units since 1601-01-01 UTC); creation is 0 where the file
// system keeps no birth time.
bool GetFileTimes(const char* path, int64_t* creation, int64_t* lastAccess, int64_t* lastWrite);
DString GetFullPath(const char* path);
DString GetCwd();
DString CreateTempFileName(const char* folder, const char* prefix);

// Folders of the user and the system (each with a trailing '/')
DString GetOSUserName();
DString GetSysTempDir();
DString GetAppDataDir(bool common);

// Modules and versions
DString GetModulePath(const char* moduleFileName);
DString GetModuleVersionStr();
DString GetFileProductVersion(const char* path);
DString GetEngineProductVersion();
// The registered organisation: the setting VYR_REGISTERED_ORG, empty when unset.
DString GetRegisteredOrg();
void* LoadDynLib(const char* path);
bool FreeDynLib(void* module);
void* GetDynLibProc(void* module, const char* name);
// Text of the last failed LoadDynLib/GetDynLibProc of this thread.
DString GetDynLibError();

// Network identity
DString GetHostName();
// First IPv4 address of the host in dotted form; empty when it cannot be resolved.
DString GetHostAddr(const char* name);
// Server class of the computer that holds a network path: there is no server
// query here, so always 0 (the answer of a failed query).
int GetServerClass(const char* path);

// Memory and disk
// Memory the engine may still use (FreeMemKBFrom over QueryMemStatus).
int64_t GetFreeMemKB();
// Available physical memory (MemAvailable).
int64_t GetFreePhysMemKB();
int64_t GetUsedVirtMemKB();
// Memory the engine may still use, from the free address space and the free
// committable memory (both in bytes).
int64_t FreeMemKBFrom(uint64_t freeVirtualBytes, uint64_t freePageFileBytes);
// Transfer alignment of unbuffered I/O in the folder or file: the direct-I/O
// alignment where the file system reports one, else its block size (at least
// 512). False when the path does not exist.
bool GetSectorSize(const char* path, unsigned* bytes);

// Identity
DString CreateGUIDStr();

// Text
int RemoveChar(DString& text, char c);

// Console control: the handler is called with the signal number for SIGINT,
// SIGTERM and SIGHUP, on the thread that receives it, and must be
// async-signal-safe. A handler that answers true has handled the signal; when
// none does, the signal takes its default action. Handlers added last are asked
// first. False when no handler can be added.
using DCtrlHandlerFn = bool (*)(int signal);
bool SetCtrlHandler(DCtrlHandlerFn handler);

// Settings. There is no registry: RegReadString answers its default.
DString RegReadString(const char* rootKey, const char* subKey, const char* valueName, const char* dflt);
// The application's own settings: the user configuration, product profile,
// group "Settings". Writing does nothing for a null or empty key, or a null,
// empty or "." value.
DString ReadProfileSetting(const char* key, const char* dflt);
void WriteProfileSetting(const char* key, const char* value);

// File access and attributes
// Access modes as the C run time's _access takes them.
// eAccessSearch (not a run-time mode) asks for permission to search a folder.
enum EAccessMode : int { eAccessExist = 0, eAccessSearch = 1, eAccessWrite = 2, eAccessRead = 4, eAccessReadWrite = 6 };
// True when the path exists and grants the access asked for.
bool PathAccess(const char* path, int mode);
// Size in bytes; -1 when the status cannot be read.
int64_t GetFileSize64(const char* path);
// Makes the path the process's current folder.
bool SetCwd(const char* path);
// Gives the owner write permission (and read permission when asked).
bool MakeFileWritable(const char* path, bool readable);
// Attribute bits in the Windows numbering.
enum EFileAttr : uint32_t {
  eFileAttrReadOnly = 0x1,
  eFileAttrHidden = 0x2,
  eFileAttrDirectory = 0x10,
  eFileAttrNormal = 0x80,
};
struct DFileAttrData {
  uint32_t dwFileAttributes = 0;
  int64_t ftCreationTime = 0; // 100 ns units since 1601-01-01 UTC
  int64_t ftLastAccessTime = 0;
  int64_t ftLastWriteTime = 0;
  uint64_t nFileSize = 0;
};
bool GetFileAttrData(const char* path, DFileAttrData& data);
// Sets the read-only state from the attribute bits; the other bits have no meaning here.
bool SetFileAttrBits(const char* path, uint32_t attributes);
// Error codes of failures that may pass when tried again later (network file systems).
bool IsNetworkErrno(int code);

// One entry of a folder listing.
struct DDirEntry {
  DString sName;
  bool bDir = false;
  bool bLink = false;
  int64_t iSize = 0;
  int64_t iWriteTime = 0; // 100 ns units since 1601-01-01 UTC
};
// Lists the folder without "." and ".."; symbolic links are reported with the
// kind of their target and marked. Calls add(entry, context) per entry; false when
// the folder cannot be opened.
bool ListDir(const char* path, void (*add)(const DDirEntry& entry, void* context), void* context);
// The same listing as a vector; opened (when given) tells whether the folder could be read.
std::vector<DDirEntry> ListDirEntries(const char* path, bool* opened = nullptr);

// Calendar fields of a time in seconds since 1970-01-01 UTC, in local time or UTC;
// false when the time cannot be converted.
struct DCalendarTime {
  int iYear = 0, iMonth = 0, iDay = 0, iHour = 0, iMinute = 0, iSecond = 0;
};
bool ToCalendarTime(int64_t seconds, bool local, DCalendarTime& out);

// File status; times in nanoseconds since 1970-01-01 UTC.
struct DFileStat {
  uint64_t iDev = 0, iIno = 0, iRdev = 0;
  uint32_t iMode = 0, iNLink = 0, iUid = 0, iGid = 0;
  int64_t iSize = 0, iATime = 0, iMTime = 0, iCTime = 0;
};
bool GetPathStat(const char* path, DFileStat& out);
// Replaces the file with the given bytes: writes a temporary file beside it,
// flushes it to disk and renames it over the target (the target of a link).
// A failure leaves the old file as it was.
bool WriteFileReplace(const char* path, const char* data, size_t size);

// Replacing a file safely: the new content goes to a temporary file beside the
// target (keeping the target's permissions), which is flushed to disk and renamed
// over the target. A symbolic link as target replaces the file it points to.
// Returns null when the temporary file cannot be created.
FILE* OpenReplaceStream(const char* target, DString* tmpPath);
// Closes the stream; when ok and everything was written, renames the temporary
// file over the target. Otherwise the temporary file is removed and the target kept.
bool CloseReplaceStream(FILE* stream, const DString& tmpPath, const char* target, bool ok);
// A new empty file beside the target (a symbolic link as target: beside the file
// it points to), named ".<name>.~XXXXXX<extension>" so that writers choosing the
// format by the extension still do; empty when it cannot be created.
DString CreateTempFileBeside(const char* target);
// A file written beside its target under a name from CreateTempFileBeside and
// renamed over the target by Commit; without a Commit the temporary file goes
// and the target stays as it was.
class FileBeside {
public:
  explicit FileBeside(const char* target);
  ~FileBeside();
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;
  // The temporary file; empty when it could not be created.
  const DString& Path() const { return tmp; }
  // False with errno set when the rename fails (the temporary file then goes).
  bool Commit();

private:
  DString tmp;
  DString target;
  bool done = false;
};

// Renames a finished temporary file over the target in one step (a symbolic link
// as target: over the file it points to); false with errno set on failure.
bool RenameOver(const char* tmpPath, const char* target);

// Module-file safety
// Absolute path with every symbolic link resolved; empty when the path does not exist.
DString GetRealPath(const char* path);
// True when the file or folder exists and every user may write to it.
bool IsWorldWritable(const char* path);

