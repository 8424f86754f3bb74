/*
 * Orders the steps of a case by number, marks which of them lie on the active path, and carries
 * deadlines from step to step along the successors. The lookup tables hold positions in the sorted
 * list, and both the marking and the walk find their steps through them, so they must match the
 * list. The walk finds its own way from the answers and reads the marks only at its end, to decide
 * whether the suspension days reset, so marking belongs before it. Both change the rows in place
 * and pass them to the writer callback.
 */
#include "procedures/StappenPad.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "procedures/Procedures.h"

namespace {

// Day number of 1 January 1950 in TDateTime. Completion dates must lie after it to count in the
// admissibility day count, so an empty date of 0 drops out.
constexpr double kEersteJanuari1950 = 18264;

// Steps with these descriptions never get a deadline computed from their predecessor's term; the
// walk can still clear theirs or shift it on a "+" step.
bool IsGeheelWaarde(const std::string& tekst) {
  return tekst == "Aanhouden" || tekst == "Verdagen" || tekst == "Termijn van orde";
}

}  // namespace

std::int64_t VolgendeUitAntwoord(const TStap& stap, const std::optional<std::string>& antwoord) {
  const std::optional<std::int64_t>& volgende =
      stap.Voorwaarde && antwoord && *antwoord == "T" ? stap.VolgnrJa : stap.VolgnrNee;
  return volgende.value_or(0);
}

TStappenPad::TStappenPad(std::vector<TStap> stappen) : stappen_(std::move(stappen)) {
  std::stable_sort(stappen_.begin(), stappen_.end(), [](const TStap& a, const TStap& b) {
    return a.Volgnr != b.Volgnr ? a.Volgnr < b.Volgnr : a.Key < b.Key;
  });
  Herindexeer();
}

// emplace leaves an existing entry alone, so with duplicate numbers the first row in sorted order
// wins, the one with the lowest key. zichtbaar_ is filled in ascending position, which the binary
// search in the walk relies on.
void TStappenPad::Herindexeer() {
  zichtbaar_.clear();
  zichtbaarOpNr_.clear();
  voorwaardeOpNr_.clear();
  antwoordOpNr_.clear();
  antwoordOpProcNr_.clear();
  for (std::size_t i = 0; i < stappen_.size(); ++i) {
    const TStap& stap = stappen_[i];
    if (stap.Zichtbaar()) {
      zichtbaar_.push_back(i);
      zichtbaarOpNr_.emplace(stap.Volgnr, i);
    }
    if (stap.IsVoorwaardeStap()) voorwaardeOpNr_.emplace(stap.Volgnr, i);
    if (stap.VoorwaardeJN && *stap.VoorwaardeJN != "N") {
      antwoordOpNr_.emplace(stap.Volgnr, i);
      if (stap.Procedure) antwoordOpProcNr_.emplace(std::make_pair(*stap.Procedure, stap.Volgnr), i);
    }
  }
}

std::optional<std::size_t> TStappenPad::ZichtbareStap(std::int64_t volgnr) const {
  const auto gevonden = zichtbaarOpNr_.find(volgnr);
  if (gevonden == zichtbaarOpNr_.end()) return std::nullopt;
  return gevonden->second;
}

std::int64_t TStappenPad::Volgende(const TStap& stap) const {
  if (!stap.Voorwaarde) return VolgendeUitAntwoord(stap, std::nullopt);
  std::optional<std::size_t> gevonden;
  if (stap.Procedure) {
    const auto it = antwoordOpProcNr_.find(std::make_pair(*stap.Procedure, *stap.Voorwaarde));
    if (it != antwoordOpProcNr_.end()) gevonden = it->second;
  } else {
    const auto it = antwoordOpNr_.find(*stap.Voorwaarde);
    if (it != antwoordOpNr_.end()) gevonden = it->second;
  }
  return VolgendeUitAntwoord(stap, gevonden ? stappen_[*gevonden].VoorwaardeJN : std::nullopt);
}

