#include "KoppelingWebservice.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "Rtl.h"
#include "StufNamespaces.h"

std::string ItemTekst(const TXMLItem* item, std::string_view name) {
  if (item == nullptr) return std::string();
  const TXMLItem* child = item->ItemOfName(name, 0);
  return child == nullptr ? std::string() : child->Text();
}

bool HeeftAttribuut(const TXMLItem& element, std::string_view naam, std::string_view waarde) {
  const TStringList& params = element.Params();
  for (int i = 0; i < params.Count(); ++i) {
    if (AnsiSameText(params.Names(i), naam) && AnsiSameText(params.ValueFromIndex(i), waarde)) return true;
  }
  return false;
}

bool BevatSpeciaalTeken(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 128) return true;
  }
  return false;
}

namespace {

std::array<char, 256> MakeAccentTable() {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<char>(i);
  struct Range {
    int from, to;
    char letter;
  };
  constexpr Range ranges[] = {
      {224, 228, 'a'}, {192, 196, 'A'}, {232, 235, 'e'}, {200, 203, 'E'}, {236, 239, 'i'},
      {204, 207, 'I'}, {242, 246, 'o'}, {210, 214, 'O'}, {249, 252, 'u'}, {217, 220, 'U'},
  };
  for (const Range& r : ranges) {
    for (int c = r.from; c <= r.to; ++c) t[static_cast<std::size_t>(c)] = r.letter;
  }
  return t;
}

}  // namespace

std::string VervangAccenten(std::string_view text) {
  static const std::array<char, 256> table = MakeAccentTable();
  std::string out(text);
  if (!BevatSpeciaalTeken(text)) return out;
  for (char& c : out) c = table[static_cast<unsigned char>(c)];
  return out;
}

namespace {

bool IsXmlBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The prefix of the SOAP elements of an envelope in the default namespace.
constexpr std::string_view kStandaardSoapPrefix = "soap";
constexpr std::string_view kStufPrefix = "StUF";

// One attribute of a tag: its name, and its value in double or single quotes.
struct TAttribuut {
  std::string_view Naam;
  std::string_view Waarde;
};

// The attributes among attrs (the part of a tag after its name, up to its
// ">"), each passed to f in order. The views point into attrs.
template <class F>
void VoorElkAttribuut(std::string_view attrs, F f) {
  std::size_t i = 0;
  const std::size_t n = attrs.size();
  while (i < n) {
    while (i < n && (IsXmlBlank(attrs[i]) || attrs[i] == '/')) ++i;
    const std::size_t naamBegin = i;
    while (i < n && !IsXmlBlank(attrs[i]) && attrs[i] != '=' && attrs[i] != '/' && attrs[i] != '"' &&
           attrs[i] != '\'') {
      ++i;
    }
    const std::string_view naam = attrs.substr(naamBegin, i - naamBegin);
    std::size_t j = i;
    while (j < n && IsXmlBlank(attrs[j])) ++j;
    if (j >= n || attrs[j] != '=') {
      // A name without a value (or a stray quote): go on after it.
      if (i == naamBegin) ++i;
      continue;
    }
    ++j;
    while (j < n && IsXmlBlank(attrs[j])) ++j;
    if (j >= n || (attrs[j] != '"' && attrs[j] != '\'')) {
      i = j;
      continue;
    }
    const char quote = attrs[j];
    const std::size_t sluit = attrs.find(quote, j + 1);
    const std::size_t einde = sluit == std::string_view::npos ? n : sluit + 1;
    i = einde;
    if (!naam.empty()) f(TAttribuut{naam, attrs.substr(j + 1, (sluit == std::string_view::npos ? n : sluit) - j - 1)});
  }
}

// A namespace declaration: xmlns (the default namespace) or xmlns:P.
bool IsDeclaratie(std::string_view naam) { return naam == "xmlns" || naam.starts_with("xmlns:"); }

// The namespace that the declarations among attrs bind to prefix (empty:
// the default namespace); of two, the last, as the binding reads them.
std::string_view GebondenNamespace(std::string_view attrs, std::string_view prefix) {
  std::string_view uri;
  VoorElkAttribuut(attrs, [&](const TAttribuut& a) {
    if (prefix.empty() ? a.Naam == "xmlns" : a.Naam.starts_with("xmlns:") && a.Naam.substr(6) == prefix) {
      uri = a.Waarde;
    }
  });
  return uri;
}

// What an element is to the readers.
enum class TKlasse : std::uint8_t {
  AlsGeschreven,  // in no namespace, read as it is
  Soap,           // of the SOAP envelope
  Woordenlijst,   // of the vocabulary: its prefix goes
  Vreemd,         // passed over: VreemdMerk before its name
};

// The namespaces of one message text, read in one pass as XML declares
// them, each tag cut as the message reader cuts it.
class TNamespaceLezer {
 public:
  explicit TNamespaceLezer(std::string_view text, std::vector<std::string>* gedeclareerd)
      : text_(text), gedeclareerd_(gedeclareerd) {}

