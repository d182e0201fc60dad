// Connection texts of the server stores from the storage row of the
// authentication service: the database run, the database user and the
// password are outside text. Property: an accepted text, read back the way an
// ODBC driver reads it, holds only the allowed keys, and the user and the
// password come back whole as the values of UID and PWD.
#include "fuzz/FuzzSupport.h"

#include "store/datastore/StoreConn.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

// The attributes of a connection text: key up to "=", value in braces ("}}"
// for "}") or up to the next ";".
std::vector<std::pair<std::string, std::string>> Attrs(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0, n = text.size();
  while (i < n) {
    size_t eq = text.find('=', i);
    if (eq == std::string::npos) {
      out.emplace_back(text.substr(i), "");
      break;
    }
    std::string key = text.substr(i, eq - i), value;
    i = eq + 1;
    if (i < n && text[i] == '{') {
      ++i;
      while (i < n) {
        if (text[i] == '}') {
          if (i + 1 < n && text[i + 1] == '}') {
            value += '}';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      if (i < n && text[i] == ';') ++i;
    } else {
      size_t end = text.find(';', i);
      if (end == std::string::npos) end = n;
      value = text.substr(i, end - i);
      i = end < n ? end + 1 : n;
    }
    out.emplace_back(key, value);
  }
  return out;
}

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", what, text.c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Database run, user and password, separated by newlines; texts are C texts.
  std::string input = vyrfuzz::Text(data, size);
  std::vector<std::string> parts(3);
  for (size_t i = 0, part = 0; i < input.size() && part < 3; ++i) {
    if (input[i] == '\n' && part < 2) ++part;
    else if (input[i]) parts[part] += input[i];
  }
  static const char* const kinds[] = {"MySQL", "IBM DB2", "Oracle ODBC"};
  static const char* const allowed[] = {"DATABASE", "SERVER", "HOSTNAME", "PORT", "PROTOCOL", "CHARSET"};
  for (const char* kind : kinds) {
    DString text, error;
    if (!StoreConn::MakeConnText(kind, parts[0].c_str(), parts[1].c_str(), "Morvantis MySQL", text, error)) continue;
    std::string full = std::string(text.GetStr()) + StoreConn::QuoteConnValue(parts[2].c_str()).GetStr();
    auto attrs = Attrs(full);
    if (attrs.size() < 3) Fail("too few attributes", full);
    const auto& uid = attrs[attrs.size() - 2];
    const auto& pwd = attrs.back();
    if (uid.first != "UID" || uid.second != parts[1]) Fail("user changed", full);
    if (pwd.first != "PWD" || pwd.second != parts[2]) Fail("password changed", full);
    std::string first = std::string(kind) == "IBM DB2" ? "DRIVER" : "DSN";
    if (attrs[0].first != first) Fail("first key changed", full);
    for (size_t a = 1; a + 2 < attrs.size(); ++a) {
      std::string key = attrs[a].first;
      while (!key.empty() && key.front() == ' ') key.erase(key.begin());
      while (!key.empty() && key.back() == ' ') key.pop_back();
      bool ok = std::string(kind) == "Oracle ODBC" ? (a == 1 && key == "DBQ" && attrs[a].second == parts[0]) : false;
      for (const char* name : allowed) ok = ok || strcasecmp(key.c_str(), name) == 0;
      if (!ok) Fail("key not allowed", full);
    }
  }
  return 0;
}
