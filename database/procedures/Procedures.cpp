/*
 * Attaches the procedures that belong to a case's kind to that case, and keeps the steps and
 * deadlines of the case in the database. VoegProceduresToe selects the procedures and, for each
 * one, finds the procedure it must follow, copies its template steps and checklist items, links
 * the two step chains, marks the steps in use and recalculates deadlines and the fatal date. The
 * steps are held in pad_, with their last written state at the same positions in opgeslagen_;
 * SchrijfStap compares the two and writes the differences. Initialiseer must come first, and
 * FKeyKolom must hold the case key column before steps are loaded. The first refused write is kept
 * in FDatabaseFout, and VoegProceduresToe stops when it sees one.
 */
#include "procedures/Procedures.h"

#include <algorithm>
#include <map>

#include "DataFuncties.h"
#include "DataModule.h"
#include "DbTypes.h"
#include "SqlText.h"
#include "ToepOp.h"
#include "Version.h"

namespace {

constexpr const char* kBron = "TObjProcedures";
constexpr const char* kStappenTabel = "TbTermijnBewStappen";

// A column that the query lacks and a null value both give no value, so callers can tell them from
// a stored 0.
std::optional<std::int64_t> OptGeheel(const TField* veld) {
  if (veld == nullptr || veld->IsNull()) return std::nullopt;
  return veld->AsLargeInt();
}

std::optional<std::string> OptTekst(const TField* veld) {
  if (veld == nullptr || veld->IsNull()) return std::nullopt;
  return veld->AsString();
}

// These three take a null pointer, as FindField gives for a missing column, and return an empty
// text, 0 or a zero date.
std::string Tekst(const TField* veld) { return veld == nullptr ? std::string() : veld->AsString(); }
double Getal(const TField* veld) { return veld == nullptr ? 0 : veld->AsFloat(); }
TDateTime Datum(const TField* veld) { return veld == nullptr ? TDateTime() : veld->AsDateTime(); }

// No value becomes a null of the integer type, not 0, so a missing link stays missing in the
// database.
TDbValue AlsWaarde(const std::optional<std::int64_t>& getal) {
  return getal ? TDbValue::FromInteger(*getal) : TDbValue::MakeNull(TFieldType::Integer);
}
TDbValue AlsWaarde(const std::optional<std::string>& tekst) {
  return tekst ? TDbValue::FromString(*tekst) : TDbValue::MakeNull();
}
// For columns whose TStap field is a plain string: LeesStap reads a missing column as empty text,
// and empty text goes back as null.
TDbValue AlsTekstOfNull(const std::string& tekst) {
  return tekst.empty() ? TDbValue::MakeNull() : TDbValue::FromString(tekst);
}
// A date with value 0 stands for "no date" in this code and is stored as null.
TDbValue AlsDatum(TDateTime datum) {
  return datum.Value == 0 ? TDbValue::MakeNull(TFieldType::DateTime) : TDbValue::FromDateTime(datum);
}

// A template item of TBPROCITEMS as the copy reads it.
struct TSjabloon {
  // 0 marks an item that is not copied as a step; as the first row it only supplies the values for
  // the link with the previous procedure.
  std::int64_t Volgnr = 0;
  // No value when the column is null, which the start rule treats the same as "N" or an empty
  // text.
  std::optional<std::string> VoorwaardeJN;
  std::map<std::string, TDbValue> Kolommen;  // by upper-case column name

  // An unknown column gives a shared default value. It is static so that the returned reference
  // stays valid after the call.
  const TDbValue& Waarde(const std::string& kolom) const {
    static const TDbValue kLeeg;
    const auto it = Kolommen.find(kolom);
    return it == Kolommen.end() ? kLeeg : it->second;
  }
  // A value of a non-integer type is read as a float and cut off towards zero, so 2.9 gives 2.
  std::optional<std::int64_t> Geheel(const std::string& kolom) const {
    const TDbValue& w = Waarde(kolom);
    if (w.Null) return std::nullopt;
    return w.Type == TFieldType::Integer || w.Type == TFieldType::LargeInt ? w.Int : static_cast<std::int64_t>(w.Float);
  }
  double Getal(const std::string& kolom) const {
    const TDbValue& w = Waarde(kolom);
    if (w.Null) return 0;
    return w.Type == TFieldType::Integer || w.Type == TFieldType::LargeInt ? static_cast<double>(w.Int) : w.Float;
  }
  std::string Tekst(const std::string& kolom) const {
    const TDbValue& w = Waarde(kolom);
    return w.Null ? std::string() : w.Text;
  }
  // The pair for the yes branch comes first, then the one for the no branch.
  TTermijnen Termijnen() const {
    return {{Getal("DNTERMIJNJA"), Tekst("DVEENHEIDJA")}, {Getal("DNTERMIJNNEE"), Tekst("DVEENHEIDNEE")}};
  }
};

// A template without a value counts as "F", so copied steps never get an empty flag.
std::string Vanaf(const std::string& tekst) { return tekst.empty() ? std::string("F") : tekst; }

}  // namespace

