/*
 * One session is shared by the command and client datasets, and it has no client until
 * InitDatamodule has connected ConLumo and attached it. From then on an opening passes
 * AlgemeenBeforeOpen and AlgemeenAfterOpen, which make up for differences between vendors, and a
 * post on the datasets wired for it is written back through BewaarWijzigingen. The data functions
 * borrow fixed scratch datasets such as QryTemp, Qry2Temp and QryInitialisatie and close them
 * after use, so a result must be copied out before the next function runs. Numbers, keys and
 * direct updates build their own statements on the same session.
 */
#include "DataModule.h"

#include <cmath>

#include "Configuratie.h"
#include "DataFuncties.h"
#include "ModulePath.h"
#include "SqlText.h"
#include "TextUtils.h"
#include "ToepOp.h"
#include "Version.h"
#include "procedures/Procedures.h"

namespace {

constexpr const char* kBron = "TFrmDataModule";

}  // namespace

// ---------------------------------------------------------------------------
// Setting values

std::string TInstelling::AlsTekst() const {
  // The value is rendered after the kind it holds; a setting with none of these four kinds gives
  // empty text.
  if (const auto* tekst = std::get_if<std::string>(&Waarde)) return *tekst;
  if (const auto* geheel = std::get_if<std::int64_t>(&Waarde)) return std::to_string(*geheel);
  if (const auto* getal = std::get_if<double>(&Waarde)) return FormatFloat(*getal);
  if (const auto* datum = std::get_if<TDateTime>(&Waarde)) return FormatTimestamp(TimestampFromDateTime(*datum));
  return {};
}

std::int64_t TInstelling::AlsGeheel() const {
  if (const auto* geheel = std::get_if<std::int64_t>(&Waarde)) return *geheel;
  // A fraction is rounded to the nearest whole number, with halves going to the even one in the
  // default rounding mode: 2.5 gives 2 and 3.5 gives 4. A date, on the next line, is cut off
  // instead, which leaves its whole days.
  if (const auto* getal = std::get_if<double>(&Waarde)) return static_cast<std::int64_t>(std::nearbyint(*getal));
  if (const auto* datum = std::get_if<TDateTime>(&Waarde)) return static_cast<std::int64_t>(datum->Value);
  // Text that is no whole number gives 0, so a caller cannot tell it from a stored 0.
  if (const auto* tekst = std::get_if<std::string>(&Waarde)) return StrToIntDef(*tekst, 0);
  return 0;
}

double TInstelling::AlsGetal() const {
  if (const auto* getal = std::get_if<double>(&Waarde)) return *getal;
  if (const auto* datum = std::get_if<TDateTime>(&Waarde)) return datum->Value;
  // Whole numbers and text take the route through AlsGeheel, so text is read by whole-number rules
  // here too.
  return static_cast<double>(AlsGeheel());
}

TDateTime TInstelling::AlsDatum() const { return TDateTime(AlsGetal()); }

// ---------------------------------------------------------------------------
// Creation and destruction

