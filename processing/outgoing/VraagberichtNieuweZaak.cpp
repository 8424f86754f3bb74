/*
 * Writes the object part of the message for a new case, with a variant for a case that starts from
 * an inspection. MaakObject fixes the element order and calls one builder per relation;
 * overridable Geef methods supply type, dates and handler, and the inspection class takes its
 * dates and handler from TbInspecties. Two datasets are shared: FLokaties is opened in
 * MaakBetrekkingOp and read again by later establishment blocks, while FWerkDataset serves one
 * query at a time and stays open while a contact block is built from it.
 */
#include "outgoing/VraagberichtNieuweZaak.h"

#include "DataFuncties.h"
#include "DataModule.h"
#include "Rtl.h"
#include "SqlText.h"
#include "TextUtils.h"
#include "ToepOp.h"
#include "VoskParser.h"

namespace {

constexpr std::string_view kSectieZaak = "Koppeling ZAAK";

std::string Decimaal(std::int64_t getal) { return std::to_string(getal); }

}  // namespace

// Slot 3.
void TObjVraagberichtNieuweZaak::MaakObject() {
  // FObject is set first because the builders called below hang their elements under it.
  // MaakBetrekkingOp must run before MaakBelanghebbende: it sets FVestiging and opens FLokaties,
  // and both are used there.
  FObject = VoegEntiteitToe(FHuidigItem, "ns:object", "ZAK");
  VoegToe(FObject, "ns:identificatie", FIdentificatie);
  VoegWaardeToe(FObject, "ns:omschrijving", true, GeefOmschrijving());
  TXMLItem* kenmerk = VoegItemToe(FObject, "ns:kenmerk");
  VoegToe(kenmerk, "ns:kenmerk", GeefKenmerk());
  VoegToe(kenmerk, "ns:bron", GeefZenderApplicatie());
  // A new case has no result and no end date yet, so these elements go out with empty values
  // instead of being left out.
  TXMLItem* resultaat = VoegItemToe(FObject, "ns:resultaat");
  VoegWaardeToe(resultaat, "ns:omschrijving", true, "");
  VoegWaardeToe(resultaat, "ns:toelichting", true, "");
  // Asked once and used twice, so that the start date and the registration date are always equal,
  // also when a derived class overrides GeefStartdatum.
  const std::string startdatum = GeefStartdatum();
  VoegToe(FObject, "ns:startdatum", startdatum);
  VoegToe(FObject, "ns:registratiedatum", startdatum);
  VoegWaardeToe(FObject, "ns:einddatumGepland", true, GeefEinddatumGepland());
  VoegWaardeToe(FObject, "ns:uiterlijkeEinddatum", true, GeefUiterlijkeEinddatum());
  VoegWaardeToe(FObject, "ns:einddatum", true, "");
  MaakIsVan();
  MaakBetrekkingOp();
  MaakBelanghebbende();
  MaakGemachtigde();
  MaakInitiator();
  MaakVerantwoordelijke();
  MaakStatus();
}

void TObjVraagberichtNieuweZaak::MaakIsVan() {
  TXMLItem* isVan = VoegEntiteitToe(FObject, "ns:isVan", "ZAKZKT");
  TXMLItem* gerelateerde = VoegEntiteitToe(isVan, "ns:gerelateerde", "ZKT");
  // The overridable method decides the code; for an unsupported module it is empty and the
  // relation is still written.
  VoegToe(gerelateerde, "ns:code", GeefZaaktypeCode());
}

