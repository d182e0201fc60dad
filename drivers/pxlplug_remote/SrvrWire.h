// Wire format of the image-server conversation: little-endian writers and a bounds-
// checked reader, the command codes and the builders of the requests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace srvr {

enum Command : uint32_t {
  kClose = 2,
  kGetAttrDbl = 3,
  kGetAttrInt = 4,
  kGetAttrStr = 5,
  kReadBlock = 10,
  kReadBlockRsmpl = 11,
  kGetDriverList = 15,
  kFindDriver = 16,
  kRequestThumbnails = 17,
  kPing = 18,
  kGetChnlStatistics = 19,
  kRequestChnlStatistics = 24,
  kRsmplBlock3D = 25,
  kOpenFileEx = 28,
  kOpenGMXRasterFile = 30,
  kCheckCache = 31,
  kCheckFileAccess = 32,
};

// Appends values little-endian, whatever the host order.
class WireOut {
public:
  WireOut& U8(uint8_t v) {
    s.push_back(static_cast<char>(v));
    return *this;
  }
  WireOut& U16(uint16_t v) { return Bytes(v, 2); }
  WireOut& U32(uint32_t v) { return Bytes(v, 4); }
  WireOut& I32(int32_t v) { return Bytes(static_cast<uint32_t>(v), 4); }
  WireOut& F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return Bytes(bits, 8);
  }
  WireOut& Zero(size_t n) {
    s.append(n, '\0');
    return *this;
  }
  // Message text: length plus one, the bytes, a zero byte; null is the empty text.
  WireOut& Text(const char* t) {
    size_t n = t ? std::strlen(t) : 0;
    I32(static_cast<int32_t>(n + 1));
    if (n) s.append(t, n);
    return U8(0);
  }
  // A fixed field of size bytes: at most size - 1 characters and zero bytes after them.
  WireOut& Field(const char* t, size_t size) {
    size_t n = t ? strnlen(t, size - 1) : 0;
    if (n) s.append(t, n);
    return Zero(size - n);
  }
  // Raw text and its zero byte.
  WireOut& CText(const std::string& t) {
    s.append(t);
    return U8(0);
  }
  const std::string& Str() const { return s; }

private:
  WireOut& Bytes(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  std::string s;
};

// Reads little-endian values from a received body; every read past the end fails
// and leaves the reader failed.
class WireIn {
public:
  WireIn(const char* data, size_t length, size_t pos = 0) : p(data), n(length), at(pos) {
    if (at > n) bad = true;
  }
  bool Ok() const { return !bad; }
  size_t Pos() const { return at; }
  size_t Size() const { return n; }