TFrmDataModule::TFrmDataModule(const TClock& clock, std::shared_ptr<const TtpvConfiguratie> configuratie)
    : log_(ProcesLog()),
      session_(nullptr, TDatabaseType::Onbekend, log_),
      CmdTemp(session_, "CmdTemp"),
      TblTbWorker(session_, "TblTbWorker"),
      TblTbTemp1(session_, "TblTbTemp1"),
      TblTbConnection(session_, "TblTbConnection"),
      TblTbSleutel(session_, "TblTbSleutel"),
      QryInitialisatie(session_, "QryInitialisatie"),
      TblProcedures(session_, "TblProcedures"),
      QryDistProcedures(session_, "QryDistProcedures"),
      QryTermijnSt(session_, "QryTermijnSt"),
      TblProcItems(session_, "TblProcItems"),
      QryTst(session_, "QryTst"),
      Qry2Temp(session_, "Qry2Temp"),
      Qrytst2(session_, "Qrytst2"),
      QryTstappen(session_, "QryTstappen"),
      TblCheckItemsBeheer(session_, "TblCheckItemsBeheer"),
      TblCheckItemsWerk(session_, "TblCheckItemsWerk"),
      QryVrijeVelden(session_, "QryVrijeVelden"),
      QryTemp(session_, "QryTemp"),
      TblTblVergunning(session_, "TblTblVergunning"),
      TblTbCorrespondentie(session_, "TblTbCorrespondentie"),
      TblTbDocumenten(session_, "TblTbDocumenten"),
      TblTbInspecties(session_, "TblTbInspecties"),
      TblVwLokaties(session_, "TblVwLokaties"),
      TblTbKlachten(session_, "TblTbKlachten"),
      clock_(&clock),
      configuratie_(std::move(configuratie)) {
  // What the form carries from its design: statements, fields and handlers.
  auto schrijfTerug = [this](TClientDataSet& dataSet) { AlgemeenAfterPost(dataSet); };
  // A post on one of these five is sent to the database at once. The handler captures this, so the
  // datasets may not outlive the data module.
  for (TClientDataSet* dataSet : {&TblTbWorker, &QryTst, &Qrytst2, &QryTstappen, &QryVrijeVelden}) {
    dataSet->AfterPost = schrijfTerug;
  }
  // Of the five, QryTst alone also writes a deletion back straight away.
  QryTst.AfterDelete = schrijfTerug;

  // The parameter nKeyProc has to be given a value before each opening. Rows come sorted on the
  // condition answer first and on the sequence number within it.
  TblProcItems.SetCommandText(
      "select * from TBPROCITEMS where DnKeyProcedures = :nKeyProc order by DVVOORWAARDEJN ASC, DNVOLGNR ASC");
  // Filtered switches the handler on; together they hide the rows whose expiry date has passed.
  TblProcItems.Filtered = true;
  TblProcItems.OnFilterRecord = [this](TClientDataSet& dataSet, bool& accept) {
    TblProcItemsFilterRecord(dataSet, accept);
  };
  TblCheckItemsBeheer.Filtered = true;
  TblCheckItemsBeheer.OnFilterRecord = [this](TClientDataSet& dataSet, bool& accept) {
    TblCheckItemsBeheerFilterRecord(dataSet, accept);
  };
  TblCheckItemsWerk.SetCommandText("select * from TbChkItWerk where dnkey = 1");

  // The step rows as the deadline handling reads them.
  constexpr TFieldType kGeheel = TFieldType::Integer;
  constexpr TFieldType kTekst = TFieldType::String;
  // Breedte is the text width and is 0 for the whole numbers and dates, which have none.
  const struct {
    const char* Naam;
    TFieldType Soort;
    int Breedte;
  } stappen[] = {
      {"DNVOLGNR", kGeheel, 0},           {"DVTERMIJNOMSCHRIJVING", kTekst, 40},
      {"DDAFGEHANDELD", TFieldType::DateTime, 0}, {"DDDEADLINE", TFieldType::DateTime, 0},
      {"DNVOORWAARDE", kGeheel, 0},       {"DVVOORWAARDEOMSCHR", kTekst, 40},
      {"DVVOORWAARDEJN", kTekst, 1},      {"DVEENHEIDJA", kTekst, 2},
      {"DVEENHEIDNEE", kTekst, 2},        {"DLDEADLINEVAST", kTekst, 1},
      {"DLTERMAANPASBAAR", kTekst, 1},    {"DLINGEBRUIK", kTekst, 1},
      {"DLDEADLAANPASBAAR", kTekst, 1},   {"DLVANAFDEADLJA", kTekst, 1},
      {"DLVANAFDEADLNEE", kTekst, 1},     {"DLCOMPRIMEREN", kTekst, 1},
      {"DVTABELNAAM", kTekst, 25},        {"DVKOLOMNAAM", kTekst, 25},
      {"DLFATAAL", kTekst, 1},            {"DVOMSCHRIJVINGVV", kTekst, 30},
      {"DLONTVANKELIJKHEID", kTekst, 1},  {"DNKEYHANDHAVINGEN", kGeheel, 0},
      {"DNKEYBOUWVERGUNNINGEN", kGeheel, 0}, {"DNKEYOVVERGUNNINGEN", kGeheel, 0},
      {"DNKEYHORECAVERGUNNINGEN", kGeheel, 0}, {"DNKEYINFOAANVRAAG", kGeheel, 0},
      {"DNKEY", kGeheel, 0},              {"DNKEYORGPROCEDURE", kGeheel, 0},
      {"DNKEYBESTEMMINGSPLANNEN", kGeheel, 0}, {"DNTERMIJNJA", kGeheel, 0},
      {"DNTERMIJNNEE", kGeheel, 0},       {"DNVOLGNRJA", kGeheel, 0},
      {"DNVOLGNRNEE", kGeheel, 0},        {"DVCODEMEDEWERKERS", kTekst, 5},
      {"DNKEYMILVERGUNNINGEN", kGeheel, 0}, {"DNKEYOMGVERGUNNINGEN", kGeheel, 0},
  };
  for (const auto& veld : stappen) QryTstappen.AddPersistentField(veld.Naam, veld.Soort, veld.Breedte);
  // Calculated fields have no column in the table. QryTermijnStCalcFields fills Volgende and
  // returns early on a dataset without that field.
  QryTstappen.AddCalculatedField("Volgende", kGeheel);
  QryTstappen.AddCalculatedField("CalcImage", kGeheel);
  // The handler is named after QryTermijnSt but is attached to QryTstappen here, so a change to it
  // affects the step rows of QryTstappen.
  QryTstappen.OnCalcFields = [this](TClientDataSet& dataSet) { QryTermijnStCalcFields(dataSet); };

  DataModuleCreate();
}

