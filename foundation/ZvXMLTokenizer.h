// The token reader of the XML text model. It knows tags, texts, comments and
// declarations, and reads its stream through a buffer window that always ends
// after a line feed, so that a token is never cut in the middle of a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Stream.h"

// A text the reader cannot take: "Line too long on line N" and the like. A
// document load retries once with a buffer the size of the whole stream.
class EParserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TXMLTokenKind : std::uint8_t {
  EndOfData,
  Comment,
  Declaration,
  Text,
  StartTag,
  EndTag,
  EmptyElement,
};

class TXMLTokenizer {
 public:
  static constexpr std::size_t DefaultBufferSize = 4'096'000;

  // Allocates the buffer, makes the window empty and reads the first token.
  explicit TXMLTokenizer(TStream& stream) : TXMLTokenizer(stream, DefaultBufferSize) {}
  TXMLTokenizer(TStream& stream, std::size_t bufferSize);
  // Moves the stream back over the bytes read ahead of the current token.
  virtual ~TXMLTokenizer();
  TXMLTokenizer(const TXMLTokenizer&) = delete;
  TXMLTokenizer& operator=(const TXMLTokenizer&) = delete;

  TXMLTokenKind NextToken();
  TXMLTokenKind TokenKind() const { return tokenKind_; }
  // The current token with runs of blanks folded into one. In a text, a CR
  // LF pair and a lone CR are each a line feed, as XML reads line ends. In a
  // tag, outside its quoted values, every tab, CR and LF first becomes a
  // blank; inside them every CR LF and LF CR pair is removed.
  std::string TokenString() const;
  // The normalised token, valid until the next token is read: a view of the
  // buffer itself when normalising changes nothing, else of Scratch.
  std::string_view TokenView(std::string& scratch) const;
  // True when the token reads as it stands in the buffer (normalising
  // changes nothing); then, for a tag, the positions of its first blank and
  // first "/" (npos when there is none).
  bool TokenIsRaw() const { return tokenClean_; }
  std::size_t TokenFirstBlank() const { return firstBlank_; }
  std::size_t TokenFirstSlash() const { return firstSlash_; }
  // The quotes of the current token pair up (a text always does): a value
  // opened by a double or single quote is closed by the next of that kind
  // before the tag's ">".
  bool TokenQuotesPaired() const { return quotesPaired_; }
  // The current text goes on the text before it: only blanks and comments
  // stand between the two (a comment is no text and splits none), or the
  // text before ran to the end of the reader's window. The blanks between
  // them as they stand in the text, their line ends already read as a line
  // feed before each comment, so that a CR and a line feed on either side
  // of one are two line ends.
  bool TokenContinuesText() const { return continuesText_; }
  std::string_view TokenGap() const { return gap_; }
  std::string_view RawToken() const;
  // Line feeds passed between tokens, plus one.
  int LineNumber() const { return lineNumber_; }
  // Where the current token begins, counted in bytes from where the
  // tokenizer began to read its stream.
  std::size_t TokenPosition() const { return shifted_ + tokenStart_; }

 protected:
  // A tokenizer whose buffer holds the whole text at once (lineRule false)
  // never cuts its window at a line feed, so a text on one line is read
  // whatever its length.
  TXMLTokenizer(TStream& stream, std::size_t bufferSize, bool lineRule);

 private:
  void ReadBuffer(std::size_t keepFrom);
  bool TokenIsTag() const;
  bool SkipBlanks(bool keepGap);
  [[noreturn]] void Fail(const char* what) const;

  TStream& stream_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t allocated_ = 0;
  std::size_t dataEnd_ = 0;
  std::size_t position_ = 0;
  std::size_t windowEnd_ = 0;
  std::size_t tokenStart_ = 0;
  std::size_t tokenEnd_ = 0;
  std::size_t shifted_ = 0;  // bytes moved out of the buffer's start so far
  bool lineRule_ = true;
  static constexpr std::size_t kNoZero = static_cast<std::size_t>(-1);
  std::size_t zeroAt_ = kNoZero;  // position of the zero byte that ends the data
  bool streamEnded_ = false;
  bool dataEnded_ = false;
  bool tokenClean_ = true;
  std::size_t firstBlank_ = std::string_view::npos;
  std::size_t firstSlash_ = std::string_view::npos;
  bool quotesPaired_ = true;
  bool afterText_ = false;  // only comments since the last text
  bool continuesText_ = false;
  std::string gap_;
  int lineNumber_ = 1;
  TXMLTokenKind tokenKind_ = TXMLTokenKind::EndOfData;
};

// The retry reader: its buffer is as large as the whole stream, and it reads
// the whole text in one window, without the line rule.
class TXMLLargeTokenizer final : public TXMLTokenizer {
 public:
  explicit TXMLLargeTokenizer(TStream& stream);
};

// The normalisation of a token text (see TXMLTokenizer::TokenString).
std::string NormalizeTokenText(std::string_view raw);
void NormalizeTokenText(std::string_view raw, std::string& out);
// The same for a tag, whose tabs, CRs and LFs outside quoted values are
// blanks.
void NormalizeTagText(std::string_view raw, std::string& out);