// Unlike Volgende, this ignores the procedure and accepts only condition steps that have no
// DNVOORWAARDE themselves, so the two can pick different rows for one number.
std::string TStappenPad::LeesVoorwaardeJN(const TStap& stap) const {
  if (!stap.Voorwaarde) return "F";
  const auto it = voorwaardeOpNr_.find(*stap.Voorwaarde);
  return it == voorwaardeOpNr_.end() ? std::string("N") : *stappen_[it->second].VoorwaardeJN;
}

std::int64_t TStappenPad::MarkeerInGebruik(std::optional<std::int64_t> procedure, const TSchrijver& schrijf) {
  std::vector<std::size_t> lijst;
  for (const std::size_t i : zichtbaar_) {
    if (!procedure || stappen_[i].Procedure == procedure) lijst.push_back(i);
  }
  if (lijst.empty()) return 0;

  // One forward pass: the first row contributes its successor, each later
  // row on the path its own.
  std::unordered_set<std::int64_t> pad;
  pad.reserve(lijst.size() + 1);
  pad.insert(Volgende(stappen_[lijst.front()]));
  for (std::size_t n = 1; n < lijst.size(); ++n) {
    const TStap& stap = stappen_[lijst[n]];
    const std::int64_t volgende = Volgende(stap);
    if (volgende > 0 && pad.contains(stap.Volgnr)) pad.insert(volgende);
  }
  // The list's first row is neither marked nor written. With rows 1 to 4, where 1 leads to 3 and 3
  // to 4, the path holds 3 and 4; row 2 gets "F" and loses its completion date and worker code.
  for (std::size_t n = 1; n < lijst.size(); ++n) {
    TStap& stap = stappen_[lijst[n]];
    if (pad.contains(stap.Volgnr)) {
      stap.InGebruik = "T";
    } else {
      stap.InGebruik = "F";
      stap.Afgehandeld = TDateTime();
      stap.CodeMedewerkers.reset();
    }
    if (schrijf) schrijf(stap);
  }
  return stappen_[lijst.front()].Volgnr;
}

