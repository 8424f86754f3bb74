-- Rows for the tests of the change, status, document and barcode messages.
-- Written in UTF-8: the tests convert it to Windows-1252, the connection's
-- client encoding, before they run it.
--
-- Every value is distinctive, so that a column read in the wrong place, a
-- text folded where it should not be (or not folded where it should) or a
-- date taken from the wrong record shows in the message.

insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic, dvinfo) values
  ('Koppeling ZAAK', 'Charset', 'ISO-8859-1', null, null),
  ('Koppeling ZAAK', 'Zender_Organisatie', 'ZendOrg', null, null),
  ('Koppeling ZAAK', 'Zender_Applicatie', 'ZendApp', null, null),
  ('Koppeling ZAAK', 'Ontvanger_Organisatie', 'OntvOrg', null, null),
  ('Koppeling ZAAK', 'Ontvanger_Applicatie', 'OntvApp', null, null),
  -- the status items: S the status description (the status code in StUF-LVO
  -- mode), I the result description
  ('Koppeling Zaak', 'StatusAfgesloten', 'Afgesloten-S', null, 'Afgesloten-I'),
  ('Koppeling Zaak', 'StatusIngetrokken', 'Ingetrokken-S', null, 'Ingetrokken-I'),
  ('Koppeling Zaak', 'StatusVervallen', 'Vervallen-S', null, 'Vervallen-I'),
  ('Koppeling Zaak', 'StatusInBehandeling', 'InBehandeling-S', null, 'InBehandeling-I'),
  ('Koppeling Zaak', 'HahResultaatOmsAfgesloten', 'Hah-S', null, 'Hah-I'),
  ('Koppeling Zaak', 'InspResultaatOmsAfgesloten', 'Insp-S', null, 'Insp-I'),
  ('KoppelingDOCNAARDMS', 'Charset', 'ISO-8859-1', null, null),
  ('KoppelingDOCNAARDMS', 'Zender_Organisatie', 'DocZendOrg', null, null),
  ('KoppelingDOCNAARDMS', 'Zender_Applicatie', 'DocZendApp', null, null),
  ('KoppelingDOCNAARDMS', 'Ontvanger_Organisatie', 'DocOntvOrg', null, null),
  ('KoppelingDOCNAARDMS', 'Ontvanger_Applicatie', 'DocOntvApp', null, null),
  ('KoppelingDOCNAARDMS', 'DefaultVertrouwelijkheid', 'ZAAKVERTROUWELIJK', null, null),
  ('PXDoctype', 'BESCHIKKING', 'Beschikking & besluit', null, null);

insert into tbperceeladressen (dnkey, dvobjplaats, dvgemeenteid, dvgemeentenaam) values
  (501, 'LocPlaats', '0363', 'LocGemeente'),
  (502, 'LocPlaats', '0518', 'LocGemeente'),
  (503, 'LocPlaats', '0599', 'LocGemeente'),
  (504, 'LocPlaats', '0344', 'LocGemeente');

insert into tbaardbesluit (dvcode, dvdmsaardbesl, dvomschrijving) values
  ('VERL', 'Verleend-DMS', 'verleend'),
  ('VERG', 'Vergund-DMS', 'vergund');

insert into tbklachtafrond (dnkey, dvomsafronding) values (71, 'Klacht "gegrond" & opgelöst');

-- module 2: closed, with a decision text holding a line break, quotes,
-- markup characters and an accent
insert into tbovvergunningen (dnkey, dvvergunningsnr, dvintzaakcode, dvdmscode, dnkeyperceeladressen, ddfataledatum,
                              ddbesluitdatum, dvaardbesluit, dvcodeaardbesluit, ddingetrokken, ddblokkering) values
  (201, 'OV-0201', 'INT-OV-201', 'DMS-OV-201', 501, '2024-06-30', '2024-02-29',
   E'verleend\r\n"met" voorwaarden & <é>', 'VERL', '2024-01-10', '2024-03-01');
-- module 2: no decision text, no dates
insert into tbovvergunningen (dnkey, dvvergunningsnr, dvintzaakcode, dvdmscode, dnkeyperceeladressen, dvaardbesluit)
  values (202, 'OV-0202', null, 'DMS-OV-202', 501, '');

