// The deadline steps of one case held in memory, and the rules that work on
// them: the successor of a step, the marking of the active path, and the
// recalculation walk that gives each successor its deadline from its
// predecessor. Nothing here touches the database: every row that a rule
// writes is handed to a writer in the order of the writes, and the caller
// stores it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DateTime.h"
#include "DbTypes.h"

// A term of a step: a count (a fraction is allowed) and a unit code.
struct TTermijn {
  double Aantal = 0;
  std::string Eenheid;
};

// The yes term (DNTERMIJNJA, DVEENHEIDJA) and the no term (DNTERMIJNNEE,
// DVEENHEIDNEE) of a step.
struct TTermijnen {
  TTermijn Ja;
  TTermijn Nee;
};

// One row of TbTermijnBewStappen as the path rules read and write it. An
// empty column is an empty optional; a date of 0 is no date.
struct TStap {
  std::int64_t Key = 0;                     // DNKEY
  std::optional<std::int64_t> Procedure;    // DNKEYORGPROCEDURE
  std::int64_t Volgnr = 0;                  // DNVOLGNR
  std::optional<std::string> VoorwaardeJN;  // DVVOORWAARDEJN
  std::optional<std::int64_t> Voorwaarde;   // DNVOORWAARDE
  std::string VoorwaardeOmschr;             // DVVOORWAARDEOMSCHR
  std::string Omschrijving;                 // DVTERMIJNOMSCHRIJVING
  std::optional<std::int64_t> VolgnrJa;     // DNVOLGNRJA
  std::optional<std::int64_t> VolgnrNee;    // DNVOLGNRNEE
  TTermijnen Termijnen;
  std::string VanafDeadlJa;                    // DLVANAFDEADLJA
  std::string VanafDeadlNee;                   // DLVANAFDEADLNEE
  TDateTime Deadline;                          // DDDEADLINE
  TDateTime Afgehandeld;                       // DDAFGEHANDELD
  std::optional<std::string> CodeMedewerkers;  // DVCODEMEDEWERKERS
  std::optional<std::string> InGebruik;        // DLINGEBRUIK
  std::optional<std::string> DeadlineVast;     // DLDEADLINEVAST
  std::string Ontvankelijkheid;                // DLONTVANKELIJKHEID
  std::optional<std::string> TermAanpasbaar;   // DLTERMAANPASBAAR

  // "(DVVOORWAARDEJN = 'N' or DNVOORWAARDE is not null)", as the database
  // evaluates it.
  bool Zichtbaar() const { return (VoorwaardeJN && *VoorwaardeJN == "N") || Voorwaarde.has_value(); }
  // "not (DVVOORWAARDEJN = 'N' or DNVOORWAARDE is not null)": a condition
  // step. A row with neither an answer nor a DNVOORWAARDE is neither.
  bool IsVoorwaardeStap() const { return VoorwaardeJN && *VoorwaardeJN != "N" && !Voorwaarde; }
};

// The successor of a step from the answer of its condition step: without a
// DNVOORWAARDE its no successor; with one, the yes successor when the
// condition step answers "T", else (another answer, or no condition step) the
// no successor. An empty successor is 0.
std::int64_t VolgendeUitAntwoord(const TStap& stap, const std::optional<std::string>& antwoord);

// The rows of the closing of a walk.
struct TWandelingEinde {
  bool Verschoven = false;  // a "+" step moved
  std::int64_t OntvankelijkheidsDagen = 0;
  // The new DNDAGENOPSCHWERKING of the case; none: it stays.
  std::optional<std::int64_t> DagenOpschWerking;
};

// The steps of one case in DNVOLGNR order (ties by DNKEY).
class TStappenPad {
 public:
  // Called for every write of a row, with the row as it is then.
  using TSchrijver = std::function<void(const TStap&)>;

  TStappenPad() = default;
  explicit TStappenPad(std::vector<TStap> stappen);

  const std::vector<TStap>& Stappen() const { return stappen_; }
  std::vector<TStap>& Stappen() { return stappen_; }
  // Index of the first visible step with that number.
  std::optional<std::size_t> ZichtbareStap(std::int64_t volgnr) const;
  // Must be called after steps were added or their numbers or answers changed.
  void Herindexeer();

  // The calculated field Volgende of a step: its condition is looked up
  // among the steps of the case with an answer other than "N" and, when the
  // step has a DNKEYORGPROCEDURE, of the same procedure.
  std::int64_t Volgende(const TStap& stap) const;
  // The answer of a step's condition in the walk: "F" without DNVOORWAARDE;
  // else the answer of the first condition step of the case with that
  // number, of any procedure; "N" when there is none.
  std::string LeesVoorwaardeJN(const TStap& stap) const;

  // Marks the active path in the list of the case's visible steps (only
  // those of the procedure, when one is given), from the list's first row.
  // The number of the list's first row, 0 when the list is empty.
  std::int64_t MarkeerInGebruik(std::optional<std::int64_t> procedure, const TSchrijver& schrijf);

  // The walk from the start step (1: the first visible step). dagenOpsch
  // reads the case's DNDAGENOPSCHWERKING each time an admissibility step is
  // met. A deadline that cannot be computed counts as no base; onberekenbaar
  // is told the step number whose term left the date range.
  TWandelingEinde HerberekenDeadlines(std::int64_t start, bool herberekenVast, bool overschrijven,
                                      const std::function<std::int64_t()>& dagenOpsch, const TSchrijver& schrijf,
                                      const std::function<void(std::int64_t)>& onberekenbaar = {});

  // A visible step off the path that is an admissibility step.
  bool HeeftOngebruikteOntvankelijkheid() const;

 private:
  std::vector<TStap> stappen_;
  std::vector<std::size_t> zichtbaar_;                            // visible steps, in order
  std::unordered_map<std::int64_t, std::size_t> zichtbaarOpNr_;   // first visible step by number
  std::unordered_map<std::int64_t, std::size_t> voorwaardeOpNr_;  // first condition step by number
  // First step with an answer other than "N", by number and by procedure
  // and number (the lookups of Volgende).
  std::unordered_map<std::int64_t, std::size_t> antwoordOpNr_;
  std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> antwoordOpProcNr_;
};
