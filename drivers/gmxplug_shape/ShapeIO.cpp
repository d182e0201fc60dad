// gmxplug_shape: last errors, shapelib file hooks with failure capture, and
// temporary file sets that replace their targets at close.
#include "drivers/gmxplug_shape/ShapeIO.h"
#include "found/base/ThreadText.h"

#include "found/file/DPath.h"
#include "found/os/DFileOs.h"
#include "found/os/DOs.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace shape {
namespace {

const char kLastErrorKey = 0;
const char kCurrentSetKey = 0;

// The set whose scope is active on the calling thread.
FileSet* CurrentSet() { return static_cast<FileSet*>(ThreadPtr(&kCurrentSetKey)); }
void SetCurrentSet(FileSet* set) { ThreadPtr(&kCurrentSetKey) = set; }

// What shapelib holds as a file: the stream, whether it was opened for writing,
// and the set whose failures it reports (null for a file that is only read).
struct HookFile {
  FILE* stream;
  bool writing;
  FileSet* set;
  std::string name;
};

HookFile* AsFile(SAFile file) { return reinterpret_cast<HookFile*>(file); }

void WriteFailed(HookFile* file, int code) {
  if (file->set) file->set->Fail("Can't write file '" + file->set->Display(file->name.c_str()) + "': " + ErrnoText(code));
}

SAFile HookOpen(const char* name, const char* access) {
  std::string mode(access ? access : "rb");
  bool writing = mode.find_first_of("wa+") != std::string::npos;
  FileSet* set = writing ? CurrentSet() : nullptr;
  // A new temporary file is never one that exists already (nor a link planted there).
  if (set && mode[0] == 'w') mode += 'x';
  FILE* stream = std::fopen(name, mode.c_str());
  if (!stream) {
    if (set) set->Fail("Can't create file '" + set->Display(name) + "': " + ErrnoText(errno));
    return nullptr;
  }
  return reinterpret_cast<SAFile>(new HookFile{stream, writing, set, name});
}

SAOffset HookRead(void* data, SAOffset size, SAOffset count, SAFile file) {
  if (!file) return 0;
  return std::fread(data, size, count, AsFile(file)->stream);
}

SAOffset HookWrite(void* data, SAOffset size, SAOffset count, SAFile file) {
  if (!file) {
    // shapelib does not check every open before writing.
    if (CurrentSet()) CurrentSet()->Fail("Can't write a file that could not be created");
    return 0;
  }
  HookFile* f = AsFile(file);
  SAOffset written = std::fwrite(data, size, count, f->stream);
  if (written != count) WriteFailed(f, errno);
  return written;
}

SAOffset HookSeek(SAFile file, SAOffset offset, int whence) {
  if (!file) return static_cast<SAOffset>(-1);
  HookFile* f = AsFile(file);
  // A seek writes out what is buffered: a full disk shows here.
  if (fseeko(f->stream, static_cast<off_t>(offset), whence) != 0) {
    if (f->writing) WriteFailed(f, errno);
    return static_cast<SAOffset>(-1);
  }
  return 0;
}

SAOffset HookTell(SAFile file) {
  if (!file) return 0;
  off_t at = ftello(AsFile(file)->stream);
  return at < 0 ? 0 : static_cast<SAOffset>(at);
}

int HookFlush(SAFile file) {
  if (!file) return EOF;
  HookFile* f = AsFile(file);
  int result = std::fflush(f->stream);
  if (result != 0 && f->writing) WriteFailed(f, errno);
  return result;
}

int HookClose(SAFile file) {
  if (!file) return EOF;
  HookFile* f = AsFile(file);
  bool ok = !f->set || FlushStreamToDisk(f->stream);
  int code = errno;
  if (std::fclose(f->stream) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (!ok) WriteFailed(f, code);
  delete f;
  return ok ? 0 : EOF;
}

int HookRemove(const char* name) { return std::remove(name); }

void HookError(const char* message) {
  // A failed write already left the more telling text.
  if (CurrentSet() && CurrentSet()->Failed()) return;
  SetLastError(message ? message : "");
}

// Numbers of dBase cells: C locale, leading blanks and a '+' allowed, 0 for no number.
double HookAtof(const char* text) {
  if (!text) return 0.0;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+') ++text;
  double value = 0.0;
  const char* end = text + std::strlen(text);
  if (std::from_chars(text, end, value).ec != std::errc()) return 0.0;
  return value;
}

} // namespace

void SetLastError(const std::string& text) { ThreadText(&kLastErrorKey) = text; }

const char* LastError() { return ThreadText(&kLastErrorKey).c_str(); }

std::string ErrnoText(int code) {
  char buffer[256];
  return std::string(strerror_r(code, buffer, sizeof(buffer)));
}

SAHooks* Hooks() {
  static SAHooks hooks = [] {
    SAHooks h{};
    h.FOpen = HookOpen;
    h.FRead = HookRead;
    h.FWrite = HookWrite;
    h.FSeek = HookSeek;
    h.FTell = HookTell;
    h.FFlush = HookFlush;
    h.FClose = HookClose;
    h.Remove = HookRemove;
    h.Error = HookError;
    h.Atof = HookAtof;
    return h;
  }();
  return &hooks;
}

HookScope::HookScope(FileSet* set) : previous(CurrentSet()) { SetCurrentSet(set); }

HookScope::~HookScope() { SetCurrentSet(previous); }

// ---------------------------------------------------------------- file sets

FileSet::FileSet(const std::string& target) : targetBase(StripExtn(DString(target.c_str())).GetStr()) {
  static std::atomic<unsigned> counter{0};
  tmpBase = targetBase + ".~" + std::to_string(GetCurProcessId()) + "." + std::to_string(++counter);
}

FileSet::~FileSet() {
  if (committed) return;
  for (const char* extension : {".shp", ".shx", ".prj", ".dbf", ".cpg"}) std::remove(TmpName(extension).c_str());
}

std::string FileSet::Display(const char* name) const {
  std::string text(name ? name : "");
  if (text.compare(0, tmpBase.size(), tmpBase) == 0) return targetBase + text.substr(tmpBase.size());
  return text;
}

void FileSet::Fail(const std::string& text) {
  if (failure.empty()) failure = text;
  SetLastError(failure);
}

bool FileSet::WriteWhole(const char* extension, const std::string& bytes) {
  HookScope scope(this);
  SAHooks* hooks = Hooks();
  SAFile file = hooks->FOpen(TmpName(extension).c_str(), "wb");
  if (!file) return false;
  if (!bytes.empty()) hooks->FWrite(const_cast<char*>(bytes.data()), bytes.size(), 1, file);
  hooks->FClose(file);
  return !Failed();
}

bool FileSet::Commit(std::initializer_list<const char*> extensions) {
  if (Failed()) {
    SetLastError(failure);
    return false;
  }
  for (const char* extension : extensions) {
    std::string tmp = TmpName(extension);
    if (!PathAccess(tmp.c_str(), eAccessExist)) continue;
    std::string target = TargetName(extension);
    if (!RenameOver(tmp.c_str(), target.c_str())) {
      Fail("Can't replace file '" + target + "': " + ErrnoText(errno));
      return false;
    }
  }
  committed = true;
  return true;
}

} // namespace shape
