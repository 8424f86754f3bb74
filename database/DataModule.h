// The data module: one per worker and so per request. It owns the database
// connection ConLumo, the SQL dataset CmdTemp for statements and the client
// datasets through which every other part reads and writes rows, and offers
// the data functions that use its own datasets (settings lookup, key
// read-back, numbering, exists test, statements, the version test).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ConnectionAlgemeen.h"
#include "DataSet.h"
#include "DateTime.h"

struct TWebService;
class TtpvConfiguratie;
class TVersion;

// A value of the settings table, by the type letter of the lookup: a text
// (S, L, I), a whole number (N1), a floating-point number (N2) or a date (D);
// unassigned for any other type letter.
struct TInstelling {
  std::variant<std::monostate, std::string, std::int64_t, double, TDateTime> Waarde;

  bool Toegekend() const { return !std::holds_alternative<std::monostate>(Waarde); }
  // A text as it is, a whole number in decimal, a floating-point number in its
  // shortest form, a date as "yyyy-mm-dd hh:nn:ss.zzz"; unassigned gives "".
  std::string AlsTekst() const;
  // A floating-point number rounded to the nearest whole number (half to
  // even); a date its day count; a text read as a whole number (0 when it is
  // none); unassigned 0.
  std::int64_t AlsGeheel() const;
  double AlsGetal() const;
  TDateTime AlsDatum() const;
};

class TFrmDataModule {
 public:
  // clock: the request's clock (the year of a new establishment number, today
  // for the expiry filters). configuratie: the configuration snapshot the
  // request started with; none means the snapshot in force.
  explicit TFrmDataModule(const TClock& clock = SystemClock(),
                          std::shared_ptr<const TtpvConfiguratie> configuratie = nullptr);
  // Closes the connection and logs "Destroy datamodule".
  ~TFrmDataModule();
  TFrmDataModule(const TFrmDataModule&) = delete;
  TFrmDataModule& operator=(const TFrmDataModule&) = delete;

 private:
  // Declared before the datasets, which refer to it.
  TLogSink log_;
  TDbSession session_;

 public:
  // Components, in declaration order.
  TSQLConnection ConLumo;
  TSQLDataSet CmdTemp;
  TClientDataSet TblTbWorker;
  TClientDataSet TblTbTemp1;
  TClientDataSet TblTbConnection;
  TClientDataSet TblTbSleutel;
  TClientDataSet QryInitialisatie;
  TClientDataSet TblProcedures;
  TClientDataSet QryDistProcedures;
  TClientDataSet QryTermijnSt;
  TClientDataSet TblProcItems;
  TClientDataSet QryTst;
  TClientDataSet Qry2Temp;
  TClientDataSet Qrytst2;
  TClientDataSet QryTstappen;
  TClientDataSet TblCheckItemsBeheer;
  TClientDataSet TblCheckItemsWerk;
  TClientDataSet QryVrijeVelden;
  TClientDataSet QryTemp;
  TClientDataSet TblTblVergunning;
  TClientDataSet TblTbCorrespondentie;
  TClientDataSet TblTbDocumenten;
  TClientDataSet TblTbInspecties;
  TClientDataSet TblVwLokaties;
  TClientDataSet TblTbKlachten;

  // Key of the case whose deadline steps are handled; -1 for none.
  std::int32_t HuidigeZaakKey = -1;
  // That case's key column in the step table (the current module's, from
  // the request's module map); empty for none.
  std::string HuidigeKeyKolom;
  // The database version is at least 3.1.4 / 3.1.6 (set by the input check).
  bool DbVanaf314 = false;
  bool DbVanaf316 = false;
  // Sets both flags from the request's database version.
  void ZetDatabaseVersie(const TVersion& versie);
  // The ODBC driver names of the Oracle and SQL Server types (host settings).
  TOdbcDriverNames OdbcDrivers;

  // Where this data module's log lines go; the process log unless set.
  void SetLog(TLogSink log);
  const TLogSink& LogSink() const { return log_; }
  // The type of this data module's own connection.
  TDatabaseType DatabaseType() const { return ConLumo.DatabaseType; }
  TDbSession& Session() { return session_; }
  const TClock& Clock() const { return *clock_; }

  // Sets up the providers, then connects to the web service's database,
  // always with a new connection. True when the connection is open.
  bool InitDatamodule(const TWebService& webService);
  // Gives every client dataset its provider, once: its statement goes to the
  // connection, and the open handlers of this data module are installed.
  void MaakProviders();
  void MaakProvider(TClientDataSet& dataSet);
  // The names of the providers made so far.
  const std::vector<std::string>& Providers() const { return providers_; }

