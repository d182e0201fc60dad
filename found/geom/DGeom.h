// DSize, DPoint, DRect: integer size, point and rectangle for blocks, views and tiles;
// TPoint4D: a position x, y, z (slice), t (frame) of a 3D or 4D scene.
#pragma once

class DSize {
public:
  DSize() = default;
  DSize(int width, int height) : cx(width), cy(height) {}
  int cx = 0;
  int cy = 0;
};

class DPoint {
public:
  DPoint() = default;
  DPoint(int xPos, int yPos) : x(xPos), y(yPos) {}
  bool operator==(const DPoint& other) const { return x == other.x && y == other.y; }
  int x = 0;
  int y = 0;
};

class DRect {
public:
  DRect() = default;
  DRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  DRect(DPoint point, DSize size)
      : left(point.x), top(point.y), right(point.x + size.cx), bottom(point.y + size.cy) {}

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // Both edges count as inside.
  bool PtInRect(long x, long y) const { return left <= x && x <= right && top <= y && y <= bottom; }
  // Intersection with an interior; touching rectangles do not intersect.
  bool IntersectRect(const DRect* a, const DRect* b);
  bool IntersectRect(DRect a, DRect b) { return IntersectRect(&a, &b); }
  // Intersection that may have zero width or height.
  bool IntersectRectStrict(const DRect* a, const DRect* b);
  bool IntersectRectStrict(DRect a, DRect b) { return IntersectRectStrict(&a, &b); }

  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

private:
  void SetIntersection(const DRect* a, const DRect* b);
};

template <class T = int>
struct TPoint4D {
  TPoint4D() = default;
  TPoint4D(T xPos, T yPos, T zPos, T tPos) : x(xPos), y(yPos), z(zPos), t(tPos) {}
  bool operator==(const TPoint4D& other) const = default;
  T x = 0;
  T y = 0;
  T z = 0;
  T t = 0;
};
