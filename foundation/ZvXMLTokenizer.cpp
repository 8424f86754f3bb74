#include "ZvXMLTokenizer.h"

#include <algorithm>
#include <cstring>

#include "Rtl.h"

namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(static_cast<unsigned char>(c) - 1) < 32;
}

std::size_t PhysicalSize(TStream& stream, std::size_t capacity) {
  // A stream that ends before the buffer is full never fills it, so a smaller
  // allocation reads exactly the same; only the logical capacity decides.
  // One byte more than the stream holds lets the last read see its end.
  std::int64_t remaining = stream.Size() - stream.Position();
  if (remaining < 0) remaining = 0;
  return std::max<std::size_t>(1, std::min(capacity, static_cast<std::size_t>(remaining) + 1));
}

// The first position from `from` that holds `stop`; `to` when there is none.
// `clean` turns false when the bytes passed hold something the normalisation
// of the token would change (a line feed or CR, two blanks in a row, and in
// a tag a tab, which counts as a blank there); in a tag, the first blank and
// slash are noted and the quotes followed: `quote` holds the quote that
// opened the value the scan stands in, 0 outside a value.
struct TScanTable {
  // 1 for the stop character, 2 for a line feed or CR (and in tags a tab),
  // 3 for a blank, and in tags 4 for a slash (the first one can end the
  // element name) and 5 for a double or single quote.
  unsigned char kind[256];
  constexpr TScanTable(char stop, bool tag) : kind() {
    kind[static_cast<unsigned char>(stop)] = 1;
    kind[static_cast<unsigned char>('\n')] = 2;
    kind[static_cast<unsigned char>('\r')] = 2;
    kind[static_cast<unsigned char>(' ')] = 3;
    if (tag) {
      kind[static_cast<unsigned char>('\t')] = 2;
      kind[static_cast<unsigned char>('/')] = 4;
      kind[static_cast<unsigned char>('"')] = 5;
      kind[static_cast<unsigned char>('\'')] = 5;
    }
  }
};
constexpr TScanTable kToTagEnd('>', true);
constexpr TScanTable kToTagStart('<', false);
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::size_t ScanTo(const char* buffer, std::size_t from, std::size_t to, const TScanTable& table,
                   bool& clean, std::size_t& firstBlank, std::size_t& firstSlash, char& quote) {
  const auto* b = reinterpret_cast<const unsigned char*>(buffer);
  std::size_t i = from;
  while (true) {
    // Most bytes need no attention: pass them four at a time.
    while (i + 4 <= to && (table.kind[b[i]] | table.kind[b[i + 1]] | table.kind[b[i + 2]] |
                           table.kind[b[i + 3]]) == 0) {
      i += 4;
    }
    while (i < to && table.kind[b[i]] == 0) ++i;
    if (i >= to) return to;
    const unsigned char k = table.kind[b[i]];
    if (k == 1) return i;
    if (k == 5) {
      // A value opened by one kind of quote ends at the next of that kind;
      // the other kind inside it is text.
      const char c = static_cast<char>(b[i]);
      if (quote == 0) {
        quote = c;
      } else if (quote == c) {
        quote = 0;
      }
    } else if (k == 4) {
      if (firstSlash == kNone) firstSlash = i;
    } else if (k == 3) {
      if (firstBlank == kNone) firstBlank = i;
      if (i > 0 && b[i - 1] == ' ') clean = false;
    } else {
      clean = false;
    }
    ++i;
  }
}

// Buffers of parses that have ended, kept per thread for the next one.
// Only modest buffers are kept, so a thread never holds much.
class TBufferCache {
 public:
  static constexpr std::size_t kKeepUpTo = 1u << 20;
  std::unique_ptr<char[]> Take(std::size_t size, std::size_t& got) {
    if (cached_ && cachedSize_ >= size) {
      got = cachedSize_;
      return std::move(cached_);
    }
    got = size;
    return std::unique_ptr<char[]>(new char[size]);
  }
  void Give(std::unique_ptr<char[]> buffer, std::size_t size) noexcept {
    if (size <= kKeepUpTo && (!cached_ || size >= cachedSize_)) {
      cached_ = std::move(buffer);
      cachedSize_ = size;
    }
  }

