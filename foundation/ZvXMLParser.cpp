#include "ZvXMLParser.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "Rtl.h"

// ---------------------------------------------------------------------------
// Escaping

namespace {

bool StartsAt(std::string_view s, std::size_t i, std::string_view what) {
  return s.size() - i >= what.size() && s.compare(i, what.size(), what) == 0;
}

// The five unescaping patterns. None of them can overlap another, and the
// characters they leave behind never complete a later pattern of the same
// pass, so one left-to-right scan gives what five replace-alls in a row give.
struct TDecodePattern {
  std::string_view text;
  std::string_view replacement;
};
constexpr TDecodePattern kDecodePatterns[] = {
    {"<br/>", "\r\n"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"},
};

// The pattern that starts at position i, or nullptr.
const TDecodePattern* PatternAt(std::string_view s, std::size_t i) {
  const char c = s[i];
  if (c != '&' && c != '<') return nullptr;
  for (const TDecodePattern& p : kDecodePatterns) {
    if (StartsAt(s, i, p.text)) return &p;
  }
  return nullptr;
}

// One unescaping pass. When `inserted` is given, it receives the positions
// in the result of the characters a replacement produced that can take part
// in a pattern of the next pass ("&" and "<" can start one, ">" can end one).
std::string DecodeOnce(std::string_view s, std::vector<std::uint32_t>* inserted) {
  std::string out;
  out.reserve(s.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '&' && c != '<') continue;
    const TDecodePattern* p = PatternAt(s, i);
    if (p == nullptr) continue;
    out.append(s.substr(copied, i - copied));
    const char r = p->replacement[0];
    if (inserted != nullptr && (r == '&' || r == '<' || r == '>')) {
      inserted->push_back(static_cast<std::uint32_t>(out.size()));
    }
    out.append(p->replacement);
    i += p->text.size() - 1;
    copied = i + 1;
  }
  out.append(s.substr(copied));
  return out;
}

bool IsSingleCDataSection(std::string_view s) {
  constexpr std::string_view open = "<![CDATA[";
  constexpr std::string_view close = "]]>";
  if (!AnsiStartsText(open, s) || s.size() < open.size() + close.size()) return false;
  return s.find(close, open.size()) == s.size() - close.size();
}

}  // namespace

