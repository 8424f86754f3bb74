// The proxy rows of the application's settings table (section PROXYPARAMS):
// the statements that select them and the reading of their first row through
// a dataset of the data module.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TClientDataSet;

// The columns of one settings row that the proxy uses.
struct TInstellingRij {
  std::string DvString;
  std::string D1Logic;
  int DfNumber2 = 0;  // as a whole number
  std::string DvInfo;
};

// Runs a statement on the settings table and gives its first row; none when
// the statement gives no row or the table is not there. A row the database
// refuses to send raises.
using TInstellingenLezer = std::function<std::optional<TInstellingRij>(const std::string& sql)>;

inline constexpr std::string_view ProxySectie = "PROXYPARAMS";

// "select * from TBINITIALISATIE where upper(DVSECTIE) = 'PROXYPARAMS'  and
// upper(DVITEM) = '<ITEM>'", with " and D1LOGIC = 'T'" when only a switched-on
// row counts. Section and item are upper-cased and quoted.
std::string ProxyInstellingSql(std::string_view item, bool alleenAan = false);

// A reader over a client dataset: close it, set the statement, open it (a
// table that is not there counts as no row; any other error raises), take
// the first row, close it again. A null dataset never gives a row.
TInstellingenLezer DatasetInstellingenLezer(TClientDataSet* dataset);