 private:
  std::unique_ptr<char[]> cached_;
  std::size_t cachedSize_ = 0;
};

TBufferCache& BufferCache() {
  thread_local TBufferCache cache;
  return cache;
}

}  // namespace

TXMLTokenizer::TXMLTokenizer(TStream& stream, std::size_t bufferSize)
    : TXMLTokenizer(stream, bufferSize, true) {}

TXMLTokenizer::TXMLTokenizer(TStream& stream, std::size_t bufferSize, bool lineRule)
    : stream_(stream), capacity_(bufferSize), lineRule_(lineRule) {
  buffer_ = BufferCache().Take(PhysicalSize(stream_, capacity_), allocated_);
  NextToken();
}

TXMLTokenizer::~TXMLTokenizer() {
  try {
    const std::size_t readAhead = dataEnd_ - std::min(tokenStart_, dataEnd_);
    if (readAhead > 0) stream_.Seek(-static_cast<std::int64_t>(readAhead), TStream::TSeekOrigin::Current);
  } catch (...) {
    // The stream position only matters to a caller that reads on; a failing
    // seek must not escape a destructor.
  }
  BufferCache().Give(std::move(buffer_), allocated_);
}

void TXMLTokenizer::Fail(const char* what) const {
  throw EParserError(std::string(what) + " on line " + std::to_string(lineNumber_));
}

void TXMLTokenizer::ReadBuffer(std::size_t keepFrom) {
  const std::size_t keep = dataEnd_ - keepFrom;
  if (keep > 0 && keepFrom > 0) std::memmove(buffer_.get(), buffer_.get() + keepFrom, keep);
  position_ -= keepFrom;
  shifted_ += keepFrom;
  tokenStart_ = tokenStart_ >= keepFrom ? tokenStart_ - keepFrom : 0;
  if (zeroAt_ != kNoZero) zeroAt_ -= keepFrom;
  dataEnd_ = keep;
  const std::size_t fresh = dataEnd_;
  // Read until the buffer holds its capacity or the stream has ended.
  while (!streamEnded_ && dataEnd_ < capacity_) {
    if (dataEnd_ == allocated_) {
      // The stream holds more than it announced: grow, never past the capacity.
      const std::size_t grown = std::min(capacity_, std::max<std::size_t>(allocated_ * 2, 65536));
      std::unique_ptr<char[]> bigger(new char[grown]);
      std::memcpy(bigger.get(), buffer_.get(), dataEnd_);
      buffer_ = std::move(bigger);
      allocated_ = grown;
    }
    const std::size_t n = stream_.Read(buffer_.get() + dataEnd_, std::min(allocated_, capacity_) - dataEnd_);
    if (n == 0) {
      streamEnded_ = true;
      break;
    }
    dataEnd_ += n;
  }
  if (zeroAt_ == kNoZero && dataEnd_ > fresh) {
    // The first zero byte ends the data: nothing after it is read.
    const void* zero = std::memchr(buffer_.get() + fresh, '\0', dataEnd_ - fresh);
    if (zero != nullptr) zeroAt_ = static_cast<std::size_t>(static_cast<const char*>(zero) - buffer_.get());
  }
  if (dataEnd_ < capacity_ || !lineRule_) {
    windowEnd_ = std::min(dataEnd_, zeroAt_);
    return;
  }
  // A full buffer: the window ends after the last line feed among its bytes
  // from the second to the last but one; the rest waits for the next fill.
  const char* first = buffer_.get() + 1;
  const char* last = buffer_.get() + (capacity_ >= 2 ? capacity_ - 1 : 1);
  const char* lf = nullptr;
  for (const char* p = last; p > first;) {
    --p;
    if (*p == '\n') {
      lf = p;
      break;
    }
  }
  if (lf == nullptr) Fail("Line too long");
  windowEnd_ = std::min(static_cast<std::size_t>(lf - buffer_.get()) + 1, zeroAt_);
}

