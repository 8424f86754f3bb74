// The procedure and deadline engine of one new permit case: it attaches the
// automatic procedures of the permit kind to the case, copying their template
// items into the case's deadline steps, marks the active path, computes the
// deadlines along it and the case's fatal date, and copies each procedure's
// checklist.
//
// Use: make one object per new case, Initialiseer with the worker's data
// module and the request's module map and database version, call
// VoegProceduresToe once, then drop the object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DateTime.h"
#include "procedures/StappenPad.h"

class TFrmDataModule;
class TClientDataSet;
class TToepOp;
class TVersion;

// The columns of a case row that the fatal date depends on (0: empty).
struct TZaakTermijnen {
  std::int64_t DagenOpschWerking = 0;  // DNDAGENOPSCHWERKING
  TDateTime Meetdatum;                 // DDMEETDATUM
  TDateTime Aanvraag;                  // DDAANVRAAG
  TDateTime AanhoudenVanaf;            // DDAANHOUDENVANAF
  TDateTime AanhoudenTotMet;           // DDAANHOUDENTOTMET
  TDateTime VerdaagdVanaf;             // DDVERDAAGDVANAF
};

// A step row of the dataset's current record.
TStap LeesStap(TClientDataSet& dataSet);

class TObjProcedures {
 public:
  // Binds the engine to the worker's data module and to the module map and
  // database version of the message being processed. None is owned.
  void Initialiseer(TFrmDataModule& dataModule, const TToepOp& toepOp, const TVersion& versie);

  // Attaches the automatic, unexpired procedures of the permit kind to the
  // case, in their order. soortKey is the kind key of the case; soortCode the
  // kind code (module 2 selects by it). zaakDatum is the date of application
  // or receipt stored in the case row. Database errors of the reads pass to
  // the caller. A write of a step, of a deadline or the fatal date, or of a
  // checklist item that the database refuses is logged with its text, and
  // the attachment stops there: the procedure is part of the case, so the
  // caller gets the refusal in DatabaseFout and must not store the case
  // without it.
  void VoegProceduresToe(std::int32_t zaakKey, std::int32_t soortKey, std::int32_t fatalePeriode, TDateTime zaakDatum,
                         const std::string& soortCode);
  // The database's text of the first refused write; empty when every row
  // was written.
  const std::string& DatabaseFout() const { return FDatabaseFout; }

  // The procedures already attached to the case, in QryDistProcedures.
  void LaadGekoppeldeProcedures();
  // Copies one procedure into the case's steps, splices it behind the
  // previous procedure, and runs the path marking and the recalculation.
  void KopieerProcedureStappen(std::int32_t zaakKey, std::int32_t procedureKey, std::int32_t stapBasis,
                               TDateTime zaakDatum);
  // Copies the procedure's checklist into the case's checklist items.
  void KopieerChecklist(std::int32_t procedureKey, std::int32_t zaakKey, const std::string& medewerker);

  // Marks the active path among the case's visible steps (of the procedure,
  // when one is given); the number of the list's first step (0: none).
  std::int64_t MarkeerInGebruik(std::optional<std::int64_t> procedure);
  // Recalculates the deadlines along the active path from the start step
  // (1: the first visible step), then stores the case's suspension days and
  // its fatal date.
  void HerberekenDeadlines(std::int32_t zaakKey, std::int32_t start, bool herberekenVast, bool overschrijven);
  // DNDAGENOPSCHWERKING of the case row; 0 when empty, missing or unreadable.
  std::int64_t LeesDagenOpschWerking(std::int32_t zaakKey);
  void SchrijfDagenOpschWerking(std::int32_t zaakKey, std::int64_t dagen);
  // Computes and stores the fatal date of the case (NULL when there is none).
  // A case row that does not exist is not made.
  void ZetFataleDatum(std::int32_t zaakKey);

  // The deadline from a base date (day, month, year) by the step's yes term
  // when the answer is exactly "T", else by its no term; at 00:00. None when
  // the result would leave the years 1 to 9999.
  static std::optional<TDateTime> BerekenDeadline(const TTermijnen& stap, std::string_view antwoord, int& dag,
                                                  int& maand, int& jaar);
  // The base plus a count of calendar days, or of working days (Monday to
  // Friday; the base is never counted; a count of 0 or less gives the base).
  // None when the result would leave the years 1 to 9999.
  static std::optional<TDateTime> TelDagenOp(std::int32_t aantal, bool werkdagen, TDateTime basis);
  static bool IsWeekend(TDateTime datum);
  // The fatal date from the days (fatal period plus positive suspension
  // days) and the case row; 0 when the case has none.
  static TDateTime BerekenFataleDatum(std::int32_t dagen, const TZaakTermijnen& zaak, bool module14);
  // The day count that formula reaches before its range is checked; none
  // where the case has no fatal date at all (no start date, a hold without
  // an end).
  static std::optional<double> FataleDag(std::int32_t dagen, const TZaakTermijnen& zaak, bool module14);

  // Fields, as the attachment sets them.
  std::int32_t FZaakKey = 0;
  std::int32_t FProcedureKey = 0;
  std::int32_t FStapBasis = 0;
  std::int32_t FVorigeProcedureKey = 0;
  std::int32_t FFatalePeriode = 0;
  std::string FKeyKolom;

 private:
  void KiesVorigeProcedure();
  // Takes the rows of an open dataset of the case's steps as the in-memory
  // path; rows that never reached the database (no DNKEY) are left out.
  void NeemStappen(TClientDataSet& dataSet, std::int32_t zaakKey);
  // Loads every step of the case through Qrytst2.
  void LaadStappen(std::int32_t zaakKey);
  // The marking and the walk on the path in memory.
  std::int64_t Markeer(std::optional<std::int64_t> procedure);
  void Herbereken(std::int32_t zaakKey, std::int32_t start, bool herberekenVast, bool overschrijven);
  // Writes the columns of a step that differ from what the database holds,
  // by DNKEY; a failure is logged under the dataset's name.
  void SchrijfStap(const TStap& stap, const std::string& dataSetNaam);
  // Keeps the database's text of the first refused write.
  void Geweigerd(const std::string& fout);
  std::string CaseTabel() const;
  void Log(int niveau, const std::string& tekst) const;

  TFrmDataModule* FDataModule = nullptr;
  const TToepOp* FToepOp = nullptr;
  const TVersion* FVersie = nullptr;

  // The steps of the case as loaded and written; opgeslagen_ holds what
  // the database holds, by index into the path.
  TStappenPad pad_;
  std::vector<TStap> opgeslagen_;
  std::int32_t padZaak_ = -1;
  std::string FDatabaseFout;
};
