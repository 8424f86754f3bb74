// The sentinel rows of the composer tests (a distinct value in every column,
// so that a swapped column shows), for any test that needs a case to send.
#pragma once

#include <string>
#include <string_view>

#include "TestDatabase.h"

namespace composer_test {

// The sentinel rows. Keys are given explicitly so the goldens can name them.
// Texts are Windows-1252 (the connection's client encoding).
inline const char* const kSeed = R"SQL(
insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic, dfnumber1, dfnumber2, dvinfo) values
 ('Koppeling ZAAK', 'Zender_Organisatie', 'ZendOrg', null, null, null, 'EigenNnp-77'),
 ('Koppeling ZAAK', 'Zender_Applicatie', 'TavaApp', null, null, null, null),
 ('Koppeling ZAAK', 'Ontvanger_Organisatie', 'OntvOrg', null, null, null, null),
 ('Koppeling ZAAK', 'Ontvanger_Applicatie', 'ZaakApp', null, null, null, null),
 ('Koppeling Zaak', 'StatusInBehandeling', 'Status-InBeh', null, null, null, null),
 ('Koppeling Zaak', 'ZaakTypeHandhaving', 'ZT-HANDH', null, null, null, null),
 ('Koppeling Zaak', 'ZaakTypeInspectietraject', 'ZT-INSP', null, null, null, null),
 ('Koppeling Zaak', 'BehandelaarDoorgeven', null, 'T', null, 1, null),
 ('KoppelingDOCNAARDMS', 'Zender_Organisatie', 'DocZendOrg', null, null, null, null),
 ('KoppelingDOCNAARDMS', 'Zender_Applicatie', 'DocZendApp', null, null, null, null),
 ('KoppelingDOCNAARDMS', 'Ontvanger_Organisatie', 'DocOntvOrg', null, null, null, null),
 ('KoppelingDOCNAARDMS', 'Ontvanger_Applicatie', 'DocOntvApp', null, null, null, null);

insert into tbperceeladressen (dnkey, dvobjplaats, dvobjstraat, dvobjhuisnummer, dvobjhuisletter, dvobjhuisnrtoevoeg,
                               dvobjpostcode, dvidentificatiecode, dvhuisnrinfo, dvgemeenteid, dvgemeentenaam) values
 (501, 'LocPlaats', 'Caf' || chr(233) || 'straat', '12', 'b', 'bis', '5678CD', 'LocId-0363', 'LocInfo', 'G0363',
  'Gem "Oost" ' || chr(198) || 'r' || chr(248)),
 (502, 'OprPlaats', 'OprStraat', '9999', null, null, '1111AA', 'OprId', 'OprInfo', 'G0999', 'OprGemeente');

insert into tbmilinrichtingen (dnkey, dnkeyperceeladressen, dvinrichtingnaam, dvhandelsnaam, dvinrichtingnr,
                               dvvestigingsnr, dvkvknr, dnkeysoortmilverg) values
 (601, 501, 'InrNaam', 'Handel & Zn', 'INR-601', '000012345678', '12345678', 702),
 (602, 502, 'InrNaamTwee', null, 'INR-602', null, '87654321', 702);

insert into tbsoortomgverg (dnkey, dvomschrijving, dvdmszaaktypecode) values (701, 'Omg', 'ZT-OMG');
insert into tbsoortmilverg (dnkey, dvomschrijving, dvdmszaaktypecode) values (702, 'Mil', 'ZT-MIL');
insert into tbsoortovverg (dnkey, dvcode, dvomschrijving, dvdmszaaktypecode) values (703, 'OV1', 'Ov', 'ZT-OV');
insert into tbovwerkz (dnkey, dvomschrijving) values (711, 'OvWerk');
insert into tbmilwerkz (dnkey, dvomschrijving) values (712, 'MilWerk');
insert into tbhandhovertreding (dnkey, dvomschrijving) values (713, 'Overtreding "illegaal"');
insert into tbinspaanleiding (dnkey, dvaanleiding) values (714, 'Aanleiding ' || chr(233) || 'en');
insert into tbmedewerkers (dnkey, dvcode, dvomschrijving, dvvoorletters, dvtussenvoegsel) values
 (721, 'MW1', 'Jans' || chr(233) || 'n', 'J.', 'van'),
 (722, 'MW2', 'Pietersen', 'P.', null);

