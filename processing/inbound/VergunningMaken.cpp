// The creation of a new permit case: number, permit row, folders, handler,
// contact links, procedures and free fields.
#include <string>
#include <vector>

#include "DataFuncties.h"
#include "DataModule.h"
#include "RequestContext.h"
#include "Rtl.h"
#include "SqlText.h"
#include "ToepOp.h"
#include "folders/MappenBeheer.h"
#include "inbound/Vergunning.h"
#include "procedures/Procedures.h"

namespace {

const std::string kSectie = "Koppeling Zaak";
const std::string kFoutNummer = "Fout bij het genereren van een vergunningnummer";

// The first characters of a text, as a column of that width holds them.
std::string Kort(const std::string& tekst, std::size_t breedte) { return tekst.substr(0, breedte); }

// A date-time parameter of a statement.
struct TDatumParameter {
  const char* Naam;
  TDateTime Waarde;
};

}  // namespace

// Makes the permit for the current module and then, if configured, its folders. The three makers
// return nothing; ZaakKey is their result, so it must be -1 on entry, as Initialiseer leaves it.
bool TObjVergunning::MaakVergunning() {
  const TToepOp& toepOp = FContext->ToepOp;
  switch (toepOp.Module) {
    case 2: MaakOvVergunning(); break;
    case 7: MaakMilieuvergunning(); break;
    case 14: MaakOmgevingsvergunning(); break;
    default: break;
  }
  std::string mislukt;
  // Folders are made only for a permit that was really inserted and when the setting is "T". A
  // failure here fills Foutmelding but the permit stands and the result remains true, so a filled
  // Foutmelding alone does not mean that no case was made.
  if (ZaakKey != -1 && FDataModule->LeesInitialisatie(kSectie, "AanmaakMappen", "L").AlsTekst() == "T" &&
      !AanmakenMappen(*FWerkDataset, toepOp.Module, Zaaknummer, Startdatum, toepOp.SubModule, false, -1, &mislukt)) {
    // Each folder that could not be made, and why.
    Foutmelding =
        "Zaak in Lumo met vergunning " + QuoteSqlText(Zaaknummer) + ": aanmaken mappen is mislukt: " + mislukt;
  }
  return ZaakKey != -1;
}

bool TObjVergunning::BepaalNummer() {
  const std::string kolommen = "dvMasker, dnLenOphoger, dnPublAanvrgPer, DnFatalePeriode";
  const TToepOp& toepOp = FContext->ToepOp;
  // The kind row of the permit.
  std::string sql;
  // The three queries differ only in table and key: an overige vergunning finds its kind by code,
  // the other two by SoortKey. The shared columns let the code below read each of them in the same
  // way.
  switch (toepOp.Module) {
    case 2:
      sql = "select dvcode, " + kolommen + " from TbSoortOvVerg where DvCode = " + QuoteSqlText(OvVergunningSoortCode);
      break;
    case 7:
      sql = "select dnkey, " + kolommen + " from TbSoortMilVerg where DnKey = " + std::to_string(SoortKey);
      break;
    case 14:
      sql = "select dnkey, " + kolommen + " from TbSoortOmgVerg where DnKey = " + std::to_string(SoortKey);
      break;
    default:
      return false;
  }

  std::string masker;
  int cijfers = 0;
  {
    // The block limits the use of the work dataset to reading the kind row. The values are copied
    // into locals and members here, and the lengte reference is not used after it.
    TSluitAltijd sluit(*FWerkDataset);
    FWerkDataset->Close();
    FWerkDataset->SetCommandText(sql);
    FWerkDataset->Open();
    // Without a kind row there is no mask to number with, for instance when SoortKey is -1;
    // NummerPermit then reports the numbering error.
    if (IsLeeg(*FWerkDataset)) return false;
    // Both periods are kept in members: NummerPermit adds them to the start date, and
    // VoegProceduresToe passes the fatal one on.
    PublicatieTermijn = FWerkDataset->FieldByName("dnPublAanvrgPer").AsInteger();
    FataleTermijn = FWerkDataset->FieldByName("DnFatalePeriode").AsInteger();
    masker = FWerkDataset->FieldByName("dvMasker").AsString();
    const TField& lengte = FWerkDataset->FieldByName("dnLenOphoger");
    // A counter length that is NULL means as many digits as fit. With a mask of 8 characters the
    // count starts at 20 and the loop brings it down to 12; a stored length of 5 gives 13
    // characters in total and stays as it is.
    cijfers = lengte.IsNull() ? TToepOp::MaxNummerLengte : lengte.AsInteger();
  }
  while (static_cast<int>(masker.size()) + cijfers > TToepOp::MaxNummerLengte) --cijfers;

  // The number is looked for in the permit table, named in capitals.
  Zaaknummer = FDataModule->NieuwNummer(masker, cijfers,
                                        AnsiUpperCase(TToepOp::GeefTabel(toepOp.Module, toepOp.SubModule)),
                                        TToepOp::GeefNummerKolom(toepOp.Module, toepOp.SubModule));
  return !Zaaknummer.empty();
}

