// DSDEConnFile: an ArcSDE connection file (server, service, database, login),
// XML with the password enciphered under the connection-file key.
#pragma once

#include "found/base/DString.h"
#include "found/file/DFile.h"

class DSDEConnFile {
public:
  explicit DSDEConnFile(const DFile& file);
  DSDEConnFile(const DFile& file, DString server, DString instance, DString database, DString user,
               DString password);
  DSDEConnFile(const DSDEConnFile&) = default;
  DSDEConnFile& operator=(const DSDEConnFile&) = default;
  ~DSDEConnFile() = default;

  // False for a missing or unreadable file, missing elements or a password that
  // cannot be deciphered; a missing file leaves the fields as they were.
  bool ReadData();
  // Saves through a temporary file and a rename; false when the password cannot
  // be enciphered or the file cannot be written.
  bool WriteData();

  DString GetStrServer() const { return sServer; }
  DString GetStrInstance() const { return sInstance; }
  DString GetStrUser() const { return sUser; }
  DString GetStrPasswd() const { return sPasswd; }
  DString GetStrDatabase() const { return sDatabase; }
  DString GetStrVersion() const { return sVersion; }

  // The environment variable that may hold the connection-file key: 64 hex digits,
  // the 16 key bytes then the 16 bytes of the initialisation vector.
  static const char* KeySetting() { return "VYR_SDE_CONNFILE_KEY"; }

private:
  DFile fFile;
  DString sServer;
  DString sInstance;
  DString sUser;
  DString sPasswd;
  DString sDatabase;
  DString sVersion;
};
