// CnfgLdr: the singleton, construction defaults, reset and the reading of
// enciphered configuration files.
#include "profile/cnfg/CnfgLdr.h"

#include "found/crypt/DEncryption.h"
#include "found/file/DFile.h"

#include <cstdlib>
#include <new>

CnfgLdr* CnfgLdr::m_pSingleInstance = nullptr;
CnfgLdr::CAutoDel CnfgLdr::m_autoDelete;

CnfgLdr::CAutoDel::~CAutoDel() { CnfgLdr::DeleteInstance(); }

CnfgLdr::CnfgLdr()
    : sSysCnfgFileName("Lumigrafix.cfg"), sBmpSplash("splash.bmp"), sBmpAbout("about.bmp"),
      sBmpWallpaper("wallpaper.bmp"), sBmpContrib("contrib.bmp"), sBmpPortal("portal.bmp"), sCompany("Morvantis") {}

CnfgLdr::~CnfgLdr() { Reset(); }

CnfgLdr* CnfgLdr::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new CnfgLdr;
  return m_pSingleInstance;
}

void CnfgLdr::DeleteInstance() {
  delete m_pSingleInstance;
  m_pSingleInstance = nullptr;
}

void CnfgLdr::Clean() {
  for (auto& doc : mDefDocs) delete doc.second;
  mDefDocs.RmvAll();
  mFtrDefs.RmvAll();
}

void CnfgLdr::Reset() {
  pFtrStatePending.reset();
  Clean();
  mTextBlocks.clear();
  mRsrcSwitches.RmvAll();
  mRsrcStates.RmvAll();
  mAlgStates.RmvAll();
  mUnitsStates.RmvAll();
  mFrmtStates.RmvAll();
  mSwitches.RmvAll();
  mDfltFldrs.RmvAll();
  mOptnVals.RmvAll();
  mParams.RmvAll();
  mMenuSubst.RmvAll();
  iMaxSizeX = 0;
  iMaxSizeY = 0;
  dAutoMagn = 0;
}

bool CnfgLdr::IsModeEnbld(const DString&) const { return true; }

// ---- enciphered files ----

namespace {

// The built-in key and initialisation vector, as four 32-bit words each; the
// settings VYR_CNFG_KEY and VYR_CNFG_IV replace them.
constexpr uint32_t kKeyWords[4] = {0x5A3C9E17u, 0xB4D26F08u, 0x71E8A3C5u, 0x0F9B4D62u};
constexpr uint32_t kIVWords[4] = {0x3E7A1C94u, 0xD85B2F61u, 0x94C0E7ABu, 0x2B6F8D13u};

} // namespace

DKeyInfo* CnfgLdr::CreateKeyInfo(int /*kind*/) {
  auto* key = new (std::nothrow) DKeyInfo(16);
  if (!key || !key->GetKey() || !key->GetIV()) {
    delete key;
    return nullptr;
  }
  if (!KeyBytesFromSetting("VYR_CNFG_KEY", kKeyWords, 16, key->GetKey(), false) ||
      !KeyBytesFromSetting("VYR_CNFG_IV", kIVWords, 16, key->GetIV(), false)) {
    delete key;
    return nullptr;
  }
  return key;
}

std::unique_ptr<XMLNode> CnfgLdr::ReadCnfgFile(const char* path, ReadResult* result) {
  ReadResult dummy;
  ReadResult& res = result ? *result : dummy;
  std::unique_ptr<XMLNode> doc(new (std::nothrow) XMLNode);
  if (!doc) {
    res = ReadNoMem;
    return nullptr;
  }
  if (!path || !doc->Load(DFile(path), nullptr)) {
    res = ReadParse;
    return nullptr;
  }
  if (!doc->IsEncrypted()) {
    res = ReadPlain;
    return nullptr;
  }
  std::unique_ptr<DKeyInfo> key(CreateKeyInfo(2));
  if (!key) {
    res = ReadNoKey;
    return nullptr;
  }
  if (!doc->Decrypt(key.get())) {
    res = ReadDecipher;
    return nullptr;
  }
  res = ReadOk;
  return doc;
}