  // Handlers.
  void AlgemeenBeforeOpen(TClientDataSet& dataSet);
  void AlgemeenAfterOpen(TClientDataSet& dataSet);
  void AlgemeenAfterPost(TClientDataSet& dataSet);
  // Writes the dataset's pending changes; a failure is logged at level 1
  // ("Update van dataset 'X' mislukt! (N fouten)") and not raised.
  bool BewaarWijzigingen(TClientDataSet& dataSet);
  void TabelnaamKleineLetters(TClientDataSet& dataSet);
  void TblProcItemsFilterRecord(TClientDataSet& dataSet, bool& accept);
  void TblCheckItemsBeheerFilterRecord(TClientDataSet& dataSet, bool& accept);
  // The calculated field Volgende of a step row: the successor that the
  // answer of its condition step (of the same procedure, looked up through
  // Qry2Temp) selects. An error of the lookup passes to the caller.
  void QryTermijnStCalcFields(TClientDataSet& dataSet);

  // The settings lookup in TBINITIALISATIE by section and item (compared
  // upper-cased) as type S, L, N1, N2, D or I (any case). Without a row: "",
  // "", 0, 1.5E-45, 1900-01-01, "". An error passes to the caller.
  TInstelling LeesInitialisatie(const std::string& sectie, const std::string& item, std::string_view soort,
                                bool alleenLogisch = false);
  // The section's "Charset" without surrounding blanks; "ISO-8859-1" when
  // empty.
  std::string GeefCharset(const std::string& sectie);
  // The folder for saved messages (configured MapSaveBericht, without
  // trailing blanks, ending in one "/"); empty when it is not configured. A
  // configured folder that does not exist is given as well, so that a message
  // saved there is logged as not saved, naming it.
  std::string GeefMapSaveBericht() const;
  // The key of the row this data module last inserted into the table (0 when
  // that insert failed); when it inserted nothing there, the table's largest
  // key (0 for an empty table). An error passes to the caller.
  int GeefMaxKey(const std::string& tabel);
  int GeefSleutel(const std::string& tabel);
  // The next free number prefix + counter (zero-padded to width) in a text
  // column.
  std::string NieuwNummer(const std::string& prefix, int width, const std::string& tabel, const std::string& kolom);
  // The number of a new establishment, from the settings "NieuweVergunningen"
  // / "Milieu-inrichtingen" (prefix and width).
  std::string NieuwInrichtingNummer();
  // The statement returns a row; false also when a table or column of it is
  // not there. Every other error passes to the caller.
  bool RecordBestaat(const std::string& sql);
  // The statement changed a row; false when it changed none or failed. fout,
  // when given, receives the database's text of a failure (empty otherwise).
  bool VoerSqlUit(const std::string& sql, std::string* fout = nullptr);
  // Writes the given columns of the table's row whose DNKEY is the key, at
  // once, every value bound. A failed write, also one that finds no row, is
  // logged at level 1 as a failed write-back of the dataset named
  // ("Update van dataset 'X' mislukt! (1 fouten): " and the database's text)
  // and not raised; fout, when given, receives that text.
  bool BewaarOpSleutel(const std::string& dataSetNaam, const std::string& tabel, std::int64_t sleutel,
                       const std::vector<std::pair<std::string, TDbValue>>& waarden, std::string* fout = nullptr);
  // Reopens the dataset and returns to the row with that DnKey (0: the
  // current row's), else to the first row. A table that is not there leaves
  // it closed; every other error passes to the caller.
  void VerversEnZoek(TClientDataSet& dataSet, double key);
  // The version in VWADM_DATABASE_INFO is at least the given one; false when
  // it is missing. An error of the view list passes to the caller.
  bool DatabaseVersieMinimaal(std::string_view versie);

  // The client datasets in declaration order.
  std::vector<TClientDataSet*> ClientDataSets();

 private:
  void DataModuleCreate();
  void DataModuleDestroy();
  int LeesSleutel(const std::string& tabel, const std::string& sql, std::string_view kolom);
  bool FilterOpVervaldatum(TClientDataSet& dataSet);

  const TClock* clock_;
  std::shared_ptr<const TtpvConfiguratie> configuratie_;
  std::vector<std::string> providers_;
};
