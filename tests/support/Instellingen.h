// Test support: the settings rows (TBINITIALISATIE) of a test database, and
// the case system's address among them.
#pragma once

#include <string>

#include "TestDatabase.h"

// Sets a column of the setting of the section and item to an SQL literal
// ('text', 12, null). The row is found as the system looks it up, without
// regard to case; it is made, with the section and item as written, when
// there is none.
void ZetInstelling(const TTestDatabase& database, const std::string& sectie, const std::string& item,
                   const std::string& kolom, const std::string& waarde);
// The text of a setting (DVSTRING), quoted.
void ZetInstellingTekst(const TTestDatabase& database, const std::string& sectie, const std::string& item,
                        const std::string& tekst);

// Where the messages of a case go: the address of the case system
// ("Koppeling ZAAK" Ontvangstadres) with the SOAP action "urn:zakLk02".
void ZetZaakSysteemAdres(const TTestDatabase& database, const std::string& adres);