int TObjVergunning::GeefMilWerkzKey() {
  const auto key = FDataModule->LeesInitialisatie(kSectie, "DummyMeldingMilWerzKey", "N2").AlsGeheel();
  // The setting is only a number, so the row it names is looked up. The -1 for a missing row makes
  // NummerPermit refuse the permit before a number is taken.
  return FDataModule->RecordBestaat("select dnKey from TbMilWerkz where DnKey = " + std::to_string(key))
             ? static_cast<int>(key)
             : -1;
}

int TObjVergunning::GeefOvWerkzKey() {
  // Works as GeefMilWerkzKey does, with its own setting and the work kinds of the overige
  // vergunningen.
  const auto key = FDataModule->LeesInitialisatie(kSectie, "DummyMeldingAPVOvWerzKey", "N2").AlsGeheel();
  return FDataModule->RecordBestaat("select dnKey from TbOvWerkz where DnKey = " + std::to_string(key))
             ? static_cast<int>(key)
             : -1;
}

void TObjVergunning::VoegPermitToe(const std::string& tabel, const std::string& sql,
                                   const std::vector<std::pair<std::string, TDateTime>>& datums) {
  TClientDataSet& qry = FDataModule->QryTemp;
  try {
    qry.Close();
    qry.SetCommandText(sql);
    // The names must match the placeholders in the statement exactly, since the dates are bound by
    // name.
    for (const auto& [naam, waarde] : datums) qry.ParamByName(naam).SetAsDateTime(waarde);
    qry.Execute();
    // The INSERT gives no key back, so the highest key of the table is read right after it.
    // ZaakKey is set only from a positive key; otherwise it keeps its value and MaakVergunning
    // returns false.
    const int key = FDataModule->GeefMaxKey(tabel);
    if (key > 0) ZaakKey = key;
  } catch (const std::exception& fout) {
    // The database's reason goes into the error text.
    Foutmelding = fout.what();
  }
  qry.Close();
}

bool TObjVergunning::NummerPermit(int werkzKey, const char* werkzInstelling, TNieuwePermit& permit) {
  // A null setting name means that the permit has no work kind, so its -1 is accepted. For the
  // others the check comes before the numbering, so that a wrong setting does not take a number.
  if (werkzInstelling != nullptr && werkzKey == -1) {
    Foutmelding = std::string("Key ") + werkzInstelling + " is niet correct";
    return false;
  }
  if (!BepaalNummer()) {
    Foutmelding = kFoutNummer;
    return false;
  }
  // The value of a TDateTime counts in days, so a period can be added directly: a start of 1 March
  // and a period of 56 days gives 26 April. BepaalNummer must have run, because it reads both
  // periods from the kind row.
  permit.Publicatie = TDateTime(Startdatum.Value + PublicatieTermijn);
  permit.Fataal = TDateTime(Startdatum.Value + FataleTermijn);
  // A date beyond the years 1 to 9999 is stored as NULL, as a deadline is,
  // never moved to the edge of the range.
  const TLogSink& log = FDataModule->LogSink();
  // This loop only logs; it changes neither date and does not stop the permit.
  for (const auto& [naam, datum] : {std::pair{"publicatiedatum", permit.Publicatie}, {"fatale datum", permit.Fataal}}) {
    if (!DateTimeInRange(datum) && log) {
      log(4, "TObjVergunning",
          std::string("Geen ") + naam + ": termijn van vergunning " + Zaaknummer + " valt buiten het datumbereik");
    }
  }
  // Asked with sub-module 0, as the application always has.
  permit.Hyperlink = BepaalDefaultHyperlink(*FWerkDataset, FContext->ToepOp.Module, Zaaknummer, Startdatum, 0, -1);
  return true;
}

