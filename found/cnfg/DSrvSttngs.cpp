// Image proxy server and connection-file settings.
#include "found/cnfg/DSrvSttngs.h"

#include "found/cnfg/DAppData.h"
#include "found/cnfg/DSysCnfg.h"
#include "found/file/DPath.h"
#include "found/os/DOs.h"

namespace {

// The port of an image proxy server that runs beside the job scheduler.
const char kIPSPortBesideScheduler[] = "8381";

DSysCnfg GridSettings() { return DSysCnfg("VYRGRID", "general"); }

} // namespace

DString GetConnFileDefaultDir() {
  DString dir = DUserCnfg("VyrStore", true, DCnfg::eSttngPrdct).ReadString("connection file location", "");
  if (dir.IsEmpty()) dir = DSysCnfg("", "ArcSDE-settings", "").ReadString("connection file location", "./");
  dir.Replace('\\', '/'); // a folder written on Windows
  if (!IsAbsolutePath(dir)) dir = DAppData::Instance()->GetPath() + dir;
  if (!IsDir(dir)) MkPath(dir, nullptr, false);
  return dir;
}

bool GetUseIPS() {
  DUserCnfg user("VYRGRID", true, DCnfg::eSttngNoApp);
  if (user.HasKey("use image proxy")) return user.ReadBool("use image proxy", true);
  return GridSettings().ReadBool("use image proxy", true);
}

void SetUseIPS(bool use) {
  DUserCnfg user("VYRGRID", true, DCnfg::eSttngNoApp);
  user.WriteBool("use image proxy", use);
  user.SetDrty();
}

DString GetIPSUrl() {
  DSysCnfg grid = GridSettings();
  DString url = grid.ReadString("image proxy", "");
  if (!url.IsEmpty()) return url;
  DString scheduler = grid.ReadString("job scheduler", "");
  int colon = scheduler.Find(':');
  if (colon <= 0) return DString();
  return scheduler.Left(colon + 1) + kIPSPortBesideScheduler;
}

int GetLocalIPSPort() { return GridSettings().ReadInt("local image proxy port", 0); }
