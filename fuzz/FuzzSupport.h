// Helpers shared by the fuzz targets: a private sandbox folder for everything a
// target writes, silent reporting, and the fuzzer's bytes written as a file.
#pragma once

#include "found/base/DContainers.h"
#include "found/file/DFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vyrfuzz {

// Once per process: makes the sandbox folder, points the temporary, user and
// all-users folders into it and installs a message device that drops every message.
void Setup();

// The sandbox folder (no trailing '/').
const std::string& Folder();

// Writes the bytes to <sandbox>/<name>, replacing what was there; returns its path.
std::string WriteInput(const char* name, const uint8_t* data, size_t size);

// The bytes as a text without the terminating zero (a zero byte ends it).
inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Inputs made of several parts (files of a folder, replies of a conversation)
// separate them by this marker.
constexpr char kPartMark[] = "@@@@";

// The parts of the bytes, split at every kPartMark; at most max parts (the last
// one keeps the rest).
std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t max);

// A scripted server on the loopback, started on first use, that answers every
// request with the reply given last (raw bytes, frame header included); its port.
int ReplyServer(const std::string& reply);

// The build's program folder (drivers under drivers/).
const char* BinDir();

// Loads a driver module of the build's drivers folder into a driver manager;
// aborts unless the manager then has the driver of the identifier.
template <class Mngr> void LoadDriver(Mngr* mngr, const char* module, const char* id) {
  DList<DFile> files;
  files.Add(DFile((std::string(BinDir()) + "/drivers/" + module).c_str()));
  mngr->LoadFromList(files);
  if (!mngr->GetDrvr(id)) {
    std::fprintf(stderr, "the driver %s did not load from %s\n", id, module);
    std::abort();
  }
}

} // namespace vyrfuzz
