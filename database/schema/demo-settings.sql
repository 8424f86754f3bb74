-- Settings rows for a local demonstration of the service: the coupling writes
-- its answers in ISO-8859-1, saves every message as a file, and would post to
-- a case system on 127.0.0.1:8089 (nothing listens there unless you start
-- one).
insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic) values
  ('Koppeling ZAAK', 'Charset', 'ISO-8859-1', 'F'),
  ('Koppeling ZAAK', 'SaveBericht', null, 'T'),
  ('Koppeling ZAAK', 'LoadBericht', null, 'F'),
  ('Koppeling ZAAK', 'Proxy', null, 'F'),
  ('Koppeling ZAAK', 'Ontvangstadres', 'http://127.0.0.1:8089/zaaksysteem/zkn0310', 'F'),
  ('Koppeling ZAAK', 'Ontvangstadres_Asynchroon', 'http://127.0.0.1:8089/zaaksysteem/zkn0310', 'F'),
  ('Koppeling ZAAK', 'Ontvangstadres_VrijeBerichten', 'http://127.0.0.1:8089/zaaksysteem/vrijeberichten', 'F'),
  ('Koppeling ZAAK', 'HTTPSoapAction_zakLk01', 'http://www.egem.nl/StUF/sector/zkn/0310/zakLk01', 'F'),
  ('Koppeling ZAAK', 'HTTPSoapAction_zakLk02', 'http://www.egem.nl/StUF/sector/zkn/0310/zakLk02', 'F'),
  ('Koppeling ZAAK', 'Zender_Organisatie', 'Gemeente', 'F'),
  ('Koppeling ZAAK', 'Zender_Applicatie', 'LUMO', 'F'),
  ('Koppeling ZAAK', 'Ontvanger_Organisatie', 'Gemeente', 'F'),
  ('Koppeling ZAAK', 'Ontvanger_Applicatie', 'ZAAKSYSTEEM', 'F'),
  ('KoppelingDOCNAARDMS', 'Charset', 'ISO-8859-1', 'F'),
  ('KoppelingDOCNAARDMS', 'SaveBericht', null, 'T'),
  ('KoppelingDOCNAARDMS', 'Ontvangstadres', 'http://127.0.0.1:8089/zaaksysteem/zkn0310', 'F');

-- What a first notification of the case system needs: the case types of the
-- samples in samples/ (zender CASESYS), a permit kind of each module with its
-- number mask, the parcel of the sample address, a handler, the address kinds
-- of applicant and representative, one automatic procedure of three steps
-- with a checklist, a free field, and the case folders (under the folder
-- TAVA_CASE_FOLDERS names, by default "Zaakmappen" beside tavaserver).
insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic, dfnumber2) values
  ('Koppeling ZAAK', 'ZaakTypeInspectietraject', 'ZT-INSPECTIE', null, null),
  ('Koppeling ZAAK', 'ZaakTypeHandhaving', 'ZT-HANDHAVING', null, null),
  ('Koppeling ZAAK', 'ZaakTypeKlacht', 'ZT-KLACHT', null, null),
  ('Koppeling ZAAK', 'Onbekende vergunning', null, null, 10),
  ('Koppeling ZAAK', 'AanmaakMappen', null, 'T', null),
  ('Koppeling ZAAK', 'DossierBehandelaar', 'JDV', null, null),
  ('Koppeling ZAAK', 'DummyLokatiePerceelkey', null, null, 1),
  ('Koppeling ZAAK', 'DummyInrichtingkey', null, null, 1),
  ('Koppeling ZAAK', 'DummyMeldingMilWerzKey', null, null, 1),
  ('Koppeling ZAAK', 'DummyMeldingAPVOvWerzKey', null, null, 1),
  ('Koppeling ZAAK', 'DummyKlachtOverlastKey', null, null, 1),
  ('NieuweVergunningen', 'Klachten', 'KL', null, null),
  ('NieuweVergunningen', 'Milieu-inrichtingen', 'INR', null, 6),
  ('AANMAAKMAPPEN', 'OMGEVING_DOSSIER', 'D:\Zaken\Omgeving\%zaakjaar%\%zaaknr%', 'T', null),
  ('AANMAAKMAPPEN', 'OMGEVING_POST', 'D:\Zaken\Omgeving\%zaakjaar%\%zaaknr%\Post', 'T', null),
  ('AANMAAKMAPPEN', 'MILGEBR_DOSSIER', 'D:\Zaken\Milieu\%zaakjaar%\%zaaknr%', 'T', null),
  ('AANMAAKMAPPEN', 'OVERIGE_DOSSIER', 'D:\Zaken\Overig\%zaakjaar%\%zaaknr%', 'T', null),
  ('Hyperlink_basis', 'Omgeving', '\\fileserver\zaken\Omgeving\%zaakjaar%\%zaaknr%', null, null),
  ('Hyperlink_basis', 'Overige', '\\fileserver\zaken\Overig\%zaakjaar%\%zaaknr%', null, null);