std::string EncodeXMLText(std::string_view s) {
  // Only a text that is exactly one CDATA section goes out as it stands; a
  // text that merely begins like one could otherwise carry raw markup.
  if (IsSingleCDataSection(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r':
        if (i + 1 < s.size() && s[i + 1] == '\n') {
          out += "<br/>";
          ++i;
        } else {
          out.push_back(c);
        }
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string DecodeXMLText(std::string_view s) { return DecodeOnce(s, nullptr); }

// ---------------------------------------------------------------------------
// Names and attributes of a tag

namespace {

void ParseAttributesAt(std::string_view token, std::size_t blank, TStringList& params);

// The element name of a tag whose first blank and first "/" are known.
std::string TagNameAt(std::string_view token, std::size_t blank, std::size_t slash) {
  if (token.empty()) return std::string();
  if (blank != std::string_view::npos) return std::string(token.substr(1, blank - 1));
  if (slash != std::string_view::npos) return std::string(token.substr(1, slash - 1));
  return std::string(token.substr(1, token.size() - 2));
}

}  // namespace

std::string TagName(std::string_view token) {
  if (token.empty()) return std::string();
  return TagNameAt(token, token.find(' '), token.find('/'));
}


namespace {

// "Name=value" into Stored, the value as it is stored: one leading and one
// trailing double quote dropped when it is longer than 2 characters,
// trimmed, unescaped. False when the value comes out empty.
bool AppendAttributeValue(std::string& stored, std::string_view name, std::string_view value) {
  if (value.size() > 2) {
    if (value.front() == '"') value.remove_prefix(1);
    if (value.back() == '"') value.remove_suffix(1);
  }
  value = TrimView(value);
  if (value.empty()) return false;
  if (std::none_of(value.begin(), value.end(), [](char c) { return c == '&' || c == '<'; })) {
    stored.reserve(name.size() + 1 + value.size());
    stored.append(name).append("=").append(value);
    return true;
  }
  const std::string decoded = DecodeXMLText(value);
  if (decoded.empty()) return false;
  stored.append(name).append("=").append(decoded);
  return true;
}

}  // namespace

void ParseAttributes(std::string_view token, TStringList& params) {
  ParseAttributesAt(token, token.find(' '), params);
}

namespace {

void ParseAttributesAt(std::string_view token, std::size_t blank, TStringList& params) {
  params.Clear();
  if (blank == std::string_view::npos) return;
  std::string_view attrs = token.substr(blank + 1);
  if (attrs.ends_with("/>")) {
    attrs.remove_suffix(2);
  } else if (attrs.ends_with(">")) {
    attrs.remove_suffix(1);
  }
  // Blanks outside double quotes separate the attributes.
  // A blank directly before "=" or before a double quote disappears, so that
  // blanks around "=" are allowed; every other blank ends a line.
  thread_local std::string scratch;
  std::string& text = scratch;
  text.assign(attrs);
  char* out = text.data();
  std::size_t w = 0;
  bool quoted = false;
  const std::size_t n = attrs.size();
  for (std::size_t k = 0; k < n; ++k) {
    const char c = attrs[k];
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) {
      const char next = k + 1 < n ? attrs[k + 1] : '\0';
      if (next != '=' && next != '"') out[w++] = '\n';
    } else {
      out[w++] = c;
    }
  }
  text.resize(w);
  params.Reserve(static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);

  // Each line (split at CR LF, CR or LF) once, in order. A value is stored
  // under its name, so that of two lines with one name the first receives
  // the value; a value that comes out empty removes its line.
  std::unordered_map<std::string, int> firstOfName;
  auto findName = [&](std::string_view name) -> int {
    if (params.Count() <= 8) {
      for (int k = 0; k < params.Count(); ++k) {
        const std::string& line = params[k];
        if (AnsiSameText(std::string_view(line).substr(0, line.find('=')), name)) return k;
      }
      return -1;
    }
    if (firstOfName.empty()) {
      for (int k = 0; k < params.Count(); ++k) {
        const std::string& line = params[k];
        firstOfName.emplace(AnsiLowerCase(std::string_view(line).substr(0, line.find('='))), k);
      }
    }
    const auto it = firstOfName.find(AnsiLowerCase(name));
    return it == firstOfName.end() ? -1 : it->second;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    const std::string_view line = std::string_view(text).substr(start, i - start);
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;

    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, eq);
    std::string stored;
    if (!AppendAttributeValue(stored, name, line.substr(eq + 1))) continue;
    const int first = findName(name);
    if (first < 0) {
      if (!firstOfName.empty()) firstOfName.emplace(AnsiLowerCase(name), params.Count());
      params.Add(std::move(stored));
    } else {
      params.Put(first, std::move(stored));
      params.Add(std::string(line));
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The text of an element while it is read

namespace {

// Several texts of one element are joined by CR LF, and each join unescapes
// the text gathered so far once more. Done literally that costs the length of
// the whole text per join. Here the text is kept as parts: a part that holds
// no pattern any more is final, and a part that still does keeps a linked
// form in which a pass only visits the characters the previous pass made.
class TElementText {
 public:
  void Add(std::string_view s) {
    // A lone final text is counted only when a second text arrives.
    if (hasSingle_) nonBlank_ = CountNonBlank(single_);
    if (nonBlank_ == 0) {
      parts_.clear();
      unstable_.clear();
      single_.clear();
      hasSingle_ = false;
    } else {
      if (hasSingle_) {
        // A second text: the first becomes a part like any other.
        parts_.emplace_back();
        parts_.back().text = std::move(single_);
        hasSingle_ = false;
      }
      PassOverUnstableParts();
    }
    AddPart(s);
  }

  bool Touched() const { return hasSingle_ || !parts_.empty(); }

  std::string Take() {
    if (hasSingle_) {
      hasSingle_ = false;
      nonBlank_ = 0;
      return std::move(single_);
    }
    if (parts_.size() == 1 && !parts_[0].linked) {
      std::string only = std::move(parts_[0].text);
      parts_.clear();
      unstable_.clear();
      nonBlank_ = 0;
      return only;
    }
    std::size_t total = 0;
    for (Part& p : parts_) {
      if (p.linked) p.Settle();
      total += p.text.size() + 2;
    }
    std::string out;
    out.reserve(total);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (i > 0) out += "\r\n";
      out += parts_[i].text;
    }
    parts_.clear();
    unstable_.clear();
    nonBlank_ = 0;
    return out;
  }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  struct Linked {
    std::vector<char> ch;
    std::vector<std::uint32_t> next;
    std::vector<std::uint32_t> prev;
    std::uint32_t head = 0;
    std::vector<std::uint32_t> candidates;
  };

  struct Part {
    std::string text;               // the part when it is final
    std::unique_ptr<Linked> linked;  // the part while it can still change

    void Settle() {
      std::string out;
      for (std::uint32_t i = linked->head; i != kNone; i = linked->next[i]) out.push_back(linked->ch[i]);
      text = std::move(out);
      linked.reset();
    }
  };

  static std::size_t CountNonBlank(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += static_cast<unsigned char>(c) > 32 ? 1 : 0;
    return n;
  }

  // The pattern starting at node i of a linked part, or nullptr.
  static const TDecodePattern* LinkedPatternAt(const Linked& l, std::uint32_t i) {
    char buf[6];
    std::size_t n = 0;
    for (std::uint32_t j = i; j != kNone && n < sizeof buf; j = l.next[j]) buf[n++] = l.ch[j];
    return PatternAt(std::string_view(buf, n), 0);
  }

  void AddPart(std::string_view s) {
    std::vector<std::uint32_t> inserted;
    Part part;
    part.text = DecodeOnce(s, &inserted);
    bool more = false;
    for (std::uint32_t c : inserted) {
      if (part.text[c] == '>') {
        more = more || (c >= 4 && StartsAt(part.text, c - 4, "<br/>"));
      } else {
        more = more || PatternAt(part.text, c) != nullptr;
      }
    }
    if (!more && parts_.empty()) {
      single_ = std::move(part.text);
      hasSingle_ = true;
      return;
    }
    nonBlank_ += CountNonBlank(part.text);
    if (more) {
      auto l = std::make_unique<Linked>();
      const auto n = static_cast<std::uint32_t>(part.text.size());
      l->ch.assign(part.text.begin(), part.text.end());
      l->next.resize(n);
      l->prev.resize(n);
      for (std::uint32_t i = 0; i < n; ++i) {
        l->next[i] = i + 1 < n ? i + 1 : kNone;
        l->prev[i] = i > 0 ? i - 1 : kNone;
      }
      l->head = n > 0 ? 0 : kNone;
      l->candidates = std::move(inserted);
      part.text.clear();
      part.text.shrink_to_fit();
      part.linked = std::move(l);
      unstable_.push_back(parts_.size());
    }
    parts_.push_back(std::move(part));
  }

  void PassOverUnstableParts() {
    std::vector<std::size_t> still;
    for (std::size_t index : unstable_) {
      if (Pass(parts_[index])) still.push_back(index);
    }
    unstable_ = std::move(still);
  }

  // One unescaping pass over a linked part; false when the part has become
  // final.
  bool Pass(Part& part) {
    Linked& l = *part.linked;
    std::vector<std::uint32_t> starts;
    for (std::uint32_t c : l.candidates) {
      if (l.ch[c] == '>') {
        std::uint32_t s = c;
        for (int k = 0; k < 4 && s != kNone; ++k) s = l.prev[s];
        if (s != kNone && l.ch[s] == '<' && LinkedPatternAt(l, s) == &kDecodePatterns[0]) {
          starts.push_back(s);
        }
      } else if (LinkedPatternAt(l, c) != nullptr) {
        starts.push_back(c);
      }
    }
    l.candidates.clear();
    if (starts.empty()) {
      part.Settle();
      return false;
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (std::uint32_t s : starts) {
      const TDecodePattern* p = LinkedPatternAt(l, s);
      // Keep one node per replacement character, unlink the rest.
      std::uint32_t node = s;
      std::uint32_t last = s;
      for (std::size_t k = 0; k < p->replacement.size(); ++k) {
        l.ch[node] = p->replacement[k];
        last = node;
        node = l.next[node];
      }
      for (std::size_t k = p->replacement.size(); k < p->text.size(); ++k) node = l.next[node];
      l.next[last] = node;
      if (node != kNone) l.prev[node] = last;
      nonBlank_ -= p->text.size();
      nonBlank_ += CountNonBlank(p->replacement);
      const char r = p->replacement[0];
      if (r == '&' || r == '<' || r == '>') l.candidates.push_back(s);
    }
    return true;
  }

  std::string single_;  // the only part, while there is one and it is final
  bool hasSingle_ = false;
  std::vector<Part> parts_;
  std::vector<std::size_t> unstable_;
  std::size_t nonBlank_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// TXMLItem

namespace {

// Freed items kept for reuse by the same thread; beyond the cap they go back
// to the heap, so a thread never holds more than a few megabytes of them.
class TItemPool {
 public:
  ~TItemPool() {
    for (void* p : free_) ::operator delete(p);
  }
  void* Take() {
    if (free_.empty()) return ::operator new(sizeof(TXMLItem));
    void* p = free_.back();
    free_.pop_back();
    return p;
  }
  void Give(void* p) noexcept {
    if (free_.size() < kCap) {
      try {
        free_.push_back(p);
        return;
      } catch (...) {
      }
    }
    ::operator delete(p);
  }

 private:
  static constexpr std::size_t kCap = 16384;
  std::vector<void*> free_;
};

TItemPool& ItemPool() {
  thread_local TItemPool pool;
  return pool;
}

}  // namespace

void* TXMLItem::operator new(std::size_t size) {
  if (size != sizeof(TXMLItem)) return ::operator new(size);
  return ItemPool().Take();
}

void TXMLItem::operator delete(void* p, std::size_t size) noexcept {
  if (p == nullptr) return;
  if (size != sizeof(TXMLItem)) {
    ::operator delete(p);
    return;
  }
  ItemPool().Give(p);
}

TXMLItem::TXMLItem() = default;

TXMLItem::~TXMLItem() {
  // Free the subtree without recursion: every item is taken apart before it
  // is destroyed, so no destructor ever sees a child.
  std::vector<std::unique_ptr<TXMLItem>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<TXMLItem> item = std::move(pending.back());
    pending.pop_back();
    for (auto& child : item->children_) pending.push_back(std::move(child));
    item->children_.clear();
  }
}

void TXMLItem::SetName(std::string value) {
  name_ = std::move(value);
  Changed();
}

void TXMLItem::SetText(std::string value) {
  text_ = std::move(value);
  Changed();
}

void TXMLItem::SetParams(const TStringList& value) {
  params_.Assign(value);
  Changed();
}

TXMLItem* TXMLItem::SubItems(int index) const {
  if (index < 0 || index >= SubItemCount()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return children_[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<TXMLItem> TXMLItem::Detach(std::size_t index) {
  std::unique_ptr<TXMLItem> item = std::move(children_[index]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  item->parent_ = nullptr;
  return item;
}

std::unique_ptr<TXMLItem> TXMLItem::SetParent(TXMLItem* p) {
  if (p == parent_) return nullptr;
  if (parent_ == nullptr) {
    throw std::logic_error("An item without a parent cannot be moved under another");
  }
  for (const TXMLItem* a = p; a != nullptr; a = a->parent_) {
    if (a == this) throw std::logic_error("An item cannot be moved under itself");
  }
  std::unique_ptr<TXMLItem> self = parent_->Detach(static_cast<std::size_t>(parent_->IndexOf(this)));
  if (p == nullptr) return self;
  self->parent_ = p;
  p->children_.push_back(std::move(self));
  return nullptr;
}

void TXMLItem::SetParser(TZvXMLParser* document) {
  std::vector<TXMLItem*> pending{this};
  while (!pending.empty()) {
    TXMLItem* item = pending.back();
    pending.pop_back();
    item->parser_ = document;
    for (auto& child : item->children_) pending.push_back(child.get());
  }
}

std::string TXMLItem::FullName() const {
  std::vector<const TXMLItem*> chain;
  for (const TXMLItem* a = this; a != nullptr; a = a->parent_) chain.push_back(a);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    out += (*it)->name_;
    out += '.';
  }
  return out;
}

void TXMLItem::Clear() {
  Notify = false;
  std::vector<std::unique_ptr<TXMLItem>> old = std::move(children_);
  children_.clear();
  old.clear();  // each item frees its own subtree without recursion
  params_.Clear();
  name_.clear();
  text_.clear();
  Notify = true;
}

TXMLItem* TXMLItem::New() {
  auto item = std::make_unique<TXMLItem>();
  if (children_.empty()) children_.reserve(4);
  item->parent_ = this;
  item->parser_ = parser_;
  item->LineBreaks = true;
  TXMLItem* raw = item.get();
  children_.push_back(std::move(item));
  Changed();
  return raw;
}

void TXMLItem::Delete(int index) {
  if (index < 0 || index >= SubItemCount()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  Detach(static_cast<std::size_t>(index)).reset();
  Changed();
}

void TXMLItem::Move(TXMLItem* item, int newIndex) {
  const int from = IndexOf(item);
  if (from < 0) return;
  if (newIndex < 0 || newIndex >= SubItemCount()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(newIndex) + ")");
  }
  std::unique_ptr<TXMLItem> moving = std::move(children_[static_cast<std::size_t>(from)]);
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + newIndex, std::move(moving));
}

int TXMLItem::IndexOf(const TXMLItem* item) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

int TXMLItem::IndexOfName(std::string_view name, int start) const {
  if (children_.empty()) return -1;
  if (start < 0) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(start) + ")");
  }
  for (std::size_t i = static_cast<std::size_t>(start); i < children_.size(); ++i) {
    if (AnsiSameText(children_[i]->name_, name)) return static_cast<int>(i);
  }
  return -1;
}

TXMLItem* TXMLItem::ItemOfName(std::string_view name, int start) const {
  const int i = IndexOfName(name, start);
  return i < 0 ? nullptr : children_[static_cast<std::size_t>(i)].get();
}

void TXMLItem::Changed() {
  if (Notify && parser_ != nullptr && parser_->XMLItemChanged) parser_->XMLItemChanged(*parser_, *this);
}

// ---------------------------------------------------------------------------
// Writing

std::string TXMLItem::NameWithAttributes() const {
  std::string out = name_;
  // Each attribute is written with the value stored under its name, which
  // for two lines of one name is the value of the first.
  std::unordered_map<std::string, std::string> valueOfName;
  const bool many = params_.Count() > 8;
  for (int i = 0; i < params_.Count(); ++i) {
    const std::string name = params_.Names(i);
    std::string value;
    if (many) {
      const std::string key = AnsiLowerCase(name);
      auto it = valueOfName.find(key);
      if (it == valueOfName.end()) it = valueOfName.emplace(key, params_.Values(name)).first;
      value = it->second;
    } else {
      value = params_.Values(name);
    }
    out += ' ';
    out += name;
    out += "=\"";
    out += EncodeXMLText(value);
    out += '"';
  }
  return out;
}

std::string TXMLItem::AsXML(int indent) const {
  // Written without recursion. With LineBreaks an element's tags and text
  // each take a line of their own, indented by 2 per level; without, the
  // element is written on one line. Each child takes its parent's LineBreaks
  // as it is written.
  struct Frame {
    const TXMLItem* item;
    int indent;
    std::size_t nextChild;
  };
  std::string out;
  auto open = [&out](const TXMLItem* item, int ind, std::vector<Frame>& stack) {
    const bool lb = item->LineBreaks;
    if (!lb) ind = 0;
    const int step = lb ? 2 : 0;
    const char* nl = lb ? "\r\n" : "";
    out.append(static_cast<std::size_t>(std::max(ind, 0)), ' ');
    out += '<';
    out += item->NameWithAttributes();
    if (IsBlankText(item->text_) && item->children_.empty()) {
      out += "/>";
      out += nl;
      return;
    }
    out += '>';
    out += nl;
    if (!IsBlankText(item->text_)) {
      out.append(static_cast<std::size_t>(std::max(ind + step, 0)), ' ');
      out += EncodeXMLText(item->text_);
      out += nl;
    }
    stack.push_back(Frame{item, ind, 0});
  };

  std::vector<Frame> stack;
  open(this, indent, stack);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.nextChild < f.item->children_.size()) {
      TXMLItem* child = f.item->children_[f.nextChild++].get();
      child->LineBreaks = f.item->LineBreaks;
      const int childIndent = f.indent + (f.item->LineBreaks ? 2 : 0);
      open(child, childIndent, stack);
      continue;
    }
    const bool lb = f.item->LineBreaks;
    out.append(static_cast<std::size_t>(std::max(f.indent, 0)), ' ');
    out += "</";
    out += f.item->name_;
    out += '>';
    if (lb) out += "\r\n";
    stack.pop_back();
  }
  return out;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Where a tag's first blank and first "/" stand: known from the tokenizer
// when the token was read in place, else found in the normalised text.
struct TTagParts {
  std::size_t Blank;
  std::size_t Slash;
};

TTagParts Parts(const TXMLTokenizer& tokenizer, std::string_view token) {
  if (tokenizer.TokenIsRaw()) return {tokenizer.TokenFirstBlank(), tokenizer.TokenFirstSlash()};
  return {token.find(' '), token.find('/')};
}

}  // namespace

void TXMLItem::ParseTokens(TXMLTokenizer& tokenizer) {
  Clear();
  name_.clear();

  struct Open {
    TXMLItem* item;
    TElementText text;
  };
  std::vector<Open> path;
  path.push_back(Open{this, {}});

  // Whatever happens, every element on the path keeps the text read so far.
  struct Finish {
    std::vector<Open>& path;
    ~Finish() {
      for (Open& o : path) {
        try {
          if (o.text.Touched()) o.item->text_ = o.text.Take();
        } catch (...) {
        }
      }
    }
  } finish{path};
  std::string scratch;  // the current token's text when it had to be normalised
  std::string_view s;

  for (TXMLTokenKind kind = tokenizer.TokenKind(); kind != TXMLTokenKind::EndOfData;
       kind = tokenizer.NextToken()) {
    if (path.empty()) continue;  // the root has closed: the rest is ignored
    Open& current = path.back();
    switch (kind) {
      case TXMLTokenKind::Declaration: {
        s = tokenizer.TokenView(scratch);
        if (AnsiFindText(s, "XML-STYLESHEET") != std::string::npos && parser_ != nullptr) {
          const std::size_t href = AnsiFindText(s, "HREF=\"");
          const std::size_t from = href == std::string::npos ? 5 : href + 6;
          const std::string_view rest = from <= s.size() ? s.substr(from) : std::string_view();
          const std::size_t quote = rest.find('"');
          parser_->StyleSheet = quote == std::string_view::npos ? std::string() : std::string(rest.substr(0, quote));
        }
        break;
      }
      case TXMLTokenKind::Comment:
        break;
      case TXMLTokenKind::Text:
        s = tokenizer.TokenView(scratch);
        current.text.Add(s);
        break;
      case TXMLTokenKind::StartTag: {
        s = tokenizer.TokenView(scratch);
        const TTagParts parts = Parts(tokenizer, s);
        if (IsBlankText(current.item->name_)) {
          current.item->SetName(TagNameAt(s, parts.Blank, parts.Slash));
          ParseAttributesAt(s, parts.Blank, current.item->params_);
        } else {
          if (path.size() >= static_cast<std::size_t>(MaxDepth)) {
            throw EXMLNestingError("Elements nested deeper than " + std::to_string(MaxDepth) +
                                   " levels on line " + std::to_string(tokenizer.LineNumber()));
          }
          TXMLItem* child = current.item->New();
          child->SetName(TagNameAt(s, parts.Blank, parts.Slash));
          ParseAttributesAt(s, parts.Blank, child->params_);
          path.push_back(Open{child, {}});
        }
        break;
      }
      case TXMLTokenKind::EndTag:
        if (current.text.Touched()) current.item->text_ = current.text.Take();
        path.pop_back();
        break;
      case TXMLTokenKind::EmptyElement: {
        s = tokenizer.TokenView(scratch);
        const TTagParts parts = Parts(tokenizer, s);
        TXMLItem* child = current.item->New();
        child->SetName(TagNameAt(s, parts.Blank, parts.Slash));
        ParseAttributesAt(s, parts.Blank, child->params_);
        break;
      }
      case TXMLTokenKind::EndOfData:
        break;
    }
  }
}

template <class MakeTokenizer>
void TXMLItem::LoadAttempt(MakeTokenizer make) {
  if (parser_ == nullptr) throw std::logic_error("An item must belong to a document to be loaded");
  TZvXMLParser& doc = *parser_;
  bool allow = true;
  if (doc.BeforeLoad) doc.BeforeLoad(doc, allow);
  if (!allow) return;
  {
    struct Restore {
      TZvXMLParser& doc;
      TXMLItemChanged saved;
      ~Restore() { doc.XMLItemChanged = std::move(saved); }
    } restore{doc, std::move(doc.XMLItemChanged)};
    doc.XMLItemChanged = nullptr;
    std::unique_ptr<TXMLTokenizer> tokenizer = make();
    ParseTokens(*tokenizer);
  }
  if (doc.OnLoaded) doc.OnLoaded(doc);
}

void TXMLItem::LoadFromStream(TStream& stream) {
  LoadAttempt([&stream] { return std::make_unique<TXMLTokenizer>(stream); });
}

void TXMLItem::LoadFromStreamLarge(TStream& stream) {
  LoadAttempt([&stream]() -> std::unique_ptr<TXMLTokenizer> {
    return std::make_unique<TXMLLargeTokenizer>(stream);
  });
}

void TXMLItem::LoadFromStreamWithBuffer(TStream& stream, std::size_t bufferSize) {
  LoadAttempt([&stream, bufferSize] { return std::make_unique<TXMLTokenizer>(stream, bufferSize); });
}

// ---------------------------------------------------------------------------
// TZvXMLParser

TZvXMLParser::TZvXMLParser() : root_(std::make_unique<TXMLItem>()) { root_->parser_ = this; }

TZvXMLParser::~TZvXMLParser() = default;

void TZvXMLParser::Clear() {
  bool allow = true;
  if (BeforeClear) BeforeClear(*this, allow);
  if (!allow) return;
  root_->Clear();
  if (OnCleared) OnCleared(*this);
}

void TZvXMLParser::LoadFromStream(TStream& stream) {
  const std::int64_t start = stream.Position();
  try {
    root_->LoadFromStream(stream);
  } catch (const EParserError&) {
    stream.SetPosition(start);
    root_->LoadFromStreamLarge(stream);
  }
}

void TZvXMLParser::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileStream::TMode::OpenRead);
  try {
    LoadFromStream(file);
  } catch (const EParserError&) {
    file.SetPosition(0);
    root_->LoadFromStreamLarge(file);
  }
}

void TZvXMLParser::SaveToStream(TStream& stream, bool isXsl) {
  bool allow = true;
  if (BeforeSave) BeforeSave(*this, allow);
  if (!allow) return;
  std::string text = "<?xml version=\"1.0\" encoding=\"" + Encoding + "\" ?>\r\n";
  if (!isXsl && !IsBlankText(StyleSheet)) {
    text += "<?xml-stylesheet type=\"text/xsl\" href=\"" + StyleSheet + "\"?>\r\n";
  }
  text += root_->AsXML(2);
  stream.WriteString(text);
  if (saved_ && OnSaved) OnSaved(*this);
}

void TZvXMLParser::SaveToFile(const std::string& fileName) {
  {
    TFileStream file(fileName, TFileStream::TMode::Create);
    saved_ = false;
    const std::size_t dot = fileName.rfind('.');
    const bool isXsl = dot != std::string::npos && AnsiSameText(std::string_view(fileName).substr(dot), ".XSL");
    try {
      SaveToStream(file, isXsl);
    } catch (...) {
      saved_ = true;
      throw;
    }
    saved_ = true;
  }
  if (OnSaved) OnSaved(*this);
}
