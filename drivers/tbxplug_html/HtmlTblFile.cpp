// HtmlTblFile: cells, the document and its writing.
#include "drivers/tbxplug_html/HtmlTblFile.h"
#include "found/base/ThreadText.h"

#include "found/os/DOs.h"

#include <cerrno>
#include <cstring>

std::string& HtmlLastError() {
  static const char key = 0;
  return ThreadText(&key);
}

namespace {

constexpr int kMaxInitCols = 1000;

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  }
}

} // namespace

bool HtmlTblFile::Create(const char* target) {
  path = target ? target : "";
  stream = path.empty() ? nullptr : OpenReplaceStream(path.c_str(), &tmpPath);
  if (!stream) {
    HtmlLastError() = "Can't create file '" + path + "': " + std::strerror(path.empty() ? ENOENT : errno);
    return false;
  }
  return true;
}

void HtmlTblFile::Clear() {
  rows.clear();
  numCol = numRow = curCol = curRow = 0;
}

void HtmlTblFile::SetNumCol(int cols) { numCol = static_cast<unsigned>(cols) <= kMaxInitCols ? cols : 0; }

void HtmlTblFile::AddRows(int count) {
  if (numCol == 0 || count < 1) return;
  numRow += count;
  rows.resize(rows.size() + static_cast<size_t>(count), std::vector<std::string>(static_cast<size_t>(numCol)));
}

void HtmlTblFile::AddCol() {
  ++numCol;
  for (auto& row : rows) row.emplace_back();
}

std::string HtmlTblFile::MakeCell(std::string_view text) const {
  std::string cell = "        <td align=\"";
  cell += cellAlign.GetStr();
  cell += "\" valign=\"";
  cell += cellVAlign.GetStr();
  cell += "\">";
  AppendEscaped(cell, text);
  cell += "</td>\n";
  return cell;
}

bool HtmlTblFile::PutCell(std::string_view text) {
  if (numCol == 0 || curCol >= numCol || curRow >= numRow) {
    HtmlLastError() = "No cell left in the table of file '" + path + "'";
    return false;
  }
  auto& row = rows[static_cast<size_t>(curRow)];
  if (row.size() < static_cast<size_t>(curCol) + 1) row.resize(static_cast<size_t>(curCol) + 1);
  row[static_cast<size_t>(curCol)] = MakeCell(text);
  if (++curCol == numCol) {
    curCol = 0;
    ++curRow;
  }
  return true;
}

std::string HtmlTblFile::ToHTML() const {
  if (numCol == 0) return std::string();
  std::string doc = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\n"
                    "        \"http://www.w3.org/TR/html4/strict.dtd\">\n"
                    "<html>\n";
  doc += "  <head>\n    <title>";
  doc += title.GetStr();
  doc += "</title>\n  </head>\n  <body>\n";
  doc += "    <table border=\"1\" cellpadding=\"" + std::to_string(cellPadding) + "\">\n";
  for (const auto& row : rows) {
    doc += "      <tr>\n";
    for (size_t c = 0; c < static_cast<size_t>(numCol); ++c)
      doc += c < row.size() && !row[c].empty() ? row[c] : std::string("        <td></td>\n");
    doc += "      </tr>\n";
  }
  doc += "    </table>\n  </body>\n</html>";
  // Lines end with CR LF, also inside the texts.
  std::string out;
  out.reserve(doc.size() + doc.size() / 16);
  for (char c : doc) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool HtmlTblFile::Finish() {
  if (path.empty() || !stream) return true;
  FILE* file = stream;
  stream = nullptr;
  bool ok = true;
  if (writeOnClose == 1) {
    std::string doc = ToHTML();
    ok = doc.empty() || std::fwrite(doc.data(), 1, doc.size(), file) == doc.size();
  }
  int error = errno;
  if (!CloseReplaceStream(file, tmpPath, path.c_str(), ok)) {
    if (ok) error = errno;
    HtmlLastError() = "Can't write file '" + path + "': " + std::strerror(error ? error : EIO);
    return false;
  }
  return true;
}