namespace {

// The receipt, measuring and publication dates of a milieuvergunning and an
// overige vergunning, as the statement writes them and as they are bound.
const std::string kOntvangstDatums = ", :ddontvangstdatum ,  :ddmeetdatum ,  :ddpublaanvrg , ";

// Receipt and measuring date both get the start date. The first three names belong to the
// placeholders in kOntvangstDatums; ddfataledatum is the one that each statement adds itself at
// its end.
std::vector<std::pair<std::string, TDateTime>> OntvangstParameters(TDateTime start, const TNieuwePermit& permit) {
  return {{"ddontvangstdatum", start}, {"ddmeetdatum", start}, {"ddpublaanvrg", permit.Publicatie},
          {"ddfataledatum", permit.Fataal}};
}

}  // namespace

void TObjVergunning::MaakOmgevingsvergunning() {
  TNieuwePermit permit;
  // An omgevingsvergunning has no work kind, hence the null setting name.
  if (!NummerPermit(-1, nullptr, permit)) return;

  std::string sql = "Insert into TBOMGVERGUNNING (DNKEYSOORTOMGVERG, DNKEYPERCEELADRESSEN, ";
  // Columns and values are built as two parallel lists. Each optional column has the same
  // condition again among the values, at the same position; if one changes without the other, the
  // values shift to wrong columns or the insert fails.
  if (InrichtingKey > 0) sql += "DNKEYMILINRICHTINGEN, ";
  if (LangeIdentificatie) sql += "DVINTZAAKCODE, ";
  sql += "DVZAAKCODE, DVAANVRAAGNAAM, ";
  sql += "DVDMSZAAKCODE, DDAANVRAAG, DDPUBLAANVRG, DVLVOAANVRAAGNR, DVHYPERLINK, DDFATALEDATUM) ";
  sql += "Values (" + std::to_string(SoortKey) + ", " + std::to_string(PerceelKey) + ", ";
  if (InrichtingKey > 0) sql += std::to_string(InrichtingKey) + ", ";
  if (LangeIdentificatie) sql += QuoteSqlText(GeefIntCode()) + ", ";
  // The text is cut before it is quoted. The other way round, the cut could remove the closing
  // quote and break the statement.
  sql += QuoteSqlText(Zaaknummer) + ", " + QuoteSqlText(Kort(Omschrijving, 50)) + ", " + QuoteSqlText(GeefDmsCode());
  sql += ", :ddaanvraag ,  :ddpublaanvrg , ";
  sql += QuoteSqlText(Kort(OloNummer, 20)) + ", " + QuoteSqlText(permit.Hyperlink) + ", :ddfataledatum)";
  VoegPermitToe("TBOMGVERGUNNING", sql,
                {{"ddaanvraag", Startdatum}, {"ddpublaanvrg", permit.Publicatie}, {"ddfataledatum", permit.Fataal}});
}

void TObjVergunning::MaakMilieuvergunning() {
  TNieuwePermit permit;
  // The work kind is looked up first because NummerPermit has to judge it before it takes a
  // number.
  const int werkzKey = GeefMilWerkzKey();
  if (!NummerPermit(werkzKey, "DummyMeldingMilWerzKey", permit)) return;

  std::string sql =
      "Insert into TBMILVERGUNNINGEN (DNKEYSOORTMILVERG, DNKEYMILINRICHTINGEN, DNKEYMILWERKZ, DVVERGNUMMER, "
      "DVPUBLBOUWWERK, ";
  if (LangeIdentificatie) sql += "DVINTZAAKCODE, ";
  sql += "DVDMSCODE, DDONTVANGSTDATUM, DDMEETDATUM, DDPUBLAANVRG, DVOLONUMMER, DVHYPERLINK, DDFATALEDATUM) ";
  // The establishment is written unconditionally here, unlike in the other two makers, and there
  // is no address column.
  sql += "Values (" + std::to_string(SoortKey) + ", " + std::to_string(InrichtingKey) + ", " +
         std::to_string(werkzKey) + ", " + QuoteSqlText(Zaaknummer) + ", " +
         QuoteSqlText(Kort(Omschrijving, 100)) + ", ";
  if (LangeIdentificatie) sql += QuoteSqlText(GeefIntCode()) + ", ";
  sql += QuoteSqlText(GeefDmsCode()) + kOntvangstDatums;
  sql += QuoteSqlText(Kort(OloNummer, 20)) + ", " + QuoteSqlText(permit.Hyperlink) + ", :ddfataledatum)";
  VoegPermitToe("TBMILVERGUNNINGEN", sql, OntvangstParameters(Startdatum, permit));
}

