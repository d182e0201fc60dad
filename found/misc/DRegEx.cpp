// DRegEx over Boost.Regex; no exception of the regex library leaves the class.
#include "found/misc/DRegEx.h"

#include <boost/regex.hpp>
#include <string>

namespace {
boost::regex Compile(const DString& pattern) {
  return boost::regex(pattern.GetStr(), boost::regex::perl | boost::regex::icase);
}
} // namespace

DRegEx::DRegEx(const char* pattern) : sPattern(pattern) {}

int DRegEx::Search(const DString& text, int start, unsigned index, int& length) const {
  try {
    boost::regex re = Compile(sPattern);
    std::string s(text.GetStr(), static_cast<size_t>(text.GetLength()));
    boost::smatch m;
    if (!boost::regex_search(s.cbegin() + start, s.cend(), m, re)) return -1;
    if (index >= m.size() || !m[index].matched) return -1;
    length = static_cast<int>(m.length(index));
    return static_cast<int>(m[index].first - s.cbegin());
  } catch (...) {
    return -1;
  }
}

DString DRegEx::FindStr(const DString& text, unsigned index) const {
  int length = 0;
  int pos = Search(text, 0, index, length);
  if (pos < 0) return DString();
  return text.Mid(pos, length);
}

int DRegEx::FindPos(const DString& text, DString& match, int start, unsigned index) const {
  if (start < 0 || start >= text.GetLength()) return -1;
  int length = 0;
  int pos = Search(text, start, index, length);
  match = pos < 0 ? DString() : text.Mid(pos, length);
  return pos;
}

int DRegEx::FindPos(const DString& text, int& length, int start, unsigned index) const {
  if (start < 0 || start >= text.GetLength()) return -1;
  int found = 0;
  int pos = Search(text, start, index, found);
  length = pos < 0 ? 0 : found;
  return pos;
}

void DRegEx::Replace(DString& text, const DString& format) const {
  try {
    boost::regex re = Compile(sPattern);
    std::string s(text.GetStr(), static_cast<size_t>(text.GetLength()));
    std::string out = boost::regex_replace(s, re, std::string(format.GetStr()));
    text = out.c_str();
  } catch (...) {
  }
}
