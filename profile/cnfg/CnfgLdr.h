// CnfgLdr: the process-wide configuration loader. Reads the enciphered product,
// feature definition and application configuration files and answers states,
// switches, options, identity texts and the text blocks of the product bitmaps.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/geom/DGeom.h"
#include "found/xml/XMLNode.h"

#include <cstdint>
#include <map>
#include <memory>

class DKeyInfo;

class CnfgLdr {
public:
  enum FtrState : int {
    FtrUnknown = 0,
    FtrDisabled = 1,
    FtrLegacy = 2,
    FtrVisible = 3,
    FtrHidden = 4,
    FtrSwitchDep = 5, // never in a file: items of a switch-dependent feature
  };

  struct TextBlock {
    DPoint ptPos;
    DString sFace;
    int iSize = 0;
    int iWeight = 0;
    uint32_t uColor = 0; // 0x00BBGGRR
    DString sText;       // lines separated by "\r\n"
  };
  using TextBlockMap = std::multimap<DString, TextBlock>;

  // Walks the text blocks of one bitmap name (or of all names for an empty key).
  class ItrTextBlock {
  public:
    explicit ItrTextBlock(const char* key);
    ItrTextBlock(const ItrTextBlock& other) = default;
    ItrTextBlock& operator=(const ItrTextBlock& other) = default;
    ~ItrTextBlock() = default;

    void Frst();
    void Next();
    bool Cont() const;
    TextBlock& Crnt() const { return itCrnt->second; }
    TextBlock* operator->() const { return &itCrnt->second; }
    TextBlock& operator*() const { return itCrnt->second; }
    static TextBlockMap& GetMap();

  private:
    DString sKey;
    TextBlockMap::iterator itCrnt;
  };

  struct PortalEntry {
    DString sName;
    bool bSeparator = false;
    bool bVisible = true;
  };

  CnfgLdr();
  ~CnfgLdr();
  CnfgLdr(const CnfgLdr&) = delete;
  CnfgLdr& operator=(const CnfgLdr&) = delete;

  // Singleton
  static CnfgLdr* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();

  void Reset();
  void Clean();
  void SetPresent(bool present) { bPresent = present; }
  bool IsPresent() const { return bPresent; }
  bool IsModeEnbld(const DString& mode) const;

  // Enciphered configuration files. The key holder comes from the settings
  // VYR_CNFG_KEY and VYR_CNFG_IV (32 hexadecimal digits each) or the built-in
  // values; null when a setting is malformed. The kind does not change the key.
  static DKeyInfo* CreateKeyInfo(int kind);
  enum ReadResult { ReadOk, ReadNoMem, ReadParse, ReadPlain, ReadNoKey, ReadDecipher };
  // Parses and deciphers a configuration file; null, with the reason, when it
  // cannot be parsed, is plain, or cannot be deciphered.
  static std::unique_ptr<XMLNode> ReadCnfgFile(const char* path, ReadResult* result);