  TZonderPrefixen Lees() {
    std::size_t i = 0;
    while ((i = text_.find('<', i)) != std::string_view::npos) {
      const std::size_t gt = TagEinde(text_, i);
      const std::size_t einde = gt == std::string_view::npos ? text_.size() : gt + 1;
      Tag(i, text_.substr(i, einde - i));
      i = einde;
    }
    if (uit_.has_value()) uit_->append(text_.substr(gekopieerd_));
    TZonderPrefixen resultaat;
    resultaat.Gewijzigd = uit_.has_value();
    if (uit_) resultaat.Tekst = std::move(*uit_);
    resultaat.Ongebonden = std::move(ongebonden_);
    resultaat.BerichtNamespace = berichtNamespace_;
    resultaat.Soap12 = soap12_;
    return resultaat;
  }

 private:
  struct TOngedaan {
    std::string_view Prefix;  // empty: the default namespace
    TNamespaceSoort Vorige;
  };
  // What an element is, and what the readers are to get of it.
  struct TElement {
    TKlasse Klasse;
    std::size_t Dubbelepunt;  // npos: no prefix
    std::string_view Lokaal;
    TNamespaceSoort Soort;
  };
  struct TOpen {
    std::size_t Mark;       // where its declarations begin in ongedaan_
    std::string_view Naam;  // as its start tag names it
    TElement Element;
    bool Fault;  // a SOAP Fault
    bool Body;   // the SOAP Body of the envelope
  };

  void Tag(std::size_t at, std::string_view tag) {
    if (tag.size() < 2 || tag[1] == '!' || tag[1] == '?') return;  // comments and declarations
    const bool eind = tag[1] == '/';
    const std::size_t naamBegin = eind ? 2 : 1;
    std::size_t naamEinde = naamBegin;
    while (naamEinde < tag.size() && !IsXmlBlank(tag[naamEinde]) && tag[naamEinde] != '/' && tag[naamEinde] != '>') {
      ++naamEinde;
    }
    const std::string_view naam = tag.substr(naamBegin, naamEinde - naamBegin);
    if (eind) {
      // An end tag that names the element it closes is what its start tag
      // is: the same declarations are in scope, under the same parent.
      // Another is judged by its own name, under the element below the one
      // it closes.
      if (!open_.empty() && open_.back().Naam == naam) {
        Hernoem(at + naamBegin, naam, open_.back().Element);
      } else {
        const TOpen* ouder = open_.size() >= 2 ? &open_[open_.size() - 2] : nullptr;
        Hernoem(at + naamBegin, naam, Bepaal(naam, ouder, false, false));
      }
      if (!open_.empty()) {
        Herstel(open_.back().Mark);
        open_.pop_back();
      }
      return;
    }
    const std::size_t mark = ongedaan_.size();
    const bool leeg = tag.ends_with("/>");
    const std::size_t attrsEinde = tag.size() - (tag.back() == '>' ? (leeg ? 2 : 1) : 0);
    const std::string_view attrs = tag.substr(naamEinde, attrsEinde > naamEinde ? attrsEinde - naamEinde : 0);
    // One pass over the attributes: the declarations are bound at once, for
    // they hold for the element's name and attributes wherever they stand in
    // the tag; the names of the other attributes with a prefix are read once
    // the element's own name is.
    metPrefix_.clear();
    VoorElkAttribuut(attrs, [&](const TAttribuut& a) {
      if (IsDeclaratie(a.Naam)) {
        Bind(a);
      } else if (a.Naam.find(':') != std::string_view::npos) {
        metPrefix_.push_back(a.Naam);
      }
    });
    const bool wortel = !wortelGezien_;
    wortelGezien_ = true;
    const TOpen* ouder = open_.empty() ? nullptr : &open_.back();
    const TElement element = Bepaal(naam, ouder, wortel, true);
    // Nothing encloses the root: the declaration that binds its prefix is
    // one of its own.
    if (wortel && element.Klasse == TKlasse::Soap) {
      const bool metPrefix = element.Dubbelepunt != std::string_view::npos;
      soap12_ = GebondenNamespace(attrs, metPrefix ? naam.substr(0, element.Dubbelepunt) : std::string_view()) ==
                StufNamespace::Soap12Envelope;
    }
    if (ouder != nullptr && ouder->Body && !berichtGezien_) {
      berichtGezien_ = true;
      berichtNamespace_ = element.Klasse == TKlasse::Vreemd ? TNamespaceSoort::Ander : element.Soort;
    }
    Hernoem(at + naamBegin, naam, element);
    for (const std::string_view attribuut : metPrefix_) Attribuut(attribuut);
    if (leeg) {
      Herstel(mark);
    } else {
      const bool soap = element.Klasse == TKlasse::Soap;
      open_.push_back(TOpen{mark, naam, element, soap && AnsiSameText(element.Lokaal, "Fault"),
                            soap && open_.size() == 1 && AnsiSameText(element.Lokaal, "Body")});
    }
  }