// Follows the same steps as the milieuvergunning, but identifies the kind by its code, writes the
// address, and includes the establishment only when there is one. No OLO number is stored.
void TObjVergunning::MaakOvVergunning() {
  TNieuwePermit permit;
  const int werkzKey = GeefOvWerkzKey();
  if (!NummerPermit(werkzKey, "DummyMeldingAPVOvWerzKey", permit)) return;

  std::string sql = "Insert into TBOVVERGUNNINGEN (DVCODESOORTOVVERG, DNKEYPERCEELADRESSEN, ";
  if (InrichtingKey > 0) sql += "DNKEYMILINRICHTINGEN, ";
  if (LangeIdentificatie) sql += "DVINTZAAKCODE, ";
  sql += "DVVERGUNNINGSNR, DNKEYOVWERKZ, DVOMSCHRIJVING, ";
  sql += "DVDMSCODE, DDONTVANGSTDATUM, DDMEETDATUM, DDPUBLAANVRG, DVPUBLBOUWWERK, DVHYPERLINK, DDFATALEDATUM) ";
  sql += "Values (" + QuoteSqlText(OvVergunningSoortCode) + ", " + std::to_string(PerceelKey) + ", ";
  if (InrichtingKey > 0) sql += std::to_string(InrichtingKey) + ", ";
  if (LangeIdentificatie) sql += QuoteSqlText(GeefIntCode()) + ", ";
  sql += QuoteSqlText(Zaaknummer) + ", " + std::to_string(werkzKey) + ", " + QuoteSqlText(Kort(Omschrijving, 50)) +
         ", " + QuoteSqlText(GeefDmsCode()) + kOntvangstDatums;
  // The description is stored twice, at two widths: 50 characters in DVOMSCHRIJVING above and 100
  // here in DVPUBLBOUWWERK.
  sql += QuoteSqlText(Kort(Omschrijving, 100)) + ", " + QuoteSqlText(permit.Hyperlink) + ", :ddfataledatum)";
  VoegPermitToe("TBOVVERGUNNINGEN", sql, OntvangstParameters(Startdatum, permit));
}

void TObjVergunning::GeefBehandelaar(std::string& code) {
  const std::string instelling = FDataModule->LeesInitialisatie(kSectie, "DossierBehandelaar", "S").AlsTekst();
  // The code is returned exactly as the setting has it, but only if an employee has it; an empty
  // result tells VoegBehandelaarToe that the setting is wrong.
  code = FDataModule->RecordBestaat("select DvCode from TbMedewerkers where DvCode = " + QuoteSqlText(instelling))
             ? instelling
             : std::string();
}

bool TObjVergunning::VoegBehandelaarToe() {
  std::string code;
  GeefBehandelaar(code);
  // A wrong setting is reported in Foutmelding but is no database failure. The result true keeps
  // it apart from a refused insert.
  if (code.empty()) {
    Foutmelding = "Key DossierBehandelaar is niet correct";
    return true;
  }
  const TToepOp& toepOp = FContext->ToepOp;
  // The column for the case key differs per module, so ToepOp must still hold the module in which
  // the permit was made. ZaakKey must be set by then.
  return VoerUit("Insert into TBINBEHANDELINGBIJ  (" + TToepOp::GeefKeyKolom(toepOp.Module, toepOp.SubModule) +
                 ", DLACTIEF, DVCODEMEDEWERKER) " + " Values (" + std::to_string(ZaakKey) + ", " + QuoteSqlText("T") +
                 ", " + QuoteSqlText(code) + ")");
}

