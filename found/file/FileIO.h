// FileIO: a binary file read and written as a sequence of little-endian values,
// raw blocks, length-prefixed texts and embedded XML documents.
#pragma once

#include "found/base/DString.h"
#include "found/file/DFile.h"
#include "found/report/DError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class XMLNode;

class FileIO : public DError {
public:
  FileIO();
  explicit FileIO(const DFile& file);
  // The object owns its stream: it is not copied.
  FileIO(const FileIO&) = delete;
  FileIO& operator=(const FileIO&) = delete;
  // Shows a pending error text to the user as a warning, then closes the stream.
  ~FileIO() override;

  void SetFile(const DFile& file) { fFile = file; }
  const DFile& GetFile() const { return fFile; }
  void DoWrite() { bWrite = true; }
  void DoRead() { bWrite = false; }

  // Write mode writes to a temporary file beside the target, which replaces the
  // target when the file is closed after every item was written.
  bool OpenFile();
  bool IsOpen() const { return pStream != nullptr; }
  // False when a file written in write mode could not replace its target.
  bool CloseFile();
  // Borrows a stream opened elsewhere; it is never closed by this object.
  void SetTempFile(FILE* stream);
  bool UsesTempFile() const { return bTemp; }

  int64_t GetFilePos() const;
  bool SetFilePos(int64_t position);
  bool SkipBytes(int64_t count);

  bool SaveBool(bool value);
  bool SaveInt(int value);
  bool SaveInt64(int64_t value);
  bool SaveUnsigned(unsigned value);
  bool SaveUShort(unsigned short value);
  bool SaveDouble(double value);
  bool SaveChar(char value);
  bool SaveUChar8(const unsigned char* bytes);
  bool SaveBlock(const void* data, size_t size);
  bool SaveString(const char* text);
  bool SaveString(const DString& text) { return SaveString(text.GetStr()); }
  bool SaveXMLNode(XMLNode* node);
  bool SaveFile(const DFile& file);
  // Copies the source from its position to end (to its end when end < 0), in
  // chunks of at most 2 MiB; false when a chunk could not be written.
  bool SaveAllFrom(const FileIO* source, int64_t end);

  // A value that cannot be read is 0.
  bool LoadBool();
  int LoadInt();
  int64_t LoadInt64();
  unsigned LoadUnsigned();
  unsigned short LoadUShort();
  double LoadDouble();
  char LoadChar();
  void LoadUChar8(unsigned char* bytes);
  bool LoadBlock(void* data, size_t size);
  // A length beyond the bytes left in the file gives an empty text and an error.
  DString LoadStringA();
  XMLNode* LoadXMLNode(XMLNode* node, const char* name);
  // A new node; the caller owns it.
  XMLNode* LoadXMLNode(const char* name);
  void LoadFile(DFile* file);

private:
  bool Write(const void* data, size_t size);
  bool Read(void* data, size_t size);
  // Bytes from the position to the end of the stream; -1 when unknown.
  int64_t BytesLeft() const;

  FILE* pStream;
  bool bWrite;
  DFile fFile;
  bool bTemp;
  DString sTmpPath;     // temporary file of write mode
  bool bWriteFailed;    // an item could not be written since OpenFile
};
