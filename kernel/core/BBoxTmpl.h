// BBoxTmpl: an inclusive bounding box of two positions, the first holding the
// minimum and the last the maximum coordinates.
#pragma once

template <class P>
class BBoxTmpl {
public:
  // All coordinates -1.
  BBoxTmpl() : pFrst(-1, -1), pLast(-1, -1) {}
  BBoxTmpl(const P& first, const P& last) : pFrst(first), pLast(last) {}
  BBoxTmpl(const BBoxTmpl& other) : pFrst(other.pFrst), pLast(other.pLast) {}
  BBoxTmpl& operator=(const BBoxTmpl& other) {
    if (this != &other) {
      pFrst = other.pFrst;
      pLast = other.pLast;
    }
    return *this;
  }
  ~BBoxTmpl() {}

  const P& GetFrst() const { return pFrst; }
  const P& GetLast() const { return pLast; }

protected:
  P pFrst;
  P pLast;
};
