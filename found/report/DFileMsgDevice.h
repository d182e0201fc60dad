// DFileMsgDevice: writes message lines to a file (the log) or an open C stream;
// DMsgBoxDevice: shows messages to the user (on the console without a GUI).
#pragma once

#include "found/file/DFile.h"
#include "found/report/Report.h"

#include <cstdint>
#include <cstdio>

class DFileMsgDevice : public DMsgDevice {
public:
  DFileMsgDevice();
  explicit DFileMsgDevice(FILE* stream);
  DFileMsgDevice(const DFile& file, bool binary, long maxFileSize, bool overwrite);
  // A null path gives a device without file.
  DFileMsgDevice(const char* path, bool binary, long maxFileSize, bool overwrite);
  ~DFileMsgDevice() override;

  // Creates the folder, opens the file ("w" with overwrite, else "a"); warns and
  // retries at the next Write when that fails.
  bool SetFile(const DFile& file, int maxFileSize, bool overwrite);
  bool SetFile(const char* path, int maxFileSize, bool overwrite) { return SetFile(DFile(path), maxFileSize, overwrite); }
  void CloseFile();
  bool IsPhysFile() const { return !sPath.IsEmpty(); }
  const DString& GetPath() const { return sPath; }
  void SetMaxFileSize(int bytes) { iMaxSize = bytes; }
  void SetBinary(bool binary) { bBinary = binary; }
  void SetUseTimeStamp(bool on, const char* prefix);
  void SetEnfrcStdOut(bool on);

protected:
  void Write(const DString& text) override;
  bool Question(const DString& text, bool dflt) override;

private:
  DString GetWriteFlags() const { return DString(bBinary ? "b" : ""); }
  bool Open(const char* mode);

  FILE* pFile = nullptr;
  int64_t iMaxSize = 0;
  DString sPath;
  bool bBinary = false;
  bool bTimeStamp = false;
  DString sTimeStampPrefix;
};

// Message boxes. Without a GUI host, messages go to standard error and questions
// are answered by their default.
class DMsgBoxDevice : public DMsgDevice {
public:
  // A host that shows real message boxes installs these.
  using ShowFn = void (*)(const DString& text);
  using AskFn = int (*)(const DString& text, bool yesNoCancel, bool dflt);

  DMsgBoxDevice() = default;
  ~DMsgBoxDevice() override = default;
  void DebugMessage(const DString&) override {}
  int UserQuestionYesNoCancel(const DString& text) override;
  static void SetHostFunctions(ShowFn show, AskFn ask);

protected:
  void Write(const DString& text) override;
  bool Question(const DString& text, bool dflt) override;
};
