// CnfgLdr: the product configuration file, its folder and the product identity.
#include "profile/cnfg/CnfgLdr.h"
#include "profile/cnfg/CnfgXml.h"

#include "found/base/DNumFunc.h"
#include "found/cnfg/DInstallDir.h"
#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"

namespace {

const char kSupportURL[] = "https://www.morvantis.com/support/";

} // namespace

DString CnfgLdr::GetPCFDir() {
  DString dir = GetInstallDir();
  dir.TrimRight("\\/ ");
  return dir + "/pcfOrbel";
}

void CnfgLdr::LoadAppBitmaps(XMLNode* section) {
  sBmpAbout = section->GetAttrStr("about", "about.bmp");
  sBmpSplash = section->GetAttrStr("splash", "splash.bmp");
  sBmpWallpaper = section->GetAttrStr("wallpaper", "wallpaper.bmp");
  sBmpContrib = section->GetAttrStr("contrib", "contrib.bmp");
  sBmpPortal = section->GetAttrStr("portal", "portal.bmp");
}

bool CnfgLdr::LoadPrdctCnfg(const char* path) {
  std::unique_ptr<XMLNode> doc = ReadCnfgFile(path, nullptr);
  if (!doc) return false;
  XMLNode* root = doc.get();

  sPrdctMdlName = root->GetAttrStr("title");
  sModPath = DFile(path).GetPhysFilePath();
  sPrdctTtl = root->GetAttrStr("title");
  sPrdctName = root->GetAttrStr("name");
  sPrdctSeries = root->GetAttrStr("series");
  sCompany = root->GetAttrStr("company", "Morvantis");
  sDisplayVrsn = root->GetAttrStr("version-display");
  iIconId = root->GetAttrInt("iconId", 49);
  iIconIndx = root->GetAttrInt("iconIndx", 0);
  sPrdctURL = root->GetAttrStr("url");
  sSupportURL = root->GetAttrStr("support-url", kSupportURL);
  sSysCnfgFileName = root->GetAttrStr("configuration-file", sSysCnfgFileName);
  bUseLclSysCnfgFile = root->GetAttrStr("use-local-configuration-file").EqualNoCase("true");

  if (XMLNode* states = root->GetChldNode("PCFFeatureState", true)) {
    pFtrStatePending = std::make_unique<XMLNode>();
    pFtrStatePending->Copy(states);
  }

  bool ok = true;
  XMLNode* section;
  if (ok && (section = root->GetChldNode("Switches", true))) ok = LoadSwtchs(section);
  if (ok && (section = root->GetChldNode("AppBitmaps", true))) LoadAppBitmaps(section);
  if (ok && (section = root->GetChldNode("StartupMessage", true))) sStartupMsg = section->GetAttrStr("value");
  if (ok && (section = root->GetChldNode("Bitmaps", true))) ok = LoadBmpInfo(section);
  if (ok && (section = root->GetChldNode("DefaultFolders", true))) ok = LoadDfltFldrs(section);
  if (ok && (section = root->GetChldNode("Parameter", true))) ok = LoadParams(section);
  if (ok && (section = root->GetChldNode("MenuSubstitution", true))) ok = LoadMenuSubst(section);
  if (ok && (section = root->GetChldNode("DefaultOptionValues", true))) ok = LoadDfltOptnItems(section);
  if (ok && (section = root->GetChldNode("SceneLimits", true))) {
    if (XMLNode* size = section->GetChldNode("MaxSize", false)) {
      iMaxSizeX = size->GetAttrInt("sizeX");
      iMaxSizeY = size->GetAttrInt("sizeY");
    }
    if (XMLNode* magn = section->GetChldNode("Magnification", false)) dAutoMagn = magn->GetAttrDbl("value", 0.0);
  }
  if (ok && (section = root->GetChldNode("Portals", true))) {
    XMLNode::ChldItr it(section);
    for (it.Frst(); it.Cont(); it.Next()) {
      XMLNode* child = it.Crnt();
      PortalEntry entry;
      entry.bVisible = child->GetAttrBool("visible", true);
      if (CnfgIsNamed(child, "Portal")) {
        entry.sName = child->GetAttrStr("name");
        if (entry.sName.IsEmpty()) continue;
      } else if (CnfgIsNamed(child, "Separator")) {
        entry.bSeparator = true;
      } else {
        continue;
      }
      lPortals.Add(entry);
    }
  }
  return ok;
}

DString CnfgLdr::GetPrdctVrsnLong() const {
  if (!sDisplayVrsn.IsEmpty()) return sDisplayVrsn;
  // The engine's product version; without the engine, the version record that
  // the program carries through the foundation library.
  DString engine = GetModulePath("libVyrKernel.so");
  if (StripPath(engine) == "libVyrKernel.so") return GetFileProductVersion(engine);
  return GetEngineProductVersion();
}

DString CnfgLdr::GetPrdctVrsnShort() const { return GetMajVrsnNum(GetPrdctVrsnLong()); }