bool TXMLTokenizer::SkipBlanks(bool keepGap) {
  // After a text, and after a comment that follows one, the blanks passed
  // are kept: they stand between the text and a text that goes on it.
  std::size_t from = position_;
  while (true) {
    if (dataEnded_) return false;
    const char* b = buffer_.get();
    std::size_t p = position_;
    const std::size_t end = windowEnd_;
    int lines = 0;
    while (p < end && IsBlank(b[p])) {
      lines += b[p] == '\n';
      ++p;
    }
    lineNumber_ += lines;
    position_ = p;
    if (keepGap) gap_.append(b + from, p - from);
    if (p < end) return true;
    if (position_ >= zeroAt_) {
      dataEnded_ = true;
      return false;
    }
    ReadBuffer(position_);
    from = position_;
    if (position_ >= windowEnd_) {
      dataEnded_ = true;
      return false;
    }
  }
}

TXMLTokenKind TXMLTokenizer::NextToken() {
  // A text goes on the text before it when nothing but blanks and comments
  // stand between them; a text that runs to the window end is followed by
  // the rest of it in the next window.
  const bool afterText =
      tokenKind_ == TXMLTokenKind::Text || (tokenKind_ == TXMLTokenKind::Comment && afterText_);
  if (afterText && tokenKind_ == TXMLTokenKind::Comment) {
    // The line ends before the comment are read on their own: a CR before
    // it is a line feed whatever follows the comment.
    if (gap_.find('\r') != std::string::npos) gap_ = NormalizeTokenText(gap_);
  } else {
    gap_.clear();
  }
  afterText_ = afterText;
  continuesText_ = false;
  if (!SkipBlanks(afterText)) {
    tokenStart_ = tokenEnd_ = position_;
    tokenKind_ = TXMLTokenKind::EndOfData;
    return tokenKind_;
  }
  tokenStart_ = position_;
  tokenClean_ = true;
  std::size_t blank = kNone;
  std::size_t slash = kNone;
  char quote = 0;
  if (buffer_[position_] == '<') {
    std::size_t scan = position_ + 1;
    // A comment ends at its "-->", whatever it holds; "<!--" stands on one
    // line, so it is whole in the window.
    const bool comment = windowEnd_ - position_ >= 4 && std::memcmp(buffer_.get() + position_, "<!--", 4) == 0;
    while (true) {
      scan = ScanTo(buffer_.get(), scan, windowEnd_, kToTagEnd, tokenClean_, blank, slash, quote);
      if (scan < windowEnd_ && comment &&
          (scan < tokenStart_ + 6 || buffer_[scan - 1] != '-' || buffer_[scan - 2] != '-')) {
        ++scan;  // a ">" inside the comment
        continue;
      }
      if (scan < windowEnd_) break;  // found ">"
      // The tag runs past the window: complete it from the following bytes.
      if (windowEnd_ >= zeroAt_ || (streamEnded_ && windowEnd_ == dataEnd_)) Fail("Unclosed tag");
      const std::size_t start = tokenStart_;
      const std::size_t scanned = scan - start;
      ReadBuffer(start);
      tokenClean_ = false;
      scan = tokenStart_ + scanned;
      if (windowEnd_ <= scan) {
        if (streamEnded_ && windowEnd_ == dataEnd_) Fail("Unclosed tag");
        Fail("Line too long");
      }
    }
    tokenEnd_ = scan + 1;
    position_ = tokenEnd_;
    // Where the first blank and slash stand, for a token read in place.
    firstBlank_ = blank == kNone ? std::string_view::npos : blank - tokenStart_;
    firstSlash_ = slash == kNone ? std::string_view::npos : slash - tokenStart_;
    quotesPaired_ = comment || quote == 0;
    const std::string_view raw = RawToken();
    if (AnsiStartsText("<?xml", raw)) {
      tokenKind_ = TXMLTokenKind::Declaration;
    } else if (raw.starts_with("<!--")) {
      tokenKind_ = TXMLTokenKind::Comment;
    } else if (raw.ends_with("/>")) {
      tokenKind_ = TXMLTokenKind::EmptyElement;
    } else if (raw.starts_with("</")) {
      tokenKind_ = TXMLTokenKind::EndTag;
    } else {
      tokenKind_ = TXMLTokenKind::StartTag;
    }
    return tokenKind_;
  }
  std::size_t end = position_;
  end = ScanTo(buffer_.get(), end, windowEnd_, kToTagStart, tokenClean_, blank, slash, quote);
  quotesPaired_ = true;
  // A text that ran to the end of the window, or that a comment stands
  // after, goes on here, after the blanks between.
  continuesText_ = afterText;
  while (end > tokenStart_ && static_cast<unsigned char>(buffer_[end - 1]) <= 32) --end;
  tokenEnd_ = end;
  position_ = end;
  tokenKind_ = TXMLTokenKind::Text;
  return tokenKind_;
}

