// The element tree: names, texts, attributes, children and parents.
#include <algorithm>
#include <utility>

#include "Rtl.h"
#include "ZvXMLParser.h"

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

// The value is stored before Changed runs, so a handler that looks at the item sees the new name.
// SetText and SetParams keep the same order.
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

// The pointer is only lent: this item goes on owning the child, and Delete or Clear on this item
// makes the pointer dangle.
TXMLItem* TXMLItem::SubItems(int index) const {
  if (index < 0 || index >= SubItemCount()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return children_[static_cast<std::size_t>(index)].get();
}

// Hands ownership of one child to the caller, and dropping the result destroys the whole subtree.
// The index is not checked here, so callers check it or take it from IndexOf. Later children move
// down one place.
std::unique_ptr<TXMLItem> TXMLItem::Detach(std::size_t index) {
  std::unique_ptr<TXMLItem> item = std::move(children_[index]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  item->parent_ = nullptr;
  return item;
}

// Gives back the item itself only when p is null, since the caller then has to own it; otherwise
// the result is null. Both checks throw before anything is detached, so a refused move leaves the
// tree as it was.
std::unique_ptr<TXMLItem> TXMLItem::SetParent(TXMLItem* p) {
  if (p == parent_) return nullptr;
  if (parent_ == nullptr) {
    throw std::logic_error("An item without a parent cannot be moved under another");
  }
  // Meeting this item on the way up from p means p lies in its own subtree. Moving it there would
  // cut the branch off from the root and make it own itself.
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

// Collects the names from the item up to the root and writes them in reverse. Each name gets a
// dot, the last one too: item b under root a gives "a.b.".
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

// Leaves parent_, parser_ and LineBreaks alone, so the emptied item keeps its place in the
// document. Notify ends as true whatever it was before.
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

// The change is reported for this item, not for the new child, whose name is still empty at that
// moment. The child takes over parser_ so that its own later changes reach the same document.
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

// newIndex is the place the item has afterwards, because it is taken out before it is put back.
// With a, b, c, d, moving a to 2 leaves b, c, d and then gives b, c, a, d. An item that is not a
// direct child is ignored, even with a bad newIndex.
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

// Searches from start, so passing the last hit plus one finds the next child of that name. A start
// past the end gives -1; a negative one throws, except on an item without children.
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

// The handler runs inside the call that made the change. LoadAttempt takes the handler away while
// it parses, so building a tree does not report item by item.
void TXMLItem::Changed() {
  if (Notify && parser_ != nullptr && parser_->XMLItemChanged) parser_->XMLItemChanged(*parser_, *this);
}