  uint8_t U8() { return static_cast<uint8_t>(Get(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Get(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Get(4)); }
  int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(Get(4))); }
  int16_t I16() { return static_cast<int16_t>(static_cast<uint16_t>(Get(2))); }
  double F64() {
    uint64_t bits = Get(8);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  // Message byte block: a count and that many bytes (none for a count of 0 or less);
  // the text ends at its first zero byte.
  std::string Block() {
    int32_t count = I32();
    if (bad || count <= 0) return std::string();
    if (static_cast<size_t>(count) > n - at) {
      bad = true;
      return std::string();
    }
    const char* b = p + at;
    at += static_cast<size_t>(count);
    return std::string(b, strnlen(b, static_cast<size_t>(count)));
  }

  // Fixed-position reads for plain records.
  static bool Fits(size_t length, int64_t offset, int64_t count) {
    return offset >= 0 && count >= 0 && static_cast<uint64_t>(offset) <= length &&
           static_cast<uint64_t>(count) <= length - static_cast<uint64_t>(offset);
  }
  int32_t I32At(size_t offset) {
    at = offset;
    if (at > n) bad = true;
    return I32();
  }
  double F64At(size_t offset) {
    at = offset;
    if (at > n) bad = true;
    return F64();
  }
  // Text from offset to its first zero byte, at most max characters; fails when
  // neither a zero byte nor max characters lie inside the body.
  bool TextAt(int64_t offset, size_t max, std::string& out) {
    if (offset < 0 || static_cast<uint64_t>(offset) >= n) return false;
    size_t room = n - static_cast<size_t>(offset);
    size_t len = strnlen(p + offset, room < max + 1 ? room : max + 1);
    if (len > max) len = max;
    else if (len == room) return false; // no zero byte before the end
    out.assign(p + offset, len);
    return true;
  }

private:
  uint64_t Get(int k) {
    if (bad || n - at < static_cast<size_t>(k)) {
      bad = true;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < k; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(p[at + i])) << (8 * i);
    at += static_cast<size_t>(k);
    return v;
  }
  const char* p;
  size_t n;
  size_t at;
  bool bad = false;
};

inline std::string CodeOnly(uint32_t code) { return WireOut().U32(code).Str(); }

// Attribute request: code, key offset 16, key length with its zero byte, channel.
inline std::string AttrRequest(uint32_t code, const char* key, int channel) {
  size_t len = std::strlen(key) + 1;
  WireOut w;
  w.U32(code).U32(16).U32(static_cast<uint32_t>(len)).U16(static_cast<uint16_t>(channel)).Zero(2);
  w.CText(key);
  return w.Str();
}

inline std::string ReadBlockRequest(int channel, int x, int y, int width, int height, bool colourTable) {
  WireOut w;
  w.U32(kReadBlock).I32(x).I32(y).I32(width).I32(height).Zero(4).I32(colourTable ? 1 : 0);
  w.U16(static_cast<uint16_t>(channel)).Zero(2);
  return w.Str();
}

inline std::string ReadBlockRsmplRequest(int channel, int x, int y, int width, int height, int bufW, int bufH,
                                         bool colourTable) {
  WireOut w;
  w.U32(kReadBlockRsmpl).I32(x).I32(y).I32(width).I32(height).I32(bufW).I32(bufH).I32(0);
  w.I32(colourTable ? 1 : 0).U16(static_cast<uint16_t>(channel)).Zero(2);
  return w.Str();
}

inline std::string Rsmpl3DRequest(int channel, const int box[8], const int layout[6], double zoom) {
  WireOut w;
  w.U32(kRsmplBlock3D).Zero(4).F64(zoom);
  for (int i = 0; i < 8; ++i) w.I32(box[i]);
  for (int i = 0; i < 6; ++i) w.I32(layout[i]);
  w.U16(static_cast<uint16_t>(channel)).Zero(6);
  return w.Str();
}

inline std::string StatisticsRequest(int channel, bool compute, bool approx) {
  WireOut w;
  w.U32(kGetChnlStatistics).U16(static_cast<uint16_t>(channel)).U16(compute ? 1 : 0).U16(approx ? 1 : 0).Zero(2);
  return w.Str();
}

inline std::string FindDriverRequest(const char* format, int type, int selector) {
  WireOut w;
  w.U32(kFindDriver).Field(format, 512).U8(static_cast<uint8_t>(type)).U8(static_cast<uint8_t>(selector)).Zero(2);
  return w.Str();
}

inline std::string ThumbnailsRequest(const char* text) { return WireOut().U32(kRequestThumbnails).Field(text, 512).Str(); }

inline std::string RequestStatisticsRequest(const char* t1, const char* t2, const char* t3, const char* t4,
                                            const char* t5) {
  std::string a = t1 ? t1 : "", b = t2 ? t2 : "", e = t5 ? t5 : "";
  uint32_t off1 = 92, off2 = off1 + static_cast<uint32_t>(a.size()) + 1,
           off5 = off2 + static_cast<uint32_t>(b.size()) + 1;
  WireOut w;
  w.U32(kRequestChnlStatistics).U32(off1).U32(static_cast<uint32_t>(a.size())).U32(off2);
  w.U32(static_cast<uint32_t>(b.size())).U32(off5).U32(static_cast<uint32_t>(e.size()));
  w.Field(t3, 32).Field(t4, 32).CText(a).CText(b).CText(e);
  return w.Str();
}

} // namespace srvr
