// Reading a text into an element tree.
#include "Rtl.h"
#include "ZvXMLParser.h"
#include "xml/ElementText.h"
#include "xml/TagParts.h"

using xml_detail::ParseAttributesAt;
using xml_detail::TagNameAt;
using xml_detail::TElementText;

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

// The name an end tag gives: from after "</" to its first blank or ">".
std::string_view EndTagName(std::string_view token) {
  std::string_view name = token.substr(std::min<std::size_t>(2, token.size()));
  if (name.ends_with('>')) name.remove_suffix(1);
  return name.substr(0, name.find(' '));
}

}  // namespace

void TXMLItem::ParseTokens(TXMLTokenizer& tokenizer) {
  // The document records whether its root was closed; a load that raises
  // leaves it false.
  bool* rootClosed = parser_ != nullptr && parser_->root_.get() == this ? &parser_->rootClosed_ : nullptr;
  if (rootClosed != nullptr) *rootClosed = false;
  TXMLMisreading* misreading = rootClosed != nullptr ? &parser_->misreading_ : nullptr;
  if (misreading != nullptr) *misreading = TXMLMisreading();
  // Only the first place is kept: once it is, nothing more is looked for.
  const auto looking = [&] { return misreading != nullptr && misreading->Kind == TXMLMisreading::TKind::None; };
  const auto misread = [&](TXMLMisreading::TKind kind, std::string_view endTag = {}, std::string_view element = {}) {
    misreading->Kind = kind;
    misreading->Position = tokenizer.TokenPosition();
    misreading->EndTagName = endTag;
    misreading->ElementName = element;
  };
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
    if (looking()) {
      if (kind == TXMLTokenKind::Comment) {
        // A comment ends at its "-->": it reads as it was written.
      } else if (path.empty()) {
        misread(TXMLMisreading::TKind::AfterRoot, {}, name_);
      } else if (!tokenizer.TokenQuotesPaired()) {
        misread(TXMLMisreading::TKind::UnpairedQuotes);
      }
    }
    // The root has closed: the rest is ignored (comments are all it may hold).
    if (path.empty()) continue;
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
        // No text: a text after it goes on the text before it.
        break;
      case TXMLTokenKind::Text:
        s = tokenizer.TokenView(scratch);
        if (tokenizer.TokenContinuesText()) {
          current.text.Continue(NormalizeTokenText(tokenizer.TokenGap()), s);
        } else {
          current.text.Add(s);
        }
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
        if (looking()) {
          const std::string_view naam = EndTagName(tokenizer.TokenView(scratch));
          if (!AnsiSameText(naam, current.item->name_)) {
            misread(TXMLMisreading::TKind::EndTagMismatch, naam, current.item->name_);
          }
        }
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
  if (rootClosed != nullptr) *rootClosed = path.empty();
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
