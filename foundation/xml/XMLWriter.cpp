// Writing an element and its subtree as text.
#include <algorithm>
#include <unordered_map>

#include "Rtl.h"
#include "ZvXMLParser.h"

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
