// FileIO: binary block files of little-endian items.
#include "found/file/FileIO.h"

#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

static_assert(std::endian::native == std::endian::little, "items are stored in host order");

namespace {
const size_t kCopyChunk = 2097152; // 2 MiB
}

FileIO::FileIO() : pStream(nullptr), bWrite(false), bTemp(false), bWriteFailed(false) {}

FileIO::FileIO(const DFile& file) : pStream(nullptr), bWrite(false), fFile(file), bTemp(false), bWriteFailed(false) {}

FileIO::~FileIO() {
  DString msg = GetErrorMsg(true);
  if (!msg.IsEmpty()) Report::UserWarningNoFormat(msg.GetStr());
  CloseFile();
  msg = GetErrorMsg(true);
  if (!msg.IsEmpty()) Report::UserWarningNoFormat(msg.GetStr());
}

bool FileIO::OpenFile() {
  if (bTemp) return false;
  if (pStream) CloseFile();
  DString path = fFile.GetPhysFile();
  if (path.IsEmpty()) {
    SetErrorMsg("No vaild file");
    return false;
  }
  bWriteFailed = false;
  if (!bWrite) {
    pStream = std::fopen(path.GetStr(), "rb");
    if (!pStream) {
      DString bare = fFile.GetPhysFileName();
      if (!bare.IsEmpty() && bare != path) pStream = std::fopen(bare.GetStr(), "rb");
    }
    if (!pStream) {
      DString reason;
      if (!fFile.CanReadRetry(&reason)) {
        SetErrorMsg("Cannot open %s: %s", fFile.GetDebugText().GetStr(), reason.GetStr());
        return false;
      }
      pStream = std::fopen(path.GetStr(), "rb");
    }
  } else {
    pStream = OpenReplaceStream(path.GetStr(), &sTmpPath);
  }
  if (!pStream) SetErrorMsg("Cannot open %s", fFile.GetDebugText().GetStr());
  return pStream != nullptr;
}

bool FileIO::CloseFile() {
  bool ok = true;
  if (bTemp) {
    pStream = nullptr;
    bTemp = false;
  } else if (pStream) {
    if (!sTmpPath.IsEmpty()) {
      DString target = fFile.GetPhysFile();
      ok = CloseReplaceStream(pStream, sTmpPath, target.GetStr(), !bWriteFailed);
      if (!ok) SetErrorMsg("Cannot write %s: the previous file is kept", fFile.GetDebugText().GetStr());
      sTmpPath = "";
    } else {
      std::fclose(pStream);
    }
    pStream = nullptr;
  }
  bWriteFailed = false;
  return ok;
}

void FileIO::SetTempFile(FILE* stream) {
  CloseFile();
  if (!stream) {
    bWrite = false;
    return;
  }
  pStream = stream;
  bTemp = true;
}

int64_t FileIO::GetFilePos() const { return pStream ? ::GetStreamPos(pStream) : -1; }

bool FileIO::SetFilePos(int64_t position) {
  if (!pStream || position < 0) return false;
  return ::SetStreamPos(pStream, static_cast<uint64_t>(position));
}

bool FileIO::SkipBytes(int64_t count) {
  int64_t pos = GetFilePos();
  if (pos < 0) return false;
  return SetFilePos(pos + count);
}

