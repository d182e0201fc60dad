// A failed export: writes that hit the file-size limit answer false with the
// reason, and the files of the previous export stay as they were.
#include "drivers/gmxplug_shape/tests/ShapeTest.h"

#include "dataif/tbx/TBXFile.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace shapetest;

class FailedExport : public ShapeTest {
protected:
  // Writes objects.shp and objects.dbf with the given number of square objects.
  // Answers a bit set of what went other than expected.
  int Export(int count, bool expectFailure) {
    std::string shp = box / "objects.shp";
    std::string dbf = box / "objects.dbf";
    int wrong = 0;
    void* shapes = vector->CreateFile(shp.c_str(), GMX_GEOM_POLYGON, "");
    if (!shapes) return 1;
    bool shapeFailed = false;
    for (int i = 0; i < count && !shapeFailed; ++i) {
      Geom g(GMX_GEOM_POLYGON, {{{0, 0}, {0, 1.0 * i}, {1, 1}}}, i + 1);
      shapeFailed = vector->WriteGeomObj(shapes, g.Get()) < 0;
    }
    std::string shapeError = vector->GetLastError();
    if (CloseShape(shapes) == expectFailure) wrong |= 2;
    if (shapeFailed != expectFailure) wrong |= 4;
    if (expectFailure && shapeError != "Can't write file '" + shp + "': File too large") wrong |= 8;

    void* rows = table->CreateFile(dbf.c_str(), nullptr);
    if (!rows) return wrong | 16;
    table->AddCol(rows, DString("Name"), eTBXColString);
    bool rowFailed = false;
    for (int i = 0; i < count * 20 && !rowFailed; ++i) {
      table->AddRow(rows);
      rowFailed = !table->WriteString(rows, "a name of some length, again and again");
    }
    std::string rowError = table->GetLastError();
    if (CloseTable(rows) == expectFailure) wrong |= 32;
    if (expectFailure && rowError != "Can't write file '" + dbf + "': File too large") wrong |= 64;
    return wrong;
  }
};

TEST_F(FailedExport, KeepsThePreviousFiles) {
  ASSERT_EQ(Export(1, false), 0);
  std::string before = vyrtest::ReadFile(box / "objects.shp") + vyrtest::ReadFile(box / "objects.dbf");

  int status = vyrtest::RunInChild([this] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 32 * 1024;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
    _exit(Export(5000, true));
  });
  EXPECT_EQ(status, 0) << "bit set of unexpected results";

  EXPECT_EQ(vyrtest::ReadFile(box / "objects.shp") + vyrtest::ReadFile(box / "objects.dbf"), before);
  Dataset ds = OpenVector(box / "objects.shp");
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->GetLayer(0)->GetFeatureCount(), 1);
  EXPECT_EQ(vyrtest::RunCommand("ls -a '" + box.Path() + "' | grep -c '~' "), "0\n") << "no temporary file left";
}
