// The text of an element while the reader gathers it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "xml/Escaping.h"

namespace xml_detail {

// Several texts of one element are each unescaped once and joined by CR LF
// where a child element stands between them; a text that follows a text
// blank so far (after unescaping) takes its place. A comment is no text and
// splits none, and a text that the reader's window cut in two is one text:
// the part after the comment or the window end, unescaped on its own, goes
// on the part before after the blanks between them.
class TElementText {
 public:
  void Add(std::string_view s) {
    if (touched_ && hasNonBlank_) {
      text_ += "\r\n";
    } else {
      text_.clear();
    }
    touched_ = true;
    Append(s);
  }

  // The part of a text after a comment or the window end, after the blanks
  // between (as normalised in one text).
  void Continue(std::string_view blanks, std::string_view s) {
    if (!touched_) {
      Add(s);
      return;
    }
    text_.append(blanks);
    Append(s);
  }

  bool Touched() const { return touched_; }

  std::string Take() {
    touched_ = false;
    hasNonBlank_ = false;
    return std::move(text_);
  }

 private:
  void Append(std::string_view s) {
    const std::size_t from = text_.size();
    DecodeInto(text_, s, true);
    // Once the text holds a non-blank character it keeps it; until then
    // only what was added is looked at, so the whole stays linear.
    for (std::size_t i = from; i < text_.size() && !hasNonBlank_; ++i) {
      hasNonBlank_ = static_cast<unsigned char>(text_[i]) > 32;
    }
  }

  std::string text_;
  bool touched_ = false;
  bool hasNonBlank_ = false;
};

}  // namespace xml_detail
