// The data functions that work on a dataset handed to them: open a query,
// test it for rows, read one value, run a statement with bound text
// parameters, read the database information, and the two field clean-ups.
//
// Which failures each one swallows and which it lets pass is part of its
// contract: callers rely on it.
#pragma once

#include <string>
#include <string_view>

#include "DataSet.h"

// Closes a dataset when the scope is left, also by an exception.
class TSluitAltijd {
 public:
  explicit TSluitAltijd(TClientDataSet& dataSet) : dataSet_(dataSet) {}
  ~TSluitAltijd() { dataSet_.Close(); }
  TSluitAltijd(const TSluitAltijd&) = delete;
  TSluitAltijd& operator=(const TSluitAltijd&) = delete;

 private:
  TClientDataSet& dataSet_;
};

// The statement of the settings lookup: the rows of TBINITIALISATIE whose
// section and item equal the given ones upper-cased (two blanks before
// "and", as the lookup has always been written); with logicOnly only rows
// whose D1LOGIC is "T". Section and item are quoted.
std::string InitialisatieSql(std::string_view sectie, std::string_view item, bool alleenLogisch = false);

// Closes the dataset, sets the statement and opens it. A table, view or
// column that the database lacks gives false and leaves the dataset closed;
// nothing is logged. Every other error passes to the caller (the dataset
// closed): a read the database refuses is no absence.
bool OpenQuery(TClientDataSet& dataSet, const std::string& sql);

// The dataset holds no row: it is at its beginning and at its end at once. A
// closed dataset counts as empty.
bool IsLeeg(const TClientDataSet& dataSet);

// One value of a statement's first row: the named column, or the first one
// when the name is empty. The default when there is no row or the value is
// NULL; with exactlyOne and more than one row, the default (text) or
// several (whole number). An error of the statement passes to the caller; the
// dataset is closed afterwards in every case.
std::string GeefStringUitSql(TClientDataSet& dataSet, const std::string& sql, const std::string& standaard,
                             std::string_view kolom = {}, bool exactlyOne = false);
int GeefIntegerUitSql(TClientDataSet& dataSet, const std::string& sql, int standaard, int meerdere,
                      std::string_view kolom = {}, bool exactlyOne = false);

// Runs a statement with one (two) parameters bound as text, by position, and
// adds the number of rows it changed to aantal. The result is empty on
// success, else the database's message (aantal then unchanged). The dataset
// is closed afterwards in every case.
std::string VoerSqlUitMetParameter(TSQLDataSet& dataSet, const std::string& sql, int& aantal,
                                   const std::string& waarde);
std::string VoerSqlUitMetParameters(TSQLDataSet& dataSet, const std::string& sql, int& aantal,
                                    const std::string& waarde1, const std::string& waarde2);

// One column of VWADM_DATABASE_INFO as trimmed text; empty when the view is
// not listed in VWADM_VIEWS, lacks the column, or is not there. Every other
// error passes to the caller.
std::string GeefDatabaseInfo(TSQLDataSet& sqlDataSet, TClientDataSet& dataSet, std::string_view kolom);

// In a row being edited or inserted: every text field that is not read-only,
// not calculated and not NULL, and holds only blanks and control characters,
// becomes NULL.
void WisLegeTekstvelden(TClientDataSet& dataSet);

// No field of the dataset counts as required any more.
void WisVerplichtVlaggen(TClientDataSet& dataSet);
