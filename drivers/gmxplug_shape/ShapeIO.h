// gmxplug_shape: what the vector and the table side share: the calling thread's
// last error, shapelib's file hooks that catch every failed write, and the set of
// temporary files a new shape or dBase file is written to before it replaces the target.
#pragma once

#include <shapefil.h>

#include <initializer_list>
#include <string>

#if defined(__GNUC__)
#define SHAPE_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define SHAPE_EXPORT extern "C"
#endif

namespace shape {

// The calling thread's last failure; empty before the first.
void SetLastError(const std::string& text);
const char* LastError();

// The files of one new shape or dBase file. Each is written as <target base>.~<pid>.<n><ext>
// beside the target and renamed over <target base><ext> by Commit; whatever
// is left uncommitted is removed when the set ends.
class FileSet {
public:
  explicit FileSet(const std::string& target);
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  std::string TmpName(const char* extension) const { return tmpBase + extension; }
  std::string TargetName(const char* extension) const { return targetBase + extension; }
  // A temporary file's name as the user knows it: the target's.
  std::string Display(const char* name) const;

  // Keeps the first failure of the set and makes it the thread's last error.
  void Fail(const std::string& text);
  bool Failed() const { return !failure.empty(); }
  const std::string& Failure() const { return failure; }

  // Writes a small file of the set at once (the projection file).
  bool WriteWhole(const char* extension, const std::string& bytes);
  // Renames the temporary files of the extensions that exist over their targets,
  // in the order given; when the set has failed, or a rename fails, false.
  bool Commit(std::initializer_list<const char*> extensions);

private:
  std::string targetBase;
  std::string tmpBase;
  std::string failure;
  bool committed = false;
};

// The hooks to hand to shapelib's *LL functions: files opened for writing while a
// scope of a set is active report their failures to that set; the library's own
// messages become the thread's last error; numbers are read in the C locale.
SAHooks* Hooks();

class HookScope {
public:
  explicit HookScope(FileSet* set);
  ~HookScope();
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;

private:
  FileSet* previous;
};

// The text of an errno value.
std::string ErrnoText(int code);

} // namespace shape