std::string_view TXMLTokenizer::RawToken() const {
  return std::string_view(buffer_.get() + tokenStart_, tokenEnd_ - tokenStart_);
}

bool TXMLTokenizer::TokenIsTag() const {
  return tokenKind_ == TXMLTokenKind::StartTag || tokenKind_ == TXMLTokenKind::EndTag ||
         tokenKind_ == TXMLTokenKind::EmptyElement || tokenKind_ == TXMLTokenKind::Declaration;
}

std::string TXMLTokenizer::TokenString() const {
  std::string scratch;
  return std::string(TokenView(scratch));
}

std::string_view TXMLTokenizer::TokenView(std::string& scratch) const {
  if (tokenClean_) return RawToken();
  if (TokenIsTag()) {
    NormalizeTagText(RawToken(), scratch);
  } else {
    NormalizeTokenText(RawToken(), scratch);
  }
  return scratch;
}

namespace {

// Every pair a, b removed, left to right, without looking again at what the
// removal brings together (as a replace-all by nothing does).
std::size_t RemovePairs(char* s, std::size_t n, char a, char b) {
  std::size_t out = 0;
  std::size_t i = 0;
  while (i < n) {
    if (s[i] == a && i + 1 < n && s[i + 1] == b) {
      i += 2;
      continue;
    }
    s[out++] = s[i++];
  }
  return out;
}

}  // namespace

std::string NormalizeTokenText(std::string_view raw) {
  std::string out;
  NormalizeTokenText(raw, out);
  return out;
}

namespace {

// Two blanks in a row folded into one, in place, over the first n bytes.
void FoldBlanks(std::string& s, std::size_t n) {
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == ' ' && w > 0 && s[w - 1] == ' ') continue;
    s[w++] = c;
  }
  s.resize(w);
}

// Inside a tag: the CR LF and LF CR pairs removed and the blanks folded, in
// place.
void NormalizeInPlace(std::string& s) {
  std::size_t n = s.size();
  if (s.find('\n') != std::string::npos) {
    n = RemovePairs(s.data(), n, '\r', '\n');
    n = RemovePairs(s.data(), n, '\n', '\r');
  }
  FoldBlanks(s, n);
}

}  // namespace

void NormalizeTokenText(std::string_view raw, std::string& out) {
  out.resize(raw.size());
  char* o = out.data();
  std::size_t w = 0;
  // Line ends as XML reads them: a CR LF pair and a lone CR are each one line
  // feed. Blanks fold as they come, after that.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      c = '\n';
    }
    if (c == ' ' && w > 0 && o[w - 1] == ' ') continue;
    o[w++] = c;
  }
  out.resize(w);
}

void NormalizeTagText(std::string_view raw, std::string& out) {
  out.assign(raw);
  // Outside quoted values a tab, CR or LF is a blank like any other.
  char quote = 0;
  for (char& c : out) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '\t' || c == '\r' || c == '\n') {
      c = ' ';
    }
  }
  NormalizeInPlace(out);
}

TXMLLargeTokenizer::TXMLLargeTokenizer(TStream& stream)
    : TXMLTokenizer(stream, static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0)), false) {}
