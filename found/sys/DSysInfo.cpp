// System information: snapshot, service-pack number and version text.
#include "found/sys/DSysInfo.h"

DSysInfo::DSysInfo() {
  QueryMemStatus(mMem);
  QueryProcMemCounters(mProc);
  QueryOSVersion(mVer);
}

DSysInfo::DSysInfo(const DOSVersionInfo& version) : mVer(version) {
  QueryMemStatus(mMem);
  QueryProcMemCounters(mProc);
}

int DSysInfo::GetServicePackNT() const {
  const char* sp = mVer.szServicePack;
  int n = 0;
  while (n < static_cast<int>(sizeof mVer.szServicePack) && sp[n] && (sp[n] < '0' || sp[n] > '9')) ++n;
  int value = 0;
  while (n < static_cast<int>(sizeof mVer.szServicePack) && sp[n] >= '0' && sp[n] <= '9') {
    value = value * 10 + (sp[n] - '0');
    ++n;
  }
  return value;
}

DString DSysInfo::WinVerToStr() const {
  if (IsPltfLinux()) {
    DString text(mVer.szSysName[0] ? mVer.szSysName : "Linux");
    if (mVer.szRelease[0]) {
      text += ' ';
      text += mVer.szRelease;
    }
    return text;
  }
  DString text;
  bool withServicePack = false;
  if (IsWinNT4()) {
    text = "WinNT 4.0";
  } else if (IsWin2000()) {
    text = "Win2000";
  } else if (IsWinXP()) {
    withServicePack = true;
    if (mVer.iSuiteMask & 0x0200) text = "Windows XP (Home Edition)";
    else if (mVer.iProductType == 1) text = "Windows XP (Professional)";
    else text = "Windows XP";
  } else if (IsWin2003()) {
    text = "Windows Server 2003";
  } else if (IsWin95()) {
    text = "Windows 95";
  } else if (IsWin98()) {
    text = "Windows 98";
  } else if (IsWinXPorLater()) {
    text = "WinXP or later";
  } else {
    text = "MS Windows";
  }
  int sp = GetServicePackNT();
  if (withServicePack && sp > 0) text += DString::Printf(" Service Pack %d", sp);
  return text;
}
