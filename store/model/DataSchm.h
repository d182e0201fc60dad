// DataSchm: the data schema, the process-wide set of data templates read from
// the "*scm.xml" files below the default import folder. DataTmpl: one template.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "store/model/VyrStore.h"

class DataSchm;
class XMLNode;

class DataTmpl {
public:
  explicit DataTmpl(const DataSchm* schema);
  DataTmpl(const DataTmpl& other, const DataSchm* schema);
  DataTmpl(const DataTmpl&) = delete;
  DataTmpl& operator=(const DataTmpl&) = delete;
  ~DataTmpl();

  // Reads one "data" element.
  void FromXMLNode(XMLNode* node);

  const DString& GetName() const { return sName; }
  void SetName(const DString& name) { sName = name; }
  VyrStore::EDataType GetType() const { return eType; }
  void SetType(VyrStore::EDataType type) { eType = type; }
  bool IsPlate() const { return bPlate; }
  void SetPlate(bool plate) { bPlate = plate; }
  bool MapsComp() const { return bComp; }
  void SetComp(bool comp) { bComp = comp; }
  bool IsWell() const { return sName.EqualNoCase("Well"); }

  void AddSub(const char* name);
  // Appends the listed sub-templates up to the first "All".
  void GetSubVec(DVector<const DataTmpl*>* out) const;
  // As GetSubVec; an "All" entry adds "Assay", "Folder" and "Project" once each.
  void GetAllwSubVec(DVector<const DataTmpl*>* out) const;

private:
  DString sName;
  DVectorSafe<DString> vSubNames;
  bool bPlate = false;
  bool bComp = false;
  VyrStore::EDataType eType = VyrStore::eNoType;
  const DataSchm* pSchm;
};

class DataSchm {
public:
  // Name of the connector that the import dialogs preselect.
  static const char* const pszDefaultConnector;

  static DataSchm* Instance();
  static bool HasInstance() { return m_pSingleInstance != nullptr; }
  static void DeleteInstance();
  // Folder that the next construction reads instead of the default import
  // folder; empty: the default again.
  static void SetSchmFldr(const char* folder);

  // Loads the schema files; without the essential templates this is the
  // terminating error of the schema.
  DataSchm();
  DataSchm(const DataSchm&) = delete;
  DataSchm& operator=(const DataSchm&) = delete;
  ~DataSchm();

  const DString& GetName() const { return sName; }
  int GetNumTmpl() const { return vTmpls.GetSize(); }
  int GetSize() const { return vTmpls.GetSize(); }
  DataTmpl* GetDataTmpl(int index) const;
  // The template of exactly that name, else the "Folder" template, else null.
  DataTmpl* FindDataTmpl(const DString& name) const;
  int FindDataTmplIndx(const DString& name) const;
  const DataTmpl* FindFrstDataTmpl(VyrStore::EDataType type, const DataTmpl* dflt) const;
  // Appends the root and scene templates and sorts the vector by name, ignoring case.
  void GetAllwRoot(DVector<const DataTmpl*>* out) const;
  bool IsWellEnbl() const { return FindDataTmpl("Well") != nullptr; }

  // First existing of "drivers/import", "import", "../import" beside the
  // library (the last when none exists); ends with '/'.
  static DString GetDfltImprtFldr();
  // The predefined import connectors folder (user setting, cached).
  DString GetImprtFldr();
  void SetImprtFldr(const DString& folder);
  // "import/" below the user's application data, created on disk.
  DString GetUserImprtFldr();
  void AddFldr(DString folder);

private:
  void LoadFromXML(const DString& folder);
  void FreeTmpls();
  int FindExact(const char* name) const;

  DString sName;
  DString sImprtFldr;
  DVector<DataTmpl*> vTmpls;
  DVectorSafe<DString> vExtraFldrs;

  class CAutoDel {
  public:
    ~CAutoDel() { DataSchm::DeleteInstance(); }
  };
  static DataSchm* m_pSingleInstance;
  static CAutoDel m_autoDelete;
};