  // Product configuration file
  static DString GetPCFDir();
  static DString GetPCFFileExt() { return ".cfg"; }
  bool LoadPrdctCnfg(const char* path);
  const DString& GetPrdctTtl() const { return sPrdctTtl; }
  const DString& GetPrdctName() const { return sPrdctName; }
  const DString& GetPrdctSeries() const { return sPrdctSeries; }
  const DString& GetPrdctMdlName() const { return sPrdctMdlName; }
  const DString& GetCompany() const { return sCompany; }
  const DString& GetPrdctURL() const { return sPrdctURL; }
  const DString& GetSupportURL() const { return sSupportURL; }
  const DString& GetModPath() const { return sModPath; }
  const DString& GetSysCnfgFileName() const { return sSysCnfgFileName; }
  const DString& GetStartupMsg() const { return sStartupMsg; }
  const DString& GetBmpSplash() const { return sBmpSplash; }
  const DString& GetBmpAbout() const { return sBmpAbout; }
  const DString& GetBmpWallpaper() const { return sBmpWallpaper; }
  const DString& GetBmpContrib() const { return sBmpContrib; }
  const DString& GetBmpPortal() const { return sBmpPortal; }
  bool GetUseLclSysCnfgFile() const { return bUseLclSysCnfgFile; }
  int GetIconId() const { return iIconId; }
  int GetIconIndx() const { return iIconIndx; }
  int GetMaxSizeX() const { return iMaxSizeX; }
  int GetMaxSizeY() const { return iMaxSizeY; }
  double GetAutoMagn() const { return dAutoMagn; }
  const DList<PortalEntry>& GetPortals() const { return lPortals; }
  void SetPrdctTtl(const DString& text) { SetText(sPrdctTtl, text); }
  void SetBmpSplash(const DString& text) { SetText(sBmpSplash, text); }
  void SetBmpAbout(const DString& text) { SetText(sBmpAbout, text); }
  void SetBmpWallpaper(const DString& text) { SetText(sBmpWallpaper, text); }
  void SetBmpContrib(const DString& text) { SetText(sBmpContrib, text); }
  void SetBmpPortal(const DString& text) { SetText(sBmpPortal, text); }
  DString GetPrdctVrsnLong() const;
  DString GetPrdctVrsnShort() const;

  // Feature definitions and states
  bool LoadFtrDefFile(const char* path);
  bool LoadFtrState(XMLNode* states);
  bool SetFtrState(const char* name, FtrState state);
  static bool IsFtrTag(const char* name);
  static FtrState GetStateValueByName(const char* word);

  // Application configuration file
  bool LoadAppCnfg(const char* ftrDefFile, const char* appFile);
  bool LoadASDFile(const char* path);
  bool UpdateASDFile();
  const DString& GetAppName() const { return sAppName; }
  const DString& GetAppVrsn() const { return sAppVrsn; }
  const DString& GetAppDir() const { return sAppDir; }
  const DString& GetAppIcon() const { return sAppIcon; }
  const DString& GetAppBmp() const { return sAppBmp; }
  const DString& GetVendor() const { return sVendor; }
  const DString& GetHelpFile() const { return sHelpFile; }
  const DString& GetHelpName() const { return sHelpName; }
  const DString& GetDefLib() const { return sDefLib; }
  XMLNode* GetDfltWkspTreeLyt() { return &xWkspTreeLyt; }
  void SetAppName(const DString& text) { SetText(sAppName, text); }
  void SetAppVrsn(const DString& text) { SetText(sAppVrsn, text); }
  void SetAppDir(const DString& text) { SetText(sAppDir, text); }
  void SetAppIcon(const DString& text) { SetText(sAppIcon, text); }
  void SetAppBmp(const DString& text) { SetText(sAppBmp, text); }
  void SetVendor(const DString& text) { SetText(sVendor, text); }
  void SetHelpFile(const DString& text) { SetText(sHelpFile, text); }
  void SetHelpName(const DString& text) { SetText(sHelpName, text); }
  void SetDefLib(const DString& text) { SetText(sDefLib, text); }
  DString GetAppNameAndVrsn() const;
  DString GetAppUserCnfg() const;
  DString GetAppHtmlHelpDir() const;

  // State queries and driver checks
  FtrState GetAlgState(const DString& id) const;
  FtrState GetFrmtState(const DString& id) const;
  FtrState GetUnitsState(int id) const;
  FtrState GetCnctrState(const DString& id) const;
  FtrState GetDrvrState(const DString& id) const;
  FtrState GetRsrcState(int id) const;
  bool IsDrvrEnbld(const DString& id) const;
  bool IsCnctrEnbld(const DString& id) const;
  void SetAlgState(const DString& id, FtrState state) { mAlgStates[id] = state; }
  void SetFrmtState(const DString& id, FtrState state) { mFrmtStates[id] = state; }
  void SetRsrcState(int id, FtrState state) { mRsrcStates[id] = state; }
  void SetUnitsState(int id, FtrState state) { mUnitsStates[id] = state; }
  static bool CnfgDrvrCheck_Callback(const char* id, const char* unused);
  static bool CnfgCnctrCheck_Callback(const char* id);