void TObjVraagberichtNieuweZaak::MaakBetrekkingOp() {
  // In module 7, submodule 1 the case record is itself the establishment, so there is one without
  // a link. Elsewhere the case has an establishment when DnKeyMilinrichtingen is filled.
  const bool inrichting = Module() == 7 && SubModule() == 1;
  FVestiging = inrichting || !ZaakVeldIsNull("DnKeyMilinrichtingen");

  // Opened before the first block, because the address, public space, municipality and
  // establishment builders all take their values from this row through Lokatie. It stays open for
  // MaakBelanghebbende.
  OpenQuery(*FLokaties,
            "select * from VwFrmLokaties where dnkeyperceeladressen = " + Decimaal(GeefPerceelKey()));
  const std::string huisnummer = Lokatie("DvHuisnummer");
  // A full address needs a house number and a postcode, and the number may not be "0" or "9999".
  // Number "12" with a postcode gives an AOA block; number "9999" with the same postcode gives an
  // OPR block, which names just the town and the street.
  const bool adres = !huisnummer.empty() && !Lokatie("DvPostcode").empty() && !AnsiSameText(huisnummer, "0") &&
                     !AnsiSameText(huisnummer, "9999");

  // Each call adds a new ns:heeftBetrekkingOp with its own ns:gerelateerde. A case thus gets two
  // of them, place and municipality, or three when there is an establishment.
  const auto blok = [this] {
    TXMLItem* betrekkingOp = VoegEntiteitToe(FObject, "ns:heeftBetrekkingOp", "ZAKOBJ");
    return VoegItemToe(betrekkingOp, "ns:gerelateerde");
  };
  if (adres) {
    MaakAdres(blok());
  } else {
    MaakOpenbareRuimte(blok());
  }
  MaakGemeente(blok());
  if (FVestiging) MaakVestiging(blok());
}

void TObjVraagberichtNieuweZaak::MaakAuthentiek(TXMLItem* parent, bool metagegeven) {
  // The value is "N" in every call; the flag only decides whether the element also carries the
  // metagegeven parameter.
  TXMLItem* authentiek = VoegToe(parent, "ns1:authentiek", "N");
  if (metagegeven) authentiek->Params().Add("stuf:metagegeven=true");
}

void TObjVraagberichtNieuweZaak::MaakAdres(TXMLItem* gerelateerde) {
  TXMLItem* adres = VoegEntiteitToe(gerelateerde, "ns:adres", "AOA");
  VoegWaardeOnbekendToe(adres, "ns1:identificatie", NaarTekenset(Lokatie("DvIdentificatiecode")));
  MaakAuthentiek(adres, true);
  VoegToe(adres, "ns1:wpl.woonplaatsNaam", NaarTekenset(Lokatie("DvWoonplaatsnaam")));
  VoegToe(adres, "ns1:gor.openbareRuimteNaam", NaarTekenset(Lokatie("DvOpruimtenaam")));
  VoegToe(adres, "ns1:huisnummer", Lokatie("Dvhuisnummer"));
  VoegWaardeToe(adres, "ns1:huisletter", true, Lokatie("Dvhuisletter"));
  VoegWaardeToe(adres, "ns1:huisnummertoevoeging", true, Lokatie("DvHuisnummerToevoeging"));
  VoegWaardeToe(adres, "ns1:postcode", true, Lokatie("DvPostcode"));
}

void TObjVraagberichtNieuweZaak::MaakOpenbareRuimte(TXMLItem* gerelateerde) {
  TXMLItem* adres = VoegEntiteitToe(gerelateerde, "ns:adres", "OPR");
  // The identification is passed as empty on purpose of this branch: DvIdentificatiecode is used
  // in MaakAdres only. House number and postcode are left out as well.
  VoegWaardeOnbekendToe(adres, "ns1:identificatie", "");
  MaakAuthentiek(adres, false);
  VoegToe(adres, "ns1:wpl.woonplaatsNaam", NaarTekenset(Lokatie("DvWoonplaatsnaam")));
  VoegToe(adres, "ns1:gor.openbareRuimteNaam", NaarTekenset(Lokatie("DvOpruimtenaam")));
}

void TObjVraagberichtNieuweZaak::MaakGemeente(TXMLItem* gerelateerde) {
  TXMLItem* gemeente = VoegEntiteitToe(gerelateerde, "ns:gemeente", "GEM");
  VoegToe(gemeente, "ns1:gemeenteCode", NaarTekenset(Lokatie("DvGemeenteId")));
  VoegToe(gemeente, "ns1:gemeenteNaam", NaarTekenset(Lokatie("DvGemeenteNaam")));
}

// Used for two parents: the ns:heeftBetrekkingOp block and the interested party. It runs its own
// query on FWerkDataset, so it may not be called while a contact row is open there.
void TObjVraagberichtNieuweZaak::MaakVestiging(TXMLItem* gerelateerde) {
  TXMLItem* vestiging = VoegEntiteitToe(gerelateerde, "ns:vestiging", "VES");
  MaakVestigingsgegevens(vestiging);
  MaakVerblijfsadres(vestiging);
}

