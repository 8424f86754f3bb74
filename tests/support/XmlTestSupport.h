// Small helpers for the XML model tests: load a text into a document, show a
// tree in one compact line, and read a text as a conforming XML reader does.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "Stream.h"
#include "ZvXMLParser.h"

// name[attr|attr]{text}(child,child); parts that are empty are left out.
inline std::string Dump(const TXMLItem& item) {
  std::string out = item.Name();
  if (item.Params().Count() > 0) {
    out += '[';
    for (int i = 0; i < item.Params().Count(); ++i) {
      if (i > 0) out += '|';
      out += item.Params()[i];
    }
    out += ']';
  }
  if (!item.Text().empty()) out += "{" + item.Text() + "}";
  if (item.SubItemCount() > 0) {
    out += '(';
    for (int i = 0; i < item.SubItemCount(); ++i) {
      if (i > 0) out += ',';
      out += Dump(*item.SubItems(i));
    }
    out += ')';
  }
  return out;
}

inline void LoadText(TZvXMLParser& doc, std::string_view text) {
  TMemoryStream stream{std::string(text)};
  doc.LoadFromStream(stream);
}

inline std::string SaveText(TZvXMLParser& doc) {
  TMemoryStream stream;
  doc.SaveToStream(stream, false);
  return stream.DataString();
}

// Whether xmllint, a conforming XML reader, can be run.
inline bool XmllintBeschikbaar() { return std::system("command -v xmllint > /dev/null 2>&1") == 0; }

// What xmllint reads as the string value of the XPath expression in the
// text, in UTF-8; none when it finds the text not well-formed. With
// encoding, the text is read in that encoding (its declaration made to name
// it), as a reader that follows an HTTP header's charset reads it.
inline std::optional<std::string> ConformGelezen(std::string text, const std::string& xpath,
                                                 const std::string& encoding = {}) {
  if (!encoding.empty() && text.rfind("<?xml", 0) == 0) {
    const std::size_t at = text.find("encoding=\"");
    const std::size_t einde = at == std::string::npos ? at : text.find('"', at + 10);
    if (einde != std::string::npos) text.replace(at + 10, einde - at - 10, encoding);
  }
  char pad[] = "/tmp/tava-conform-XXXXXX";
  const int fd = mkstemp(pad);
  if (fd < 0) return std::nullopt;
  close(fd);
  std::ofstream(pad, std::ios::binary) << text;
  const std::string opdracht = "xmllint --nonet --xpath \"string(" + xpath + ")\" '" + pad + "' 2>/dev/null";
  std::string uit;
  FILE* p = popen(opdracht.c_str(), "r");
  if (p == nullptr) {
    std::remove(pad);
    return std::nullopt;
  }
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) uit.append(buf, n);
  const int status = pclose(p);
  std::remove(pad);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  if (!uit.empty() && uit.back() == '\n') uit.pop_back();  // the line end xmllint adds
  return uit;
}
