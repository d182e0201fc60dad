// CnfgLdr: the application configuration file, the application identity and
// writing the identity back into the file.
#include "profile/cnfg/CnfgLdr.h"

#include "found/crypt/DEncryption.h"
#include "found/file/DFile.h"
#include "found/report/Report.h"

bool CnfgLdr::LoadAppCnfg(const char* ftrDefFile, const char* appFile) {
  bool result = LoadFtrDefFile(ftrDefFile);
  if (pFtrStatePending) {
    std::unique_ptr<XMLNode> states = std::move(pFtrStatePending);
    if (!LoadFtrState(states.get())) return false;
  }
  if (result) {
    result = LoadASDFile(appFile);
    if (!result) Report::UserMessage("Failed to load application configuration file %s", appFile ? appFile : "");
  }
  DFile app(appFile);
  sAppDir = app.GetPhysFilePath();
  sASDFileName = app.GetPhysFileName();

  DString appText = GetAppNameAndVrsn();
  for (auto& block : mTextBlocks)
    if (block.first.Find("%App") != 0) block.second.sText.Replace("%App", appText);
  Clean();
  return result;
}

bool CnfgLdr::LoadASDFile(const char* path) {
  std::unique_ptr<XMLNode> doc = ReadCnfgFile(path, nullptr);
  if (!doc) return false;
  XMLNode* root = doc.get();
  sAppName = root->GetAttrStr("name");
  sAppVrsn = root->GetAttrStr("version-appliction");
  sAppIcon = root->GetAttrStr("icon");
  sAppBmp = root->GetAttrStr("bmpId");
  sVendor = root->GetAttrStr("vendor");
  sHelpFile = root->GetAttrStr("help-file");
  sHelpName = root->GetAttrStr("help-name");
  sDefLib = root->GetAttrStr("def-lib");

  xWkspTreeLyt.Reset();
  if (XMLNode* layout = root->GetChldNode("workspace-tree", true)) xWkspTreeLyt.Copy(layout);

  bool ok = true;
  XMLNode* section;
  if ((section = root->GetChldNode("AppBitmaps", true))) LoadAppBitmaps(section);
  if (ok && (section = root->GetChldNode("PCFFeatureState", true))) ok = LoadFtrState(section);
  if (ok && (section = root->GetChldNode("Switches", true))) ok = LoadSwtchs(section);
  if (ok && (section = root->GetChldNode("DefaultOptionValues", true))) ok = LoadDfltOptnItems(section);
  if (ok && (section = root->GetChldNode("Parameter", true))) ok = LoadParams(section);
  if (ok && (section = root->GetChldNode("MenuSubstitution", true))) ok = LoadMenuSubst(section);
  return ok;
}

bool CnfgLdr::UpdateASDFile() {
  if (sASDFileName.IsEmpty()) return false;
  DString dir = sAppDir;
  dir.TrimRight("\\/");
  DFile target(dir + "/" + sASDFileName);
  if (!target.Exist()) return false;

  // The file is rewritten only when it could be read and deciphered, so that
  // what it holds is never lost.
  std::unique_ptr<XMLNode> doc = ReadCnfgFile(target.GetPhysFile(), nullptr);
  if (!doc) return false;
  std::unique_ptr<DKeyInfo> key(CreateKeyInfo(2));
  if (!key) return false;

  XMLNode* root = doc.get();
  root->AddAttr("name", sAppName.GetStr());
  root->AddAttr("version-appliction", sAppVrsn.GetStr());
  root->AddAttr("icon", sAppIcon.GetStr());
  root->AddAttr("vendor", sVendor.GetStr());
  root->AddAttr("help-file", sHelpFile.GetStr());
  root->AddAttr("help-name", sHelpName.GetStr());
  root->AddAttr("def-lib", sDefLib.GetStr());
  XMLNode* bitmaps = root->GetChldNode("AppBitmaps", true);
  if (!bitmaps) bitmaps = root->AddChld("AppBitmaps");
  bitmaps->AddAttr("about", sBmpAbout.GetStr());
  bitmaps->AddAttr("splash", sBmpSplash.GetStr());
  bitmaps->AddAttr("wallpaper", sBmpWallpaper.GetStr());
  bitmaps->AddAttr("contrib", sBmpContrib.GetStr());
  bitmaps->AddAttr("portal", sBmpPortal.GetStr());

  try {
    root->Encrypt(key.get());
  } catch (...) {
    return false;
  }
  if (!root->IsEncrypted()) return false;
  target.RemoveReadOnly();
  return root->Save(&target, false);
}

DString CnfgLdr::GetAppNameAndVrsn() const {
  if (sAppVrsn.IsEmpty()) return sAppName;
  return sAppName + " " + sAppVrsn;
}

DString CnfgLdr::GetAppUserCnfg() const {
  DString name = "Portal_" + sAppName;
  name.Replace(' ', '_');
  return name;
}

DString CnfgLdr::GetAppHtmlHelpDir() const {
  DString dir = sAppDir;
  dir.TrimRight("/\\");
  return dir + "/HtmlHelp";
}