// Reads the current row, so the dataset must stand on one. Columns are looked up with FindField,
// which lets a table that lacks some of them still be read; a missing key or number becomes 0.
TStap LeesStap(TClientDataSet& dataSet) {
  auto veld = [&](const char* naam) { return dataSet.FindField(naam); };
  TStap stap;
  stap.Key = OptGeheel(veld("DNKEY")).value_or(0);
  stap.Procedure = OptGeheel(veld("DNKEYORGPROCEDURE"));
  stap.Volgnr = OptGeheel(veld("DNVOLGNR")).value_or(0);
  stap.VoorwaardeJN = OptTekst(veld("DVVOORWAARDEJN"));
  stap.Voorwaarde = OptGeheel(veld("DNVOORWAARDE"));
  stap.VoorwaardeOmschr = Tekst(veld("DVVOORWAARDEOMSCHR"));
  stap.Omschrijving = Tekst(veld("DVTERMIJNOMSCHRIJVING"));
  stap.VolgnrJa = OptGeheel(veld("DNVOLGNRJA"));
  stap.VolgnrNee = OptGeheel(veld("DNVOLGNRNEE"));
  stap.Termijnen = {{Getal(veld("DNTERMIJNJA")), Tekst(veld("DVEENHEIDJA"))},
                    {Getal(veld("DNTERMIJNNEE")), Tekst(veld("DVEENHEIDNEE"))}};
  stap.VanafDeadlJa = Tekst(veld("DLVANAFDEADLJA"));
  stap.VanafDeadlNee = Tekst(veld("DLVANAFDEADLNEE"));
  stap.Deadline = Datum(veld("DDDEADLINE"));
  stap.Afgehandeld = Datum(veld("DDAFGEHANDELD"));
  stap.CodeMedewerkers = OptTekst(veld("DVCODEMEDEWERKERS"));
  stap.InGebruik = OptTekst(veld("DLINGEBRUIK"));
  stap.DeadlineVast = OptTekst(veld("DLDEADLINEVAST"));
  stap.Ontvankelijkheid = Tekst(veld("DLONTVANKELIJKHEID"));
  stap.TermAanpasbaar = OptTekst(veld("DLTERMAANPASBAAR"));
  return stap;
}

// Only the addresses are kept, so the three objects must outlive this one.
void TObjProcedures::Initialiseer(TFrmDataModule& dataModule, const TToepOp& toepOp, const TVersion& versie) {
  FDataModule = &dataModule;
  FToepOp = &toepOp;
  FVersie = &versie;
}

void TObjProcedures::Log(int niveau, const std::string& tekst) const {
  const TLogSink& log = FDataModule->LogSink();
  // The sink may be unset; then the message is dropped.
  if (log) log(niveau, kBron, tekst);
}

void TObjProcedures::Geweigerd(const std::string& fout) {
  // The first message wins, since later ones may follow from it. An empty message gets a text of
  // its own because an empty FDatabaseFout means that nothing was refused.
  if (FDatabaseFout.empty()) FDatabaseFout = fout.empty() ? std::string("onbekende fout") : fout;
}

std::string TObjProcedures::CaseTabel() const { return TToepOp::GeefTabel(FToepOp->Module, FToepOp->SubModule); }

// ---------------------------------------------------------------------------
// Attaching the procedures

void TObjProcedures::VoegProceduresToe(std::int32_t zaakKey, std::int32_t soortKey, std::int32_t fatalePeriode,
                                       TDateTime zaakDatum, const std::string& soortCode) {
  // The methods below read this state instead of taking it as parameters, so it must be complete
  // before the loop starts.
  FZaakKey = zaakKey;
  FDataModule->HuidigeZaakKey = zaakKey;
  FFatalePeriode = fatalePeriode;
  FKeyKolom = TToepOp::GeefKeyKolom(FToepOp->Module, FToepOp->SubModule);
  FDataModule->HuidigeKeyKolom = FKeyKolom;
  // No steps are held for this case yet; NeemStappen sets the key once they are loaded.
  padZaak_ = -1;
  FDatabaseFout.clear();
  if (FKeyKolom.empty()) return;
  // A module without a kind column has no procedures by kind.
  const std::string soortKolom = TToepOp::GeefSoortKolom(FToepOp->Module);
  if (soortKolom.empty()) return;

  // Module 2 selects its kind by a text code, which needs quoting; the other modules use the
  // numeric key.
  const std::string soort = FToepOp->Module == 2 ? QuoteSqlText(soortCode) : std::to_string(soortKey);
  TClientDataSet& procedures = FDataModule->TblProcedures;
  struct TProcedure {
    std::int32_t Key;
    std::int32_t Volgnr;
    TDateTime Vervaldatum;
  };
  // The rows are copied out before any work is done. Their order by DNVOLGNR is the order in which
  // the procedures are attached.
  std::vector<TProcedure> lijst;
  if (OpenQuery(procedures, "select DNKEY, DNVOLGNR, DDVERVALDATUM from VWPROCEDURES_SOORTVERG WHERE DLAUTO = " +
                                QuoteSqlText("T") + " AND DVVANTOEPOP = " + QuoteSqlText(FToepOp->GeefModuleLetter()) +
                                " AND " + soortKolom + " = " + soort + " ORDER BY DNVOLGNR")) {
    for (procedures.First(); !procedures.Eof(); procedures.Next()) {
      lijst.push_back({procedures.FieldByName("DNKEY").AsInteger(), procedures.FieldByName("DNVOLGNR").AsInteger(),
                       procedures.FieldByName("DDVERVALDATUM").AsDateTime()});
    }
  }
  TSluitAltijd sluit(procedures);

  for (const TProcedure& procedure : lijst) {
    // Attached when it has no expiry date or expires after the case date.
    if (procedure.Vervaldatum.Value != 0 && !(procedure.Vervaldatum > zaakDatum)) continue;
    FProcedureKey = procedure.Key;
    // Gives each procedure its own range of step numbers: procedure 2 has base 2000, so its
    // template item 10 becomes step 2010. The product is made in 64 bits so that the
    // multiplication itself cannot overflow.
    FStapBasis = static_cast<std::int32_t>(static_cast<std::int64_t>(procedure.Volgnr) * 1000);
    // Loaded again for each procedure, because the steps copied in the previous round make that
    // procedure a candidate to link to.
    LaadGekoppeldeProcedures();
    KiesVorigeProcedure();
    KopieerProcedureStappen(zaakKey, FProcedureKey, FStapBasis, zaakDatum);
    // The checklist and the remaining procedures are skipped after a refused write. What was
    // written before it is not undone here.
    if (!FDatabaseFout.empty()) return;
    KopieerChecklist(FProcedureKey, zaakKey, "");
    if (!FDatabaseFout.empty()) return;
  }
}

