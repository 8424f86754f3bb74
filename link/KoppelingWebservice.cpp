#include "KoppelingWebservice.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "Rtl.h"

std::string ItemTekst(const TXMLItem* item, std::string_view name) {
  if (item == nullptr) return std::string();
  const TXMLItem* child = item->ItemOfName(name, 0);
  return child == nullptr ? std::string() : child->Text();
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

constexpr std::string_view kSoap11Envelope = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view kSoap12Envelope = "http://www.w3.org/2003/05/soap-envelope";

bool IsXmlBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// What a prefix (or the default namespace) stands for in the current scope.
enum class TBinding : std::uint8_t { Geen, Soap, Ander };

TBinding BindingOf(std::string_view uri) {
  if (uri.empty()) return TBinding::Geen;  // an undeclaration
  return IsSoapEnvelopeNamespace(uri) ? TBinding::Soap : TBinding::Ander;
}

// One namespace declaration of a tag: xmlns or xmlns:P, blanks, "=", blanks
// and a value in double or single quotes.
struct TDeclaratie {
  bool Standaard;          // xmlns= (the default namespace)
  std::string_view Prefix;  // for xmlns:P
  std::string_view Uri;
};

// The declarations among the attributes in attrs (the part of a tag after
// its name, up to its ">"), each passed to f in order.
template <class F>
void VoorElkeDeclaratie(std::string_view attrs, F f) {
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
    const std::size_t einde = sluit == std::string_view::npos ? n : sluit;
    const std::string_view waarde = attrs.substr(j + 1, einde - j - 1);
    i = sluit == std::string_view::npos ? n : sluit + 1;
    if (naam == "xmlns") {
      f(TDeclaratie{true, {}, waarde});
    } else if (naam.size() > 6 && naam.starts_with("xmlns:") && naam.find(':', 6) == std::string_view::npos) {
      f(TDeclaratie{false, naam.substr(6), waarde});
    }
  }
}

// The namespaces of one message text, read in one pass as XML declares
// them, each tag cut from "<" to the next ">" as the message reader cuts it.
class TNamespaceLezer {
 public:
  explicit TNamespaceLezer(std::string_view text, std::vector<std::string>* gedeclareerd)
      : text_(text), gedeclareerd_(gedeclareerd) {}

  TZonderPrefixen Lees() {
    std::size_t i = 0;
    while ((i = text_.find('<', i)) != std::string_view::npos) {
      const std::size_t gt = text_.find('>', i);
      const std::size_t einde = gt == std::string_view::npos ? text_.size() : gt + 1;
      Tag(i, text_.substr(i, einde - i));
      i = einde;
    }
    if (uit_.has_value()) uit_->append(text_.substr(gekopieerd_));
    TZonderPrefixen resultaat;
    resultaat.Gewijzigd = uit_.has_value();
    if (uit_) resultaat.Tekst = std::move(*uit_);
    resultaat.Ongebonden = std::move(ongebonden_);
    return resultaat;
  }

