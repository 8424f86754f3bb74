#include "ProxyInstellingen.h"

#include "DataFuncties.h"
#include "DataSet.h"
#include "Rtl.h"
#include "SqlText.h"

std::string ProxyInstellingSql(std::string_view item, bool alleenAan) {
  return InitialisatieSql(ProxySectie, item, alleenAan);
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
