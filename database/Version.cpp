/*
 * Reads the application database's version through a session on the caller's connection and keeps
 * both its text and the number used for comparisons.
 */
#include "Version.h"

#include "ConnectionAlgemeen.h"
#include "DataSet.h"
#include "Rtl.h"
#include "TextUtils.h"

std::int32_t TVersion::VersieNummer(std::string_view versie) {
  // "3.1.6" becomes "30106", read as 30106.
  return StrToIntDef(StringReplaceAll(versie, ".", "0"), 0);
}

void TVersion::Create(TSQLConnection& connection) {
  TDbSession session(&connection.Client(), connection.DatabaseType);
  TSQLDataSet query(session, "SqlVersie");
  query.SetCommandText("select databaseversie from VWADM_DATABASE_INFO");
  query.Open();
  Versie = Trim(query.FieldByName("databaseversie").AsString());
  Nummer = VersieNummer(Versie);
  query.Close();
}
