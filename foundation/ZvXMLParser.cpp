// The document: loading, saving and clearing its tree.
#include "ZvXMLParser.h"

#include "Rtl.h"

// The root needs its document before any load, and the children made by New take the same document
// from it.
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
  // The first attempt moves the stream, so the retry must return to where this load began, which
  // need not be 0.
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
  // A document saved as a style sheet gets no reference to another one.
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
    // Holds back the OnSaved of SaveToStream, so that listeners are called only after the inner
    // block has closed the file.
    saved_ = false;
    const std::size_t dot = fileName.rfind('.');
    const bool isXsl = dot != std::string::npos && AnsiSameText(std::string_view(fileName).substr(dot), ".XSL");
    try {
      SaveToStream(file, isXsl);
    } catch (...) {
      // Left false after a failed save, the flag would silence OnSaved in later direct calls of
      // SaveToStream.
      saved_ = true;
      throw;
    }
    saved_ = true;
  }
  if (OnSaved) OnSaved(*this);
}