void TObjVraagberichtNieuweZaak::MaakVestigingsgegevens(TXMLItem* vestiging) {
  const bool inrichting = Module() == 7 && SubModule() == 1;
  // The establishment's own record holds its key in DnKey; another case record refers to it
  // through DnKeyMilInrichtingen. This test must stay equal to the one in MaakBetrekkingOp, which
  // sets FVestiging.
  const std::int64_t key = ZaakVeldGetal(inrichting ? "DnKey" : "DnKeyMilInrichtingen");
  TClientDataSet& werk = *FWerkDataset;
  OpenQuery(werk, "select dvvestigingsnr, dvkvknr, dvhandelsnaam, dvinrichtingnaam from TbMilInrichtingen where DnKey = " +
                      Decimaal(key));
  TSluitAltijd sluit(werk);
  std::string nummer = Veld(&werk, "dvvestigingsnr");
  // The number of the establishment goes first, with dvkvknr as fallback. With both empty, the
  // element is still written, through the variant for unknown values.
  if (nummer.empty()) nummer = Veld(&werk, "dvkvknr");
  VoegWaardeOnbekendToe(vestiging, "ns1:vestigingsNummer", nummer);
  MaakAuthentiek(vestiging, true);
  std::string naam = NaarTekenset(Veld(&werk, "dvhandelsnaam"));
  // Same pattern for the name: dvinrichtingnaam is used only when the trade name is empty.
  if (naam.empty()) naam = NaarTekenset(Veld(&werk, "dvinrichtingnaam"));
  VoegToe(vestiging, "ns1:handelsnaam", naam);
}

void TObjVraagberichtNieuweZaak::MaakVerblijfsadres(TXMLItem* vestiging) {
  // The address comes from the location row of the case, not from TbMilInrichtingen, so it depends
  // on the query in MaakBetrekkingOp.
  TXMLItem* adres = VoegItemToe(vestiging, "ns1:verblijfsadres");
  VoegToe(adres, "ns1:wpl.woonplaatsNaam", NaarTekenset(Lokatie("DvWoonplaatsnaam")));
  VoegToe(adres, "ns1:gor.openbareRuimteNaam", NaarTekenset(Lokatie("DvOpruimtenaam")));
  VoegWaardeToe(adres, "ns1:aoa.postcode", true, Lokatie("DvPostcode"));
  VoegToe(adres, "ns1:aoa.huisnummer", Lokatie("Dvhuisnummer"));
  VoegWaardeToe(adres, "ns1:aoa.huisletter", true, Lokatie("Dvhuisletter"));
  VoegWaardeToe(adres, "ns1:aoa.huisnummertoevoeging", true, Lokatie("DvHuisnummerToevoeging"));
  VoegWaardeToe(adres, "ns1:inp.locatiebeschrijving", true, Lokatie("DvHuisnrInfo"));
}

void TObjVraagberichtNieuweZaak::MaakBelanghebbende() {
  // The test needs FVestiging, so it has meaning only after MaakBetrekkingOp. The block repeats
  // the establishment already written there, now in the role of interested party.
  if (!HeeftBelanghebbendeVestiging()) return;
  TXMLItem* belanghebbende = VoegEntiteitToe(FObject, "ns:heeftAlsBelanghebbende", "ZAKBTRBLH");
  MaakVestiging(VoegItemToe(belanghebbende, "ns:gerelateerde"));
}

// Looks up the contact with the given role for the current case. On success FWerkDataset is left
// open on the joined row, from which the caller reads the contact; -1 means there is none. A found
// link without a contact key returns 0, not -1, so the caller goes on and builds a block from
// empty columns.
std::int32_t TObjVraagberichtNieuweZaak::GeefContactKey(std::string_view adressoort) {
  TClientDataSet& werk = *FWerkDataset;
  werk.Close();
  // The link table of the module (an establishment has its own).
  const std::string tabel = TToepOp::GeefBerichtContactenTabel(Module(), SubModule());
  // A module without a link table has no contacts. The dataset was closed above, so no row of an
  // earlier query is left behind for the caller.
  if (tabel.empty()) return -1;
  // The link row and its contact row in one statement; a link row whose
  // contact row is missing (also one whose contact key is NULL, read as 0)
  // gives a contact of NULL columns.
  OpenQuery(werk, "select l.DnKeyContactAdressen, c.* from " + tabel +
                      " l left join TbContactAdressen c on c.DnKey = l.DnKeyContactAdressen where l." +
                      TToepOp::GeefBerichtContactenKeyKolom(Module(), SubModule()) + " = " + Decimaal(FZaakKey) +
                      " and l.DvCodeAdressoort = " + QuoteSqlText(adressoort));
  if (IsLeeg(werk)) {
    werk.Close();
    return -1;
  }
  return static_cast<std::int32_t>(VeldGetal(&werk, "DnKeyContactAdressen"));
}