// Finds which procedures already have steps in the case and opens QryDistProcedures on them,
// sorted by number for KiesVorigeProcedure.
void TObjProcedures::LaadGekoppeldeProcedures() {
  TClientDataSet& worker = FDataModule->TblTbWorker;
  std::string keys;
  if (OpenQuery(worker, "select distinct DNKEYORGPROCEDURE from TbTermijnBewStappen where " + FKeyKolom + " = " +
                            std::to_string(FZaakKey))) {
    for (worker.First(); !worker.Eof(); worker.Next()) {
      const TField& key = worker.FieldByName("DNKEYORGPROCEDURE");
      if (key.IsNull()) continue;
      // The first key opens the bracket that the statement below closes: keys 4 and 7 give " and
      // (DNKEY = 4  or DNKEY = 7 )". Steps without a procedure are passed over.
      keys += (keys.empty() ? " and (DNKEY = " : "  or DNKEY = ") + std::to_string(key.AsLargeInt());
    }
  }
  worker.Close();
  const std::string sql =
      "select * from VWPROCEDURESTAPPEN where DVVANTOEPOP = " + QuoteSqlText(FToepOp->GeefModuleLetter()) +
      (keys.empty() ? std::string(" and DNKEY = -1 order by DNVOLGNR") : keys + " ) order by DNVOLGNR");
  OpenQuery(FDataModule->QryDistProcedures, sql);
}

void TObjProcedures::KiesVorigeProcedure() {
  TClientDataSet& dist = FDataModule->QryDistProcedures;
  // Stays 0 when nothing is attached yet.
  FVorigeProcedureKey = 0;
  if (IsLeeg(dist)) return;
  // The attached procedure with the highest number below the step base;
  // the first one when none lies below it.
  dist.Last();
  while (dist.FieldByName("DNVOLGNR").AsInteger() >= FStapBasis) {
    dist.Prior();
    // Without this test the loop would not end when every number is at or above the base; at the
    // start the cursor rests on the first row, which is then used.
    if (dist.Bof()) break;
  }
  // The cursor stays on the chosen row. KopieerProcedureStappen reads the key from it again when
  // it decides what to mark.
  FVorigeProcedureKey = dist.FieldByName("DNKEY").AsInteger();
}