TFrmDataModule::~TFrmDataModule() { DataModuleDestroy(); }

// Puts the case context in its neutral state. With HuidigeKeyKolom empty, QryTermijnStCalcFields
// runs no lookup, so key -1 does not reach a statement.
void TFrmDataModule::DataModuleCreate() {
  // CmdTemp works on ConLumo through the data module's session.
  HuidigeZaakKey = -1;
  HuidigeKeyKolom.clear();
  DbVanaf314 = false;
  DbVanaf316 = false;
}

void TFrmDataModule::DataModuleDestroy() {
  ConLumo.Close();
  session_.Attach(nullptr, ConLumo.DatabaseType);
  // This runs from the destructor, where an escaping exception would end the whole program.
  try {
    SchrijfLog(log_, 1, "Destroy datamodule");
  } catch (const std::exception&) {
    // A log file that cannot be written must not stop the release.
  }
}

// Until this is called both flags are false, as DataModuleCreate left them, and the module behaves
// as for an older database.
void TFrmDataModule::ZetDatabaseVersie(const TVersion& versie) {
  DbVanaf314 = versie.IsMinimaal("3.1.4");
  DbVanaf316 = versie.IsMinimaal("3.1.6");
}

void TFrmDataModule::SetLog(TLogSink log) {
  log_ = std::move(log);
  // The session holds a sink of its own, so both are replaced together. It is given log_ because
  // the parameter has been moved from by now.
  session_.SetLog(log_);
}

// MaakProviders walks this list, so a client dataset added to the class but not here would open
// without the vendor handlers. CmdTemp is the one dataset left out.
std::vector<TClientDataSet*> TFrmDataModule::ClientDataSets() {
  return {&TblTbWorker,     &TblTbTemp1,          &TblTbConnection,   &TblTbSleutel,       &QryInitialisatie,
          &TblProcedures,   &QryDistProcedures,   &QryTermijnSt,      &TblProcItems,       &QryTst,
          &Qry2Temp,        &Qrytst2,             &QryTstappen,       &TblCheckItemsBeheer, &TblCheckItemsWerk,
          &QryVrijeVelden,  &QryTemp,             &TblTblVergunning,  &TblTbCorrespondentie, &TblTbDocumenten,
          &TblTbInspecties, &TblVwLokaties,       &TblTbKlachten};
}

// May be called again for a new attempt: the handlers are set once per dataset, and the session
// lets go of the old client before MaakConnectie replaces it. After a failure the session stays
// without a client.
bool TFrmDataModule::InitDatamodule(const TWebService& webService) {
  MaakProviders();
  if (log_) {
    log_(1, kBron, "init datamodule");
    log_(3, kBron, webService.Database);
  }
  // The datasets never keep a client that a new attempt replaces.
  session_.Attach(nullptr, TDatabaseType::Onbekend);
  const bool open = MaakConnectie(ConLumo, webService, OdbcDrivers, log_);
  // ConLumo owns the client and the session only borrows it. Every later reopening of ConLumo
  // therefore needs a new Attach.
  if (open) session_.Attach(&ConLumo.Client(), ConLumo.DatabaseType);
  return open;
}

void TFrmDataModule::MaakProviders() {
  for (TClientDataSet* dataSet : ClientDataSets()) MaakProvider(*dataSet);
}