-- module 3: no internal code, requested on 29 February
insert into tbhandhavingen (dnkey, dvaanschrijfnr, dvdmscode, dvintzaakcode, dnkeyperceeladressen, ddverzoekdatum,
                            ddeinddatum, ddingetrokken, ddblokkering) values
  (301, 'HH-0301', 'DMS-HH-301', null, 502, '2024-02-29', '2024-03-02', '2024-01-15', '2024-02-20');

-- module 14: with its StUF-LVO application number
insert into tbomgvergunning (dnkey, dvzaakcode, dvintzaakcode, dvdmszaakcode, dvlvoaanvraagnr, dnkeyperceeladressen,
                             ddfataledatum, ddbesluitdatum, dvaardbesluit, dvcodeaardbesluit, ddingetrokken,
                             ddblokkering) values
  (1401, 'W-1401', 'INT-W-1401', 'DMS-W-1401', 'LVO-77-1401', 503, '2024-05-31', '2024-03-04', 'vergund', 'VERG',
   '2024-02-02', '2024-03-03');

-- module 4: the case of the complaint
insert into tbhorecavergunningen (dnkey, dvvergnummer, dvdmszaakcode, dvintzaakcode, dnkeyperceeladressen) values
  (441, 'C-0441', 'DMS-C-441', 'INT-C-441', 504);

-- module 7: an establishment (sub-module 1) and an environmental permit of it
-- (sub-module 2)
insert into tbmilinrichtingen (dnkey, dnkeyperceeladressen, dvinrichtingnr, dvdmscode, dvintzaakcode) values
  (711, 501, 'E-0711', 'DMS-E-711', 'INT-E-711');
insert into tbmilvergunningen (dnkey, dnkeymilinrichtingen, dvvergnummer, dvdmscode, dvintzaakcode, ddfataledatum,
                               ddbesluitdatum, dvaardbesluit, dvcodeaardbesluit) values
  (721, 711, 'MV-0721', 'DMS-MV-721', 'INT-MV-721', '2024-07-31', '2024-02-15', 'verleend', 'VERL');

-- an inspection of the module 14 case, and complaints about the module 4 case (603 without
-- its internal code)
insert into tbinspecties (dnkey, dnkeyomgvergunningen, dvdmszaakcode, dvintzaakcode, ddrappel, ddcontrole) values
  (401, 1401, 'DMS-IT-401', 'INT-IT-401', '2023-11-20', '2024-03-01'),
  (402, 1401, 'DMS-IT-402', null, null, null);
insert into tbklachten (dnkey, dnkeyhorecavergunningen, dvintzaakcode, dvdmszaakcode, ddafgerond, dddatumklacht,
                        dnkeyklachtafrond) values
  (601, 441, 'INT-KL-601', 'DMS-KL-601', '2024-03-04', '2023-03-10', 71),
  (602, 441, 'INT-KL-602', 'DMS-KL-602', null, null, null),
  (603, 441, null, 'DMS-KL-603', null, null, null);

insert into tbmedewerkers (dvcode, dvomschrijving, dvvoorletters, dvtussenvoegsel) values
  ('JJA', 'Jansen', 'J.J.', 'van'),
  ('MUL', 'Müller', 'K.', null);

-- documents: a type through the PXDoctype settings, a plain type with an
-- accent, a prefixed type without a setting
insert into tbdocumenten (dnkey, dvdmsdoctype, dvomschrijving, dvdmsvertrouwelijk) values
  (901, 'pxd-Beschikking', 'Besluit "aanbouw" é', null),
  (902, 'Notitie ë', 'Café "Ærø" `x`', 'Intern ë'),
  (903, 'PXD-Onbekend', 'Aanvraag barcode', null);

insert into tbcorrespondentie (dnkey, dnkeydocumenten, dnkeyomgvergunningen, ddbriefdatum, dvdocfilenaam,
                               dvcodeeigenaar, dvintdoccode) values
  (801, 901, 1401, '2024-02-29', 'C:\Lumo\Brieven\2024\Besluit 801.docx', 'JJA', null),
  (802, 902, 1401, '2024-03-01', 'D:Brief_ü.doc', 'MUL', 'INT-DOC-802'),
  (803, 903, 1401, null, 'barcode.doc', 'XXX', null),
  -- a correspondence row whose document row is missing
  (804, 999, 1401, null, '', 'JJA', null);
