// DAppData: the product version, the user's application-data folder and the name
// and place of the system configuration file. DDataPath: a path with its driver.
#pragma once

#include "found/base/DString.h"

class DAppData {
public:
  static DAppData* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();

  DAppData(const DAppData& other) = default;
  DAppData& operator=(const DAppData& other) = default;
  ~DAppData() = default;

  bool IsInit() const { return !sVrsn.IsEmpty(); }
  void SetVrsn(const DString& version) { sVrsn = version; }
  DString GetVrsn() const { return sVrsn; }
  // The user's folder of this product and version, created when missing; ends with '/'.
  DString GetPath() const;

  static void SetSysCnfgFileName(const DString& name) { s_strSysCnfgFileName = name; }
  static DString GetSysCnfgFileName() { return s_strSysCnfgFileName; }
  static void SetUseLclSysCnfgFile(bool local) { s_bUseLclSysCnfgFile = local; }
  static bool GetUseLclSysCnfgFile() { return s_bUseLclSysCnfgFile; }

  // Deletes the single object when the library unloads.
  class CAutoDel {
  public:
    CAutoDel() = default;
    ~CAutoDel() { DAppData::DeleteInstance(); }
  };

  static DAppData* m_pSingleInstance;
  static CAutoDel m_autoDelete;
  static DString s_strSysCnfgFileName;
  static bool s_bUseLclSysCnfgFile;

private:
  DAppData() = default;

  DString sVrsn;
};

class DDataPath {
public:
  DDataPath(const char* path = nullptr, const char* driver = nullptr) { Set(path, driver); }
  DDataPath(const DDataPath& other) = default;
  DDataPath& operator=(const DDataPath& other) = default;
  ~DDataPath() = default;

  void Set(const char* path, const char* driver) {
    sPath = path ? path : "";
    sDrvr = driver ? driver : "";
  }
  DString& GetPath() { return sPath; }
  const DString& GetPath() const { return sPath; }
  DString& GetDrvr() { return sDrvr; }
  const DString& GetDrvr() const { return sDrvr; }
  bool IsEmpty() const { return sPath.IsEmpty(); }

private:
  DString sPath;
  DString sDrvr;
};