// The dataset layer sends a client dataset's statement to the connection
// itself; what remains of a provider is the set-up of the open handlers.
// After opening, the rows of the client dataset are those the SQL dataset of
// the original delivered, so its after-open handler applies to them.
void TFrmDataModule::MaakProvider(TClientDataSet& dataSet) {
  // The dataset's name is the key, so names must be unique: a second dataset with the same name
  // would get no handlers.
  for (const std::string& naam : providers_) {
    if (naam == dataSet.Name()) return;
  }
  providers_.push_back(dataSet.Name());
  dataSet.BeforeOpen = [this](TClientDataSet& d) { AlgemeenBeforeOpen(d); };
  dataSet.AfterOpen = [this](TClientDataSet& d) { AlgemeenAfterOpen(d); };
}

// ---------------------------------------------------------------------------
// Handlers

void TFrmDataModule::AlgemeenBeforeOpen(TClientDataSet& dataSet) {
  // Runs at each opening, because the statement may have been replaced since the last one.
  if (IsPostgreSQL(DatabaseType())) TabelnaamKleineLetters(dataSet);
}

void TFrmDataModule::AlgemeenAfterOpen(TClientDataSet& dataSet) {
  // On Oracle the required flags are cleared after each opening; for the other vendors they stay
  // as the opening set them.
  if (IsOracle(DatabaseType())) WisVerplichtVlaggen(dataSet);
}

// The handler has no way to return the outcome. Code that must know whether the write-back
// succeeded calls BewaarWijzigingen itself.
void TFrmDataModule::AlgemeenAfterPost(TClientDataSet& dataSet) { BewaarWijzigingen(dataSet); }

bool TFrmDataModule::BewaarWijzigingen(TClientDataSet& dataSet) { return ApplyAndReport(dataSet, log_); }

void TFrmDataModule::TabelnaamKleineLetters(TClientDataSet& dataSet) {
  if (dataSet.CommandText().empty()) return;
  // The parameters keep the values they were given for this opening.
  const TParams waarden = dataSet.Params();
  // The leading :: selects the free function that rewrites text; without it the name would mean
  // this method. The values were copied beforehand, as a new statement can bring a new parameter
  // list.
  dataSet.SetCommandText(::TabelnaamKleineLetters(dataSet.CommandText()));
  for (std::size_t i = 0; i < dataSet.Params().Count(); ++i) {
    TParam& param = dataSet.Params()[i];
    // Matching goes by name, not by position. A parameter that had no value stays unassigned
    // rather than becoming NULL.
    const TParam* oud = waarden.FindParam(param.Name());
    if (oud != nullptr && oud->Assigned()) param.SetValue(oud->Value());
  }
}

bool TFrmDataModule::FilterOpVervaldatum(TClientDataSet& dataSet) {
  const TDateTime vervaldatum = dataSet.FieldByName("DDVERVALDATUM").AsDateTime();
  // A date value of 0 means no expiry. The expiry day itself still counts: with today 10 March, a
  // row of 10 March stays and one of 9 March drops out.
  return vervaldatum.Value == 0 || !(vervaldatum < clock_->Today());
}

void TFrmDataModule::TblProcItemsFilterRecord(TClientDataSet& dataSet, bool& accept) {
  accept = FilterOpVervaldatum(dataSet);
}

void TFrmDataModule::TblCheckItemsBeheerFilterRecord(TClientDataSet& dataSet, bool& accept) {
  accept = FilterOpVervaldatum(dataSet);
}

void TFrmDataModule::QryTermijnStCalcFields(TClientDataSet& dataSet) {
  TField* volgende = dataSet.FindField("Volgende");
  if (volgende == nullptr) return;
  // Works out the step that follows the current one. When the step depends on an earlier one, that
  // step's answer is looked up for the current case, and VolgendeUitAntwoord decides from both.
  const TStap stap = LeesStap(dataSet);
  std::optional<std::string> antwoord;
  if (stap.Voorwaarde && !HuidigeKeyKolom.empty()) {
    std::string sql = "select DVVOORWAARDEJN from TbTermijnBewStappen where " + HuidigeKeyKolom + " = " +
                      std::to_string(HuidigeZaakKey);
    // With key column DNKEYMILVERGUNNINGEN, case 42, procedure 7 and condition 3 the statement
    // asks for DNKEYMILVERGUNNINGEN = 42 and DNKEYORGPROCEDURE = 7 and DVVOORWAARDEJN <> 'N' and
    // DNVOLGNR = 3. The comparison with 'N' also drops rows where the answer is NULL.
    if (stap.Procedure) sql += " and DNKEYORGPROCEDURE = " + std::to_string(*stap.Procedure);
    sql += " and DVVOORWAARDEJN <> 'N' and DNVOLGNR = " + std::to_string(*stap.Voorwaarde);
    // Qry2Temp is reused for every calculated row, so no other code may keep it open while step
    // rows are being read.
    Qry2Temp.Close();
    Qry2Temp.SetCommandText(sql);
    Qry2Temp.Open();
    TSluitAltijd sluit(Qry2Temp);
    // Without a row, or with NULL, antwoord stays unset, which is different from an empty answer.
    if (!IsLeeg(Qry2Temp) && !Qry2Temp.Fields(0).IsNull()) antwoord = Qry2Temp.Fields(0).AsString();
  }
  volgende->SetAsInteger(VolgendeUitAntwoord(stap, antwoord));
}