// Works in a fixed order: read the template, redirect the previous procedure's step to the new
// ones, insert the new steps, hand the old link to the last of them, then mark and recalculate.
// The redirect comes before the insert because it supplies the deadline that the first new step
// may take over.
void TObjProcedures::KopieerProcedureStappen(std::int32_t zaakKey, std::int32_t procedureKey, std::int32_t stapBasis,
                                             TDateTime zaakDatum) {
  // The template items, unexpired ones only, in the order of the statement.
  TClientDataSet& items = FDataModule->TblProcItems;
  // Closed first so that Open runs the statement with the new procedure key.
  items.Close();
  items.ParamByName("nKeyProc").SetAsInteger(procedureKey);
  items.Open();
  std::vector<TSjabloon> sjablonen;
  for (items.First(); !items.Eof(); items.Next()) {
    TSjabloon sjabloon;
    for (std::size_t i = 0; i < items.FieldCount(); ++i) {
      TField& veld = items.Fields(i);
      // Only real data columns are kept, under upper-case names, because the lookups in TSjabloon
      // compare names exactly.
      if (veld.FieldKind() == TFieldKind::Data) sjabloon.Kolommen[UpperAscii(veld.FieldName())] = veld.Value();
    }
    sjabloon.Volgnr = sjabloon.Geheel("DNVOLGNR").value_or(0);
    if (!sjabloon.Waarde("DVVOORWAARDEJN").Null) sjabloon.VoorwaardeJN = sjabloon.Tekst("DVVOORWAARDEJN");
    sjablonen.push_back(std::move(sjabloon));
  }
  items.Close();

  // The first new step number and the link item (the first row).
  const TSjabloon koppel = sjablonen.empty() ? TSjabloon() : sjablonen.front();
  // With base 2000, a first row numbered 10 gives 2010. A first row numbered 0 passes the choice
  // to the second row, so 0 followed by 20 gives 2020. Without a second row the base itself
  // remains.
  std::int64_t eersteNieuw = stapBasis;
  if (!sjablonen.empty()) {
    if (koppel.Volgnr != 0) {
      eersteNieuw = stapBasis + koppel.Volgnr;
    } else if (sjablonen.size() > 1) {
      eersteNieuw = stapBasis + sjablonen[1].Volgnr;
    }
  }

  // The splice behind the previous procedure's last in-use ordinary step.
  TClientDataSet& tst = FDataModule->QryTst;
  double carry = 0;
  // The start rule applies only to a case where no earlier steps were found to link to; the block
  // below switches it off.
  bool startGewapend = true;
  std::int64_t oudJa = 0;
  std::int64_t oudNee = 0;
  TTermijnen oudeTermijnen;
  std::optional<TStap> gesplitst;  // the spliced step as it was
  if (OpenQuery(tst, "select * from TbTermijnBewStappen where " + FKeyKolom + " = " + std::to_string(zaakKey) +
                         " and DNKEYORGPROCEDURE = " + std::to_string(FVorigeProcedureKey) + " order by DNVOLGNR") &&
      !IsLeeg(tst)) {
    startGewapend = false;
    std::vector<TStap> vorige;
    for (tst.First(); !tst.Eof(); tst.Next()) vorige.push_back(LeesStap(tst));
    // Searches from the end for an ordinary step in use. When there is none, index 0 leaves the
    // first step as the choice.
    std::size_t gekozen = 0;
    for (std::size_t i = vorige.size(); i-- > 0;) {
      if (vorige[i].VoorwaardeJN == "N" && vorige[i].InGebruik == "T") {
        gekozen = i;
        break;
      }
    }
    const TStap oud = vorige[gekozen];
    // Kept to put the step back as it was if no new step can carry its old link.
    gesplitst = oud;
    TStap stap = oud;
    // 0 stands for "no link" from here on, which the test for passing on the old link relies on.
    oudJa = oud.VolgnrJa.value_or(0);
    oudNee = oud.VolgnrNee.value_or(0);
    oudeTermijnen = oud.Termijnen;

    stap.Voorwaarde = stapBasis + koppel.Volgnr;
    // Both branches now lead into the new procedure. The step also takes the link item's terms,
    // while its old links and terms wait in oudJa, oudNee and oudeTermijnen for the new
    // procedure's last visible step.
    stap.VolgnrJa = eersteNieuw;
    stap.VolgnrNee = eersteNieuw;
    stap.Termijnen = koppel.Termijnen();
    stap.TermAanpasbaar = koppel.Waarde("DLTERMAANPASBAAR").Null
                              ? std::nullopt
                              : std::optional<std::string>(koppel.Tekst("DLTERMAANPASBAAR"));
    stap.VanafDeadlJa = Vanaf(koppel.Tekst("DLVANAFDEADLJA"));
    stap.VanafDeadlNee = Vanaf(koppel.Tekst("DLVANAFDEADLNEE"));
    // SchrijfStap finds a step by its position in pad_ and compares it with the same position in
    // opgeslagen_. Both therefore get this one step, old and new, and the call passes the element
    // of pad_ instead of the local copy.
    opgeslagen_ = {oud};
    pad_ = TStappenPad({stap});
    SchrijfStap(pad_.Stappen().front(), "QryTst");

    if (stap.Deadline.Value != 0) {
      // Counts from the day the step was handled when the no branch does not count from the
      // deadline ("F") and such a day is known; otherwise from the step's deadline.
      const TDateTime basis =
          stap.VanafDeadlNee == "F" && stap.Afgehandeld.Value != 0 ? stap.Afgehandeld : stap.Deadline;
      TDateParts d = DecodeDate(basis);
      const std::optional<TDateTime> datum = BerekenDeadline(stap.Termijnen, "?", d.Day, d.Month, d.Year);
      if (datum) {
        carry = datum->Value;
      } else {
        // carry stays 0 here, so the first new step starts without a deadline from this link.
        Log(4, "Geen deadline: termijn van stap " + std::to_string(stap.Volgnr) + " valt buiten het datumbereik");
      }
    }
  }

  // The copy: one insert per item, the database giving each row its key.
  tst.Close();
  // Reopened after the redirect was written, and for all procedures of the case, so the set holds
  // the changed step and will also hold the rows appended below.
  tst.SetCommandText("select * from TbTermijnBewStappen where " + FKeyKolom + " = " + std::to_string(zaakKey) +
                     " order by DNVOLGNR");
  tst.Open();
  const bool vanaf316 = FVersie->IsMinimaal("3.1.6");
  // Asked of the database at most once, and only when an item names a default handler.
  std::optional<bool> vanaf311;
  bool startRegel = startGewapend;
  bool carryRegel = true;
  for (const TSjabloon& item : sjablonen) {
    // The link item was used for the redirect above and gets no row of its own.
    if (item.Volgnr == 0) continue;
    const bool voorwaarde = item.VoorwaardeJN == "T";
    tst.Append();
    // Converts by the type of the target column, as template and step columns may differ: a float
    // bound for an integer column is cut off, and an integer bound for a float column is widened.
    auto zet = [&](const char* kolom, const TDbValue& waarde) {
      TField& veld = tst.FieldByName(kolom);
      if (waarde.Null) {
        veld.Clear();
      } else if (veld.DataType() == TFieldType::Integer || veld.DataType() == TFieldType::LargeInt) {
        veld.SetAsInteger(waarde.Type == TFieldType::Float ? static_cast<std::int64_t>(waarde.Float) : waarde.Int);
      } else if (veld.DataType() == TFieldType::Float) {
        veld.SetAsFloat(waarde.Type == TFieldType::Float ? waarde.Float : static_cast<double>(waarde.Int));
      } else if (veld.DataType() == TFieldType::DateTime) {
        veld.SetValue(waarde);
      } else {
        veld.SetAsString(waarde.Text);
      }
    };
    // Template numbers count within their own procedure, so a reference to item 20 becomes 2020
    // under base 2000. A null reference stays null instead of turning into the base.
    auto plusBasis = [&](const char* kolom) {
      const std::optional<std::int64_t> nr = item.Geheel(kolom);
      return nr ? TDbValue::FromInteger(*nr + stapBasis) : TDbValue::MakeNull(TFieldType::Integer);
    };
    zet(FKeyKolom.c_str(), TDbValue::FromInteger(zaakKey));
    zet("DNKEYORGPROCEDURE", TDbValue::FromInteger(procedureKey));
    zet("DNVOLGNR", TDbValue::FromInteger(stapBasis + item.Volgnr));
    zet("DVTERMIJNOMSCHRIJVING", item.Waarde("DVOMSCHRIJVING"));
    // A conditional item ("T" in the template) enters the case as "F" and without a condition
    // number; the others become "N" and keep theirs, moved up by the base.
    zet("DNVOORWAARDE", voorwaarde ? TDbValue::MakeNull(TFieldType::Integer) : plusBasis("DNVOORWAARDE"));
    zet("DVVOORWAARDEJN", TDbValue::FromString(voorwaarde ? "F" : "N"));
    zet("DVVOORWAARDEOMSCHR", item.Waarde("DVVOORWAARDEOMSCHR"));
    zet("DNVOLGNRJA", plusBasis("DNVOLGNRJA"));
    zet("DNVOLGNRNEE", plusBasis("DNVOLGNRNEE"));
    zet("DNTERMIJNJA", TDbValue::FromFloat(item.Getal("DNTERMIJNJA")));
    zet("DNTERMIJNNEE", TDbValue::FromFloat(item.Getal("DNTERMIJNNEE")));
    for (const char* kolom : {"DVEENHEIDJA", "DVEENHEIDNEE", "DLTERMAANPASBAAR", "DLDEADLAANPASBAAR", "DLFATAAL",
                              "DLONTVANKELIJKHEID", "DVTABELNAAM", "DVKOLOMNAAM", "DVOMSCHRIJVINGVV"}) {
      zet(kolom, item.Waarde(kolom));
    }
    zet("DLVANAFDEADLJA", TDbValue::FromString(Vanaf(item.Tekst("DLVANAFDEADLJA"))));
    zet("DLVANAFDEADLNEE", TDbValue::FromString(Vanaf(item.Tekst("DLVANAFDEADLNEE"))));
    zet("DLDEADLINEVAST", TDbValue::FromString(item.Tekst("DLDEADLVAST") == "T" ? "T" : "F"));
    zet("DLINGEBRUIK", TDbValue::FromString("T"));
    // Written only from version 3.1.6 on.
    if (vanaf316) zet("DLOMSAANPASBAAR", item.Waarde("DLOMSAANPASBAAR"));
    const std::string voorWie = item.Tekst("DVCODEDEFBEHANDELAAR");
    if (!voorWie.empty()) {
      if (!vanaf311) vanaf311 = FDataModule->DatabaseVersieMinimaal("3.1.1");
      if (*vanaf311) zet("DVCODEVOORWIE", TDbValue::FromString(voorWie));
    }

    // The start rule, then the carry rule, each once.
    TDateTime deadline;
    // In a first procedure with an ordinary first item, that item gets the case date as deadline
    // and as handled date, and the second item takes the carry. If the first item is conditional,
    // it uses up the carry rule while carry is still 0, and the start rule waits for the next
    // ordinary item. After a redirect only the carry rule is active.
    if (startRegel && (!item.VoorwaardeJN || item.VoorwaardeJN == "N" || item.VoorwaardeJN->empty())) {
      startRegel = false;
      deadline = zaakDatum;
      zet("DDAFGEHANDELD", AlsDatum(zaakDatum));
    } else if (carryRegel) {
      carryRegel = false;
      if (carry > 0) deadline = TDateTime(carry);
    }
    zet("DDDEADLINE", AlsDatum(deadline));
    tst.Post();
    // The write-back of the post logged a refusal; the case may not go on
    // without this step.
    if (!tst.ApplyErrors().empty()) Geweigerd(tst.ApplyErrors().front());
    // The carry for the next item, from this row's deadline and no term.
    TDateParts d = DecodeDate(deadline);
    const std::optional<TDateTime> volgende = BerekenDeadline(item.Termijnen(), "?", d.Day, d.Month, d.Year);
    // Since the carry rule works once, this value matters only for the item that follows a first
    // item set by the start rule.
    carry = volgende ? volgende->Value : 0;
  }

  // The steps of the case as they now stand: the previous ones as read, the
  // new ones with the keys the database gave them.
  NeemStappen(tst, zaakKey);
  tst.Close();

  // The new procedure's last visible step takes over the old link. When the
  // new procedure has no visible step, nothing could carry it: the spliced
  // step gets its old values back, so that the path does not end at a step
  // that does not exist.
  if (oudJa > 0 || oudNee > 0) {
    std::vector<TStap>& stappen = pad_.Stappen();
    std::optional<std::size_t> drager;
    for (std::size_t i = stappen.size(); i-- > 0 && !drager;) {
      if (stappen[i].Procedure == procedureKey && stappen[i].Zichtbaar()) drager = i;
    }
    if (drager) {
      TStap& stap = stappen[*drager];
      // A link to the step's own number is not taken over, since the step would then follow
      // itself.
      if (oudJa != stap.Volgnr) stap.VolgnrJa = oudJa;
      if (oudNee != stap.Volgnr) stap.VolgnrNee = oudNee;
      stap.Termijnen = oudeTermijnen;
      SchrijfStap(stap, "QryTst");
    } else {
      for (TStap& stap : stappen) {
        // gesplitst has a value here, because an old link above 0 is only read in the block that
        // sets it. The step is found by key, as its position changed when all steps were loaded.
        if (stap.Key != gesplitst->Key) continue;
        stap = *gesplitst;
        // opgeslagen_ holds the redirected values as read back from the table, so this writes the
        // old ones over them.
        SchrijfStap(stap, "QryTst");
        pad_.Herindexeer();
        break;
      }
    }
  }

  // Marking and recalculation: after a later procedure the marking covers
  // the previous procedure's visible steps.
  std::optional<std::int64_t> lijst;
  if (!IsLeeg(FDataModule->QryDistProcedures)) {
    lijst = FDataModule->QryDistProcedures.FieldByName("DNKEY").AsLargeInt();
  }
  // The marking returns the step number at which the recalculation starts, so the two cannot
  // change places.
  const std::int64_t start = Markeer(lijst);
  Herbereken(zaakKey, static_cast<std::int32_t>(start), true, false);
}

