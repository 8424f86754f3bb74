// The text of an element while the reader gathers it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/Escaping.h"

namespace xml_detail {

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

  // The pattern starting at node i of a linked part.
  static TDecodeMatch LinkedMatchAt(const Linked& l, std::uint32_t i) {
    char buf[kMaxPatternLength];
    std::size_t n = 0;
    for (std::uint32_t j = i; j != kNone && n < sizeof buf; j = l.next[j]) buf[n++] = l.ch[j];
    return MatchAt(std::string_view(buf, n), 0, true);
  }

  void AddPart(std::string_view s) {
    std::vector<std::uint32_t> inserted;
    Part part;
    part.text = DecodeOnce(s, &inserted);
    const bool more = PatternCoversAny(part.text, inserted);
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
  // final. A pattern of this pass covers a character the last pass made (any
  // other would have been replaced then), and begins at the nearest "&" or
  // "<" at or before it.
  bool Pass(Part& part) {
    Linked& l = *part.linked;
    std::vector<std::uint32_t> starts;
    for (std::uint32_t c : l.candidates) {
      std::uint32_t s = c;
      std::size_t back = 0;
      while (!MayStartPattern(l.ch[s]) && l.prev[s] != kNone && back + 1 < kMaxPatternLength) {
        s = l.prev[s];
        ++back;
      }
      if (MayStartPattern(l.ch[s]) && LinkedMatchAt(l, s).length > back) starts.push_back(s);
    }
    l.candidates.clear();
    if (starts.empty()) {
      part.Settle();
      return false;
    }
    // Node numbers keep the text's order; patterns never overlap.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (std::uint32_t s : starts) {
      const TDecodeMatch m = LinkedMatchAt(l, s);
      // Keep one node per replacement character, unlink the rest.
      std::uint32_t node = s;
      std::uint32_t last = s;
      for (std::size_t k = 0; k < m.replacementSize; ++k) {
        l.ch[node] = m.replacement[k];
        if (m.replacement[k] != '\r' && m.replacement[k] != '\n') l.candidates.push_back(node);
        last = node;
        node = l.next[node];
      }
      for (std::size_t k = m.replacementSize; k < m.length; ++k) node = l.next[node];
      l.next[last] = node;
      if (node != kNone) l.prev[node] = last;
      nonBlank_ -= m.length;
      nonBlank_ += CountNonBlank(m.Replacement());
    }
    return true;
  }

  std::string single_;  // the only part, while there is one and it is final
  bool hasSingle_ = false;
  std::vector<Part> parts_;
  std::vector<std::size_t> unstable_;
  std::size_t nonBlank_ = 0;
};

}  // namespace xml_detail
