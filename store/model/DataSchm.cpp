// DataSchm and DataTmpl: reading the schema files, template look-ups and the
// import folders.
#include "store/model/DataSchm.h"

#include "found/cnfg/DAppData.h"
#include "found/cnfg/DInstallDir.h"
#include "found/cnfg/DSysCnfg.h"
#include "found/file/DFile.h"
#include "found/file/DFileFind.h"
#include "found/file/DPath.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"

#include <algorithm>
#include <strings.h>

const char* const DataSchm::pszDefaultConnector = "Generic - one file per scene";
DataSchm* DataSchm::m_pSingleInstance = nullptr;
DataSchm::CAutoDel DataSchm::m_autoDelete;

namespace {
DString& SchmFldrOverride() {
  static DString folder;
  return folder;
}
const char kSettingKey[] = "Predefined import connectors folder";
} // namespace

// ---- DataTmpl

DataTmpl::DataTmpl(const DataSchm* schema) : pSchm(schema) {}

DataTmpl::DataTmpl(const DataTmpl& other, const DataSchm* schema)
    : sName(other.sName), vSubNames(other.vSubNames), bPlate(other.bPlate), bComp(other.bComp), eType(other.eType),
      pSchm(schema) {}

DataTmpl::~DataTmpl() { pSchm = nullptr; }

void DataTmpl::FromXMLNode(XMLNode* node) {
  if (!node) return;
  sName = node->GetAttrStr("name", "No data template name found!");
  eType = VyrStore::eFldr;
  static const struct {
    const char* attr;
    VyrStore::EDataType type;
  } kTypes[] = {{"root", VyrStore::eRootFldr},
                {"scene", VyrStore::eScene},
                {"image-layer", VyrStore::eImgLayer},
                {"thematic-layer", VyrStore::eThmLayer},
                {"metadata", VyrStore::eMetaData}};
  for (const auto& t : kTypes)
    if (node->HasAttr(t.attr) && node->GetAttrBool(t.attr)) eType = t.type;
  bPlate = node->GetAttrBool("plate", false);
  bComp = node->GetAttrBool("compound", false);
  XMLNode::ChldItr it(node);
  for (it.Frst(); it.Cont(); it.Next()) {
    if (!it->GetName() || strcasecmp(it->GetName(), "allow-sub") != 0 || !it->HasAttr("name")) continue;
    AddSub(it->GetAttrStr("name"));
  }
}

void DataTmpl::AddSub(const char* name) { vSubNames.Add(DString(name ? name : "")); }

void DataTmpl::GetSubVec(DVector<const DataTmpl*>* out) const {
  if (!out) return;
  for (int i = 0; i < vSubNames.GetSize(); ++i) {
    if (vSubNames[i] == "All") break;
    out->Add(pSchm ? pSchm->FindDataTmpl(vSubNames[i]) : nullptr);
  }
}

void DataTmpl::GetAllwSubVec(DVector<const DataTmpl*>* out) const {
  if (!out) return;
  for (int i = 0; i < vSubNames.GetSize(); ++i) {
    if (vSubNames[i] == "All") {
      for (const char* name : {"Assay", "Folder", "Project"}) {
        const DataTmpl* tmpl = pSchm ? pSchm->FindDataTmpl(name) : nullptr;
        if (tmpl && out->Find(tmpl) < 0) out->Add(tmpl);
      }
      return;
    }
    out->Add(pSchm ? pSchm->FindDataTmpl(vSubNames[i]) : nullptr);
  }
}

// ---- DataSchm

DataSchm* DataSchm::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new DataSchm;
  return m_pSingleInstance;
}

void DataSchm::DeleteInstance() {
  delete m_pSingleInstance;
  m_pSingleInstance = nullptr;
}

void DataSchm::SetSchmFldr(const char* folder) { SchmFldrOverride() = folder ? folder : ""; }

DataSchm::DataSchm() {
  LoadFromXML(SchmFldrOverride().IsEmpty() ? GetDfltImprtFldr() : SchmFldrOverride());
  if (!FindDataTmpl("Folder") || !FindFrstDataTmpl(VyrStore::eScene, nullptr) ||
      !FindFrstDataTmpl(VyrStore::eImgLayer, nullptr) || !FindFrstDataTmpl(VyrStore::eThmLayer, nullptr))
  {
    // The error may be thrown, and a throwing constructor runs no destructor.
    FreeTmpls();
    Report::ErrorMessage("Failed to load Default Scheme Definition. Unable to open or create projects.");
  }
}

