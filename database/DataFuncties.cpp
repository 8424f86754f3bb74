/*
 * Each function takes the dataset it works on from the caller, replaces its statement and, apart
 * from the two field clean-ups, leaves it closed unless OpenQuery succeeded. Single-value readers
 * share OpenEnkeleWaarde and GeefVeld; the statements with bound text share
 * VoerUitMetTekstParameters, which turns an exception into the returned message. OpenQuery and the
 * last step of GeefDatabaseInfo run inside LeesTenzijOntbrekend, so only there is an absent table
 * or column an ordinary outcome. Rows are judged through IsLeeg, which needs no row count.
 */
#include "DataFuncties.h"

#include "Rtl.h"
#include "SqlText.h"

namespace {

// The field a single-value reader reads: the named one, or the first.
TField& GeefVeld(TClientDataSet& dataSet, std::string_view kolom) {
  return kolom.empty() ? dataSet.Fields(0) : dataSet.FieldByName(kolom);
}

// Opens the statement for a single-value reader; false when it leaves the
// default (no row, or several where exactly one is asked).
bool OpenEnkeleWaarde(TClientDataSet& dataSet, const std::string& sql, bool exactlyOne, bool& meerdere) {
  dataSet.Close();
  dataSet.SetCommandText(sql);
  dataSet.Open();
  meerdere = false;
  if (IsLeeg(dataSet)) return false;
  // The count is taken only when exactly one row is asked, and meerdere is the caller's only way
  // to tell several rows from none, as both give false.
  if (exactlyOne && dataSet.RecordCount() > 1) {
    meerdere = true;
    return false;
  }
  return true;
}

std::string VoerUitMetTekstParameters(TSQLDataSet& dataSet, const std::string& sql, int& aantal,
                                      std::initializer_list<const std::string*> waarden) {
  // Declared outside the try, so the dataset is closed after success and after a caught exception
  // alike.
  TSluitAltijd sluit(dataSet);
  try {
    TSavepoint savepoint(dataSet.Session());
    dataSet.Close();
    dataSet.SetCommandText(sql);
    std::size_t index = 0;
    // Parameters are filled by position: the first text goes to index 0, so the order of waarden
    // must be the order in the statement.
    for (const std::string* waarde : waarden) dataSet.Params()[index++].SetAsString(*waarde);
    const std::int64_t gewijzigd = dataSet.ExecSQL();
    savepoint.Gelukt();
    // Added to, not assigned, so a caller can total several statements: 2 already counted and 3
    // changed rows give 5. An exception from ExecSQL skips this line.
    aantal += static_cast<int>(gewijzigd);
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

bool OpenQuery(TClientDataSet& dataSet, const std::string& sql) {
  bool geopend = false;
  try {
    geopend = LeesTenzijOntbrekend(dataSet.Session(), [&] {
      dataSet.Close();
      dataSet.SetCommandText(sql);
      dataSet.Open();
    });
  } catch (...) {
    dataSet.Close();
    throw;
  }
  if (!geopend) dataSet.Close();
  return geopend;
}

bool IsLeeg(const TClientDataSet& dataSet) { return !dataSet.Active() || (dataSet.Bof() && dataSet.Eof()); }

std::string GeefStringUitSql(TClientDataSet& dataSet, const std::string& sql, const std::string& standaard,
                             std::string_view kolom, bool exactlyOne) {
  TSluitAltijd sluit(dataSet);
  bool meerdere = false;
  // Only GeefIntegerUitSql has a separate result for several rows; here they give the default,
  // just as no row does.
  if (!OpenEnkeleWaarde(dataSet, sql, exactlyOne, meerdere)) return standaard;
  const TField& veld = GeefVeld(dataSet, kolom);
  // The text is copied into the result before sluit closes the dataset that veld refers to.
  return veld.IsNull() ? standaard : veld.AsString();
}

int GeefIntegerUitSql(TClientDataSet& dataSet, const std::string& sql, int standaard, int meerdereWaarde,
                      std::string_view kolom, bool exactlyOne) {
  TSluitAltijd sluit(dataSet);
  bool meerdere = false;
  if (!OpenEnkeleWaarde(dataSet, sql, exactlyOne, meerdere)) return meerdere ? meerdereWaarde : standaard;
  const TField& veld = GeefVeld(dataSet, kolom);
  return veld.IsNull() ? standaard : veld.AsInteger();
}

std::string VoerSqlUitMetParameter(TSQLDataSet& dataSet, const std::string& sql, int& aantal,
                                   const std::string& waarde) {
  return VoerUitMetTekstParameters(dataSet, sql, aantal, {&waarde});
}

std::string VoerSqlUitMetParameters(TSQLDataSet& dataSet, const std::string& sql, int& aantal,
                                    const std::string& waarde1, const std::string& waarde2) {
  return VoerUitMetTekstParameters(dataSet, sql, aantal, {&waarde1, &waarde2});
}

std::string GeefDatabaseInfo(TSQLDataSet& sqlDataSet, TClientDataSet& dataSet, std::string_view kolom) {
  const std::string view = "vwadm_database_info";
  dataSet.Close();
  dataSet.SetCommandText("Select DvNaam from VWADM_VIEWS where Upper(DvNaam) = " + QuoteSqlText(UpperAscii(view)));
  dataSet.Open();
  // An unlisted view ends the search here, before any statement names the view itself.
  if (IsLeeg(dataSet)) {
    dataSet.Close();
    return {};
  }
  dataSet.Close();
  dataSet.SetCommandText("select * from " + view);
  dataSet.Open();
  bool gevonden = false;
  for (std::size_t i = 0; i < dataSet.FieldCount(); ++i) {
    // Both names are upper-cased, so the caller may write the column in any case.
    if (UpperAscii(dataSet.Fields(i).FieldName()) == UpperAscii(kolom)) gevonden = true;
  }
  dataSet.Close();
  if (!gevonden) return {};

  TSluitAltijd sluit(sqlDataSet);
  std::string waarde;
  // The value itself is read through the second dataset; when the read reports an absence, waarde
  // keeps its empty start value.
  LeesTenzijOntbrekend(sqlDataSet.Session(), [&] {
    sqlDataSet.Close();
    sqlDataSet.SetCommandText("select * from " + view);
    sqlDataSet.Open();
    waarde = sqlDataSet.FieldByName(kolom).AsString();
  });
  return waarde.empty() ? std::string() : Trim(waarde);
}

void WisLegeTekstvelden(TClientDataSet& dataSet) {
  // Outside an edit or insert the row is left alone, since Clear changes the field's value.
  if (dataSet.State() != TDataSetState::Edit && dataSet.State() != TDataSetState::Insert) return;
  for (std::size_t i = 0; i < dataSet.FieldCount(); ++i) {
    TField& veld = dataSet.Fields(i);
    if (veld.ReadOnly || veld.FieldKind() != TFieldKind::Data || veld.IsNull()) continue;
    if (veld.DataType() == TFieldType::String && IsBlankText(veld.AsString())) veld.Clear();
  }
}

void WisVerplichtVlaggen(TClientDataSet& dataSet) {
  for (std::size_t i = 0; i < dataSet.FieldCount(); ++i) dataSet.Fields(i).Required = false;
}

std::string InitialisatieSql(std::string_view sectie, std::string_view item, bool alleenLogisch) {
  std::string sql = "select * from TBINITIALISATIE where upper(DVSECTIE) = " + QuoteSqlText(UpperAscii(sectie)) +
                    "  and upper(DVITEM) = " + QuoteSqlText(UpperAscii(item));
  // Section "a" and item "b" with alleenLogisch compare DVSECTIE with A and DVITEM with B, and add
  // the D1LOGIC test as a third condition.
  if (alleenLogisch) sql += " and D1LOGIC = " + QuoteSqlText("T");
  return sql;
}
