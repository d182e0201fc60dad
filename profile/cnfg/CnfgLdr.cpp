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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fills the 16 bytes from the setting (32 hexadecimal digits) or from the
// built-in words in big-endian order; false for a malformed setting.
bool FillBytes(unsigned char* out, const char* setting, const uint32_t* words) {
  const char* text = std::getenv(setting);
  if (!text || !*text) {
    for (int w = 0; w < 4; ++w)
      for (int b = 0; b < 4; ++b) out[w * 4 + b] |= static_cast<unsigned char>(words[w] >> (24 - 8 * b));
    return true;
  }
  int n = 0;
  for (const char* p = text; *p; p += 2) {
    int high = HexDigit(p[0]);
    int low = high < 0 ? -1 : HexDigit(p[1]);
    if (low < 0 || n == 16) return false;
    out[n++] |= static_cast<unsigned char>(high << 4 | low);
  }
  return n == 16;
}

} // namespace

DKeyInfo* CnfgLdr::CreateKeyInfo(int /*kind*/) {
  auto* key = new (std::nothrow) DKeyInfo(16);
  if (!key || !key->GetKey() || !key->GetIV()) {
    delete key;
    return nullptr;
  }
  if (!FillBytes(key->GetKey(), "VYR_CNFG_KEY", kKeyWords) || !FillBytes(key->GetIV(), "VYR_CNFG_IV", kIVWords)) {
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