// ---------------------------------------------------------------------------
// The path in memory and its writes

void TObjProcedures::NeemStappen(TClientDataSet& dataSet, std::int32_t zaakKey) {
  std::vector<TStap> stappen;
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    // A row without a key cannot be written later, because updates go by key.
    if (dataSet.FieldByName("DNKEY").IsNull()) continue;
    stappen.push_back(LeesStap(dataSet));
  }
  pad_ = TStappenPad(std::move(stappen));
  opgeslagen_ = pad_.Stappen();
  padZaak_ = zaakKey;
}

void TObjProcedures::LaadStappen(std::int32_t zaakKey) {
  TClientDataSet& ds = FDataModule->Qrytst2;
  TSluitAltijd sluit(ds);
  ds.Close();
  ds.SetCommandText("select * from TbTermijnBewStappen where " + FKeyKolom + " = " + std::to_string(zaakKey) +
                    " order by DNVOLGNR, DNKEY");
  ds.Open();
  NeemStappen(ds, zaakKey);
}

void TObjProcedures::SchrijfStap(const TStap& stap, const std::string& dataSetNaam) {
  // The position follows from the address, so stap must be an element of pad_, not a copy. For a
  // position beyond the stored list, at() throws.
  const auto index = static_cast<std::size_t>(&stap - pad_.Stappen().data());
  TStap& oud = opgeslagen_.at(index);
  std::vector<std::pair<std::string, TDbValue>> waarden;
  // Only the columns compared below are written. A change to another field of a step, such as its
  // number or description, stays in memory until it gets a line here.
  auto wijzig = [&](const char* kolom, bool anders, TDbValue waarde) {
    if (anders) waarden.emplace_back(kolom, std::move(waarde));
  };
  wijzig("DNVOORWAARDE", stap.Voorwaarde != oud.Voorwaarde, AlsWaarde(stap.Voorwaarde));
  wijzig("DNVOLGNRJA", stap.VolgnrJa != oud.VolgnrJa, AlsWaarde(stap.VolgnrJa));
  wijzig("DNVOLGNRNEE", stap.VolgnrNee != oud.VolgnrNee, AlsWaarde(stap.VolgnrNee));
  wijzig("DNTERMIJNJA", stap.Termijnen.Ja.Aantal != oud.Termijnen.Ja.Aantal,
         TDbValue::FromFloat(stap.Termijnen.Ja.Aantal));
  wijzig("DNTERMIJNNEE", stap.Termijnen.Nee.Aantal != oud.Termijnen.Nee.Aantal,
         TDbValue::FromFloat(stap.Termijnen.Nee.Aantal));
  wijzig("DVEENHEIDJA", stap.Termijnen.Ja.Eenheid != oud.Termijnen.Ja.Eenheid,
         AlsTekstOfNull(stap.Termijnen.Ja.Eenheid));
  wijzig("DVEENHEIDNEE", stap.Termijnen.Nee.Eenheid != oud.Termijnen.Nee.Eenheid,
         AlsTekstOfNull(stap.Termijnen.Nee.Eenheid));
  wijzig("DLTERMAANPASBAAR", stap.TermAanpasbaar != oud.TermAanpasbaar, AlsWaarde(stap.TermAanpasbaar));
  wijzig("DLVANAFDEADLJA", stap.VanafDeadlJa != oud.VanafDeadlJa, AlsTekstOfNull(stap.VanafDeadlJa));
  wijzig("DLVANAFDEADLNEE", stap.VanafDeadlNee != oud.VanafDeadlNee, AlsTekstOfNull(stap.VanafDeadlNee));
  wijzig("DLINGEBRUIK", stap.InGebruik != oud.InGebruik, AlsWaarde(stap.InGebruik));
  wijzig("DDAFGEHANDELD", stap.Afgehandeld != oud.Afgehandeld, AlsDatum(stap.Afgehandeld));
  wijzig("DVCODEMEDEWERKERS", stap.CodeMedewerkers != oud.CodeMedewerkers, AlsWaarde(stap.CodeMedewerkers));
  wijzig("DDDEADLINE", stap.Deadline != oud.Deadline, AlsDatum(stap.Deadline));
  wijzig("DLDEADLINEVAST", stap.DeadlineVast != oud.DeadlineVast, AlsWaarde(stap.DeadlineVast));
  // A row written without a change costs no statement.
  if (waarden.empty()) return;
  std::string fout;
  // Changed columns go in one call, by the step's key. A refusal is remembered but does not
  // interrupt the walk that called this.
  if (!FDataModule->BewaarOpSleutel(dataSetNaam, kStappenTabel, stap.Key, waarden, &fout)) Geweigerd(fout);
  // As with a posted row, a failed write is logged and not tried again.
  oud = stap;
}