insert into tbomgvergunning (dnkey, dnkeysoortomgverg, dnkeyperceeladressen, dnkeymilinrichtingen, dvzaakcode,
                             dvaanvraagnaam, ddaanvraag, ddfataledatum, dvdmszaakcode, dvintzaakcode) values
 (101, 701, 501, 601, 'W-2024-101', 'Aanvraag "nieuw" caf' || chr(233), '2024-02-29', '2024-06-01', null, null),
 (102, 701, null, null, 'W-2024-102', 'Kaal', '2024-01-15', null, null, null);
insert into tbhandhavingen (dnkey, dvaanschrijfnr, dnkeyperceeladressen, dnkeymilinrichtingen, dnkeyhandhovertreding,
                            ddverzoekdatum, ddfataledatum) values
 (103, 'H-103', 502, 602, 713, '2024-02-29', '2024-09-09');
insert into tbovvergunningen (dnkey, dvcodesoortovverg, dnkeyperceeladressen, dvvergunningsnr, dnkeyovwerkz,
                              dvpublbouwwerk, ddontvangstdatum, ddfataledatum) values
 (104, 'OV1', 501, 'O-104', 711, 'OvPubl', '2024-01-02', '2024-04-04');
insert into tbmilvergunningen (dnkey, dnkeysoortmilverg, dnkeymilinrichtingen, dnkeymilwerkz, dvvergnummer,
                               dvpublbouwwerk, ddontvangstdatum, ddfataledatum) values
 (105, 702, 602, 712, 'M-105', 'MilPubl', '2024-01-03', null);

insert into tbcontactadressen (dnkey, dvsofinummer, dvbin, dvachternaam, dvvoorletters, dvvoorvoegsel, dvgeslacht,
   dvwoonplaatsnaam, dvstraatnaam, dvhuisnummer, dvhuisletter, dvhuisnummertoevoeging, dvpostcode, dvvestplaats,
   dvveststraat, dvvesthuisnr, dvvesthuisletter, dvvesthuistoev, dvvestpc, dvbedrijfsnaam, dvhandelsnaam,
   dvvestigingsnr) values
 (801, '123456782', null, 'Achternaam', 'A.B.', 'de', null, 'ContPlaats', 'ContStraat', '7', ' a ', null,
  '1234 AB', null, null, null, null, null, null, null, null, null),
 (802, null, 'BIN-998877', null, null, null, null, null, null, null, null, null, null, 'VestPlaats', 'VestStraat',
  '99', null, ' A ', '9876 ZY', 'BedrijfNaam BV', 'Handel "BV"', 'VEST-000111'),
 (803, null, null, 'ZonderBsn', 'Z.', null, 'M', 'ZbPlaats', 'ZbStraat', '3', null, null, '4321 XY', null, null,
  null, null, null, null, null, null, null);

insert into tbomgvergcontactennn (dnkeycontactadressen, dnkeyomgvergunningen, dvcodeadressoort) values
 (801, 101, 'AVR'), (802, 101, 'GEM');
insert into tbmilvergcontactennn (dnkeycontactadressen, dnkeymilvergunningen, dvcodeadressoort) values
 (803, 105, 'AVR'), (801, 601, 'AVR');
insert into tbmilcontactennn (dnkeycontactadressen, dnkeymilinrichtingen, dvcodeadressoort) values
 (802, 601, 'AVR');
insert into tbovcontactennn (dnkeycontactadressen, dnkeyovvergunningen, dvcodeadressoort) values
 (999, 104, 'AVR'), (803, 104, 'GEM');

insert into tbinbehandelingbij (dnkeyomgvergunningen, dnkeyhandhavingen, dlactief, dvcodemedewerker) values
 (101, null, 'T', 'MW1'), (null, 103, 'T', 'MW2'), (102, null, 'F', 'MW2');

insert into tbinspecties (dnkey, dnkeyomgvergunningen, dnkeymilinrichtingen, ddrappel, dvcodemedewerkers,
                          dnkeyinspaanleiding) values
 (301, 101, null, null, 'MW2', 714);
)SQL";

// Runs a script of statements separated by ";" (none of them holds one in
// a literal), one at a time.
inline void SqlScript(const TTestDatabase& db, std::string_view script) {
  std::size_t begin = 0;
  while (begin < script.size()) {
    std::size_t eind = script.find(';', begin);
    if (eind == std::string_view::npos) eind = script.size();
    const std::string_view deel = script.substr(begin, eind - begin);
    if (deel.find_first_not_of(" \t\r\n") != std::string_view::npos) db.Sql(std::string(deel));
    begin = eind + 1;
  }
}

}  // namespace composer_test
