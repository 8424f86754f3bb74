#include "KoppelingWebservice.h"

#include <array>
#include <cstdint>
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

// Characters that cannot be part of a namespace prefix.
bool EndsName(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 32 || c == ':' || c == '<' || c == '>' || c == '/' || c == '=' || c == '"' ||
         c == '\'';
}

bool IsName(std::string_view s) {
  for (char c : s) {
    if (EndsName(c)) return false;
  }
  return true;
}

// The names written directly before ":Envelope" (in any case), held so that
// "is P + ':Envelope' somewhere in the text" is answered in the length of P:
// P must be a tail of one of those names. The names are stored back to
// front, in lower case, in one trie.
class TEnvelopeNames {
 public:
  explicit TEnvelopeNames(std::string_view text) {
    constexpr std::string_view marker = ":envelope";
    std::size_t at = AnsiFindText(text, marker, 0);
    while (at != std::string_view::npos) {
      any_ = true;
      std::uint32_t node = 0;
      for (std::size_t i = at; i > 0 && !EndsName(text[i - 1]); --i) {
        node = Child(node, AnsiLowerChar(text[i - 1]), true);
      }
      at = AnsiFindText(text, marker, at + marker.size());
    }
  }

  bool HasTail(std::string_view prefix) const {
    if (!any_) return false;
    std::uint32_t node = 0;
    for (std::size_t i = prefix.size(); i > 0; --i) {
      node = const_cast<TEnvelopeNames*>(this)->Child(node, AnsiLowerChar(prefix[i - 1]), false);
      if (node == kNone) return false;
    }
    return true;
  }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  std::uint32_t Child(std::uint32_t node, char c, bool create) {
    const std::uint64_t key = (static_cast<std::uint64_t>(node) << 8) | static_cast<unsigned char>(c);
    const auto it = edges_.find(key);
    if (it != edges_.end()) return it->second;
    if (!create) return kNone;
    const std::uint32_t made = ++nodes_;
    edges_.emplace(key, made);
    return made;
  }

  std::unordered_map<std::uint64_t, std::uint32_t> edges_;
  std::uint32_t nodes_ = 0;
  bool any_ = false;
};

}  // namespace

std::vector<std::string> NamespacePrefixen(std::string_view text) {
  std::vector<std::string> prefixes;
  std::unordered_set<std::string> seen;
  std::unique_ptr<TEnvelopeNames> envelopes;
  constexpr std::string_view declaration = "xmlns:";
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find(declaration, from);
    if (at == std::string_view::npos) break;
    const std::size_t tail = at + declaration.size();
    const std::size_t eq = text.find('=', tail);
    if (eq == std::string_view::npos) break;  // no later declaration has a prefix either
    const std::string_view prefix = text.substr(tail, eq - tail);
    from = eq + 1;
    // Each prefix once; one that is no name can never stand in a tag.
    if (!IsName(prefix) || !seen.emplace(prefix).second) continue;
    if (!envelopes) envelopes = std::make_unique<TEnvelopeNames>(text);
    if (!envelopes->HasTail(prefix)) prefixes.emplace_back(prefix);
  }
  return prefixes;
}

std::string VerwijderPrefixen(std::string_view text) {
  if (text.empty()) return std::string();
  const std::vector<std::string> list = NamespacePrefixen(text);
  if (list.empty()) return std::string(text);
  const std::unordered_set<std::string_view> prefixSet(list.begin(), list.end());
  const bool few = list.size() <= 8;
  auto listed = [&](std::string_view name) {
    if (!few) return prefixSet.contains(name);
    for (const std::string& p : list) {
      if (p == name) return true;
    }
    return false;
  };

  // One pass over the text: at every "<" or "</", a name up to ":" that is a
  // listed prefix is dropped together with its ":".
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, lt - i));
    std::size_t name = lt + 1;
    if (name < text.size() && text[name] == '/') ++name;
    std::size_t end = name;
    while (end < text.size() && !EndsName(text[end])) ++end;
    out.append(text.substr(lt, name - lt));
    if (end < text.size() && text[end] == ':' && listed(text.substr(name, end - name))) {
      i = end + 1;
    } else {
      i = name;
    }
  }
  return out;
}
