// The XML text model: a tree of elements (TXMLItem) owned by a document
// (TZvXMLParser), the forgiving reader that builds it from text and the one
// fixed writer that turns it back into text.
//
// An element has a name (prefix included), one text, its attributes as
// "name=value" lines, ordered children and a parent. There are no separate
// nodes for text, comments or namespaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Stream.h"
#include "StringList.h"
#include "ZvXMLTokenizer.h"

class TZvXMLParser;
class TXMLItem;

// A text nested deeper than the reader allows. Not a parser error: the load
// fails at once, without the retry with the large buffer.
class EXMLNestingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TNotifyEvent = std::function<void(TZvXMLParser& sender)>;
using TXMLItemChanged = std::function<void(TZvXMLParser& sender, TXMLItem& item)>;
using TXMLLoadSaveEvent = std::function<void(TZvXMLParser& sender, bool& allow)>;

class TXMLItem {
 public:
  TXMLItem();
  // Frees the subtree without recursion, so that a tree of any depth can go.
  ~TXMLItem();
  TXMLItem(const TXMLItem&) = delete;
  TXMLItem& operator=(const TXMLItem&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string value);
  const std::string& Text() const { return text_; }
  void SetText(std::string value);
  // The attributes, one "name=value" line each, in document order. Callers
  // add and read lines directly; assigning a list copies it and notifies.
  TStringList& Params() { return params_; }
  const TStringList& Params() const { return params_; }
  void SetParams(const TStringList& value);

  int SubItemCount() const { return static_cast<int>(children_.size()); }
  int Count() const { return SubItemCount(); }
  // Child Index (from 0); throws std::out_of_range outside the children.
  TXMLItem* SubItems(int index) const;
  TXMLItem* Parent() const { return parent_; }
  // Moves the item under P (appended at the end), or takes it out of its
  // parent when P is null; the item is then owned by the caller through the
  // returned pointer. Setting the current parent again changes nothing.
  std::unique_ptr<TXMLItem> SetParent(TXMLItem* p);
  TZvXMLParser* Parser() const { return parser_; }
  // Sets the document of this item and of every item below it.
  void SetParser(TZvXMLParser* document);

  bool Notify = true;
  bool LineBreaks = true;

  // The names from the root down to this item, each followed by ".".
  std::string FullName() const;

  // Switches Notify off, frees the children, clears Params, Name and Text,
  // switches Notify on; no notification.
  void Clear();
  // Appends a new child (same document, LineBreaks on) and notifies a change
  // of this item.
  TXMLItem* New();
  // Frees child Index with its subtree and notifies a change of this item.
  void Delete(int index);
  // Moves a child to position NewIndex among the children; no notification.
  void Move(TXMLItem* item, int newIndex);
  int IndexOf(const TXMLItem* item) const;
  // The first child from Start on whose name equals Name without regard to
  // case; -1 when none. A negative Start with children throws.
  int IndexOfName(std::string_view name, int start = 0) const;
  TXMLItem* ItemOfName(std::string_view name, int start = 0) const;
  TXMLItem* SeekItem(std::string_view name, int start = 0) const { return ItemOfName(name, start); }

  // Fires the document's XMLItemChanged for this item when Notify is on.
  void Changed();

  // The element and its subtree as text (see the writer rules in the source).
  std::string AsXML(int indent) const;
  std::string AsString() const { return AsXML(0); }
  // Name followed by each attribute as ' name="value"'.
  std::string NameWithAttributes() const;

  // Builds this item's tree from the tokens; the item is cleared first.
  void ParseTokens(TXMLTokenizer& tokenizer);
  // One parse attempt with the normal or the whole-stream tokenizer. The item
  // must belong to a document.
  void LoadFromStream(TStream& stream);
  void LoadFromStreamLarge(TStream& stream);
  // Same, with a tokenizer of the given buffer size (tests use small ones).
  void LoadFromStreamWithBuffer(TStream& stream, std::size_t bufferSize);

  // The deepest nesting the reader builds; deeper texts fail to load.
  static constexpr int MaxDepth = 4096;

  // Items come from a small per-thread pool: a document is built and freed
  // item by item, thousands at a time.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

 private:
  template <class MakeTokenizer>
  void LoadAttempt(MakeTokenizer make);
  std::unique_ptr<TXMLItem> Detach(std::size_t index);

  std::string text_;
  std::string name_;
  TStringList params_;
  std::vector<std::unique_ptr<TXMLItem>> children_;
  TXMLItem* parent_ = nullptr;
  TZvXMLParser* parser_ = nullptr;

  friend class TZvXMLParser;
};

// The document's own interface.
class IZvXMLParser {
 public:
  virtual ~IZvXMLParser() = default;
  virtual TXMLItem& Root() = 0;
  virtual void Clear() = 0;
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual void SaveToFile(const std::string& fileName) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream, bool isXsl) = 0;
};