 private:
  struct TOngedaan {
    std::string_view Prefix;  // empty: the default namespace
    TBinding Vorige;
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
      Hernoem(at + naamBegin, naam);
      if (!open_.empty()) {
        Herstel(open_.back());
        open_.pop_back();
      }
      return;
    }
    const std::size_t mark = ongedaan_.size();
    const bool leeg = tag.ends_with("/>");
    const std::size_t attrsEinde = tag.size() - (tag.back() == '>' ? (leeg ? 2 : 1) : 0);
    VoorElkeDeclaratie(tag.substr(naamEinde, attrsEinde > naamEinde ? attrsEinde - naamEinde : 0),
                       [&](const TDeclaratie& d) { Bind(d); });
    if (!wortelGezien_) {
      wortelGezien_ = true;
      // The envelope's elements take the prefix that its root was written
      // with, so that its Body is found under that prefix.
      const std::size_t dubbelepunt = naam.find(':');
      const std::string_view prefix = dubbelepunt == std::string_view::npos ? std::string_view() : naam.substr(0, dubbelepunt);
      if (Binding(prefix, dubbelepunt != std::string_view::npos) == TBinding::Soap) soapPrefix_ = prefix;
    }
    Hernoem(at + naamBegin, naam);
    if (leeg) {
      Herstel(mark);
    } else {
      open_.push_back(mark);
    }
  }

  void Bind(const TDeclaratie& d) {
    const TBinding nieuw = BindingOf(d.Uri);
    if (d.Standaard) {
      ongedaan_.push_back({{}, standaard_});
      standaard_ = nieuw;
      return;
    }
    TBinding& huidig = prefixen_[d.Prefix];
    ongedaan_.push_back({d.Prefix, huidig});
    huidig = nieuw;
    if (gedeclareerd_ != nullptr && nieuw == TBinding::Ander && gemeld_.emplace(d.Prefix).second) {
      gedeclareerd_->emplace_back(d.Prefix);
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

  TBinding Binding(std::string_view prefix, bool metPrefix) const {
    if (!metPrefix) return standaard_;
    if (prefix == "xml") return TBinding::Ander;  // bound by XML itself
    const auto it = prefixen_.find(prefix);
    return it == prefixen_.end() ? TBinding::Geen : it->second;
  }

  // The element name at position at, as the readers get it: the envelope's
  // elements under the envelope's prefix, every other prefix gone.
  void Hernoem(std::size_t at, std::string_view naam) {
    const std::size_t dubbelepunt = naam.find(':');
    const bool metPrefix = dubbelepunt != std::string_view::npos;
    const std::string_view prefix = metPrefix ? naam.substr(0, dubbelepunt) : std::string_view();
    const TBinding binding = Binding(prefix, metPrefix);
    if (binding == TBinding::Soap) {
      if (soapPrefix_ && *soapPrefix_ != prefix) {
        const std::size_t lengte = metPrefix ? dubbelepunt + 1 : 0;
        Vervang(at, lengte, soapPrefix_->empty() ? std::string_view() : *soapPrefix_, !soapPrefix_->empty());
      }
    } else if (metPrefix && binding == TBinding::Ander) {
      Vervang(at, dubbelepunt + 1, {}, false);
    } else if (metPrefix && ongebonden_.Positie == std::string_view::npos) {
      ongebonden_.Positie = at - (at > 0 && text_[at - 1] == '/' ? 2 : 1);
      ongebonden_.Element = std::string(naam);
    }
  }

  // Replaces lengte bytes at position at by prefix (followed by ":" when
  // dubbelepunt).
  void Vervang(std::size_t at, std::size_t lengte, std::string_view prefix, bool dubbelepunt) {
    if (!uit_) {
      uit_.emplace();
      uit_->reserve(text_.size());
    }
    uit_->append(text_.substr(gekopieerd_, at - gekopieerd_));
    uit_->append(prefix);
    if (dubbelepunt) uit_->push_back(':');
    gekopieerd_ = at + lengte;
  }

  std::string_view text_;
  std::vector<std::string>* gedeclareerd_;
  std::unordered_set<std::string_view> gemeld_;
  std::unordered_map<std::string_view, TBinding> prefixen_;
  TBinding standaard_ = TBinding::Geen;
  std::vector<TOngedaan> ongedaan_;
  std::vector<std::size_t> open_;  // per open element: where its declarations begin in ongedaan_
  bool wortelGezien_ = false;
  std::optional<std::string_view> soapPrefix_;  // the root's prefix when the root is the envelope's
  std::optional<std::string> uit_;
  std::size_t gekopieerd_ = 0;
  TOngebondenPrefix ongebonden_;
};

}  // namespace

bool IsSoapEnvelopeNamespace(std::string_view uri) { return uri == kSoap11Envelope || uri == kSoap12Envelope; }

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