// Works on the steps already in memory and writes each one that the path reports, so pad_ must be
// loaded.
std::int64_t TObjProcedures::Markeer(std::optional<std::int64_t> procedure) {
  return pad_.MarkeerInGebruik(procedure, [this](const TStap& stap) { SchrijfStap(stap, "QryTstappen"); });
}

std::int64_t TObjProcedures::MarkeerInGebruik(std::optional<std::int64_t> procedure) {
  // For callers outside the copy: the steps of the current case are read afresh, so that changes
  // made elsewhere in the database count.
  LaadStappen(FZaakKey);
  return Markeer(procedure);
}

void TObjProcedures::HerberekenDeadlines(std::int32_t zaakKey, std::int32_t start, bool herberekenVast,
                                         bool overschrijven) {
  // Takes the case from its parameter, not from FZaakKey, and replaces the steps held in memory.
  LaadStappen(zaakKey);
  Herbereken(zaakKey, start, herberekenVast, overschrijven);
}

// Walks the path in memory from step start. The path does the calculation and reaches the database
// only through the functions passed here, for reading the suspension days, writing a step and
// logging a term outside the date range.
void TObjProcedures::Herbereken(std::int32_t zaakKey, std::int32_t start, bool herberekenVast, bool overschrijven) {
  // The suspension days do not change during the walk: read once, when an
  // admissibility step first needs them.
  std::optional<std::int64_t> opschorting;
  const TWandelingEinde einde = pad_.HerberekenDeadlines(
      start, herberekenVast, overschrijven,
      [&] {
        if (!opschorting) opschorting = LeesDagenOpschWerking(zaakKey);
        return *opschorting;
      },
      [this](const TStap& stap) { SchrijfStap(stap, "Qrytst2"); },
      [this](std::int64_t volgnr) {
        Log(4, "Geen deadline: termijn van stap " + std::to_string(volgnr) + " valt buiten het datumbereik");
      });
  // Comes before ZetFataleDatum, which reads the suspension days back from the case row and would
  // otherwise count with the old number.
  if (einde.DagenOpschWerking) SchrijfDagenOpschWerking(zaakKey, *einde.DagenOpschWerking);
  ZetFataleDatum(zaakKey);
}