  // What the element named naam is, under its parent (null for the root
  // and for an element outside the root).
  TElement Bepaal(std::string_view naam, const TOpen* ouder, bool wortel, bool melden) {
    TElement e{TKlasse::Vreemd, naam.find(':'), naam, TNamespaceSoort::Geen};
    const bool metPrefix = e.Dubbelepunt != std::string_view::npos;
    const std::string_view prefix = metPrefix ? naam.substr(0, e.Dubbelepunt) : std::string_view();
    if (metPrefix) e.Lokaal = naam.substr(e.Dubbelepunt + 1);
    e.Soort = Binding(prefix, metPrefix);
    if (metPrefix && e.Soort == TNamespaceSoort::Geen && prefix != "xml") {
      if (melden) Ongebonden(naam, false);
      return e;
    }
    // A name of more than one ":" names no element of any namespace.
    if (e.Lokaal.find(':') != std::string_view::npos) return e;
    switch (e.Soort) {
      case TNamespaceSoort::Geen:
        // An element in no namespace is the internal message's, or a field
        // of a SOAP 1.1 Fault; among the qualified elements (the
        // vocabulary's, the envelope's) it is foreign.
        if (ouder == nullptr || ouder->Fault ||
            (ouder->Element.Klasse != TKlasse::Soap && ouder->Element.Klasse != TKlasse::Woordenlijst)) {
          e.Klasse = TKlasse::AlsGeschreven;
        }
        break;
      case TNamespaceSoort::Soap:
        if (wortel) {
          soapPrefix_ = metPrefix ? prefix : kStandaardSoapPrefix;
          e.Klasse = TKlasse::Soap;
        } else if (soapPrefix_) {
          e.Klasse = TKlasse::Soap;
        }
        break;
      case TNamespaceSoort::Stuf:
      case TNamespaceSoort::Zkn:
      case TNamespaceSoort::Woordenlijst:
        e.Klasse = TKlasse::Woordenlijst;
        break;
      case TNamespaceSoort::Ander:
        break;
    }
    return e;
  }

  void Ongebonden(std::string_view naam, bool attribuut) {
    if (ongebonden_.Positie != std::string_view::npos) return;
    const auto at = static_cast<std::size_t>(naam.data() - text_.data());
    ongebonden_.Positie = attribuut ? at : at - (at > 0 && text_[at - 1] == '/' ? 2 : 1);
    ongebonden_.Element = std::string(naam);
    ongebonden_.Attribuut = attribuut;
  }

  // An attribute with a prefix, by its name in the text: one of StUF's goes
  // by the prefix StUF, whatever prefix it was written with; another cannot
  // pass for one of StUF's.
  void Attribuut(std::string_view naam) {
    const std::size_t dubbelepunt = naam.find(':');
    const std::string_view prefix = naam.substr(0, dubbelepunt);
    const TNamespaceSoort soort = Binding(prefix, true);
    const auto at = static_cast<std::size_t>(naam.data() - text_.data());
    if (soort == TNamespaceSoort::Geen && prefix != "xml") {
      Ongebonden(naam, true);
      Vervang(at, 0, std::string_view(&VreemdMerk, 1), false);
    } else if (soort == TNamespaceSoort::Stuf) {
      if (prefix != kStufPrefix) Vervang(at, dubbelepunt, kStufPrefix, false);
    } else if (AnsiSameText(prefix, kStufPrefix)) {
      Vervang(at, 0, std::string_view(&VreemdMerk, 1), false);
    }
  }

  void Bind(const TAttribuut& d) {
    const TNamespaceSoort nieuw = NamespaceSoort(d.Waarde);
    if (d.Naam == "xmlns") {
      ongedaan_.push_back({{}, standaard_});
      standaard_ = nieuw;
      return;
    }
    const std::string_view prefix = d.Naam.substr(6);
    if (prefix.empty() || prefix.find(':') != std::string_view::npos) return;
    TNamespaceSoort& huidig = prefixen_[prefix];
    ongedaan_.push_back({prefix, huidig});
    huidig = nieuw;
    if (gedeclareerd_ != nullptr && nieuw != TNamespaceSoort::Soap && nieuw != TNamespaceSoort::Geen &&
        gemeld_.emplace(prefix).second) {
      gedeclareerd_->emplace_back(prefix);
    }
  }