// Where the last load read its text otherwise than it was written. The
// reader keeps its own rules: a tag ends at its first ">",
// whatever quotes stand before it; an end tag closes the current element,
// whatever it names; what follows the root element is ignored (blanks and
// comments are all it may hold). The first place where these part from what
// the text says is recorded here.
struct TXMLMisreading {
  enum class TKind : std::uint8_t {
    None,
    UnpairedQuotes,   // a tag whose quotes are not paired at its first ">"
    EndTagMismatch,   // an end tag that does not name the element it closes
    AfterRoot,        // something other than blanks and comments after the root element
  };
  TKind Kind = TKind::None;
  std::size_t Position = 0;  // where that token begins in the text read
  std::string EndTagName;    // EndTagMismatch: the name in the end tag
  std::string ElementName;   // EndTagMismatch: the element it closed; AfterRoot: the root
};

class TZvXMLParser : public IZvXMLParser {
 public:
  TZvXMLParser();
  ~TZvXMLParser() override;
  TZvXMLParser(const TZvXMLParser&) = delete;
  TZvXMLParser& operator=(const TZvXMLParser&) = delete;

  TXMLItem& Root() override { return *root_; }
  const TXMLItem& Root() const { return *root_; }
  void Clear() override;
  // Loads with the normal buffer; on a parser error, and only then, rewinds
  // and loads once more with the whole-stream buffer.
  void LoadFromStream(TStream& stream) override;
  void LoadFromFile(const std::string& fileName) override;
  void SaveToStream(TStream& stream, bool isXsl) override;
  void SaveToFile(const std::string& fileName) override;

  // Whether the last load of the root ended with the root element closed by
  // an end tag. False when the text ended inside it (an element still open,
  // or nothing but empty elements, comments and texts), when the load failed,
  // and before the first load.
  bool RootClosed() const { return rootClosed_; }
  // Where the last load of the root read its text otherwise than it was
  // written (Kind None when it did not, and before the first load).
  const TXMLMisreading& Misreading() const { return misreading_; }

  // The root's LineBreaks; the writer hands it down to every child.
  bool CrLfInAsString() const { return root_->LineBreaks; }
  void SetCrLfInAsString(bool value) { root_->LineBreaks = value; }

  std::string Encoding = "ISO-8859-1";
  std::string StyleSheet;

  TNotifyEvent OnSaved;
  TNotifyEvent OnLoaded;
  TXMLItemChanged XMLItemChanged;
  TXMLLoadSaveEvent BeforeLoad;
  TXMLLoadSaveEvent BeforeSave;
  TNotifyEvent OnCleared;
  TXMLLoadSaveEvent BeforeClear;

 private:
  std::unique_ptr<TXMLItem> root_;
  bool saved_ = true;
  bool rootClosed_ = false;
  TXMLMisreading misreading_;

  friend class TXMLItem;
};

// Escaping of a text or attribute value: "&", "<", ">", the double quote and
// CR LF become "&amp;", "&lt;", "&gt;", "&quot;" and "<br/>". A text that is
// exactly one CDATA section, its markers in upper case as XML writes them, is
// written as it stands. No character that XML 1.0 forbids is written, in a
// CDATA section neither: a vertical tab or form feed becomes a line feed, any
// other control below 20 hex but tab, LF and CR becomes "?".
std::string EncodeXMLText(std::string_view s);
// Unescaping of a text or attribute value: "<br/>" becomes CR LF, "&lt;",
// "&gt;", "&quot;", "&amp;" and "&apos;" their characters, and a character
// reference "&#N;" or "&#xH;" the Windows-1252 character of that code ("?"
// when Windows-1252 lacks it), each once. A reference that XML does not
// allow (CharacterReferenceAt), and other entities, stay as written.
std::string DecodeXMLText(std::string_view s);
// The character reference at position i of s as XML reads it: "&#", decimal
// digits, or "x" and hexadecimal digits (any number of leading zeros), and
// ";", naming a character that XML allows (tab, LF, CR, from U+0020 to
// U+D7FF, U+E000 to U+FFFD, U+10000 to U+10FFFF). Its length and code
// point; Length 0 when no such reference stands there ("&#X", a code point
// beyond U+10FFFF, a character XML forbids, no ";").
struct TCharacterReference {
  std::size_t Length = 0;
  std::uint32_t Code = 0;
};
TCharacterReference CharacterReferenceAt(std::string_view s, std::size_t i);
// The unescaping of a whole message text as it arrives, before it is read:
// "<br/>" and the four entities "&lt;", "&gt;", "&quot;" and "&amp;" only.
// Character references stay for the reader, which decodes them in the
// character set the text is read in.
std::string DecodeXMLEntities(std::string_view s);
// The element name of a start-tag or empty-element token.
std::string TagName(std::string_view token);
// The attributes of a start-tag or empty-element token, into Params.
void ParseAttributes(std::string_view token, TStringList& params);