int64_t FileIO::BytesLeft() const {
  if (!pStream) return -1;
  struct stat st {};
  if (::fstat(fileno(pStream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  int64_t pos = GetFilePos();
  if (pos < 0) return -1;
  // Bytes still in the stream's write buffer count as present.
  if (bWrite || bTemp) {
    std::fflush(pStream);
    if (::fstat(fileno(pStream), &st) != 0) return -1;
  }
  int64_t left = static_cast<int64_t>(st.st_size) - pos;
  return left < 0 ? 0 : left;
}

// ---------------------------------------------------------------- writing

bool FileIO::Write(const void* data, size_t size) {
  if (!pStream) return false;
  if (size == 0) return true;
  bool ok = std::fwrite(data, 1, size, pStream) == size;
  if (!ok) bWriteFailed = true;
  return ok;
}

bool FileIO::SaveBool(bool value) { return SaveInt(value ? 1 : 0); }
bool FileIO::SaveInt(int value) { return Write(&value, 4); }
bool FileIO::SaveInt64(int64_t value) { return Write(&value, 8); }
bool FileIO::SaveUnsigned(unsigned value) { return Write(&value, 4); }
bool FileIO::SaveUShort(unsigned short value) { return Write(&value, 2); }
bool FileIO::SaveDouble(double value) { return Write(&value, 8); }
bool FileIO::SaveChar(char value) { return Write(&value, 1); }

bool FileIO::SaveUChar8(const unsigned char* bytes) { return bytes && Write(bytes, 8); }

bool FileIO::SaveBlock(const void* data, size_t size) { return data && Write(data, size); }

bool FileIO::SaveString(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n > static_cast<size_t>(INT_MAX)) {
    SetErrorMsg("Text of %zu bytes is too long for %s", n, fFile.GetDebugText().GetStr());
    return false;
  }
  bool length = SaveInt(static_cast<int>(n));
  bool bytes = Write(text, n);
  return length && bytes;
}

bool FileIO::SaveXMLNode(XMLNode* node) {
  if (!node) return false;
  DString text;
  if (!node->Save(&text)) return false;
  return SaveString(text);
}

bool FileIO::SaveFile(const DFile& file) {
  bool text = SaveString(file.GetMoniker());
  bool end = SaveInt(0);
  return text && end;
}

bool FileIO::SaveAllFrom(const FileIO* source, int64_t end) {
  if (!source || !source->pStream || !pStream) return false;
  std::unique_ptr<char[]> buf(new char[kCopyChunk]);
  for (;;) {
    size_t chunk = kCopyChunk;
    if (end >= 0) {
      int64_t left = end - source->GetFilePos();
      if (left <= 0) break;
      if (left < static_cast<int64_t>(chunk)) chunk = static_cast<size_t>(left);
    }
    size_t got = std::fread(buf.get(), 1, chunk, source->pStream);
    if (got == 0) break;
    if (!Write(buf.get(), got)) return false;
    if (got < chunk) break;
  }
  return true;
}

// ---------------------------------------------------------------- reading

bool FileIO::Read(void* data, size_t size) {
  if (!pStream) {
    std::memset(data, 0, size);
    return false;
  }
  size_t got = std::fread(data, 1, size, pStream);
  if (got < size) std::memset(static_cast<char*>(data) + got, 0, size - got);
  return got == size;
}

bool FileIO::LoadBool() { return LoadInt() == 1; }

int FileIO::LoadInt() {
  int32_t v;
  Read(&v, 4);
  return v;
}

int64_t FileIO::LoadInt64() {
  int64_t v;
  Read(&v, 8);
  return v;
}

unsigned FileIO::LoadUnsigned() {
  uint32_t v;
  Read(&v, 4);
  return v;
}

unsigned short FileIO::LoadUShort() {
  uint16_t v;
  Read(&v, 2);
  return v;
}

double FileIO::LoadDouble() {
  double v;
  Read(&v, 8);
  return v;
}

char FileIO::LoadChar() {
  char v;
  Read(&v, 1);
  return v;
}

void FileIO::LoadUChar8(unsigned char* bytes) {
  unsigned char v[8];
  Read(v, 8);
  if (bytes) std::memcpy(bytes, v, 8);
}

bool FileIO::LoadBlock(void* data, size_t size) {
  if (!data) return false;
  return Read(data, size);
}

DString FileIO::LoadStringA() {
  int64_t at = GetFilePos();
  int n = LoadInt();
  if (n <= 0) return DString(static_cast<size_t>(0));
  int64_t left = BytesLeft();
  if (left >= 0 && n > left) {
    SetErrorMsg("Invalid text length %d at offset %lld of %s: only %lld bytes left", n, static_cast<long long>(at),
                fFile.GetDebugText().GetStr(), static_cast<long long>(left));
    return DString();
  }
  if (left < 0) {
    // A stream of unknown size: read in steps, so a bad length allocates nothing large.
    std::string text;
    char buf[4096];
    int64_t want = n;
    while (want > 0) {
      size_t step = want < static_cast<int64_t>(sizeof(buf)) ? static_cast<size_t>(want) : sizeof(buf);
      size_t got = std::fread(buf, 1, step, pStream);
      if (got == 0) break;
      text.append(buf, got);
      want -= static_cast<int64_t>(got);
    }
    return DString(text.c_str());
  }
  DString text(static_cast<size_t>(n));
  char* buf = text.GetBuffer();
  size_t got = std::fread(buf, 1, static_cast<size_t>(n), pStream);
  buf[got] = 0;
  return text;
}

XMLNode* FileIO::LoadXMLNode(XMLNode* node, const char* name) {
  DString text = LoadStringA();
  if (node) node->Load(text.GetStr(), name);
  return node;
}

XMLNode* FileIO::LoadXMLNode(const char* name) {
  XMLNode* node = new XMLNode();
  return LoadXMLNode(node, name);
}

void FileIO::LoadFile(DFile* file) {
  DString moniker = LoadStringA();
  LoadInt();
  if (file) {
    // Paths stored on Windows use backslashes.
    moniker.Replace('\\', '/');
    file->SetMoniker(moniker.GetStr());
  }
}
