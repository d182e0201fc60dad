// Helpers shared by the fuzz targets: a private sandbox folder for everything a
// target writes, silent reporting, and the fuzzer's bytes written as a file.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The build's program folder (drivers under drivers/).
const char* BinDir();

} // namespace vyrfuzz
