#include "Rijen.h"

#include <algorithm>
#include <cstddef>

namespace {

struct TCel {
  std::string Waarde;
  std::size_t Rij = 0;
  std::size_t Kolom = 0;
};

// The values of a text: each ends at "|" or at the end of its row ("\n"); a
// text after the last "|" of a row is a value too. With a number of columns
// and no row ends, the rows are counted by their columns.
void VoegCellenToe(const std::string& tekst, std::size_t eersteRij, std::size_t kolommen, std::vector<TCel>& cellen) {
  const std::size_t begin = cellen.size();
  std::size_t rij = eersteRij;
  std::size_t kolom = 0;
  std::string waarde;
  bool open = false;
  for (const char c : tekst) {
    if (c == '|') {
      cellen.push_back({waarde, rij, kolom++});
      waarde.clear();
      open = false;
    } else if (c == '\n') {
      if (open) cellen.push_back({waarde, rij, kolom});
      waarde.clear();
      open = false;
      ++rij;
      kolom = 0;
    } else {
      waarde += c;
      open = true;
    }
  }
  if (open) cellen.push_back({waarde, rij, kolom});
  if (kolommen > 0 && tekst.find('\n') == std::string::npos) {
    for (std::size_t i = begin; i < cellen.size(); ++i) {
      cellen[i].Rij = eersteRij + (i - begin) / kolommen;
      cellen[i].Kolom = (i - begin) % kolommen;
    }
  }
}

std::string Plaats(const TCel& cel, const std::vector<std::string>& namen, bool meerRijen) {
  std::string plaats = "column " + std::to_string(cel.Kolom + 1);
  if (cel.Kolom < namen.size()) plaats += " (" + namen[cel.Kolom] + ")";
  if (meerRijen) plaats += " of row " + std::to_string(cel.Rij + 1);
  return plaats;
}

std::string Aangehaald(const std::string& tekst) { return "\"" + tekst + "\""; }

// The failure for two texts that differ: the first value that differs, then
// both whole (as given).
::testing::AssertionResult Verschil(const char* gekregenExpressie, const char* verwachtExpressie,
                                    const std::vector<TCel>& gekregen, const std::vector<TCel>& verwacht,
                                    const std::vector<std::string>& namen, const std::string& gekregenHeel,
                                    const std::string& verwachtHeel) {
  const auto voorbijEersteRij = [](const TCel& cel) { return cel.Rij > 0; };
  const bool meerRijen = std::any_of(gekregen.begin(), gekregen.end(), voorbijEersteRij) ||
                         std::any_of(verwacht.begin(), verwacht.end(), voorbijEersteRij);
  ::testing::AssertionResult fout = ::testing::AssertionFailure();
  fout << gekregenExpressie << " differs from " << verwachtExpressie;
  std::size_t i = 0;
  while (i < gekregen.size() && i < verwacht.size() && gekregen[i].Waarde == verwacht[i].Waarde &&
         gekregen[i].Rij == verwacht[i].Rij && gekregen[i].Kolom == verwacht[i].Kolom) {
    ++i;
  }
  if (i < gekregen.size() && i < verwacht.size()) {
    const std::string plaatsVerwacht = Plaats(verwacht[i], namen, meerRijen);
    const std::string plaatsGekregen = Plaats(gekregen[i], namen, meerRijen);
    if (plaatsVerwacht == plaatsGekregen) {
      fout << "\nin " << plaatsGekregen << ":\n  expected " << Aangehaald(verwacht[i].Waarde) << "\n  got      "
           << Aangehaald(gekregen[i].Waarde);
    } else {
      fout << "\nat value " << i + 1 << ":\n  expected " << Aangehaald(verwacht[i].Waarde) << " in " << plaatsVerwacht
           << "\n  got      " << Aangehaald(gekregen[i].Waarde) << " in " << plaatsGekregen;
    }
  } else if (i < verwacht.size()) {
    fout << "\n" << verwacht.size() - i << " value(s) missing, the first in " << Plaats(verwacht[i], namen, meerRijen)
         << ":\n  expected " << Aangehaald(verwacht[i].Waarde);
  } else if (i < gekregen.size()) {
    fout << "\n" << gekregen.size() - i << " value(s) more than expected, the first in "
         << Plaats(gekregen[i], namen, meerRijen) << ":\n  got " << Aangehaald(gekregen[i].Waarde);
  } else {
    fout << "\nthe values agree, their separators differ";
  }
  fout << "\nwhole:\n  expected " << verwachtHeel << "\n  got      " << gekregenHeel;
  return fout;
}

}  // namespace

TRijen operator+(TRijen eerste, const TRijen& tweede) {
  eerste.Tekst += tweede.Tekst;
  return eerste;
}

::testing::AssertionResult GelijkeRijen(const char* gekregenExpressie, const char* verwachtExpressie,
                                        const TRijen& gekregen, const std::string& verwacht) {
  if (gekregen.Tekst == verwacht) return ::testing::AssertionSuccess();
  const std::size_t kolommen = gekregen.RijEinde.empty() ? gekregen.Kolommen.size() : 0;
  std::vector<TCel> a;
  std::vector<TCel> b;
  VoegCellenToe(gekregen.Tekst, 0, kolommen, a);
  VoegCellenToe(verwacht, 0, kolommen, b);
  return Verschil(gekregenExpressie, verwachtExpressie, a, b, gekregen.Kolommen, Aangehaald(gekregen.Tekst),
                  Aangehaald(verwacht));
}

::testing::AssertionResult GelijkeRijen(const char* gekregenExpressie, const char* verwachtExpressie,
                                        const std::string& gekregen, const std::string& verwacht) {
  return GelijkeRijen(gekregenExpressie, verwachtExpressie, TRijen{gekregen, {}, {}}, verwacht);
}

::testing::AssertionResult GelijkeRijen(const char* gekregenExpressie, const char* verwachtExpressie,
                                        const std::vector<std::string>& gekregen,
                                        const std::vector<std::string>& verwacht) {
  if (gekregen == verwacht) return ::testing::AssertionSuccess();
  const auto lees = [](const std::vector<std::string>& rijen, std::vector<TCel>& cellen) {
    std::string heel = std::to_string(rijen.size()) + " row(s)";
    for (std::size_t i = 0; i < rijen.size(); ++i) {
      VoegCellenToe(rijen[i], i, 0, cellen);
      heel += "\n    " + Aangehaald(rijen[i]);
    }
    return heel;
  };
  std::vector<TCel> a;
  std::vector<TCel> b;
  const std::string gekregenHeel = lees(gekregen, a);
  const std::string verwachtHeel = lees(verwacht, b);
  return Verschil(gekregenExpressie, verwachtExpressie, a, b, {}, gekregenHeel, verwachtHeel);
}
