// PathContext: relative paths, absolute tests and running an action in a reference's folder.
#include "found/cnfg/PathContext.h"

#include "found/file/DFile.h"
#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
class Recorder : public PathContext {
public:
  explicit Recorder(bool changeFolders) : PathContext(changeFolders) {}
  int ExecInContext(const char* workFolder, const char* path, const char* arg1, const char* arg2) override {
    work = workFolder;
    given = path;
    first = arg1 ? arg1 : "";
    second = arg2 ? arg2 : "";
    cwdDuring = GetCwd().GetStr();
    return 42;
  }
  std::string work, given, first, second, cwdDuring;
};
} // namespace

TEST(PathContext, ResolveWritesPathsRelativeToTheBase) {
  struct Case {
    const char* path;
    const char* base;
    const char* expected;
  } cases[] = {
      {"/data/img/a.tif", "/data/ws/", "../img/a.tif"},
      {"/data/ws/a.tif", "/data/ws/", "a.tif"},
      {"/data/ws/a.tif", "/data/ws", "ws/a.tif"},
      {"/data/ws/", "/data/ws/", "./"},
      {"\\data\\ws\\", "/data/ws/", "./"},
      {"/data/ws/sub/b.tif", "/data/ws/", "sub/b.tif"},
      {"/other/x.tif", "/data/ws/deep/", "../../../other/x.tif"},
      // A folder whose name only starts like the base's is not inside it.
      {"/data/wsx/a.tif", "/data/ws/", "../wsx/a.tif"},
      {"/data/ws2/img/a.tif", "/data/ws/", "../ws2/img/a.tif"},
      {"/data/w", "/data/ws/", "../w"},
      {"/Data/img/a.tif", "/data/ws/", "../../Data/img/a.tif"}, // letter case counts
      {"rel/a.tif", "", "rel/a.tif"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathContext::Resolve(c.path, c.base), c.expected) << c.path << " | " << c.base;
}

TEST(PathContext, AbsoluteAndDriveTests) {
  EXPECT_TRUE(PathContext::IsAbsolute("/data"));
  EXPECT_TRUE(PathContext::IsAbsolute("\\\\server\\share"));
  EXPECT_TRUE(PathContext::IsAbsolute("C:\\data"));
  EXPECT_FALSE(PathContext::IsAbsolute("C:"));
  EXPECT_FALSE(PathContext::IsAbsolute("1:\\data"));
  EXPECT_FALSE(PathContext::IsAbsolute("data/x"));
  EXPECT_FALSE(PathContext::IsAbsolute(""));
  EXPECT_EQ(PathContext::WindowsDriveFormat("c:\\x"), 'c');
  EXPECT_EQ(PathContext::WindowsDriveFormat("c:"), 0);
}

TEST(PathContext, RunInContextRunsInTheReferenceFolderAndRestores) {
  vyrtest::TempDir dir;
  std::filesystem::create_directories(dir / "ws/img");
  std::filesystem::create_directories(dir / "start");
  ASSERT_TRUE(DFile::ChDir((dir / "start").c_str()));
  std::string ws = std::filesystem::canonical(dir / "ws").string() + "/";
  std::string start = GetCwd().GetStr();

  Recorder ctx(true);
  std::string image = ws + "img/a.tif";
  std::string project = ws + "project.vpr";
  EXPECT_EQ(ctx.RunInContext(image.c_str(), project.c_str()), 42);
  EXPECT_EQ(ctx.work, ws);
  EXPECT_EQ(ctx.given, "img/a.tif");
  EXPECT_EQ(ctx.cwdDuring + "/", ws);
  EXPECT_EQ(ctx.first, image);
  EXPECT_EQ(ctx.second, project);
  EXPECT_EQ(std::string(GetCwd().GetStr()), start) << "the working folder is restored";

  // A path outside the reference's folder reaches the action as prepared.
  std::string outside = std::filesystem::canonical(dir / "start").string() + "/b.tif";
  ctx.RunInContext(outside.c_str(), project.c_str());
  EXPECT_EQ(ctx.given, outside);

  // A relative path is made absolute from the stored working folder.
  ctx.RunInContext("rel.tif", project.c_str());
  EXPECT_EQ(ctx.given, start + "/rel.tif");
  EXPECT_EQ(std::string(GetCwd().GetStr()), start);

  // Without changing folders: the working folder stays, nothing is made absolute.
  Recorder still(false);
  still.RunInContext("rel.tif", project.c_str());
  EXPECT_EQ(still.cwdDuring, start);
  EXPECT_EQ(still.given, "rel.tif");
}

TEST(PathContext, FileExistsInContextLooksBesideTheReference) {
  vyrtest::TempDir dir;
  std::filesystem::create_directories(dir / "ws");
  vyrtest::WriteFile(dir / "ws/a.tif", "x");
  std::string before = GetCwd().GetStr();
  DFile reference((dir / "ws/project.vpr").c_str());
  EXPECT_TRUE(PathContext::FileExistsInContext(reference, DFile("a.tif")));
  EXPECT_FALSE(PathContext::FileExistsInContext(reference, DFile("b.tif")));
  EXPECT_EQ(std::string(GetCwd().GetStr()), before);
}
