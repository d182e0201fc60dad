// The log of fixture modules: a module appends a line to the file named by
// $VYR_FIXTURE_LOG (AppendFixtureLog); a test points the variable at a temporary
// file for its scope and reads the lines back (FixtureLog). Header only, so that
// fixture modules use it without linking the test-support library.
#pragma once

#include "testsupport/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vyrtest {

inline void AppendFixtureLog(const std::string& line) {
  const char* path = std::getenv("VYR_FIXTURE_LOG");
  if (!path || !*path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

class FixtureLog {
public:
  FixtureLog() : env("VYR_FIXTURE_LOG", (dir / "fixture.log").c_str()) {}
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(dir / "fixture.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

private:
  TempDir dir;
  EnvGuard env;
};

} // namespace vyrtest