// ---------------------------------------------------------------------------
// Data functions

TInstelling TFrmDataModule::LeesInitialisatie(const std::string& sectie, const std::string& item,
                                              std::string_view soort, bool alleenLogisch) {
  // The kind code picks both the column read and the type held in the result. Callers convert
  // afterwards with AlsTekst, AlsGeheel, AlsGetal or AlsDatum.
  QryInitialisatie.Close();
  QryInitialisatie.SetCommandText(InitialisatieSql(sectie, item, alleenLogisch));
  QryInitialisatie.Open();
  TSluitAltijd sluit(QryInitialisatie);

  // Without a row each kind has its own default, so a caller cannot tell a missing setting from
  // one that holds that default.
  const bool rij = !IsLeeg(QryInitialisatie);
  auto veld = [&](const char* naam) -> const TField& { return QryInitialisatie.FieldByName(naam); };
  const std::string type = UpperAscii(soort);
  TInstelling waarde;
  if (type == "S") {
    waarde.Waarde = rij ? veld("DVSTRING").AsString() : std::string();
  } else if (type == "L") {
    waarde.Waarde = rij ? veld("D1LOGIC").AsString() : std::string();
  } else if (type == "N1") {
    waarde.Waarde = rij ? veld("DFNUMBER1").AsLargeInt() : std::int64_t{0};
  } else if (type == "N2") {
    // The default is a tiny number above zero, not 0 itself. AlsGeheel rounds it to 0, which
    // NieuwInrichtingNummer relies on to recognise a missing width.
    waarde.Waarde = rij ? veld("DFNUMBER2").AsFloat() : 1.5E-45;
  } else if (type == "D") {
    waarde.Waarde = rij ? veld("DDDATUM").AsDateTime() : EncodeDate(1900, 1, 1);
  } else if (type == "I") {
    waarde.Waarde = rij ? veld("DVINFO").AsString() : std::string();
  }
  // An unknown kind code matches no branch and returns the setting as it was constructed.
  return waarde;
}

std::string TFrmDataModule::GeefCharset(const std::string& sectie) {
  // A blank around the name would be written into the XML declaration and
  // the header, naming no encoding.
  const std::string charset = Trim(LeesInitialisatie(sectie, "Charset", "S").AlsTekst());
  // A missing setting and a blank one both end up here as empty text.
  return charset.empty() ? "ISO-8859-1" : charset;
}

// A configuration handed to the constructor goes before the global one. The shared pointer keeps
// the snapshot alive until the folder name has been built.
std::string TFrmDataModule::GeefMapSaveBericht() const {
  const std::shared_ptr<const TtpvConfiguratie> configuratie =
      configuratie_ != nullptr ? configuratie_ : Configuratie().Snapshot();
  if (configuratie == nullptr) return {};
  // A folder that does not exist is named all the same: a message saved
  // there fails, and that failure is logged with the folder's name.
  return FolderWithOneSlash(TrimRightBlanks(configuratie->MapSaveBericht));
}

int TFrmDataModule::LeesSleutel(const std::string& tabel, const std::string& sql, std::string_view kolom) {
  // The key the database gave this data module's own insert, never that of
  // a row another request inserted in the meantime.
  if (const std::optional<int> eigen = session_.LastInsertKey(tabel)) return *eigen;
  // Reached only when the session knows no insert of its own into this table; the key then comes
  // from the caller's statement, whose column alias must equal kolom.
  TblTbSleutel.Close();
  TblTbSleutel.SetCommandText(sql);
  TblTbSleutel.Open();
  TSluitAltijd sluit(TblTbSleutel);
  return TblTbSleutel.FieldByName(kolom).AsInteger();
}

