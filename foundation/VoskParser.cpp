/*
 * Wraps one TZvXMLParser for both reading and building a message text. Reading goes through Load,
 * which parses into the parser's tree and turns any exception into status_ and loadError_, so
 * callers check Status() instead of catching. Building starts with NewRoot, which clears the tree
 * and sets root_; AddItem and the AddValue overloads then hang children below it, and GetXML
 * writes the tree out. Loading leaves root_ untouched, so a null parent works only after NewRoot.
 */
#include "VoskParser.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "Rtl.h"

void TVoskParser::SetXML(std::string_view value) {
  try {
    // The copy itself can run out of memory; that counts as a failed load, and the tree keeps its
    // earlier content because Load is not reached.
    xml_.assign(value);
  } catch (const std::exception& e) {
    status_ = StatusFailed;
    loadError_ = e.what();
    return;
  }
  Load(xml_);
}

void TVoskParser::SetXML(std::string&& value) {
  xml_ = std::move(value);
  Load(xml_);
}

void TVoskParser::ReadXML(std::string_view value) {
  // Swapping with a temporary gives back the old text's memory, which clear() would normally keep;
  // value must therefore not point into XML().
  std::string().swap(xml_);
  Load(value);
}

void TVoskParser::Load(std::string_view text) {
  status_ = StatusLoaded;
  try {
    TViewStream stream(text);
    parser_.LoadFromStream(stream);
    loadError_.clear();
  } catch (const std::exception& e) {
    // Any error of the load, allocation failures included: the caller reads
    // what the tree holds and treats missing elements as a fault.
    status_ = StatusFailed;
    loadError_ = e.what();
  } catch (...) {
    status_ = StatusFailed;
    loadError_ = "unknown error";
  }
}

std::string TVoskParser::GetXML() {
  // The stream is reused between calls; unless emptied first, it would still hold the previous
  // text.
  stream_.Clear();
  parser_.SaveToStream(stream_, false);
  xml_ = stream_.DataString();
  return xml_;
}

TXMLItem* TVoskParser::NewRoot(std::string_view name) {
  parser_.Clear();
  root_ = &parser_.Root();
  root_->SetName(std::string(name));
  return root_;
}

TXMLItem* TVoskParser::AddItem(TXMLItem* parent, std::string_view name) {
  if (parent == nullptr) parent = root_;
  if (parent == nullptr) throw std::logic_error("AddItem without a parent before NewRoot");
  TXMLItem* item = parent->New();
  item->SetName(std::string(name));
  return item;
}

TXMLItem* TVoskParser::AddValue(TXMLItem* parent, std::string_view name, int value) {
  TXMLItem* item = AddItem(parent, name);
  item->SetText(std::to_string(value));
  return item;
}

TXMLItem* TVoskParser::AddValue(TXMLItem* parent, std::string_view name, double value) {
  TXMLItem* item = AddItem(parent, name);
  item->SetText(FormatFloat00(value));
  return item;
}

TXMLItem* TVoskParser::AddValue(TXMLItem* parent, std::string_view name, TDateTime value) {
  TXMLItem* item = AddItem(parent, name);
  if (value.Value != 0) item->SetText(Trim(FormatDateTime("yyyy-mm-dd", value)));
  return item;
}

TXMLItem* TVoskParser::AddValue(TXMLItem* parent, std::string_view name, std::string_view value) {
  TXMLItem* item = AddItem(parent, name);
  if (!IsBlankText(value)) item->SetText(std::string(value));
  return item;
}

TXMLItem* TVoskParser::AddValue(TXMLItem* parent, std::string_view name, const std::string& value) {
  return AddValue(parent, name, std::string_view(value));
}

// Without this overload a literal would convert to bool and lose its text. A null pointer becomes
// an empty view, hence an element without text.
TXMLItem* TVoskParser::AddValue(TXMLItem* parent, std::string_view name, const char* value) {
  return AddValue(parent, name, value == nullptr ? std::string_view() : std::string_view(value));
}

TXMLItem* TVoskParser::AddValue(TXMLItem* parent, std::string_view name, bool) {
  return AddItem(parent, name);
}

TXMLItem* TVoskParser::AddValue(TXMLItem* parent, std::string_view name, long) {
  return AddItem(parent, name);
}

TXMLItem* TVoskParser::AddValue(TXMLItem* parent, std::string_view name, long long) {
  return AddItem(parent, name);
}

TXMLItem* TVoskParser::AddValue(TXMLItem* parent, std::string_view name, std::nullptr_t) {
  return AddItem(parent, name);
}

std::string FormatFloat00(double value) {
  if (!std::isfinite(value)) {
    return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  }
  // Rounded on the shortest decimal form of the number, halves away from
  // zero: 2.675 gives 2.68 and 0.125 gives 0.13, as a reader expects.
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  const std::string_view digits(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t dot = digits.find('.');
  std::string whole(digits.substr(0, dot));
  std::string frac = dot == std::string_view::npos ? std::string() : std::string(digits.substr(dot + 1));
  // The third decimal alone settles the rounding, since halves go up: 2.675 leaves "267" to be
  // raised to "268".
  const bool up = frac.size() > 2 && frac[2] >= '5';
  frac.resize(2, '0');
  std::string number = whole + frac;  // the value in hundredths
  // The carry runs leftwards through nines: 9.999 is "999" here, turns into "000" and gets a
  // leading "1", which gives 10.00.
  if (up) {
    std::size_t i = number.size();
    while (i > 0) {
      --i;
      if (number[i] == '9') {
        number[i] = '0';
        if (i == 0) number.insert(number.begin(), '1');
      } else {
        ++number[i];
        break;
      }
    }
  }
  std::string out = number.substr(0, number.size() - 2) + "." + number.substr(number.size() - 2);
  // A negative value that rounds to nothing, such as -0.004, is written "0.00" without a minus
  // sign.
  const bool zero = out.find_first_not_of("0.") == std::string::npos;
  if (value < 0 && !zero) out.insert(out.begin(), '-');
  return out;
}
