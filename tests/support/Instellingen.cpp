/*
 * Sets rows in the settings table of a test database. The general function finds the row, inserts
 * it when there is none and then updates one column; the other two pass their texts on to it,
 * quoted.
 */
#include "Instellingen.h"

#include "SqlText.h"

void ZetInstelling(const TTestDatabase& database, const std::string& sectie, const std::string& item,
                   const std::string& kolom, const std::string& waarde) {
  const std::string waar = "upper(dvsectie) = upper(" + QuoteSqlText(sectie) + ") and upper(dvitem) = upper(" +
                           QuoteSqlText(item) + ")";
  if (database.Sql("select 1 from tbinitialisatie where " + waar).Rows.empty()) {
    database.Sql("insert into tbinitialisatie (dvsectie, dvitem) values (" + QuoteSqlText(sectie) + ", " +
                 QuoteSqlText(item) + ")");
  }
  // The value goes into the statement as given, so it must already be an SQL literal; quoting is
  // up to the caller.
  database.Sql("update tbinitialisatie set " + kolom + " = " + waarde + " where " + waar);
}

void ZetInstellingTekst(const TTestDatabase& database, const std::string& sectie, const std::string& item,
                        const std::string& tekst) {
  ZetInstelling(database, sectie, item, "dvstring", QuoteSqlText(tekst));
}

void ZetZaakSysteemAdres(const TTestDatabase& database, const std::string& adres) {
  ZetInstellingTekst(database, "Koppeling ZAAK", "Ontvangstadres", adres);
  ZetInstellingTekst(database, "Koppeling ZAAK", "HTTPSoapAction_zakLk02", "urn:zakLk02");
}