bool TObjVergunning::KoppelContact(int contactKey, const std::string& adressoort) {
  const TToepOp& toepOp = FContext->ToepOp;
  // Nothing to link counts as success. The modules are the three that MaakVergunning can create a
  // permit in.
  if (adressoort.empty() || (toepOp.Module != 2 && toepOp.Module != 7 && toepOp.Module != 14)) return true;
  return VoerUit("Insert into " + TToepOp::GeefContactenTabel(toepOp.Module, toepOp.SubModule) +
                 " (DNKEYCONTACTADRESSEN, " + TToepOp::GeefKeyKolom(toepOp.Module, toepOp.SubModule) +
                 ", DVCODEADRESSOORT) " + "Values (" + std::to_string(contactKey) + ", " + std::to_string(ZaakKey) +
                 ", " + QuoteSqlText(adressoort) + ")");
}

// Turns an exception from the database into a false result. DatabaseFout is not cleared on
// success, so callers must go by the result and not by whether the text is empty.
bool TObjVergunning::VoerUit(const std::string& sql) {
  try {
    FDataModule->Session().Execute(sql, TParams());
    return true;
  } catch (const std::exception& fout) {
    DatabaseFout = fout.what();
    return false;
  }
}

// Needs a permit that was made on this same object: ZaakKey comes from the insert and
// FataleTermijn from BepaalNummer. The procedures object reports failure only through its
// DatabaseFout, which is copied because that object ends with this method.
bool TObjVergunning::VoegProceduresToe() {
  TObjProcedures procedures;
  procedures.Initialiseer(*FDataModule, FContext->ToepOp, FContext->Versie);
  // The permit's own kind code goes along, so that the procedures of an
  // overige vergunning (selected by that code) are attached too.
  procedures.VoegProceduresToe(ZaakKey, SoortKey, FataleTermijn, Startdatum, OvVergunningSoortCode);
  if (procedures.DatabaseFout().empty()) return true;
  DatabaseFout = procedures.DatabaseFout();
  return false;
}

void TObjVergunning::VoegVrijeVeldenToe() {
  const TToepOp& toepOp = FContext->ToepOp;
  const std::string keyKolom = TToepOp::GeefKeyKolom(toepOp.Module, toepOp.SubModule);
  const TDateTime vandaag = FContext->Clock->Today();
  TSluitAltijd sluit(*FWerkDataset);
  // The work dataset stays open as the cursor of the loop, so the inserts go through the data
  // module and not through this dataset. If the query cannot be opened, no free fields are added.
  if (!OpenQuery(*FWerkDataset, "select * from TBVRIJEVELDENBETEKENISSEN where DVVANTOEPOP = " +
                                    QuoteSqlText(toepOp.GeefModuleLetter()) + " ORDER BY  DnVolgorde")) {
    return;
  }
  for (FWerkDataset->First(); !FWerkDataset->Eof(); FWerkDataset->Next()) {
    const TField& verval = FWerkDataset->FieldByName("DDVERVALDATUM");
    // No expiry date means that the field does not expire. The time of day is dropped before
    // comparing: a field that expires today is still added, one that expired yesterday is skipped.
    if (!verval.IsNull() && DateOf(verval.AsDateTime()) < vandaag) continue;
    // An order that is NULL is copied as NULL below, so that it does not turn into a number.
    const TField& volgorde = FWerkDataset->FieldByName("DNVOLGORDE");
    const std::string omschrijving = Trim(FWerkDataset->FieldByName("DVOMSCHRIJVING").AsString());
    // Declared inside the loop, so each field starts with an empty message and one refusal is not
    // reported again for the next field.
    std::string fout;
    FDataModule->VoerSqlUit("Insert into TBVRIJEVELDEN  (" + keyKolom + ", DVOMSCHRIJVING, DNVOLGORDE, DVSOORT) " +
                                " Values (" + std::to_string(ZaakKey) + ", " + QuoteSqlText(omschrijving) + ", " +
                                (volgorde.IsNull() ? std::string("NULL") : std::to_string(volgorde.AsInteger())) +
                                ", " + QuoteSqlText(Trim(FWerkDataset->FieldByName("DVSOORT").AsString())) + ")",
                            &fout);
    // The case goes on without the free field, but not without a word.
    const TLogSink& log = FDataModule->LogSink();
    if (!fout.empty() && log) {
      log(1, "TObjVergunning",
          "Vrij veld " + QuoteSqlText(omschrijving) + " van vergunning " + Zaaknummer + " niet opgeslagen: " + fout);
    }
  }
}