int TFrmDataModule::GeefMaxKey(const std::string& tabel) {
  // Differs from GeefSleutel in the alias alone; both give the session's own last key first.
  return LeesSleutel(tabel, "select Max(DnKey) as MaxKey from " + tabel, "MaxKey");
}

int TFrmDataModule::GeefSleutel(const std::string& tabel) {
  return LeesSleutel(tabel, "select max(DnKey) Sleutel from " + tabel, "Sleutel");
}

// Chooses a number in two steps: the highest stored number with this prefix gives a starting
// point, then candidates are tried upwards until one is free. The caller must insert the result
// within the same transaction, as the lock ends with it.
std::string TFrmDataModule::NieuwNummer(const std::string& prefix, int width, const std::string& tabel,
                                        const std::string& kolom) {
  // Inside a notification's transaction the number is chosen and inserted
  // under a lock per table and column that holds to its end, so that no two
  // requests (or processes) store the same number.
  session_.VergrendelTotEindeTransactie("nummer:" + LowerAscii(tabel) + "." + LowerAscii(kolom));
  std::int64_t n = 1;
  // The range takes in texts that begin with the prefix and leaves out the bare prefix itself. If
  // nothing is found, counting starts at 1.
  if (OpenQuery(QryTemp, "select max(" + kolom + ") as Dvnummer from " + tabel + " where " + kolom + " > " +
                             QuoteSqlText(prefix) + " and " + kolom + " <= " + QuoteSqlText(prefix + "zzzzz"))) {
    if (!IsLeeg(QryTemp)) {
      const TField& nummer = QryTemp.FieldByName("Dvnummer");
      if (!nummer.IsNull()) {
        const std::string tekst = nummer.AsString();
        // Takes width characters after the prefix: "2024E0017" with prefix "2024E" and width 4
        // gives "0017", so n becomes 18. The tests keep a negative width from turning into a huge
        // length and substr from starting past the end.
        const std::string volgnummer =
            width > 0 && tekst.size() > prefix.size() ? tekst.substr(prefix.size(), static_cast<std::size_t>(width))
                                                      : std::string();
        // A part that is no number counts as 0, so the search starts again at 1 and relies on the
        // loop below.
        n = StrToIntDef(volgnummer, 0) + 1;
      }
    }
  }
  QryTemp.Close();

  // The maximum is taken in text order, where "2024E9999" comes after "2024E10000". The start is
  // then 10000 although that number exists, and the count moves it on to 10001.
  for (;; ++n) {
    const std::string kandidaat = prefix + PadZeros(std::to_string(n), width);
    QryTemp.Close();
    QryTemp.SetCommandText("select count(" + kolom + ") as Aantal from " + tabel + " where " + kolom + " = " +
                           QuoteSqlText(kandidaat));
    QryTemp.Open();
    if (QryTemp.FieldByName("Aantal").AsInteger() == 0) return kandidaat;
  }
}

std::string TFrmDataModule::NieuwInrichtingNummer() {
  const std::string sectie = "NieuweVergunningen";
  const std::string item = "Milieu-inrichtingen";
  // One setting supplies both parts: its text is the prefix and its second number the width of the
  // sequence part.
  std::string prefix = LeesInitialisatie(sectie, item, "S").AlsTekst();
  int width = 4;
  if (!prefix.empty()) {
    // A missing or zero width gives 4 digits. A stored 5 gives five.
    width = static_cast<int>(LeesInitialisatie(sectie, item, "N2").AlsGeheel());
    if (width == 0) width = 4;
  } else {
    // Without a configured prefix the year is used, so in 2024 the prefix is "2024E" and the
    // sequence starts afresh each year.
    prefix = FormatDateTime("yyyy", clock_->Now()) + "E";
  }
  while (width + static_cast<int>(prefix.size()) > TToepOp::MaxNummerLengte) --width;
  // By now the width has been reduced until prefix and digits fit in MaxNummerLengte together; a
  // long prefix thus costs digits and is itself never shortened.
  return NieuwNummer(prefix, width, "TBMILINRICHTINGEN", "DVINRICHTINGNR");
}