// ---------------------------------------------------------------------------
// The case row

std::int64_t TObjProcedures::LeesDagenOpschWerking(std::int32_t zaakKey) {
  // A column that an older case table lacks counts as 0 and must not abort
  // a transaction; any other failure of the read passes.
  std::int64_t dagen = 0;
  LeesTenzijOntbrekend(FDataModule->Session(), [&] {
    dagen = GeefIntegerUitSql(FDataModule->TblTbWorker,
                              "select DNDAGENOPSCHWERKING from " + CaseTabel() + " where DNKEY = " +
                                  std::to_string(zaakKey),
                              0, 0);
  });
  return dagen;
}

void TObjProcedures::SchrijfDagenOpschWerking(std::int32_t zaakKey, std::int64_t dagen) {
  FDataModule->VoerSqlUit("update " + CaseTabel() + " set DNDAGENOPSCHWERKING = " + std::to_string(dagen) +
                          " where DNKEY = " + std::to_string(zaakKey));
}

// Works out the last permitted day from the case row and stores it there. Columns that the case
// table lacks count as no date or 0, because they are looked up with FindField.
void TObjProcedures::ZetFataleDatum(std::int32_t zaakKey) {
  const std::string tabel = CaseTabel();
  TClientDataSet& worker = FDataModule->TblTbWorker;
  TSluitAltijd sluit(worker);
  worker.Close();
  worker.SetCommandText("select * from " + tabel + " where DNKEY = " + std::to_string(zaakKey));
  worker.Open();
  if (IsLeeg(worker)) {
    // The case row is never made here.
    Log(1, "Fatale datum niet gezet: zaak " + std::to_string(zaakKey) + " ontbreekt in " + tabel);
    return;
  }
  auto datum = [&](const char* kolom) { return Datum(worker.FindField(kolom)); };
  TZaakTermijnen zaak;
  zaak.DagenOpschWerking = OptGeheel(worker.FindField("DNDAGENOPSCHWERKING")).value_or(0);
  zaak.Meetdatum = datum("DDMEETDATUM");
  zaak.Aanvraag = datum("DDAANVRAAG");
  zaak.AanhoudenVanaf = datum("DDAANHOUDENVANAF");
  zaak.AanhoudenTotMet = datum("DDAANHOUDENTOTMET");
  zaak.VerdaagdVanaf = datum("DDVERDAAGDVANAF");
  // Suspension days lengthen the period but never shorten it: a period of 56 with 10 days gives
  // 66, and with -3 days it stays 56.
  const std::int64_t dagen = FFatalePeriode + std::max<std::int64_t>(zaak.DagenOpschWerking, 0);
  const bool module14 = FToepOp->Module == 14;
  const TDateTime fataal = BerekenFataleDatum(static_cast<std::int32_t>(dagen), zaak, module14);
  // Needed only for the log: a day that was calculated but lies outside the date range is
  // reported, while a case for which no day can be calculated passes silently.
  if (const std::optional<double> dag = FataleDag(static_cast<std::int32_t>(dagen), zaak, module14);
      dag && !DateTimeInRange(TDateTime(*dag))) {
    Log(4, "Geen fatale datum: termijn van zaak " + std::to_string(zaakKey) + " valt buiten het datumbereik");
  }
  worker.Close();
  std::string fout;
  // A zero date is stored as null, so an earlier fatal date is cleared when there is none now.
  if (!FDataModule->BewaarOpSleutel(worker.Name(), tabel, zaakKey, {{"DDFATALEDATUM", AlsDatum(fataal)}}, &fout)) {
    Geweigerd(fout);
  }
}

