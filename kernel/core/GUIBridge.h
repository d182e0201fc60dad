// GUIBridge: the one callback object through which engine operations ask the host
// program for a file, a rectangle or a confirmation; none registered means the
// engine runs without a user interface. GUIFltr: the features, feature templates
// and classes that the user interface offers.
#pragma once

#include "dataif/tbx/TBXTypes.h"
#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/file/DFile.h"

#include <cstdint>
#include <set>

class Clss;
class DataInst;
class DIOPluginMngr;
class ImgLayer;
class MetaData;
class NVXMoniker;
class PropDscr;
class PropDscrId;
class Scene;
class XMLNode;

class GUIBridge {
public:
  // One column of an attribute table.
  struct ColInfo {
    static const char* const st_Auto;

    ColInfo() = default;
    // Named by MakeValidColName (built with the features).
    explicit ColInfo(PropDscr* feature);

    // "integer" 1, "double" 2, "string" 3, exactly; any other text 0.
    static TBXColType StrToType(const DString& text);
    // 0 "<auto>", 1 "integer", 2 "double", 3 "string"; empty for any other value.
    static DString TypeToStr(TBXColType type);
    // A column name from the feature's long name and unit (built with the features).
    DString MakeValidColName() const;
    // Bytes of 128 and above lose 128, blanks become underscores, anything but
    // letters, digits and underscores goes; at most 10 characters stay.
    static DString ValidColName(const DString& text);
    // "name; type=...; length=...; scale=..." for the user.
    DString ToStrUser() const;

    PropDscr* pProp = nullptr;
    DString sName;
    TBXColType eType = eTBXColNone;
    int32_t iLenOrPrec = -1; // length of a string column, precision otherwise
    int32_t iScale = -1;
  };

  // Registers the new bridge.
  GUIBridge();
  // Copies the flag word only; the registration stays as it is.
  GUIBridge(const GUIBridge& other) : uFlags(other.uFlags) {}
  GUIBridge& operator=(const GUIBridge& other) {
    uFlags = other.uFlags;
    return *this;
  }
  // Clears the registration, whichever bridge is registered.
  virtual ~GUIBridge();

  static GUIBridge* GetBridge();
  static void SetBridge(GUIBridge* bridge);

  void SwitchFlag(unsigned bits, bool on) { uFlags = on ? (uFlags | bits) : (uFlags & ~bits); }
  bool IsFlagOn(unsigned bits) const { return (uFlags & bits) == bits; }

  // The host's answers; each is true when the user found, chose or confirmed.
  virtual bool LocateRasterFile(DIOPluginMngr* mngr, NVXMoniker* file, ImgLayer* layer) = 0;
  virtual bool LocateVectorFile(DIOPluginMngr* mngr, NVXMoniker* file, DataInst* layer) = 0;
  virtual bool LocateTableFile(NVXMoniker* file, DataInst* layer) = 0;
  virtual bool LocateMetaDataFile(MetaData* data) = 0;
  virtual bool RslvChnlProxyCnflct(void* object, int a, int b) = 0;
  virtual bool SlctProcFile(DFile* file) = 0;
  virtual bool SlctSceneRect(Scene* scene, int32_t rect[4]) = 0;
  virtual bool EditAttrTbl(DVectorSafe<ColInfo>* columns) = 0;
  virtual bool ConfirmOpenLargeImg(void* arg) = 0;

private:
  uint32_t uFlags = 0;
};

class GUIFltr {
public:
  static GUIFltr* Instance();
  static bool HasInstance();
  static void DeleteInstance();

  // Built with the features and classes.
  bool IsPropEnbld(const PropDscr* feature, bool checkClasses);
  bool IsClssEnbld(const Clss* cls);
  void AddPropFltr(const PropDscrId& id);
  void SetPropFltr(unsigned filterBits);
  void SetClssFltr(unsigned filterBits, bool flag);

  bool IsPropTmplEnbld(const DString& templateGuid) const;
  bool IsPropFltr() const { return !sProps.empty(); }
  bool IsClssFltr() const { return !sClsses.empty() || bClssFltr; }
  void AddPropTmplFltr(const DString& guid) { sTmpls.insert(guid); }
  // Empties the feature and template lists.
  void ClearPropFltr();
  // Empties the feature list only.
  void ClearPropFltrNoTmpl() { sProps.clear(); }
  // The class list becomes the names of the list (none for null); the flag is set.
  void SetClssFltr(const DList<DString>* names, bool flag);

  // "gui_filter" with the templates and the features; the caller owns it.
  XMLNode* PropFltrToXMLNode() const;
  void PropFltrFromXMLNode(XMLNode* node);

  const DFile& GetCrntFile() const { return mCrntFile; }
  void SetCrntFile(const DFile& file) { mCrntFile = file; }

  const std::set<DString>& GetPropList() const { return sProps; }
  const std::set<DString>& GetTmplList() const { return sTmpls; }
  const std::set<DString>& GetClssList() const { return sClsses; }

  // Deletes the instance when the engine library is unloaded.
  struct AutoDelete {
    ~AutoDelete() { GUIFltr::DeleteInstance(); }
  };
  static AutoDelete m_autoDelete;

private:
  GUIFltr() = default;

  static GUIFltr* pInstance;
  std::set<DString> sProps;  // feature id texts
  std::set<DString> sTmpls;  // feature template GUIDs
  std::set<DString> sClsses; // class names
  bool bClssFltr = false;
  DFile mCrntFile;
};
