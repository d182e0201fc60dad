// The holders of the system and user configuration documents and their cursors.
#include "found/cnfg/DSysCnfg.h"

#include "found/cnfg/DAppData.h"
#include "found/cnfg/DInstallDir.h"
#include "found/os/DOs.h"
#include "found/report/Report.h"
#include "found/xml/XMLNode.h"

DSysCnfgData* DSysCnfgData::pInstance = nullptr;
DUserCnfgData* DUserCnfgData::pInstance = nullptr;

DCnfgData::~DCnfgData() {
  delete pRoot;
  pRoot = nullptr;
}

// ---- system document ----

DSysCnfgData::DSysCnfgData() {
  DString name = DAppData::GetSysCnfgFileName();
  DString local = GetInstallDir() + "config/" + name;
  if (DAppData::GetUseLclSysCnfgFile()) {
    file.SetMoniker(local);
  } else {
    file.SetMoniker(GetAppDataDir(true) + "Morvantis/" + name);
    if (!file.Exist()) file.SetMoniker(local);
  }
  if (!file.Exist()) {
    Report::UserWarningNoFormat("System configuration file not found!");
    return;
  }
  pRoot = XMLNode::Create(&file, nullptr);
  if (!pRoot) Report::UserWarningNoFormat("Syntax errors in system configuration file!");
}

DSysCnfgData* DSysCnfgData::Instance() {
  if (!pInstance) pInstance = new DSysCnfgData;
  return pInstance;
}

void DSysCnfgData::DeleteInstance() {
  delete pInstance;
  pInstance = nullptr;
}

bool DSysCnfgData::Write() const { return pRoot && pRoot->Save(&file, false); }

// ---- user document ----

DUserCnfgData::DUserCnfgData() {
  file.SetMoniker(DAppData::Instance()->GetPath() + "UserSettings.cfg");
  if (!file.Exist()) {
    pRoot = new XMLNode("Lumigrafix");
    return;
  }
  pRoot = XMLNode::Create(&file, nullptr);
  if (!pRoot) Report::UserWarningNoFormat("Configuration file is emtpy!");
}

DUserCnfgData* DUserCnfgData::Instance() {
  if (!pInstance) pInstance = new DUserCnfgData;
  return pInstance;
}

void DUserCnfgData::DeleteInstance() {
  delete pInstance;
  pInstance = nullptr;
}

void DUserCnfgData::SaveChanges() {
  if (!bChngd) return;
  if (pRoot && !bWriteOff) pRoot->Save(&file, false);
  bChngd = false;
}

// ---- cursors ----

DSysCnfg::DSysCnfg(const DString& profile, const DString& group, const DString& subgroup)
    : DCnfg(DSysCnfgData::Instance()->GetRoot()) {
  Init(profile, group);
  if (GetCrnt() && !subgroup.IsEmpty()) SlctGroup(subgroup);
}

bool DSysCnfg::SaveChanges() { return DSysCnfgData::Instance()->Write(); }

DString DSysCnfg::GetSysFilePath() { return DSysCnfgData::Instance()->GetFile().GetPhysFile(); }

DString DSysCnfg::GetCnfgFilePath() {
  DSysCnfgData* data = DSysCnfgData::Instance();
  return data->GetRoot() ? data->GetFile().GetPhysFile() : DString();
}

XMLNode* DSysCnfg::GetSysNode() const { return DSysCnfgData::Instance()->GetRoot(); }

namespace {

bool ProfileOf(DCnfg::ESttngType type, DString& profile) {
  switch (type) {
  case DCnfg::eSttngNoApp: profile = "NoAppName"; return true;
  case DCnfg::eSttngPrdct: profile = DCnfg::sCnfgPrdctName; return true;
  case DCnfg::eSttngPortal: profile = DCnfg::sCnfgPrdctPortalName; return true;
  }
  return false;
}

} // namespace

DUserCnfg::DUserCnfg(const DString& group, bool save, DCnfg::ESttngType type)
    : DCnfg(DUserCnfgData::Instance()->GetRoot()), bSave(save) {
  DString profile;
  if (ProfileOf(type, profile)) Init(profile, group);
}

DUserCnfg::~DUserCnfg() {
  if (bSave) DUserCnfgData::Instance()->SaveChanges();
}

void DUserCnfg::SetDrty() { DUserCnfgData::Instance()->SetDrty(); }

// ---- holders, through DCnfg ----

void DCnfg::SetWriteToFile(bool on) { DUserCnfgData::Instance()->SetWriteOff(!on); }

void DCnfg::Reload() {
  DUserCnfgData::DeleteInstance();
  DSysCnfgData::DeleteInstance();
}
