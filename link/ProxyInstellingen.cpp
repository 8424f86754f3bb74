#include "ProxyInstellingen.h"

#include "DataSet.h"
#include "Rtl.h"
#include "SqlText.h"

std::string ProxyInstellingSql(std::string_view item, bool alleenAan) {
  std::string sql = "select * from TBINITIALISATIE where upper(DVSECTIE) = " + QuoteSqlText(AnsiUpperCase(ProxySectie)) +
                    "  and upper(DVITEM) = " + QuoteSqlText(AnsiUpperCase(item));
  if (alleenAan) sql += " and D1LOGIC = " + QuoteSqlText("T");
  return sql;
}

TInstellingenLezer DatasetInstellingenLezer(TClientDataSet* dataset) {
  return [dataset](const std::string& sql) -> std::optional<TInstellingRij> {
    if (dataset == nullptr) return std::nullopt;
    std::optional<TInstellingRij> rij;
    try {
      dataset->Close();
      dataset->SetCommandText(sql);
      dataset->Open();
      if (!(dataset->Bof() && dataset->Eof())) {
        rij = TInstellingRij{dataset->FieldByName("DVSTRING").AsString(), dataset->FieldByName("D1LOGIC").AsString(),
                             dataset->FieldByName("DFNUMBER2").AsInteger(), dataset->FieldByName("DVINFO").AsString()};
      }
    } catch (...) {
      rij.reset();
    }
    try {
      dataset->Close();
    } catch (...) {
    }
    return rij;
  };
}