// ---------------------------------------------------------------------------
// The checklist

void TObjProcedures::KopieerChecklist(std::int32_t procedureKey, std::int32_t zaakKey, const std::string& medewerker) {
  TClientDataSet& worker = FDataModule->TblTbWorker;
  TSluitAltijd sluitWorker(worker);
  if (!OpenQuery(worker,
                 "select DnKeyChecklistNaam, DdVervaldatum from TbKopProcCheck, TbChecklistNaam where  "
                 "TbChecklistNaam.DnKey = DnKeyChecklistNaam and DnKeyProcedure = " +
                     std::to_string(procedureKey)) ||
      IsLeeg(worker)) {
    return;
  }
  // Only the first link counts; the checklist expires on its day.
  const TDateTime vandaag = FDataModule->Clock().Today();
  const TDateTime vervaldatum = worker.FieldByName("DdVervaldatum").AsDateTime();
  // With an expiry date of 10 May the checklist is still copied on 9 May but no longer on 10 May.
  // A zero date means that it does not expire.
  if (vervaldatum.Value != 0 && !(vandaag < vervaldatum)) return;
  const std::int64_t checklist = worker.FieldByName("DnKeyChecklistNaam").AsLargeInt();

  TClientDataSet& beheer = FDataModule->TblCheckItemsBeheer;
  TSluitAltijd sluitBeheer(beheer);
  if (!OpenQuery(beheer, "select * from TbChkItBeheer where DnKeyChecklistnaam = " + std::to_string(checklist))) {
    return;
  }
  TClientDataSet& werk = FDataModule->TblCheckItemsWerk;
  TSluitAltijd sluitWerk(werk);
  werk.Close();
  werk.Open();
  for (beheer.First(); !beheer.Eof(); beheer.Next()) {
    werk.Append();
    werk.FieldByName("DnKeyProcedure").SetAsInteger(procedureKey);
    werk.FieldByName("DnKeyChecklistnaam").SetAsInteger(checklist);
    // The column that holds the case key differs by module, so its name comes from FKeyKolom.
    werk.FieldByName(FKeyKolom).SetAsInteger(zaakKey);
    werk.FieldByName("DvGroepItem").SetValue(beheer.FieldByName("DvGroepItem").Value());
    werk.FieldByName("DvItem").SetValue(beheer.FieldByName("DvItem").Value());
    werk.FieldByName("DnVolgnrItem").SetAsInteger(beheer.FieldByName("DnVolgnrItem").AsInteger());
    werk.FieldByName("DvCodeMedewerkers").SetAsString(medewerker);
    werk.FieldByName("DdLaatsteMutatie").SetAsDateTime(vandaag);
    werk.FieldByName("DlStatus").SetAsString("N");
    WisLegeTekstvelden(werk);
    werk.Post();
    // One insert per item; a refused one is logged and ends the copy.
    if (!FDataModule->BewaarWijzigingen(werk)) {
      // Without a message an empty text is passed on, and Geweigerd replaces it so that the
      // failure still counts.
      Geweigerd(werk.ApplyErrors().empty() ? std::string() : werk.ApplyErrors().front());
      return;
    }
  }
}
