// DCanvas: pixel byte order, pen, the double-step line, cut-outs, planes and canvas files.
#include "found/misc/DCanvas.h"

#include "found/os/DOs.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
using Pixels = std::set<std::pair<int, int>>;

Pixels SetPixels(const DCanvas& c) {
  Pixels out;
  for (int y = 0; y < c.GetHeight(); ++y)
    for (int x = 0; x < c.GetWidth(); ++x)
      if (c.GetPixel(x, y)) out.insert({x, y});
  return out;
}

void Blank(DCanvas& c, int w, int h) {
  ASSERT_TRUE(c.SetSize(w, h));
  c.FillBlack();
  c.SetColorFG(255, 255, 255);
}
} // namespace

TEST(DCanvas, PixelBytesAreBlueGreenRed) {
  DCanvas c;
  EXPECT_EQ(c.GetBuffer(), nullptr);
  EXPECT_EQ(c.GetPenWidth(), 1);
  Blank(c, 2, 2);
  EXPECT_EQ(c.SetColorFG(255, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(c.GetColorFG(), 255u);
  c.SetPixel(1, 0, c.GetColorFG());
  const unsigned char* p = c.GetBuffer() + 3;
  EXPECT_EQ(p[0], 0x00);
  EXPECT_EQ(p[1], 0x00);
  EXPECT_EQ(p[2], 0xFF);
  EXPECT_EQ(c.GetPixel(1, 0), 255u);
  c.SetPixel(0, 1, 0x123456);
  EXPECT_EQ(c.GetDataLine(1)[0], 0x12);
  EXPECT_EQ(c.GetPixel(0, 1), 0x123456u);
  // Outside the canvas nothing happens.
  c.SetPixel(2, 0, 1);
  c.SetPixel(-1, 0, 1);
  EXPECT_EQ(c.GetPixel(5, 5), 0u);
  EXPECT_EQ(c.GetDataLine(2), nullptr);
  EXPECT_EQ(c.SetPenWidth(0), 1);
  EXPECT_EQ(c.GetPenWidth(), 1);
  EXPECT_FALSE(c.SetSize(-1, 3));
  EXPECT_EQ(c.GetBuffer(), nullptr);
}

TEST(DCanvas, PenDrawsASquareAroundThePoint) {
  struct Case {
    int pen;
    int from;
    int to;
  } cases[] = {{1, 5, 5}, {2, 4, 5}, {3, 4, 6}, {4, 3, 6}};
  for (const Case& k : cases) {
    DCanvas c;
    Blank(c, 10, 10);
    c.SetPenWidth(k.pen);
    c.DrawPoint(5, 5);
    Pixels expected;
    for (int y = k.from; y <= k.to; ++y)
      for (int x = k.from; x <= k.to; ++x) expected.insert({x, y});
    EXPECT_EQ(SetPixels(c), expected) << "pen " << k.pen;
  }
  DCanvas edge;
  Blank(edge, 3, 3);
  edge.SetPenWidth(3);
  edge.DrawPoint(0, 0); // pixels outside are skipped
  EXPECT_EQ(SetPixels(edge).size(), 4u);
}

TEST(DCanvas, LineExamples) {
  DCanvas c;
  Blank(c, 12, 12);
  c.Line(0, 0, 0, 0);
  EXPECT_EQ(SetPixels(c), (Pixels{{0, 0}}));

  Pixels row;
  for (int x = 0; x <= 9; ++x) row.insert({x, 0});
  Blank(c, 12, 12);
  c.Line(0, 0, 9, 0);
  EXPECT_EQ(SetPixels(c), row);
  Blank(c, 12, 12);
  c.Line(9, 0, 0, 0);
  EXPECT_EQ(SetPixels(c), row);

  Blank(c, 12, 12);
  c.Line(0, 0, 3, 9);
  Pixels steep = SetPixels(c);
  EXPECT_EQ(steep.size(), 10u);
  std::set<int> rows;
  for (auto& p : steep) rows.insert(p.second);
  EXPECT_EQ(rows.size(), 10u) << "one pixel in each of the rows 0 to 9";

  Blank(c, 12, 12);
  c.MoveTo(2, 2);
  c.LineTo(2, 5);
  c.LineTo(4, 5);
  EXPECT_EQ(SetPixels(c), (Pixels{{2, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 5}, {4, 5}}));
}

// Every line of a neighbourhood: one pixel per step of the major axis, both end
// points, the same pixels in reverse, and each pixel nearest to the exact line.
TEST(DCanvas, LinesAreThinConnectedAndSymmetric) {
  const int n = 14;
  for (int x2 = 0; x2 < n; ++x2) {
    for (int y2 = 0; y2 < n; ++y2) {
      for (int x1 : {0, 6, 13}) {
        int y1 = 7;
        DCanvas a, b;
        Blank(a, n, n);
        Blank(b, n, n);
        a.Line(x1, y1, x2, y2);
        b.Line(x2, y2, x1, y1);
        Pixels pa = SetPixels(a);
        ASSERT_EQ(pa, SetPixels(b)) << x1 << "," << y1 << " - " << x2 << "," << y2;
        int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        bool steep = dy > dx;
        int major = steep ? dy : dx;
        ASSERT_EQ(pa.size(), static_cast<size_t>(major + 1)) << x1 << "," << y1 << " - " << x2 << "," << y2;
        ASSERT_TRUE(pa.count({x1, y1}) && pa.count({x2, y2}));
        std::set<int> majors;
        for (auto [x, y] : pa) {
          majors.insert(steep ? y : x);
          double t = major ? static_cast<double>((steep ? y - y1 : x - x1)) / (steep ? y2 - y1 : x2 - x1) : 0;
          double exact = steep ? x1 + t * (x2 - x1) : y1 + t * (y2 - y1);
          ASSERT_LE(std::fabs((steep ? x : y) - exact), 0.5 + 1e-9)
              << x1 << "," << y1 << " - " << x2 << "," << y2 << " at " << x << "," << y;
        }
        ASSERT_EQ(majors.size(), pa.size());
      }
    }
  }
}

TEST(DCanvas, AddTransAndCopies) {
  DCanvas base, over;
  Blank(base, 3, 1);
  Blank(over, 3, 1);
  base.SetPixel(0, 0, 0x0000FF);
  base.SetPixel(1, 0, 0x00FF00);
  over.SetPixel(1, 0, 0xFF0000);
  ASSERT_TRUE(base.AddTrans(over));
  EXPECT_EQ(base.GetPixel(0, 0), 0x0000FFu) << "black is transparent";
  EXPECT_EQ(base.GetPixel(1, 0), 0xFF0000u);
  DCanvas other;
  Blank(other, 2, 2);
  EXPECT_FALSE(base.AddTrans(other));
  EXPECT_EQ(base.GetPixel(1, 0), 0xFF0000u);

  DCanvas wide;
  Blank(wide, 10, 1);
  for (int x = 0; x < 10; ++x) wide.SetPixel(x, 0, 0x010101u * (x + 1));
  DCanvas part;
  part.Copy(wide, 8, 0, 4, 2);
  ASSERT_EQ(part.GetWidth(), 4);
  ASSERT_EQ(part.GetHeight(), 2);
  EXPECT_EQ(part.GetPixel(0, 0), 0x090909u);
  EXPECT_EQ(part.GetPixel(1, 0), 0x0A0A0Au);
  EXPECT_EQ(part.GetPixel(2, 0), 0u);
  EXPECT_EQ(part.GetPixel(3, 0), 0u);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(part.GetPixel(x, 1), 0u);
  EXPECT_EQ(part.GetColorFG(), 0u);

  DCanvas dup;
  wide.SetPenWidth(3);
  dup.Copy(wide);
  EXPECT_NE(dup.GetBuffer(), wide.GetBuffer());
  EXPECT_EQ(dup.GetPenWidth(), 3);
  EXPECT_EQ(dup.GetPixel(9, 0), 0x0A0A0Au);
}

TEST(DCanvas, ChannelPlanes) {
  DCanvas c;
  Blank(c, 3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) c.SetPixel(x, y, static_cast<unsigned long>(0x30201 * (y * 3 + x + 1)) & 0xFFFFFF);
  std::vector<unsigned char> r(6), g(6), b(6);
  c.GetChannelData(r.data(), g.data(), b.data());
  for (int i = 0; i < 6; ++i) {
    unsigned long v = c.GetPixel(i % 3, i / 3);
    EXPECT_EQ(r[i], v & 0xFF);
    EXPECT_EQ(g[i], (v >> 8) & 0xFF);
    EXPECT_EQ(b[i], (v >> 16) & 0xFF);
  }
  // A rectangle from (-1, 1), 5 wide: cut to 3 x 1, planes in byte order blue, green, red.
  std::vector<unsigned char> p1(8, 0xEE), p2(8, 0xEE), p3(8, 0xEE);
  c.GetChannelData(-1, 1, 5, 4, p1.data(), p2.data(), p3.data());
  for (int x = 0; x < 3; ++x) {
    unsigned long v = c.GetPixel(x, 1);
    EXPECT_EQ(p1[x], (v >> 16) & 0xFF);
    EXPECT_EQ(p3[x], v & 0xFF);
  }
  EXPECT_EQ(p1[3], 0xEE) << "nothing written beyond the cut rectangle";
}

TEST(DCanvas, FilesRoundTripAndDamagedFilesFailWithoutDeletion) {
  vyrtest::TempDir dir;
  DString path((dir / "thumb.cnv").c_str());
  DCanvas c;
  Blank(c, 2, 1);
  c.SetPixel(0, 0, 0x112233);
  c.SetPixel(1, 0, 0x445566);
  ASSERT_TRUE(c.CanvasToFile(path));
  std::string bytes = vyrtest::ReadFile(path.GetStr());
  ASSERT_EQ(bytes.size(), 14u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\0\0\0\x01\0\0\0", 8));
  EXPECT_EQ(bytes.substr(8), std::string("\x11\x22\x33\x44\x55\x66", 6));

  DCanvas back;
  ASSERT_TRUE(back.CanvasFromFile(path));
  EXPECT_EQ(back.GetWidth(), 2);
  EXPECT_EQ(back.GetPixel(1, 0), 0x445566u);

  struct Case {
    const char* name;
    std::string content;
  } damaged[] = {
      {"cut after 10 bytes", bytes.substr(0, 10)},
      {"header only partly", bytes.substr(0, 5)},
      {"huge size claimed", std::string("\xff\xff\x00\x00\xff\xff\x00\x00", 8)},
      {"negative size", std::string("\xfe\xff\xff\xff\xfe\xff\xff\xff", 8)},
  };
  for (const Case& d : damaged) {
    std::string bad = dir / "bad.cnv";
    vyrtest::WriteFile(bad, d.content);
    EXPECT_FALSE(back.CanvasFromFile(bad.c_str())) << d.name;
    EXPECT_TRUE(std::filesystem::exists(bad)) << d.name << ": a file that could not be read is kept";
    EXPECT_EQ(back.GetPixel(1, 0), 0x445566u) << d.name << ": the canvas keeps its data";
  }
  EXPECT_FALSE(back.CanvasFromFile((dir / "missing.cnv").c_str()));

  DCanvas empty;
  ASSERT_TRUE(empty.CanvasToFile(path));
  EXPECT_EQ(vyrtest::ReadFile(path.GetStr()).size(), 8u);
  ASSERT_TRUE(back.CanvasFromFile(path));
  EXPECT_EQ(back.GetBuffer(), nullptr);
  EXPECT_EQ(back.GetWidth(), 0);

  EXPECT_FALSE(c.CanvasToFile((dir / "no/such/folder.cnv").c_str()));
  EXPECT_FALSE(c.CanvasToFile(""));

  // A link planted at the temporary name is not written through.
  vyrtest::WriteFile(dir / "victim", "keep");
  std::string planted = std::string(path.GetStr()) + ".tmp" + std::to_string(GetCurProcessId());
  std::filesystem::create_symlink(dir / "victim", planted);
  ASSERT_TRUE(c.CanvasToFile(path));
  EXPECT_EQ(vyrtest::ReadFile(dir / "victim"), "keep");
  ASSERT_TRUE(back.CanvasFromFile(path));
  EXPECT_EQ(back.GetWidth(), c.GetWidth());
}
