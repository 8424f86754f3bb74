/*
 * Exercises the item tree behind TZvXMLParser without the wrapper: lookup, change events,
 * clearing, moving items between parents and very deep trees. The document holds one root for its
 * whole life, and a parent owns its children, so the raw pointers from New serve only as long as
 * the item stays in the tree. Changes reach the document's XMLItemChanged handler, which Recorder
 * uses to log the names of the changed items in order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "XmlTestSupport.h"
#include "ZvXMLParser.h"

namespace {

struct Recorder {
  std::vector<std::string> changed;
  // The handler keeps this recorder's address, so the recorder must not be moved or destroyed
  // while the document can still report changes.
  void Attach(TZvXMLParser& doc) {
    doc.XMLItemChanged = [this](TZvXMLParser&, TXMLItem& item) { changed.push_back(item.Name()); };
  }
};

// Makes two changes, and so two events: New reports the parent, SetName the child.
TXMLItem* AddChild(TXMLItem& parent, const std::string& name) {
  TXMLItem* item = parent.New();
  item->SetName(name);
  return item;
}

}  // namespace

TEST(XMLItemTree, LookupByNameIgnoresCaseAndStartsWhereAsked) {
  TZvXMLParser doc;
  TXMLItem& root = doc.Root();
  AddChild(root, "zak");
  TXMLItem* second = AddChild(root, "ZAK");
  AddChild(root, "\xC9\xE9nheid");

  EXPECT_EQ(root.IndexOfName("ZAK", 0), 0);
  // The search starts at index 1 and so skips "zak" at 0, which would match as well.
  EXPECT_EQ(root.ItemOfName("zak", 1), second);
  EXPECT_EQ(root.SeekItem("zak", 1), second);
  EXPECT_EQ(root.ItemOfName("zak", 3), nullptr);  // start past the last child
  EXPECT_EQ(root.ItemOfName("\xE9\xC9NHEID"), root.SubItems(2));  // accented letters fold too
  EXPECT_EQ(root.ItemOfName("ZKN:zak"), nullptr);  // a prefix is part of the name
  EXPECT_THROW(root.IndexOfName("zak", -1), std::out_of_range);
  EXPECT_THROW(root.SubItems(3), std::out_of_range);

  TZvXMLParser empty;
  // Without children the search ends before the index is used, so -1 gives "not found" here where
  // it throws above.
  EXPECT_EQ(empty.Root().IndexOfName("zak", -1), -1);
}

TEST(XMLItemTree, NotificationsGoToTheChangedItemOnly) {
  TZvXMLParser doc;
  Recorder rec;
  // Named before the recorder is attached, so this change is not in the list.
  doc.Root().SetName("root");
  rec.Attach(doc);

  TXMLItem* child = doc.Root().New();  // notifies the parent, not the child
  ASSERT_EQ(rec.changed, std::vector<std::string>{"root"});
  child->SetName("kind");
  child->SetText("t");
  EXPECT_EQ(rec.changed, (std::vector<std::string>{"root", "kind", "kind"}));

  rec.changed.clear();
  // A change to the parameters raises no event, unlike a new name or text.
  child->Params().Add("x=1");
  doc.Root().Clear();  // clears silently
  EXPECT_TRUE(rec.changed.empty());
  // Clearing must leave the switch on, or later changes to the root would go unreported.
  EXPECT_TRUE(doc.Root().Notify);
  EXPECT_EQ(doc.Root().Name(), "");
  EXPECT_EQ(doc.Root().SubItemCount(), 0);

  doc.Root().Notify = false;
  doc.Root().SetName("quiet");
  EXPECT_TRUE(rec.changed.empty());
}

TEST(XMLItemTree, DocumentClearEmptiesTheRootInPlaceAndHonoursBeforeClear) {
  TZvXMLParser doc;
  TXMLItem* root = &doc.Root();
  LoadText(doc, "<a x=\"1\">t<b/></a>");
  doc.Encoding = "UTF-8";
  doc.StyleSheet = "s.xsl";
  int cleared = 0;
  // Set after the load, so the counter sees only the two Clear calls below; the refused one must
  // not raise the event.
  doc.OnCleared = [&](TZvXMLParser&) { ++cleared; };
  doc.BeforeClear = [](TZvXMLParser&, bool& allow) { allow = false; };
  doc.Clear();
  EXPECT_EQ(Dump(doc.Root()), "a[x=1]{t}(b)");
  doc.BeforeClear = nullptr;
  doc.Clear();
  EXPECT_EQ(&doc.Root(), root);
  EXPECT_EQ(Dump(doc.Root()), "");
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(doc.Encoding, "UTF-8");
  EXPECT_EQ(doc.StyleSheet, "s.xsl");
}

TEST(XMLItemTree, FullNameMoveParentAndDocument) {
  TZvXMLParser doc;
  doc.Root().SetName("a");
  TXMLItem* b = AddChild(doc.Root(), "b");
  TXMLItem* c = AddChild(*b, "c");
  TXMLItem* d = AddChild(doc.Root(), "d");
  EXPECT_EQ(doc.Root().FullName(), "a.");
  EXPECT_EQ(c->FullName(), "a.b.c.");
  EXPECT_EQ(c->Parser(), &doc);

  doc.Root().Move(d, 0);
  EXPECT_EQ(doc.Root().IndexOf(d), 0);
  // IndexOf looks at direct children only, and c is a grandchild here.
  EXPECT_EQ(doc.Root().IndexOf(c), -1);

  // SetParent hands back ownership only when the item ends up without a parent. After a move the
  // new parent owns it, so the result is null.
  EXPECT_EQ(c->SetParent(d), nullptr);  // moved under d
  EXPECT_EQ(c->Parent(), d);
  EXPECT_EQ(b->SubItemCount(), 0);
  EXPECT_EQ(d->IndexOf(c), 0);
  EXPECT_EQ(c->SetParent(d), nullptr);  // the same parent again changes nothing
  EXPECT_EQ(d->SubItemCount(), 1);
  // c is under d by now, so this would make d its own ancestor and cut both off from the root.
  EXPECT_THROW(d->SetParent(c), std::logic_error);  // no cycles

  // The caller now owns the item, and dropping the result would destroy it.
  std::unique_ptr<TXMLItem> loose = c->SetParent(nullptr);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(d->SubItemCount(), 0);
  EXPECT_EQ(loose->Parent(), nullptr);

  TZvXMLParser other;
  b->SetParser(&other);
  EXPECT_EQ(b->Parser(), &other);
}

TEST(XMLItemTree, CrLfInAsStringSetsOnlyTheRootFlagUntilWritten) {
  TZvXMLParser doc;
  doc.Root().SetName("a");
  TXMLItem* b = AddChild(doc.Root(), "b");
  b->SetText("x");
  doc.SetCrLfInAsString(false);
  EXPECT_FALSE(doc.Root().LineBreaks);
  EXPECT_TRUE(b->LineBreaks);
  // Saving is not read-only: it copies the root's flag to the items below it.
  SaveText(doc);
  EXPECT_FALSE(b->LineBreaks);  // handed down while writing
}

TEST(XMLItemTree, AMillionLevelsAreBuiltWrittenAndFreedWithoutRecursion) {
  // Reading stops at TXMLItem::MaxDepth, but building through New has no such limit, so writing
  // and freeing must cope with more levels than a load can give.
  constexpr int depth = 1'000'000;
  auto doc = std::make_unique<TZvXMLParser>();
  doc->SetCrLfInAsString(false);
  TXMLItem* item = &doc->Root();
  item->SetName("a");
  for (int i = 1; i < depth; ++i) item = AddChild(*item, "a");
  item->SetText("x");
  const std::string text = SaveText(*doc);
  // Each level takes 7 characters, "<a>" and "</a>", and the innermost text adds 1.
  EXPECT_EQ(text.size(), std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n").size() +
                             static_cast<std::size_t>(depth) * 7 + 1);
  const std::size_t header = text.find("\r\n") + 2;
  // Skips all start tags but the last, 3 characters each, to land on the innermost element.
  EXPECT_EQ(text.substr(header + static_cast<std::size_t>(depth - 1) * 3, 12), "<a>x</a></a>");
  doc->Root().SetParser(doc.get());
  // Each level adds "a." to the full name, hence 2 characters per level.
  EXPECT_EQ(item->FullName().size(), static_cast<std::size_t>(depth) * 2);
  doc.reset();  // must not overflow the stack
}