bool TFrmDataModule::RecordBestaat(const std::string& sql) {
  // A table or column that does not exist counts as no record, since OpenQuery then gives false
  // and IsLeeg is not asked. Other errors pass to the caller.
  const bool bestaat = OpenQuery(QryTemp, sql) && !IsLeeg(QryTemp);
  QryTemp.Close();
  return bestaat;
}

// False means either that no row changed or that the statement failed; only fout tells them apart.
// It is cleared first, so an earlier message cannot be taken for a new one.
bool TFrmDataModule::VoerSqlUit(const std::string& sql, std::string* fout) {
  if (fout != nullptr) fout->clear();
  try {
    // Stands inside the try, so on an exception the savepoint is released without Gelukt before
    // the message is stored.
    TSavepoint savepoint(session_);
    CmdTemp.SetCommandText(sql);
    const bool gewijzigd = CmdTemp.ExecSQL() > 0;
    savepoint.Gelukt();
    return gewijzigd;
  } catch (const std::exception& e) {
    if (fout != nullptr) *fout = e.what();
    return false;
  }
}

void TFrmDataModule::VerversEnZoek(TClientDataSet& dataSet, double key) {
  if (!dataSet.Active()) return;
  // Key 0 means the current row. Its key has to be read before the dataset is closed, because
  // reopening loses the position.
  if (key == 0) key = dataSet.FieldByName("DNKEY").AsFloat();
  // A table that is gone leaves the dataset closed; any other failure of the
  // read passes.
  LeesTenzijOntbrekend(session_, [&] {
    dataSet.Close();
    dataSet.Open();
    // A row that has disappeared in the meantime puts the dataset on its first row. A negative key
    // skips the search and leaves the position the opening gave.
    if (key > 0 && !dataSet.Locate("DnKey", TDbValue::FromFloat(key))) dataSet.First();
  });
}

bool TFrmDataModule::BewaarOpSleutel(const std::string& dataSetNaam, const std::string& tabel, std::int64_t sleutel,
                                     const std::vector<std::pair<std::string, TDbValue>>& waarden, std::string* fout) {
  // This text stands for the case without an exception, where the update ran but matched no row; a
  // database error replaces it.
  std::string reden = "Record not found or changed by another user";
  // A failed write is reported, not raised: inside a transaction it must not
  // abort the rest.
  TSavepoint savepoint(session_);
  try {
    TDbConnection& connection = session_.Connection();
    // Columns name1 = "x" and name2 = NULL with key 7 give "set name1 = marker 1, name2 = null
    // where DNKEY = marker 2", with "x" and 7 as values. At least one column is needed, or the set
    // list stays empty.
    std::string sql = "update " + tabel + " set ";
    std::vector<TDbValue> values;
    bool eerste = true;
    for (const auto& [kolom, waarde] : waarden) {
      if (!eerste) sql += ", ";
      eerste = false;
      // NULL is written into the statement and takes no marker, so the marker numbers keep in step
      // with values.
      if (waarde.Null) {
        sql += kolom + " = null";
      } else {
        values.push_back(waarde);
        // The value is added first, so the size of the list is its marker number, counted from 1.
        sql += kolom + " = " + connection.ParameterMarker(values.size());
      }
    }
    // The key goes in last, because its marker follows those of the set list.
    values.push_back(TDbValue::FromInteger(sleutel));
    sql += " where DNKEY = " + connection.ParameterMarker(values.size());
    if (connection.Run(sql, values).RowsAffected > 0) {
      savepoint.Gelukt();
      return true;
    }
  } catch (const EDatabaseError& e) {
    // Reported below, as a failed write-back is.
    reden = e.what();
  }
  // Both kinds of failure arrive here with the savepoint not marked as succeeded. Exceptions other
  // than EDatabaseError do not: they pass to the caller.
  SchrijfLog(log_, 1, MisluktRegel(dataSetNaam, {reden}));
  if (fout != nullptr) *fout = reden;
  return false;
}

bool TFrmDataModule::DatabaseVersieMinimaal(std::string_view versie) {
  // Reads the version from the database at every call, unlike the flags of ZetDatabaseVersie, and
  // uses CmdTemp and TblTbTemp1 for it, so neither may be in use. Both versions are compared as
  // numbers, not as text.
  return TVersion::VersieNummer(GeefDatabaseInfo(CmdTemp, TblTbTemp1, "DATABASEVERSIE")) >=
         TVersion::VersieNummer(versie);
}