bool TObjVraagberichtNieuweZaak::IsNnpIdVestiging() {
  // The setting is looked up at first use and then kept in the object, so IsContactVolledig and
  // MaakNietNatuurlijkPersoon base their choice on the same answer.
  if (!nnpIdVestiging_) nnpIdVestiging_ = InstellingAan(kSectieZaak, "UitgaandnnpidVestiging");
  return *nnpIdVestiging_;
}

// Judges the row that GeefContactKey left open in FWerkDataset, so it may be called only after a
// successful lookup. With the setting off, every contact counts as complete.
bool TObjVraagberichtNieuweZaak::IsContactVolledig() {
  if (!InstellingAan(kSectieZaak, "UitgaandBSNKVKVerplicht")) return true;
  const TClientDataSet* contact = FWerkDataset;
  // A contact without a company name is a person and needs dvsofinummer; a company needs the
  // number that will be sent for it. A company with dvbin filled but dvvestigingsnr NULL is
  // complete with UitgaandnnpidVestiging off, and incomplete with it on.
  if (VeldIsNull(contact, "dvbedrijfsnaam")) return !VeldIsNull(contact, "dvsofinummer");
  return !VeldIsNull(contact, IsNnpIdVestiging() ? "dvvestigingsnr" : "dvbin");
}

void TObjVraagberichtNieuweZaak::MaakNatuurlijkPersoon(TXMLItem* parent, TClientDataSet& contact) {
  TXMLItem* persoon = VoegEntiteitToe(VoegItemToe(parent, "ns:gerelateerde"), "ns:natuurlijkPersoon", "NPS");
  VoegWaardeOnbekendToe(persoon, "ns1:inp.bsn", Veld(&contact, "DvSofinummer"));
  VoegWaardeOnbekendToe(persoon, "ns1:geslachtsnaam", NaarTekenset(Veld(&contact, "DvAchternaam")));
  VoegWaardeOnbekendToe(persoon, "ns1:voorvoegselGeslachtsnaam", NaarTekenset(Veld(&contact, "DvVoorvoegsel")));
  VoegWaardeOnbekendToe(persoon, "ns1:voorletters", NaarTekenset(Veld(&contact, "DvVoorletters")));
  std::string geslacht = Veld(&contact, "DvGeslacht");
  // A gender that is not filled in goes out as "O", so this element never has an empty text.
  if (geslacht.empty()) geslacht = "O";
  VoegToe(persoon, "ns1:geslachtsaanduiding", geslacht);
  // The columns are matched to TContactAdresKolommen by position: town, street, postcode, house
  // number, house letter, addition. Two swapped names would still compile and put values in the
  // wrong elements.
  MaakContactAdres(VoegItemToe(persoon, "ns1:verblijfsadres"), contact,
                   {"DvWoonplaatsnaam", "DvStraatNaam", "DvPostcode", "Dvhuisnummer", "Dvhuisletter",
                    "DvHuisnummerToevoeging"});
}

void TObjVraagberichtNieuweZaak::MaakNietNatuurlijkPersoon(TXMLItem* parent, TClientDataSet& contact) {
  TXMLItem* nnp = VoegEntiteitToe(VoegItemToe(parent, "ns:gerelateerde"), "ns:nietNatuurlijkPersoon", "NNP");
  // Picks the column by the same setting as IsContactVolledig, so the number that was checked is
  // the number that is sent.
  VoegWaardeOnbekendToe(nnp, "ns1:inn.nnpId", Veld(&contact, IsNnpIdVestiging() ? "DvVestigingsnr" : "DvBin"));
  MaakAuthentiek(nnp, true);
  std::string naam = NaarTekenset(Veld(&contact, "dvhandelsnaam"));
  // The company name is the fallback for an empty trade name; MaakContact comes here only when
  // that column is not NULL.
  if (naam.empty()) naam = NaarTekenset(Veld(&contact, "dvbedrijfsnaam"));
  VoegToe(nnp, "ns1:statutaireNaam", naam);
  // An organisation takes its address from the DvVest columns, where a person's comes from the
  // general address columns.
  MaakContactAdres(VoegItemToe(nnp, "ns1:bezoekadres"), contact,
                   {"DvVestPlaats", "DvVestStraat", "DvVestPc", "DvVesthuisnr", "DvVesthuisletter", "DvVestHuisToev"});
}

