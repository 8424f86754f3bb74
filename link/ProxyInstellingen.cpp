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
    // A settings table that is not there has no proxy rows; a row that
    // cannot be read fails the request.
    TSluitAltijd sluit(*dataset);
    if (!OpenQuery(*dataset, sql) || IsLeeg(*dataset)) return std::nullopt;
    return TInstellingRij{dataset->FieldByName("DVSTRING").AsString(), dataset->FieldByName("D1LOGIC").AsString(),
                          dataset->FieldByName("DFNUMBER2").AsInteger(), dataset->FieldByName("DVINFO").AsString()};
  };
}