insert into tbsoortomgverg (dnkey, dvomschrijving, dvmasker, dnlenophoger, dnpublaanvrgper, dnfataleperiode, dvdmszaaktypecode)
  values (10, 'Omgevingsvergunning regulier', 'OMV2024-', 4, 14, 56, 'ZT-OMV-REG');
insert into tbsoortmilverg (dnkey, dvomschrijving, dvmasker, dnlenophoger, dnpublaanvrgper, dnfataleperiode, dvdmszaaktypecode)
  values (20, 'Milieuvergunning', 'MIL-', 5, 28, 182, 'ZT-MIL');
insert into tbsoortovverg (dnkey, dvcode, dvomschrijving, dvmasker, dnlenophoger, dnpublaanvrgper, dnfataleperiode, dvdmszaaktypecode)
  values (30, 'EVEN', 'Evenementenvergunning', 'EV-', 4, 0, 56, 'ZT-APV-EVENEMENT');
insert into tbmilwerkz (dnkey, dvomschrijving) values (1, 'Melding via het zaaksysteem');
insert into tbovwerkz (dnkey, dvomschrijving) values (1, 'Aanvraag via het zaaksysteem');
insert into tbklachtoverlast (dnkey, dvomsoverlast) values (1, 'Nog te bepalen');

insert into tbperceeladressen (dnkey, dvobjplaats, dvobjstraat, dvobjhuisnummer, dvobjhuisletter, dvobjhuisnrtoevoeg, dvobjpostcode)
  values (1, 'Onbekend', 'Onbekend', '0', null, null, null),
         (2, 'Voorbeeldstad', 'Dorpsstraat', '12', 'A', null, '1234AB'),
         (3, 'Voorbeeldstad', 'Industrieweg', '7', null, null, '1234AC');
insert into tbmilinrichtingen (dnkey, dnkeyperceeladressen, dvinrichtingnaam, dvhandelsnaam, dvinrichtingnr, dvvestigingsnr)
  values (1, 1, 'Onbekende inrichting', 'Onbekende inrichting', 'INR000000', null),
         (2, 3, 'Garage De Hoek', 'Garage De Hoek', 'INR000001', '000012345678');
insert into tbmedewerkers (dnkey, dvcode, dvomschrijving, dvvoorletters, dvtussenvoegsel)
  values (1, 'JDV', 'Vries', 'J.', 'de');
insert into tbadressoort (dnkey, dvcode, dvomschrijving, dvlvotag, dvvantoepop)
  values (1, 'AVR', 'Aanvrager', 'ZKN:heeftAlsInitiator ZKN:isAangevraagdDoor>', 'OEW'),
         (2, 'GEM', 'Gemachtigde', 'ZKN:heeftGemachtigde>', 'OEW');
insert into tbvrijeveldenbetekenissen (dnkey, dvvantoepop, dnvolgorde, ddvervaldatum, dvomschrijving, dvsoort)
  values (1, 'W', 1, null, 'Welstandsadvies nodig', 'L'),
         (2, 'W', 2, '2020-01-01', 'Oud veld', 'S');

-- One automatic procedure of the omgevingsvergunning: received (the start
-- step, on the case date), admissibility two weeks later, decision six weeks
-- after that.
insert into tbprocedures (dnkey, dvomschrijving, dnvolgnr, ddvervaldatum, dlauto, dvvantoepop)
  values (1, 'Reguliere procedure', 1, null, 'T', 'W');
insert into tbprocsoortverg (dnkey, dnkeyprocedures, dnkeysoortomgverg) values (1, 1, 10);
insert into tbprocitems (dnkey, dnkeyprocedures, dnvolgnr, dvvoorwaardejn, dvomschrijving, dntermijnja, dntermijnnee,
                         dveenheidja, dveenheidnee, dlvanafdeadlja, dlvanafdeadlnee, dnvolgnrja, dnvolgnrnee,
                         dltermaanpasbaar, dlfataal, dlontvankelijkheid, dldeadlvast, dldeadlaanpasbaar)
  values (1, 1, 1, 'N', 'Aanvraag ontvangen', 14, 14, 'Da', 'Da', 'F', 'F', 2, 2, 'T', 'F', 'F', 'F', 'T'),
         (2, 1, 2, 'N', 'Ontvankelijkheid beoordeeld', 6, 6, 'We', 'We', 'F', 'F', 3, 3, 'T', 'F', 'T', 'F', 'T'),
         (3, 1, 3, 'N', 'Besluit genomen', null, null, null, null, 'F', 'F', null, null, 'T', 'T', 'F', 'F', 'T');
insert into tbchecklistnaam (dnkey, dvnaam, ddvervaldatum) values (1, 'Indieningsvereisten', null);
insert into tbkopproccheck (dnkey, dnkeyprocedure, dnkeychecklistnaam) values (1, 1, 1);
insert into tbchkitbeheer (dnkey, dnkeychecklistnaam, dvgroepitem, dvitem, dnvolgnritem, ddvervaldatum)
  values (1, 1, 'Tekeningen', 'Plattegrond', 1, null),
         (2, 1, 'Tekeningen', 'Gevelaanzichten', 2, null);

