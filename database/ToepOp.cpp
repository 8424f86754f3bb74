#include "ToepOp.h"

#include <array>

#include "Version.h"

namespace {

struct TModuleRegel {
  int Module;
  int SubModule;  // -1: any sub-module
  char Letter;
  const char* Tabel;
  const char* KeyKolom;
  const char* NummerKolom;
  const char* DmsKolom;
  const char* SoortKolom;
  const char* ContactenTabel;
  // The names of the coupling with the case system, empty for a module whose
  // cases it does not keep: the case table into which the case system's
  // codes are written, and the contacts link table with its case column from
  // which a case message takes the case's contacts. Some differ from the
  // names above in letter case only ("TbHandhavingen", "...Contactennn"):
  // the database ignores it, and each statement keeps the text it has always
  // had, so they stand here as those statements write them.
  const char* CodeTabel;
  const char* BerichtContactenTabel;
  const char* BerichtContactenKeyKolom;
};

// Module 13 takes its letter from the database version; it is "F" here.
// Without a sub-module the coupling takes a case of module 7 for an
// environmental permit; an establishment (sub-module 1) has its own link
// table, since the permit's key column would name an unrelated permit with
// the same number.
constexpr std::array<TModuleRegel, 16> kCatalogus{{
    {1, -1, 'B', "TbBouwvergunningen", "DnKeyBouwvergunningen", "DVBOUWNR", "DVDMSCODE", "DNKEYSOORTPLAN",
     "TbBouwContactenNN", "", "", ""},
    {2, -1, 'O', "TbOvVergunningen", "DnKeyOvVergunningen", "DVVERGUNNINGSNR", "DVDMSCODE", "DVCODESOORTOVVERG",
     "TbOvContactenNN", "TbOvVergunningen", "TbOvContactennn", "DnKeyOvVergunningen"},
    {3, -1, 'H', "Tbhandhavingen", "DnKeyhandhavingen", "DVAANSCHRIJFNR", "DVDMSCODE", "", "TbHandhContactenNN",
     "TbHandhavingen", "TbHandhContactennn", "DnKeyHandhavingen"},
    {4, -1, 'C', "TbHorecaVergunningen", "DnKeyHorecaVergunningen", "DVVERGNUMMER", "DVDMSZAAKCODE",
     "DNKEYSOORTHORVERG", "TbHorecaContactenNN", "", "", ""},
    {5, -1, 'S', "TbBestemmingsplannen", "DnKeyBestemmingsplannen", "DVNUMMER", "", "DNKEYSOORTBESTPLAN",
     "TbBestemContactenNN", "", "", ""},
    {6, -1, 'I', "TbInfoAanvragen", "DnKeyInfoAanvraag", "DVINFONUMMER", "", "DNKEYSOORTINFOAANVR",
     "TbInfoContactenNN", "", "", ""},
    {7, 1, 'E', "TbMilInrichtingen", "DnKeyMilInrichtingen", "DVINRICHTINGNR", "DVDMSCODE", "DNKEYSOORTMILVERG",
     "TbMilContactenNN", "TbMilInrichtingen", "TbMilContactenNN", "DnKeyMilInrichtingen"},
    {7, 2, 'E', "TbMilVergunningen", "DnKeyMilVergunningen", "DVVERGNUMMER", "DVDMSCODE", "DNKEYSOORTMILVERG",
     "TbMilVergContactenNN", "TbMilVergunningen", "TbMilVergContactennn", "DnKeyMilVergunningen"},
    {7, -1, 'E', "TbMilInrichtingen", "DnKeyMilInrichtingen", "", "DVDMSCODE", "DNKEYSOORTMILVERG", "",
     "TbMilVergunningen", "TbMilVergContactennn", "DnKeyMilVergunningen"},
    {8, -1, 'M', "", "", "", "", "", "", "", "", ""},
    {9, -1, 'A', "", "", "", "", "", "", "", "", ""},
    {10, -1, 'L', "", "", "", "", "", "", "", "", ""},
    {11, -1, 'P', "", "", "", "", "", "", "", "", ""},
    {12, -1, 'K', "", "", "", "", "", "", "", "", ""},
    {13, -1, 'F', "TbMilInrichtingen", "DnKeyMilInrichtingen", "", "", "", "", "", "", ""},
    {14, -1, 'W', "TbOmgVergunning", "DnKeyOmgVergunningen", "DVZAAKCODE", "DVDMSZAAKCODE", "DNKEYSOORTOMGVERG",
     "TbOmgVergContactenNN", "TbOmgVergunning", "TbOmgVergContactennn", "DnKeyOmgVergunningen"},
}};

constexpr TModuleRegel kGeenModule{0, -1, ' ', "", "", "", "", "", "", "", "", ""};

// The row of a module and sub-module: for module 7 the row of sub-module 1
// or 2, else its general row; for the others the module's one row.
const TModuleRegel& Regel(int module, int subModule) {
  for (const TModuleRegel& regel : kCatalogus) {
    if (regel.Module == module && (regel.SubModule == -1 || regel.SubModule == subModule)) return regel;
  }
  return kGeenModule;
}

}  // namespace

std::string TToepOp::ModuleNaarLetter(int module) const {
  if (module == 13) return versie_ != nullptr && versie_->IsMinimaal("3.1.6") ? "V" : "F";
  return std::string(1, Regel(module, 0).Letter);
}

int TToepOp::LetterNaarModule(std::string_view letter) {
  if (letter.empty()) return 0;
  if (letter.front() == 'V') return 13;
  for (const TModuleRegel& regel : kCatalogus) {
    if (regel.Letter == letter.front()) return regel.Module;
  }
  return 0;
}

std::string TToepOp::GeefTabel(int module, int subModule) { return Regel(module, subModule).Tabel; }
std::string TToepOp::GeefKeyKolom(int module, int subModule) { return Regel(module, subModule).KeyKolom; }
std::string TToepOp::GeefNummerKolom(int module, int subModule) { return Regel(module, subModule).NummerKolom; }
std::string TToepOp::GeefDmsKolom(int module) { return Regel(module, 0).DmsKolom; }
std::string TToepOp::GeefSoortKolom(int module) { return Regel(module, 0).SoortKolom; }
std::string TToepOp::GeefContactenTabel(int module, int subModule) { return Regel(module, subModule).ContactenTabel; }
bool TToepOp::IsZaakModule(int module) { return *Regel(module, 0).CodeTabel != '\0'; }
std::string TToepOp::GeefCodeTabel(int module, int subModule) { return Regel(module, subModule).CodeTabel; }
std::string TToepOp::GeefBerichtContactenTabel(int module, int subModule) {
  return Regel(module, subModule).BerichtContactenTabel;
}
std::string TToepOp::GeefBerichtContactenKeyKolom(int module, int subModule) {
  return Regel(module, subModule).BerichtContactenKeyKolom;
}
