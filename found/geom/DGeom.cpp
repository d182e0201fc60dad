// Rectangle intersections.
#include "found/geom/DGeom.h"

#include <algorithm>

void DRect::SetIntersection(const DRect* a, const DRect* b) {
  int l = std::max(a->left, b->left);
  int t = std::max(a->top, b->top);
  int r = std::min(a->right, b->right);
  int bt = std::min(a->bottom, b->bottom);
  left = l;
  top = t;
  right = r;
  bottom = bt;
}

bool DRect::IntersectRect(const DRect* a, const DRect* b) {
  SetIntersection(a, b);
  if (left < right && top < bottom) return true;
  *this = DRect();
  return false;
}

bool DRect::IntersectRectStrict(const DRect* a, const DRect* b) {
  SetIntersection(a, b);
  if (right >= left && bottom >= top) return true;
  *this = DRect();
  return false;
}