  void Herstel(std::size_t mark) {
    while (ongedaan_.size() > mark) {
      const TOngedaan& o = ongedaan_.back();
      if (o.Prefix.empty()) {
        standaard_ = o.Vorige;
      } else {
        prefixen_[o.Prefix] = o.Vorige;
      }
      ongedaan_.pop_back();
    }
  }

  TNamespaceSoort Binding(std::string_view prefix, bool metPrefix) const {
    if (!metPrefix) return standaard_;
    if (prefix == "xml") return TNamespaceSoort::Ander;  // bound by XML itself
    const auto it = prefixen_.find(prefix);
    return it == prefixen_.end() ? TNamespaceSoort::Geen : it->second;
  }

  // The element name at position at, as the readers get it.
  void Hernoem(std::size_t at, std::string_view naam, const TElement& e) {
    const bool metPrefix = e.Dubbelepunt != std::string_view::npos;
    switch (e.Klasse) {
      case TKlasse::AlsGeschreven:
        break;
      case TKlasse::Soap:
        if (!metPrefix || naam.substr(0, e.Dubbelepunt) != *soapPrefix_) {
          Vervang(at, metPrefix ? e.Dubbelepunt + 1 : 0, *soapPrefix_, true);
        }
        break;
      case TKlasse::Woordenlijst:
        if (metPrefix) Vervang(at, e.Dubbelepunt + 1, {}, false);
        break;
      case TKlasse::Vreemd:
        Vervang(at, 0, std::string_view(&VreemdMerk, 1), false);
        break;
    }
  }

  // Replaces lengte bytes at position at by prefix (followed by ":" when
  // dubbelepunt).
  void Vervang(std::size_t at, std::size_t lengte, std::string_view prefix, bool dubbelepunt) {
    if (!uit_) {
      uit_.emplace();
      uit_->reserve(text_.size() + text_.size() / 16);
    }
    uit_->append(text_.substr(gekopieerd_, at - gekopieerd_));
    uit_->append(prefix);
    if (dubbelepunt) uit_->push_back(':');
    gekopieerd_ = at + lengte;
  }

  std::string_view text_;
  std::vector<std::string>* gedeclareerd_;
  std::unordered_set<std::string_view> gemeld_;
  std::unordered_map<std::string_view, TNamespaceSoort> prefixen_;
  TNamespaceSoort standaard_ = TNamespaceSoort::Geen;
  std::vector<TOngedaan> ongedaan_;
  std::vector<TOpen> open_;
  std::vector<std::string_view> metPrefix_;  // of the current tag: its other attributes with a prefix
  bool wortelGezien_ = false;
  bool berichtGezien_ = false;
  TNamespaceSoort berichtNamespace_ = TNamespaceSoort::Geen;
  std::optional<std::string_view> soapPrefix_;  // where the root is the envelope: the prefix of its elements
  bool soap12_ = false;                          // the root is a SOAP 1.2 envelope
  std::optional<std::string> uit_;
  std::size_t gekopieerd_ = 0;
  TOngebondenPrefix ongebonden_;
};

}  // namespace

bool IsSoapEnvelopeNamespace(std::string_view uri) {
  return uri == StufNamespace::Soap11Envelope || uri == StufNamespace::Soap12Envelope;
}

TNamespaceSoort NamespaceSoort(std::string_view uri) {
  if (uri.empty()) return TNamespaceSoort::Geen;  // an undeclaration
  if (IsSoapEnvelopeNamespace(uri)) return TNamespaceSoort::Soap;
  if (uri == StufNamespace::Stuf0301 || uri == StufNamespace::Stuf0300) return TNamespaceSoort::Stuf;
  if (uri == StufNamespace::Zkn0310 || uri == StufNamespace::Zkn0300) return TNamespaceSoort::Zkn;
  if (uri == StufNamespace::Bg0310 || uri == StufNamespace::Lvo0305 || uri == StufNamespace::XmlSchemaInstance) {
    return TNamespaceSoort::Woordenlijst;
  }
  return TNamespaceSoort::Ander;
}

TZonderPrefixen LeesNamespaces(std::string_view text) { return TNamespaceLezer(text, nullptr).Lees(); }

std::vector<std::string> NamespacePrefixen(std::string_view text) {
  std::vector<std::string> prefixen;
  TNamespaceLezer(text, &prefixen).Lees();
  return prefixen;
}

std::string VerwijderPrefixen(std::string_view text) {
  TZonderPrefixen gelezen = LeesNamespaces(text);
  return gelezen.Gewijzigd ? std::move(gelezen.Tekst) : std::string(text);
}