  // Switches, options, parameters, default folders, menu substitution
  bool LoadSwtchs(XMLNode* section);
  bool SetSwtch(const char* name, bool state);
  bool IsSwitchOn(const DString& name) const;
  void SetSwitchState(const DString& name, bool state) { mSwitches[name] = state; }
  bool LoadDfltOptnItems(XMLNode* section);
  bool SetOptnVal(const char* name, const char* group, const char* value);
  DString GetOptnVal(const char* name, const char* group) const;
  bool HasOptnVal(const char* name, const char* group) const;
  bool LoadParams(XMLNode* section);
  DString GetParamVal(const DString& name) const;
  bool LoadDfltFldrs(XMLNode* section);
  DString GetDfltFldr(const DString& key, const char* dflt) const;
  bool LoadMenuSubst(XMLNode* section);
  int GetMenuSubst(int id) const;
  bool IsMenuSubst(int id) const { return mMenuSubst.Contains(id); }
  bool IsMenuVsbl(int id) const;

  // Text blocks on the application bitmaps
  bool LoadBmpInfo(XMLNode* bitmaps);
  bool LoadTxtBlk(const char* key, XMLNode* block);
  // Colour text of a "Font" element as 0x00BBGGRR.
  static uint32_t ColorFromText(const char* text);

private:
  struct CAutoDel {
    ~CAutoDel();
  };
  template <class K>
  using StateMap = DMap<K, FtrState>;

  static void SetText(DString& member, const DString& text) {
    if (&member != &text) member = text;
  }
  static DString OptnKey(const char* name, const char* group);
  void LoadAppBitmaps(XMLNode* section);
  template <class K>
  static void RaiseState(StateMap<K>& map, const K& key, FtrState state);

  bool bPresent = false;
  DList<PortalEntry> lPortals;
  TextBlockMap mTextBlocks;
  DMap<DString, XMLNode*> mDefDocs;
  DMap<DString, XMLNode*> mFtrDefs;
  DMap<DString, DString> mOptnVals;
  DMap<DString, DString> mDfltFldrs;
  DMap<DString, DString> mParams;
  DMap<int, DString> mRsrcSwitches;
  StateMap<int> mRsrcStates;
  StateMap<DString> mAlgStates;
  StateMap<int> mUnitsStates;
  StateMap<DString> mFrmtStates;
  DMap<DString, bool> mSwitches;
  StateMap<DString> mCnctrStates;
  StateMap<DString> mDrvrStates;
  DMap<int, int> mMenuSubst;

  DString sPrdctTtl, sPrdctName, sPrdctSeries, sDisplayVrsn, sSysCnfgFileName;
  bool bUseLclSysCnfgFile = false;
  int iIconId = -1;
  int iIconIndx = 0;
  DString sPrdctURL, sSupportURL, sModPath, sPrdctMdlName;
  DString sBmpSplash, sBmpAbout, sBmpWallpaper, sBmpContrib, sBmpPortal;
  DString sAppName, sAppVrsn, sAppDir, sAppIcon, sAppBmp, sVendor, sHelpFile, sHelpName, sDefLib, sStartupMsg;
  XMLNode xWkspTreeLyt;
  int iMaxSizeX = 0;
  int iMaxSizeY = 0;
  double dAutoMagn = 0;
  DString sCompany;
  std::unique_ptr<XMLNode> pFtrStatePending;

  // File name of the application configuration file, for UpdateASDFile.
  DString sASDFileName;
  // Definition files being read (full paths) and features being applied, to
  // catch include loops and features that contain themselves.
  DList<DString> lDefFilesOpen;
  DList<DString> lFtrsOpen;

  static CnfgLdr* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};
