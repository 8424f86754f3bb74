/*
 * Turns settings templates into folders on disk and into the default hyperlink of a case.
 * AanmakenMappen reads the folder templates of a module, fills in the year, month and case number,
 * and hands each result to MaakMap, which has ZaakmapOpSchijf translate it to a path under the
 * root and then creates the missing folders. BepaalDefaultHyperlink follows the same read-and-fill
 * route but returns the text without touching the disk. Both reading classes need ZetDataset
 * first: without a dataset they return nothing.
 */
#include "folders/MappenBeheer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "DataFuncties.h"
#include "ModulePath.h"
#include "Rtl.h"
#include "SqlText.h"
#include "TextUtils.h"

namespace {

// Characters a folder name on a file share cannot hold.
bool OngeldigInMapnaam(char c) {
  // Plain char may be signed, so the cast keeps bytes of 128 and above, such as those of UTF-8
  // letters, from turning negative and being refused as control characters.
  const auto code = static_cast<unsigned char>(c);
  if (code < 32) return true;
  switch (c) {
    case '<': case '>': case ':': case '"': case '|': case '?': case '*':
      return true;
    default:
      return false;
  }
}

// The folder names of a path, without empty ones and ".". False when a name
// is ".." or holds a character a folder name cannot hold.
bool Mapnamen(std::string_view pad, std::vector<std::string_view>& namen) {
  // Takes one name off the front per round. The views in namen point into the caller's text, which
  // must outlive them, and after a false result namen may be partly filled.
  while (!pad.empty()) {
    const std::size_t slash = pad.find('/');
    const std::string_view naam = pad.substr(0, slash);
    // Without a further slash the rest is the last name, so pad becomes empty and the loop ends.
    pad = slash == std::string_view::npos ? std::string_view() : pad.substr(slash + 1);
    if (naam.empty() || naam == ".") continue;
    if (naam == "..") return false;
    for (const char c : naam) {
      if (OngeldigInMapnaam(c)) return false;
    }
    namen.push_back(naam);
  }
  return true;
}

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// read counts as none.
bool IsMap(const std::string& pad) {
  struct stat info {};
  return ::stat(pad.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string ZaakmappenRoot() {
  const char* waarde = std::getenv(CaseFolderRootVariable);
  // An unset variable leaves root empty and so takes the same default as a blank value.
  std::string root = waarde == nullptr ? std::string() : FolderWithOneSlash(Trim(waarde));
  if (root.empty()) return ExecutableFolder() + "Zaakmappen/";
  // For example, "data/zaken" becomes the executable's folder followed by "data/zaken/".
  if (root.front() != '/') root = ExecutableFolder() + root;
  return root;
}

// Reduces the template to a list of names below the root and glues them to the root again. Only
// the last branch, without drive letter or share, can give an absolute path of this host.
std::optional<std::string> ZaakmapOpSchijf(std::string_view map, std::string_view root) {
  const std::string pad = NormalisePathSeparators(map);
  std::string_view rest = pad;
  bool absoluut = false;
  if (rest.size() >= 2 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')) &&
      rest[1] == ':') {
    rest.remove_prefix(2);  // a drive letter stands for the root
  } else if (rest.starts_with("//")) {
    rest.remove_prefix(2);  // so does a share: skip its server and share names
    // "//server/share/Zaken/A" loses "server/" and then "share/", which leaves "Zaken/A". When a
    // slash is missing the rest becomes empty, and the result is the root itself.
    for (int deel = 0; deel < 2; ++deel) {
      const std::size_t slash = rest.find('/');
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
  } else {
    absoluut = rest.starts_with('/');
  }

  std::vector<std::string_view> namen;
  if (pad.empty() || !Mapnamen(rest, namen)) return std::nullopt;
  if (absoluut) {
    // A path of this host counts only inside the root.
    std::vector<std::string_view> rootNamen;
    // Compares whole names, not characters, so "/srv/zaken2" does not pass for a path under
    // "/srv/zaken/".
    if (!Mapnamen(root, rootNamen) || rootNamen.size() > namen.size()) return std::nullopt;
    for (std::size_t i = 0; i < rootNamen.size(); ++i) {
      if (rootNamen[i] != namen[i]) return std::nullopt;
    }
    // The root's own names go, because the root is put in front again below: with root
    // "/srv/zaken/", the path "/srv/zaken/2024/A" keeps "2024" and "A".
    namen.erase(namen.begin(), namen.begin() + static_cast<std::ptrdiff_t>(rootNamen.size()));
  }
  // The loop writes a slash before each name, so the root must lose its own or the path would hold
  // a double one.
  std::string resultaat = StripTrailingChar(root, '/');
  for (const std::string_view naam : namen) {
    resultaat += '/';
    resultaat += naam;
  }
  return resultaat;
}

bool TObjMappenBeheer::VoorwaardeGeldig(std::string_view info, int module, int soortKey) {
  if (module != 6 || soortKey < 1) return true;
  const std::string tekst = Trim(info);
  if (tekst.empty()) return true;
  return tekst.find(std::to_string(soortKey) + ";") != std::string::npos;
}

// For a case dated March 2024 with number "Z12", "%zaakjaar%/%zaakjaarmaand%/%zaaknr%" gives
// "2024/202403/Z12". The closing percent sign keeps the first placeholder from matching the start
// of the second. The case number goes in last, so its text is not searched for placeholders.
std::string TObjMappenBeheer::VervangParameters(std::string_view sjabloon, std::string_view zaaknummer,
                                                TDateTime zaakdatum) {
  const TDateParts datum = DecodeDate(zaakdatum);
  const std::string jaar = IntToStrZero(datum.Year, 4);
  const std::string maand = IntToStrZero(datum.Month, 2);
  std::string tekst = ReplaceFirstText(sjabloon, "%zaakjaar%", jaar);
  tekst = ReplaceFirstText(tekst, "%zaakjaarmaand%", jaar + maand);
  return ReplaceFirstText(tekst, "%zaaknr%", zaaknummer);
}

// Only module 7 looks at subModule, and there a value other than 1 or 2 has no pattern. The empty
// pattern makes GeefSjablonen return before it runs a query.
std::string TObjAanmakenMappen::ItemPatroon(int module, int subModule) {
  switch (module) {
    case 1: return "BOUW_%";
    case 2: return "OVERIGE_%";
    case 3: return "HANDHAVING_%";
    case 4: return "HORECA_%";
    case 5: return "BESTEMMINGSPLAN_%";
    case 6: return "INFO_%";
    case 7: return subModule == 1 ? "INRICHTING_%" : subModule == 2 ? "MILGEBR_%" : "";
    case 14: return "OMGEVING_%";
    default: return "";
  }
}

std::vector<std::string> TObjAanmakenMappen::GeefSjablonen(int module, int subModule, int soortKey) {
  std::vector<std::string> sjablonen;
  const std::string patroon = ItemPatroon(module, subModule);
  if (patroon.empty() || dataSet_ == nullptr) return sjablonen;
  // The templates are copied into strings, so the list stays usable after the dataset is closed on
  // return.
  TSluitAltijd sluit(*dataSet_);
  // The pattern is a LIKE pattern as written: its underscore stands for any
  // one character.
  const std::string sql = "select DVITEM, DVSTRING, DVINFO from TBINITIALISATIE where upper(DvSectie) = " +
                          QuoteSqlText("AANMAAKMAPPEN") + " and D1LOGIC = " + QuoteSqlText("T") +
                          " and upper(DVITEM) LIKE " + QuoteSqlText(patroon);
  if (!OpenQuery(*dataSet_, sql)) return sjablonen;
  for (dataSet_->First(); !dataSet_->Eof(); dataSet_->Next()) {
    if (VoorwaardeGeldig(dataSet_->FieldByName("DVINFO").AsString(), module, soortKey)) {
      sjablonen.push_back(dataSet_->FieldByName("DVSTRING").AsString());
    }
  }
  return sjablonen;
}

bool TObjAanmakenMappen::MaakMap(std::string_view map, std::string_view root, std::string* reden) {
  if (map.empty()) return true;
  // Single exit for failures: it fills reden when the caller asked for it and gives the false to
  // return.
  const auto mislukt = [&](std::string waarom) {
    if (reden != nullptr) *reden = std::move(waarom);
    return false;
  };
  try {
    const std::optional<std::string> pad = ZaakmapOpSchijf(map, root);
    if (!pad) return mislukt("geen geldige mapnaam onder " + std::string(root));
    struct stat info {};
    if (::stat(pad->c_str(), &info) == 0) {
      // Only a folder counts: a file at the path holds no documents.
      return S_ISDIR(info.st_mode) ? true : mislukt(*pad + " bestaat al en is geen map");
    }
    // Every missing folder from the top down, each with mode 0750 at most
    // (the process's umask may take more away).
    std::size_t einde = 0;
    // Searching from einde + 1 skips the leading slash. "/srv/zaken/2024" is tried as "/srv",
    // "/srv/zaken" and then as a whole, when find returns npos and ends the loop.
    while (einde != std::string::npos) {
      einde = pad->find('/', einde + 1);
      const std::string deel = pad->substr(0, einde);
      if (::mkdir(deel.c_str(), 0750) == 0) continue;
      // errno is saved at once because the stat call in IsMap can overwrite it.
      const int fout = errno;
      // Existing parents end up here, and so does a folder that another process made after the
      // stat above.
      if (fout == EEXIST && IsMap(deel)) continue;
      return mislukt(deel + ": " +
                     (fout == EEXIST ? std::string("bestaat al en is geen map") : std::generic_category().message(fout)));
    }
    return true;
  } catch (const std::exception& e) {
    return mislukt(e.what());
  }
}

std::string TObjDefaultHyperlink::HyperlinkItem(int module, int subModule) {
  switch (module) {
    case 1: return "Bouw";
    case 2: return "Overige";
    case 3: return "Handhaving";
    case 4: return "Horeca";
    case 5: return "Bestemmingsplan";
    case 6: return "Info";
    case 7: return subModule == 1 ? "Inrichting" : subModule == 2 ? "Milgebr" : "";
    case 14: return "Omgeving";
    default: return "";
  }
}

std::string TObjDefaultHyperlink::GeefSjabloon(int module, int subModule, int soortKey) {
  const std::string item = HyperlinkItem(module, subModule);
  if (item.empty() || dataSet_ == nullptr) return {};
  TSluitAltijd sluit(*dataSet_);
  const std::string sql = "select * from TBINITIALISATIE where upper(DVSECTIE) = " + QuoteSqlText("HYPERLINK_BASIS") +
                          "  and upper(DVITEM) = " + QuoteSqlText(UpperAscii(item));
  if (!OpenQuery(*dataSet_, sql) || IsLeeg(*dataSet_)) return {};
  dataSet_->First();
  // Only the first row is judged: when its condition fails, the result is empty even if a later
  // row would pass.
  if (!VoorwaardeGeldig(dataSet_->FieldByName("DVINFO").AsString(), module, soortKey)) return {};
  return dataSet_->FieldByName("DVSTRING").AsString();
}

bool AanmakenMappen(TClientDataSet& dataSet, int module, std::string_view zaaknummer, TDateTime zaakdatum,
                    int subModule, bool melden, int soortKey, std::string_view root, std::string* mislukt) {
  TObjAanmakenMappen mappen;
  mappen.ZetDataset(dataSet);
  std::string namen;
  std::string redenen;
  // A failed folder does not stop the others. Each failure adds a line to namen, which is never
  // blank because MaakMap counts an empty name as made, so an empty namen means success.
  for (const std::string& sjabloon : mappen.GeefSjablonen(module, subModule, soortKey)) {
    const std::string map = TObjMappenBeheer::VervangParameters(sjabloon, zaaknummer, zaakdatum);
    std::string reden;
    if (TObjAanmakenMappen::MaakMap(map, root, &reden)) continue;
    namen += map + "\r\n";
    redenen += (redenen.empty() ? "" : "; ") + map + " (" + reden + ")";
  }
  if (melden && !namen.empty()) ShowError("Aanmaken map is mislukt!\r\n\r\n" + namen);
  // Written on success too, so an old text in the caller's string is cleared.
  if (mislukt != nullptr) *mislukt = redenen;
  return namen.empty();
}

bool AanmakenMappen(TClientDataSet& dataSet, int module, std::string_view zaaknummer, TDateTime zaakdatum,
                    int subModule, bool melden, int soortKey, std::string* mislukt) {
  // The root is worked out again on each call, so a changed environment variable counts from the
  // next call.
  return AanmakenMappen(dataSet, module, zaaknummer, zaakdatum, subModule, melden, soortKey, ZaakmappenRoot(),
                        mislukt);
}

std::string BepaalDefaultHyperlink(TClientDataSet& dataSet, int module, std::string_view zaaknummer,
                                   TDateTime zaakdatum, int subModule, int soortKey) {
  TObjDefaultHyperlink hyperlink;
  hyperlink.ZetDataset(dataSet);
  const std::string sjabloon = hyperlink.GeefSjabloon(module, subModule, soortKey);
  // An empty template means no hyperlink, so there is nothing to fill in.
  if (sjabloon.empty()) return {};
  return TObjMappenBeheer::VervangParameters(sjabloon, zaaknummer, zaakdatum);
}
