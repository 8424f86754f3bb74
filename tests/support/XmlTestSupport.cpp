#include "XmlTestSupport.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "TempFolder.h"

bool XmllintBeschikbaar() { return std::system("command -v xmllint > /dev/null 2>&1") == 0; }

std::optional<std::string> ConformGelezen(std::string text, const std::string& xpath, const std::string& encoding) {
  if (!encoding.empty() && text.rfind("<?xml", 0) == 0) {
    const std::size_t at = text.find("encoding=\"");
    const std::size_t einde = at == std::string::npos ? at : text.find('"', at + 10);
    if (einde != std::string::npos) text.replace(at + 10, einde - at - 10, encoding);
  }
  const TempFolder map;
  const std::string pad = map.Write("bericht.xml", text);
  const std::string opdracht = "xmllint --nonet --xpath \"string(" + xpath + ")\" '" + pad + "' 2>/dev/null";
  FILE* p = popen(opdracht.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string uit;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) uit.append(buf, n);
  const int status = pclose(p);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  if (!uit.empty() && uit.back() == '\n') uit.pop_back();  // the line end xmllint adds
  return uit;
}