void TObjVraagberichtNieuweZaak::MaakContactAdres(TXMLItem* adres, TClientDataSet& contact,
                                                  const TContactAdresKolommen& kolommen) {
  // Town, street and house number use the variant for unknown values, while postcode, letter and
  // addition use the one for plain empty values. Postcode, letter and addition are stripped of
  // blanks first, unlike in MaakAdres.
  VoegWaardeOnbekendToe(adres, "ns1:wpl.woonplaatsNaam", NaarTekenset(Veld(&contact, kolommen.Plaats)));
  VoegWaardeOnbekendToe(adres, "ns1:gor.straatnaam", NaarTekenset(Veld(&contact, kolommen.Straat)));
  VoegWaardeToe(adres, "ns1:aoa.postcode", true, RemoveBlank(Veld(&contact, kolommen.Postcode)));
  VoegWaardeOnbekendToe(adres, "ns1:aoa.huisnummer", Veld(&contact, kolommen.Huisnummer));
  VoegWaardeToe(adres, "ns1:aoa.huisletter", true, Trim(Veld(&contact, kolommen.Huisletter)));
  VoegWaardeToe(adres, "ns1:aoa.huisnummertoevoeging", true, Trim(Veld(&contact, kolommen.Toevoeging)));
}

void TObjVraagberichtNieuweZaak::MaakContact(std::string_view adressoort, std::string_view relatie,
                                             std::string_view entiteit, bool checkVolledig) {
  // The contact row stays open in the work dataset while its block is built.
  TClientDataSet& contact = *FWerkDataset;
  const std::int32_t contactKey = GeefContactKey(adressoort);
  // Placed before the early returns, so that the dataset is closed on each way out. Until then no
  // other query may use FWerkDataset, since the builders below read the contact from it.
  TSluitAltijd sluit(contact);
  // Both tests come before the relation is added to FObject; a contact that is missing or
  // incomplete therefore leaves no empty relation element in the message.
  if (contactKey == -1) return;
  if (checkVolledig && !IsContactVolledig()) return;
  // The same test as in IsContactVolledig: a NULL company name means a natural person. The two
  // must change together.
  const bool persoon = VeldIsNull(&contact, "dvbedrijfsnaam");
  TXMLItem* item = VoegEntiteitToe(FObject, relatie, entiteit);
  if (persoon) {
    MaakNatuurlijkPersoon(item, contact);
  } else {
    MaakNietNatuurlijkPersoon(item, contact);
  }
}

void TObjVraagberichtNieuweZaak::MaakGemachtigde() {
  // An authorised contact without its required number is dropped from the message.
  MaakContact("GEM", "ns:heeftAlsGemachtigde", "ZAKBTRGMC", true);
}

// Slot 12.
void TObjVraagberichtNieuweZaak::MaakInitiator() {
  // In module 3 the organisation itself is the initiator, whatever contacts the case has.
  if (Module() == 3) {
    MaakEigenOrganisatieInitiator();
  } else {
    MaakContactInitiator();
  }
}

void TObjVraagberichtNieuweZaak::MaakContactInitiator() {
  // Completeness is not checked here: an initiator without a number is still sent, with the number
  // marked as unknown.
  MaakContact("AVR", "ns:heeftAlsInitiator", "ZAKBTRINI", false);
}

void TObjVraagberichtNieuweZaak::MaakEigenOrganisatieInitiator() {
  TXMLItem* initiator = VoegEntiteitToe(FObject, "ns:heeftAlsInitiator", "ZAKBTRINI");
  TXMLItem* nnp = VoegEntiteitToe(VoegItemToe(initiator, "ns:gerelateerde"), "ns:nietNatuurlijkPersoon", "NNP");
  // No name or address follows: the organisation is identified by this number alone.
  VoegWaardeOnbekendToe(nnp, "ns1:inn.nnpId", GeefEigenNnpId());
  MaakAuthentiek(nnp, true);
}

