// Deadline arithmetic and the fatal-date formula: pure date arithmetic on the
// system's day count, without state or database access.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "DbTypes.h"
#include "procedures/Procedures.h"

namespace {

// A day count that a date column holds (the years 1 to 9999).
bool InBereik(double dag) { return DateTimeInRange(TDateTime(dag)); }

// The product truncated toward zero, when it fits a 32-bit whole number.
std::optional<std::int32_t> Afgekapt(double aantal, double factor) {
  const double product = std::trunc(aantal * factor);
  if (!std::isfinite(product) || product < std::numeric_limits<std::int32_t>::min() ||
      product > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(product);
}

// Day of the week of a day count, Monday 0 to Sunday 6 (day 0 is a Saturday).
int WeekdagVanafMaandag(std::int64_t dag) { return static_cast<int>(((dag % 7) + 7 + 5) % 7); }

int DagenInMaand(int jaar, int maand) {
  static constexpr int kDagen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (maand == 2 && ((jaar % 4 == 0 && jaar % 100 != 0) || jaar % 400 == 0)) return 29;
  return kDagen[maand - 1];
}

}  // namespace

bool TObjProcedures::IsWeekend(TDateTime datum) {
  return WeekdagVanafMaandag(static_cast<std::int64_t>(std::trunc(datum.Value))) >= 5;
}

std::optional<TDateTime> TObjProcedures::TelDagenOp(std::int32_t aantal, bool werkdagen, TDateTime basis) {
  double dag = basis.Value;
  if (!werkdagen) {
    dag += aantal;
  } else if (aantal > 0) {
    // From a Saturday or Sunday the count runs as from the Friday before;
    // five working days are one week.
    const auto heel = static_cast<std::int64_t>(std::trunc(dag));
    int weekdag = WeekdagVanafMaandag(heel);
    if (weekdag > 4) {
      dag -= weekdag - 4;
      weekdag = 4;
    }
    const int rest = aantal % 5;
    dag += 7.0 * (aantal / 5) + rest + (weekdag + rest > 4 ? 2 : 0);
  }
  if (!InBereik(dag)) return std::nullopt;
  return TDateTime(dag);
}

std::optional<TDateTime> TObjProcedures::BerekenDeadline(const TTermijnen& stap, std::string_view antwoord, int& dag,
                                                         int& maand, int& jaar) {
  const TTermijn& termijn = antwoord == "T" ? stap.Ja : stap.Nee;
  TDateTime basis;
  if (!TryEncodeDate(jaar, maand, dag, basis)) return std::nullopt;

  const std::string& eenheid = termijn.Eenheid;
  const double dagen = eenheid == "Da" || eenheid == "Ar" ? 1 : eenheid == "We" ? 7 : 0;
  if (dagen != 0) {
    const std::optional<std::int32_t> n = Afgekapt(termijn.Aantal, dagen);
    if (!n) return std::nullopt;
    return TelDagenOp(*n, eenheid == "Ar", basis);
  }
  const double maanden = eenheid == "Ma" ? 1 : eenheid == "Kw" ? 3 : eenheid == "Ja" ? 12 : 0;
  if (maanden == 0) return basis;
  const std::optional<std::int32_t> k = Afgekapt(termijn.Aantal, maanden);
  if (!k) return std::nullopt;
  // Signed carry into the year, in both directions.
  const std::int64_t totaal = static_cast<std::int64_t>(maand) - 1 + *k;
  const std::int64_t jaren = totaal >= 0 ? totaal / 12 : -((-totaal + 11) / 12);
  const std::int64_t nieuwJaar = jaar + jaren;
  if (nieuwJaar < 1 || nieuwJaar > 9999) return std::nullopt;
  jaar = static_cast<int>(nieuwJaar);
  maand = static_cast<int>(totaal - jaren * 12) + 1;
  // A day beyond the end of the month becomes its last day.
  if (dag > DagenInMaand(jaar, maand)) dag = DagenInMaand(jaar, maand);
  return EncodeDate(jaar, maand, dag);
}

std::optional<double> TObjProcedures::FataleDag(std::int32_t dagen, const TZaakTermijnen& zaak, bool module14) {
  const TDateTime start = module14 ? zaak.Aanvraag : zaak.Meetdatum;
  // Without a start date the case has no fatal date (rather than one early
  // in 1900).
  if (start.Value == 0) return std::nullopt;
  std::int64_t aanhouden = 0;
  if (module14) {
    const bool vanaf = zaak.AanhoudenVanaf.Value != 0;
    const bool totMet = zaak.AanhoudenTotMet.Value != 0;
    if (vanaf && !totMet) return std::nullopt;  // a hold without an end
    if (vanaf && totMet) {
      aanhouden =
          static_cast<std::int64_t>(std::trunc(std::fabs(zaak.AanhoudenTotMet.Value - zaak.AanhoudenVanaf.Value)));
    }
    if (zaak.VerdaagdVanaf.Value != 0) aanhouden += 42;
  }
  return start.Value + dagen + static_cast<double>(aanhouden);
}

TDateTime TObjProcedures::BerekenFataleDatum(std::int32_t dagen, const TZaakTermijnen& zaak, bool module14) {
  const std::optional<double> dag = FataleDag(dagen, zaak, module14);
  if (!dag || !InBereik(*dag)) return TDateTime();
  return TDateTime(*dag);
}