TWandelingEinde TStappenPad::HerberekenDeadlines(std::int64_t start, bool herberekenVast, bool overschrijven,
                                                 const std::function<std::int64_t()>& dagenOpsch,
                                                 const TSchrijver& schrijf,
                                                 const std::function<void(std::int64_t)>& onberekenbaar) {
  TWandelingEinde einde;
  std::int64_t opschorting = 0;

  std::optional<std::size_t> huidig;
  if (start == 1) {
    if (!zichtbaar_.empty()) huidig = zichtbaar_.front();
  } else {
    huidig = ZichtbareStap(start);
  }
  // Each step is entered at most once, so successors that form a loop end the walk.
  std::vector<bool> bezocht(stappen_.size(), false);
  if (huidig) bezocht[*huidig] = true;

  while (huidig) {
    const TStap& s = stappen_[*huidig];
    const std::string antwoord = LeesVoorwaardeJN(s);
    const bool ja = antwoord == "T";
    const std::int64_t volgnr = (ja ? s.VolgnrJa : s.VolgnrNee).value_or(0);
    const bool vanafDeadline = (ja ? s.VanafDeadlJa : s.VanafDeadlNee) == "T";
    // A step without a successor ends the walk here, before its admissibility is looked at.
    if (volgnr <= 0) break;

    if (s.Ontvankelijkheid == "T") {
      if (s.Afgehandeld.Value > kEersteJanuari1950) {
        // The visible step just before this one in number order (itself
        // when it is the first).
        const auto positie = std::lower_bound(zichtbaar_.begin(), zichtbaar_.end(), *huidig);
        const std::size_t vorige = positie == zichtbaar_.begin() ? *huidig : *(positie - 1);
        const TDateTime eerder = stappen_[vorige].Afgehandeld;
        if (eerder.Value > kEersteJanuari1950) {
          // Whole days only: completions at 45000.75 and 44990.25 differ by 10.5 and give 10. A
          // later admissibility step on the walk replaces the count.
          einde.OntvankelijkheidsDagen = static_cast<std::int64_t>(std::trunc(s.Afgehandeld.Value - eerder.Value));
        }
      }
      opschorting = dagenOpsch ? dagenOpsch() : 0;
    }

    std::optional<TDateTime> basis;
    if (vanafDeadline || s.Afgehandeld.Value == 0) {
      if (s.Deadline.Value != 0) basis = s.Deadline;
    } else if (s.Deadline.Value != 0) {
      // Early completion pulls the next deadline forward, late completion does not push it back:
      // with deadline 100, completion on 90 gives base 90, on 110 gives 100. A step without a
      // deadline gives no base, even when completed.
      basis = std::min(s.Deadline, s.Afgehandeld);
    }
    if (basis) {
      TDateParts d = DecodeDate(*basis);
      basis = TObjProcedures::BerekenDeadline(s.Termijnen, antwoord, d.Day, d.Month, d.Year);
      if (!basis && onberekenbaar) onberekenbaar(s.Volgnr);
    }

    const std::optional<std::size_t> volgende = ZichtbareStap(volgnr);
    if (!volgende || bezocht[*volgende]) break;
    bezocht[*volgende] = true;
    huidig = volgende;
    TStap& n = stappen_[*volgende];

    const bool plus = n.VoorwaardeOmschr == "+";
    const bool heeftDeadline = n.Deadline.Value != 0;
    // An empty DeadlineVast counts as fixed here; only "F" releases the deadline. The walk has
    // already moved on to this step, so its kept deadline feeds the next one.
    if (n.DeadlineVast.value_or("") != "F" && heeftDeadline && !plus && !herberekenVast) continue;

    const bool wasVast = n.DeadlineVast && *n.DeadlineVast == "T";
    // A fixed row is written first as released, then with its deadline, then as fixed again, so
    // the writer sees three writes in that order.
    if (wasVast) {
      n.DeadlineVast = "F";
      if (schrijf) schrijf(n);
    }
    const std::int64_t adm = einde.OntvankelijkheidsDagen;
    if (!basis) {
      n.Deadline = TDateTime();
    } else if (plus && adm > 0 && heeftDeadline) {
      // Only the difference with the days already stored is added: 10 new days against 4 stored
      // move the deadline 6 days, against 14 stored 4 days back. Because the new count is stored
      // afterwards, a repeat with the same dates shifts by 0.
      n.Deadline.Value += static_cast<double>(adm - std::max<std::int64_t>(opschorting, 0));
      einde.Verschoven = true;
    } else if (plus && adm == 0 && opschorting > 0 && heeftDeadline) {
      // No admissibility days remain, so the stored suspension is taken off again; the count
      // returned below then becomes 0.
      n.Deadline.Value -= static_cast<double>(opschorting);
      einde.Verschoven = true;
    } else if (heeftDeadline && !overschrijven) {
      // kept
    } else if (IsGeheelWaarde(n.Omschrijving)) {
      // kept, also when empty
    } else if (overschrijven && plus) {
      n.Deadline = TDateTime(basis->Value + static_cast<double>(adm));
      einde.Verschoven = adm > 0;
    } else {
      n.Deadline = *basis;
    }
    if (schrijf) schrijf(n);
    if (wasVast) {
      n.DeadlineVast = "T";
      if (schrijf) schrijf(n);
    }
  }

  if (einde.Verschoven) {
    einde.DagenOpschWerking = einde.OntvankelijkheidsDagen;
  } else if (HeeftOngebruikteOntvankelijkheid()) {
    einde.DagenOpschWerking = 0;
  }
  return einde;
}

// Only an explicit "F" counts as off the path; a row whose mark is still empty does not.
bool TStappenPad::HeeftOngebruikteOntvankelijkheid() const {
  for (const std::size_t i : zichtbaar_) {
    const TStap& stap = stappen_[i];
    if (stap.InGebruik && *stap.InGebruik == "F" && stap.Ontvankelijkheid == "T") return true;
  }
  return false;
}