std::string TObjVraagberichtNieuweZaak::GeefEigenNnpId() {
  return GeefInstelling(kSectieZaak, "Zender_Organisatie", "I");
}

void TObjVraagberichtNieuweZaak::MaakVerantwoordelijke() {
  // Nothing is written when the setting is off or when the case has no handler; the element is not
  // sent empty.
  if (!InstellingAan("Koppeling Zaak", "BehandelaarDoorgeven")) return;
  const std::string code = GeefBehandelaar();
  if (code.empty()) return;
  TXMLItem* verantwoordelijke = VoegEntiteitToe(FObject, "ns:heeftAlsVerantwoordelijke", "ZAKBTRVRA");
  TXMLItem* medewerker = VoegEntiteitToe(VoegItemToe(verantwoordelijke, "ns:gerelateerde"), "ns:medewerker", "MDW");
  MaakMedewerker(medewerker, code);
}

void TObjVraagberichtNieuweZaak::MaakMedewerker(TXMLItem* medewerker, const std::string& code) {
  // The N2 value of the same setting decides whether the employee code may go out. With 1 the
  // trimmed code is sent, with another value the identification is empty; the name parts are sent
  // in both cases.
  const bool metCode = FDataModule->LeesInitialisatie("Koppeling Zaak", "BehandelaarDoorgeven", "N2").AlsGetal() == 1.0;
  TClientDataSet& werk = *FWerkDataset;
  // The search uses the code as it was read; only the text in the message is trimmed.
  OpenQuery(werk, "select dvomschrijving, dvvoorletters, dvtussenvoegsel from TbMedewerkers where dvcode = " +
                      QuoteSqlText(code));
  TSluitAltijd sluit(werk);
  VoegWaardeToe(medewerker, "ns:identificatie", true, metCode ? Trim(code) : std::string());
  VoegWaardeToe(medewerker, "ns:achternaam", true, Veld(&werk, "DVOMSCHRIJVING"));
  VoegWaardeToe(medewerker, "ns:voorletters", true, Veld(&werk, "DVVOORLETTERS"));
  VoegWaardeToe(medewerker, "ns:voorvoegselAchternaam", true, Veld(&werk, "DVTUSSENVOEGSEL"));
}

void TObjVraagberichtNieuweZaak::MaakStatus() {
  TXMLItem* heeft = VoegEntiteitToe(FObject, "ns:heeft", "ZAKSTT");
  TXMLItem* status = VoegEntiteitToe(heeft, "ns:gerelateerde", "STT");
  // A new case has its first status, so the sequence number is fixed.
  VoegToe(status, "ns:volgnummer", "1");
  VoegWaardeToe(status, "ns:omschrijving", true, GeefInstelling("Koppeling Zaak", "StatusInBehandeling", "S"));
  // The date belongs to the relation between case and status, so it hangs under ns:heeft and not
  // under the STT entity. It is the day on which the message is made.
  VoegToe(heeft, "ns:datumStatusGezet", DatumTekst(Klok().Today()));
}

// Slot 13.
std::string TObjVraagberichtNieuweZaak::GeefZaaktypeCode() {
  // Modules 2, 7 and 14 look up the code with the permit type of the case: module 2 by a text
  // code, which is quoted, the other two by a numeric key. Module 3 has one code for all its
  // cases, from the settings.
  switch (Module()) {
    case 2:
      return GeefTekstUitSql("select dvdmszaaktypecode from TbSoortOvVerg where DvCode = " +
                             QuoteSqlText(ZaakVeld("DvCodeSoortOvverg")));
    case 3:
      return GeefInstelling("Koppeling Zaak", "ZaakTypeHandhaving", "S");
    case 7:
      return GeefTekstUitSql("select dvdmszaaktypecode from TbSoortMilVerg where DnKey = " +
                             Decimaal(ZaakVeldGetal("DnKeySoortMilverg")));
    case 14:
      return GeefTekstUitSql("select dvdmszaaktypecode from TbSoortOmgVerg where DnKey = " +
                             Decimaal(ZaakVeldGetal("DnKeySoortOmgverg")));
    default:
      return {};
  }
}

