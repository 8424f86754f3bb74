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
