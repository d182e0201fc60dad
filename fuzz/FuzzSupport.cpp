// Sandbox folder and silent reporting for the fuzz targets.
#include "fuzz/FuzzSupport.h"

#include "found/report/Report.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace vyrfuzz {
namespace {

class SilentDevice : public DMsgDevice {
protected:
  void Write(const DString&) override {}
  bool Question(const DString&, bool dflt) override { return dflt; }
};

std::string gFolder;

void RemoveFolder() {
  std::error_code ignored;
  if (!gFolder.empty()) std::filesystem::remove_all(gFolder, ignored);
}

} // namespace

void Setup() {
  if (!gFolder.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vyr-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("vyrfuzz: no sandbox folder");
    std::abort();
  }
  gFolder = pattern;
  std::atexit(RemoveFolder);
  for (const char* sub : {"tmp", "user", "common"}) std::filesystem::create_directories(gFolder + "/" + sub);
  setenv("TMPDIR", (gFolder + "/tmp").c_str(), 1);
  setenv("XDG_DATA_HOME", (gFolder + "/user").c_str(), 1);
  setenv("VYR_COMMON_APPDATA", (gFolder + "/common").c_str(), 1);
  setenv("HOME", gFolder.c_str(), 1);
  Report::SetDeviceOut(new SilentDevice);
}

const std::string& Folder() { return gFolder; }

std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::string path = gFolder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t max) {
  std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  size_t from = 0;
  while (parts.size() + 1 < max) {
    size_t at = all.find(kPartMark, from);
    if (at == std::string::npos) break;
    parts.push_back(all.substr(from, at - from));
    from = at + sizeof(kPartMark) - 1;
  }
  parts.push_back(all.substr(from));
  return parts;
}

const char* BinDir() { return VYR_FUZZ_BIN_DIR; }

} // namespace vyrfuzz