// Slot 14.
std::string TObjVraagberichtNieuweZaak::GeefStartdatum() {
  // Each module keeps its start date in another column; a module not listed gives empty text, for
  // both the start and the registration date.
  switch (Module()) {
    case 2:
    case 7:
      return DatumTekst(ZaakVeldDatum("ddontvangstdatum"));
    case 3:
      return DatumTekst(ZaakVeldDatum("ddverzoekdatum"));
    case 14:
      return DatumTekst(ZaakVeldDatum("ddaanvraag"));
    default:
      return {};
  }
}

// Slot 15.
std::string TObjVraagberichtNieuweZaak::GeefEinddatumGepland() {
  // Module 3 plans the end one year after the request date, the same column that gives its start
  // date. Other modules use ddfataledatum, which then also serves as the latest end date.
  if (Module() == 3) return DatumPlusEenJaarTekst(ZaakVeldDatum("ddverzoekdatum"));
  return DatumTekst(ZaakVeldDatum("ddfataledatum"));
}

// Slot 16.
std::string TObjVraagberichtNieuweZaak::GeefUiterlijkeEinddatum() {
  // For module 3 the planned end is merely calculated, so no latest end date is given.
  if (Module() == 3) return {};
  return DatumTekst(ZaakVeldDatum("ddfataledatum"));
}

// Slot 17.
std::string TObjVraagberichtNieuweZaak::GeefBehandelaar() {
  const std::string kolom = TToepOp::GeefKeyKolom(Module(), SubModule());
  // Without a key column the view cannot be searched; the empty code makes MaakVerantwoordelijke
  // leave out the handler.
  if (kolom.empty()) return {};
  return GeefTekstUitSql("select dvibbcodemw from vwfrmactiefinbehbij where " + kolom + " = " + Decimaal(FZaakKey));
}

// Slot 18.
bool TObjVraagberichtNieuweZaak::HeeftBelanghebbendeVestiging() { return FVestiging && Module() == 3; }

// Adds the inspection row to the records that the base class opens. FInspectieKey must be set
// beforehand. The result tells only whether the case record could be opened; it does not report on
// the inspection row.
bool TObjVraagberichtNieuweInspectie::OpenZaakRecord() {
  if (!TObjVraagberichtNieuweZaak::OpenZaakRecord()) return false;
  // Points to a dataset of the data module, so this class does not own it. The date and handler
  // methods below read from it.
  FInspectieRecord = &FDataModule->TblTbInspecties;
  OpenQuery(*FInspectieRecord, "select * from TbInspecties where dnkey = " + Decimaal(FInspectieKey));
  return true;
}

std::string TObjVraagberichtNieuweInspectie::GeefKenmerk() { return GeefKenmerkInspectie(); }
std::string TObjVraagberichtNieuweInspectie::GeefOmschrijving() { return GeefOmschrijvingInspectie(); }
// The initiator is the organisation itself for every module, where the base class does this for
// module 3 alone.
void TObjVraagberichtNieuweInspectie::MaakInitiator() { MaakEigenOrganisatieInitiator(); }

std::string TObjVraagberichtNieuweInspectie::GeefZaaktypeCode() {
  // One type code from the settings serves all inspections, so the module of the case plays no
  // part.
  return GeefInstelling("Koppeling Zaak", "ZaakTypeInspectietraject", "S");
}

std::string TObjVraagberichtNieuweInspectie::GeefStartdatum() {
  return DatumTekst(VeldDatum(FInspectieRecord, "ddrappel"));
}

std::string TObjVraagberichtNieuweInspectie::GeefEinddatumGepland() {
  // Start and planned end both derive from ddrappel, so they lie one year apart.
  return DatumPlusEenJaarTekst(VeldDatum(FInspectieRecord, "ddrappel"));
}

std::string TObjVraagberichtNieuweInspectie::GeefUiterlijkeEinddatum() { return {}; }

// The code is taken from the inspection row, not from the view that the base class searches by
// case key.
std::string TObjVraagberichtNieuweInspectie::GeefBehandelaar() { return Veld(FInspectieRecord, "dvcodemedewerkers"); }

// Drops the base class's limit to module 3: any case with an establishment names it as interested
// party.
bool TObjVraagberichtNieuweInspectie::HeeftBelanghebbendeVestiging() { return FVestiging; }