DataSchm::~DataSchm() { FreeTmpls(); }

void DataSchm::FreeTmpls() {
  for (DataTmpl* tmpl : vTmpls) delete tmpl;
  vTmpls.RmvAll();
}

void DataSchm::LoadFromXML(const DString& folder) {
  // Sorted, so that the template that wins a name clash does not depend on the
  // order in which the file system lists the files.
  DFileFind find(folder, "*scm.xml", true, true, false, false, -1);
  DVectorSafe<DFile>* files = find.GetFiles();
  for (int i = 0; files && i < files->GetSize(); ++i) {
    XMLNode doc;
    if (!doc.Load((*files)[i], "scheme")) break;
    sName = doc.GetAttrStr("name", "No scheme name found!");
    XMLNode::ChldItr it(&doc);
    for (it.Frst(); it.Cont(); it.Next()) {
      if (!it->GetName() || strcasecmp(it->GetName(), "data") != 0) continue;
      DataTmpl* tmpl = new DataTmpl(this);
      tmpl->FromXMLNode(it.Crnt());
      if (FindExact(tmpl->GetName()) >= 0) delete tmpl;
      else vTmpls.Add(tmpl);
    }
  }
}

int DataSchm::FindExact(const char* name) const {
  for (int i = 0; i < vTmpls.GetSize(); ++i)
    if (vTmpls[i]->GetName() == (name ? name : "")) return i;
  return -1;
}

DataTmpl* DataSchm::GetDataTmpl(int index) const {
  return index >= 0 && index < vTmpls.GetSize() ? vTmpls[index] : nullptr;
}

DataTmpl* DataSchm::FindDataTmpl(const DString& name) const {
  int i = FindExact(name);
  if (i < 0) i = FindExact("Folder");
  return i >= 0 ? vTmpls[i] : nullptr;
}

int DataSchm::FindDataTmplIndx(const DString& name) const { return FindExact(name); }

const DataTmpl* DataSchm::FindFrstDataTmpl(VyrStore::EDataType type, const DataTmpl* dflt) const {
  for (DataTmpl* tmpl : vTmpls)
    if (tmpl->GetType() == type) return tmpl;
  return dflt;
}

void DataSchm::GetAllwRoot(DVector<const DataTmpl*>* out) const {
  if (!out) return;
  for (DataTmpl* tmpl : vTmpls)
    if (tmpl->GetType() == VyrStore::eRootFldr || tmpl->GetType() == VyrStore::eScene) out->Add(tmpl);
  std::stable_sort(out->begin(), out->end(), [](const DataTmpl* a, const DataTmpl* b) {
    return strcasecmp(a ? a->GetName().GetStr() : "", b ? b->GetName().GetStr() : "") < 0;
  });
}

DString DataSchm::GetDfltImprtFldr() {
  DString bin = GetInstallBinDir("libVyrStore.so");
  DString last;
  for (const char* sub : {"drivers/import", "import", "../import"}) {
    last = bin + sub;
    if (PathExist(last)) break;
  }
  if (!IsPathSep(last.GetAt(last.GetLength() - 1))) last += "/";
  return last;
}

DString DataSchm::GetImprtFldr() {
  if (!sImprtFldr.IsEmpty()) return sImprtFldr;
  DString dflt = GetDfltImprtFldr();
  DUserCnfg cnfg("Settings", false, DCnfg::eSttngPrdct);
  DString folder = cnfg.ReadString(kSettingKey, dflt);
  if (folder.IsEmpty() || !PathExist(folder)) folder = dflt;
  sImprtFldr = folder;
  return sImprtFldr;
}

void DataSchm::SetImprtFldr(const DString& folder) {
  sImprtFldr = folder;
  if (folder.IsEmpty()) return;
  DUserCnfg cnfg("Settings", true, DCnfg::eSttngPrdct);
  cnfg.WriteString(kSettingKey, folder == GetDfltImprtFldr() ? DString("") : folder);
}

DString DataSchm::GetUserImprtFldr() {
  DString path = DAppData::Instance()->GetPath();
  if (!path.IsEmpty() && !IsPathSep(path.GetAt(path.GetLength() - 1))) path += "/";
  path += "import/";
  MkPath(path, nullptr, false);
  return path;
}

void DataSchm::AddFldr(DString folder) {
  MkPath(folder, nullptr, false);
  vExtraFldrs.Add(folder);
}
