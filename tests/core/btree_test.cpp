/*
 * Tests the B-tree by its behaviour and its inner shape. ShapeCheck walks the nodes, checks the
 * rules of the tree and returns the items in order, which the tests compare with a plain list or a
 * std::set. Small degrees of 2 to 4 force deep trees with many splits and merges, while 40 is the
 * default. For int trees a removal that finds nothing returns 0, so 0 as a result does not show
 * whether a key was present. Later tests use items with several fields and comparisons of their
 * own.
 */
#include "Es/Containers/BTree.hpp"
#include "support/base/RString.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using IntTree = BTree<int>;

// Checks every rule of the tree's shape and returns its items in node order: items
// ascending inside a node and between the subtrees, t - 1 to 2t - 1 items a node (the
// root 1 or more), k + 1 children for k items, leaves all at one depth, and the subtree
// counts.
template <class Item, class Compare>
struct ShapeCheck
{
  // A reference, so the tree must outlive the check and stay unchanged during it.
  const BTree<Item, Compare> &tree;
  std::vector<Item> items;
  // Stays -1 until the walk reaches the first leaf, whose depth then becomes the measure for the
  // others.
  int leafDepth = -1;

  explicit ShapeCheck(const BTree<Item, Compare> &checked) : tree(checked) {}

  // Visits child 0, item 0, child 1 and so on, so items arrive in ascending order. Returns the
  // number of items in the node and below it, which the parent adds to its own count.
  int Walk(const BTreeNode<Item> *node, int depth)
  {
    Compare compare;
    const int t = tree.Degree();
    EXPECT_LE(node->ItemCount(), 2 * t - 1);
    // The root may hold fewer than t - 1 items, since a split of the old root leaves a new one
    // with a single item.
    if (node == tree.Root()) EXPECT_GE(node->ItemCount(), 1);
    else EXPECT_GE(node->ItemCount(), t - 1);
    int count = node->ItemCount();
    // Runs one step past the last item, because k items have k + 1 children; the break leaves
    // after the last child.
    for (int i = 0; i <= node->ItemCount(); ++i)
    {
      if (!node->IsLeaf()) count += Walk(node->GetChild(i), depth + 1);
      if (i == node->ItemCount()) break;
      // The previous item may come from another node, so this also checks the order across
      // subtrees. The strict comparison rules out duplicates.
      if (!items.empty())
      {
        EXPECT_LT(compare(items.back(), node->GetItem(i)), 0);
      }
      items.push_back(node->GetItem(i));
    }
    if (node->IsLeaf())
    {
      if (leafDepth < 0) leafDepth = depth;
      EXPECT_EQ(depth, leafDepth);
    }
    EXPECT_EQ(node->SubtreeCount(), count);
    return count;
  }
  std::vector<Item> Run()
  {
    // An empty tree has no root; the count below must then be 0.
    if (tree.Root()) Walk(tree.Root(), 0);
    EXPECT_EQ(int(items.size()), tree.Count());
    return items;
  }
};

template <class Item, class Compare>
std::vector<Item> CheckShape(const BTree<Item, Compare> &tree)
{
  return ShapeCheck<Item, Compare>(tree).Run();
}

// Continues from wherever the iterator stands until Next returns null, so a caller may place it
// with Begin first.
template <class Item, class Compare>
std::vector<Item> Walk(BTreeIterator<Item, Compare> &it)
{
  std::vector<Item> items;
  while (Item *item = it.Next()) items.push_back(*item);
  return items;
}

// Without Begin, the walk starts at the smallest item.
std::vector<int> WalkAll(const IntTree &tree)
{
  BTreeIterator<int, BTreeCompare<int>> it(tree);
  return Walk(it);
}

// Starts at the first item that is not below the key, whether or not the key itself is present.
std::vector<int> WalkFrom(const IntTree &tree, int key)
{
  BTreeIterator<int, BTreeCompare<int>> it(tree);
  it.Begin(key);
  return Walk(it);
}

// Both ends are included.
std::vector<int> Range(int from, int to)
{
  std::vector<int> items;
  for (int i = from; i <= to; ++i) items.push_back(i);
  return items;
}

TEST(BTree, EightiethAdditionSplitsTheRootLeaf)
{
  IntTree tree;
  // The numbers below hold only for a degree of 40, where a node is full with 2 * 40 - 1 = 79
  // items.
  ASSERT_EQ(tree.Degree(), 40);
  for (int i = 1; i <= 79; ++i) ASSERT_TRUE(tree.Add(i * 10));
  ASSERT_TRUE(tree.Root()->IsLeaf());
  EXPECT_EQ(tree.Root()->ItemCount(), 79);

  // The full leaf splits around its middle item: 39 items go left, 400 moves up and 39 go right.
  // The 5 then joins the left leaf.
  ASSERT_TRUE(tree.Add(5));
  const auto *root = tree.Root();
  ASSERT_FALSE(root->IsLeaf());
  ASSERT_EQ(root->ItemCount(), 1);
  EXPECT_EQ(root->GetItem(0), 400); // the 40th smallest of the first 79
  EXPECT_EQ(root->GetChild(0)->ItemCount(), 40); // 39 and the new one
  EXPECT_EQ(root->GetChild(1)->ItemCount(), 39);
  EXPECT_EQ(root->GetChild(0)->GetItem(0), 5);
  EXPECT_EQ(root->SubtreeCount(), 80);
  CheckShape(tree);
}

TEST(BTree, PresentKeysAreRefusedWithTheTreeUnchanged)
{
  struct Case
  {
    const char *what;
    int degree;
    int fill; ///< keys 1 to fill are added first
    int key;
  };
  // A full node on the path may split before the key is found. For the fourth case the child [4 5
  // 6 7 8] is full and 6 is its middle item, so the duplicate may turn up as the item that moves
  // up.
  const Case cases[] = {
    {"in a leaf root", 40, 10, 3},
    {"first of a full leaf root", 40, 79, 1},
    {"middle of a full root, which splits first", 40, 79, 40},
    {"middle of a full child met on the way down", 3, 8, 6}, // root [3], children [1 2] [4 5 6 7 8]
    {"in an internal node", 3, 30, 9},
    {"last of a deep tree", 2, 100, 100},
  };
  for (const Case &c : cases)
  {
    IntTree tree(c.degree);
    for (int i = 1; i <= c.fill; ++i) ASSERT_TRUE(tree.Add(i));
    EXPECT_FALSE(tree.Add(c.key)) << c.what;
    EXPECT_EQ(tree.Count(), c.fill) << c.what;
    // Unchanged refers to the items and the count; the nodes may be divided differently as long as
    // the shape rules hold.
    EXPECT_EQ(CheckShape(tree), Range(1, c.fill)) << c.what;
  }
}

TEST(BTree, RemovalsKeepTheOrderAndReturnTheItem)
{
  struct Case
  {
    const char *what;
    int degree;
    int fill;
    std::vector<int> removed; ///< in this order; each is present
  };
  // In the last case 80 items need a root with two children. Removing 40 and then 1 leaves 78, too
  // few for two children of at least 39 plus a separator, so the tree must shrink back to one
  // leaf.
  const Case cases[] = {
    {"the only item", 40, 1, {1}},
    {"from a leaf root", 40, 5, {3, 1, 5}},
    {"every item, first to last", 2, 40, Range(1, 40)},
    {"every item, last to first", 3, 60, {60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
                                          40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21,
                                          20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1}},
    {"root separators until the root collapses", 2, 20, {8, 4, 12, 6, 2, 10, 14, 16}},
    {"internal items whose successor leaf is thin", 3, 50, {9, 15, 21, 27, 3, 33, 39, 45}},
    {"the item over 80 at degree 40", 40, 80, {40, 1, 80, 41}},
  };
  for (const Case &c : cases)
  {
    IntTree tree(c.degree);
    std::set<int> expected;
    for (int i = 1; i <= c.fill; ++i)
    {
      tree.Add(i);
      expected.insert(i);
    }
    for (int key : c.removed)
    {
      EXPECT_EQ(tree.Remove(key), key) << c.what;
      expected.erase(key);
      // Checking after each removal names the key that broke the shape, before later removals can
      // hide it.
      EXPECT_EQ(CheckShape(tree), std::vector<int>(expected.begin(), expected.end())) << c.what << " after " << key;
      EXPECT_EQ(tree.Find(key), nullptr) << c.what;
    }
    EXPECT_EQ(tree.Root() == nullptr, expected.empty()) << c.what;
  }
}

TEST(BTree, MissingKeysRemoveNothing)
{
  for (int degree : {2, 40})
  {
    IntTree tree(degree);
    EXPECT_EQ(tree.Remove(7), 0); // empty tree: a default item
    for (int i = 2; i <= 200; i += 2) tree.Add(i);
    // Covers keys below the smallest item, in gaps between items and above the largest. 0 is no
    // use here, as it equals the default item.
    for (int key : {1, 3, 101, 199, 201, -5})
    {
      EXPECT_EQ(tree.Remove(key), 0) << key;
      std::vector<int> evens;
      for (int i = 2; i <= 200; i += 2) evens.push_back(i);
      EXPECT_EQ(CheckShape(tree), evens) << key;
      EXPECT_EQ(WalkAll(tree), evens) << key;
      EXPECT_EQ(tree.Count(), 100);
    }
  }
}

TEST(BTree, FirstAndWalksFromAKey)
{
  IntTree empty;
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Find(1), nullptr);
  EXPECT_TRUE(WalkAll(empty).empty());
  EXPECT_TRUE(WalkFrom(empty, 1).empty());

  struct Case
  {
    int degree;
    int key;
    int firstYielded; ///< 0: nothing
  };
  // The keys are 10, 20, ... 1000: in leaves and in internal nodes at every degree.
  const Case cases[] = {
    {40, 10, 10}, {40, 15, 20}, {40, 400, 400}, {40, 405, 410}, {40, 1000, 1000}, {40, 1001, 0}, {40, -3, 10},
    {2, 10, 10},  {2, 15, 20},  {2, 40, 40},    {2, 80, 80},    {2, 160, 160},    {2, 995, 1000}, {2, 2000, 0},
    {3, 60, 60},  {3, 65, 70},  {3, 550, 550},  {3, 555, 560},
  };
  for (const Case &c : cases)
  {
    IntTree tree(c.degree);
    // Adding in descending order makes the tree grow at its left end, unlike the ascending fills
    // above.
    for (int i = 100; i >= 1; --i) tree.Add(i * 10);
    ASSERT_NE(tree.First(), nullptr);
    EXPECT_EQ(*tree.First(), 10);
    BTreeIterator<int, BTreeCompare<int>> it(tree);
    it.Begin(c.key);
    std::vector<int> walked = Walk(it);
    std::vector<int> expected;
    // A firstYielded of 0 ends the loop at once and leaves the expected list empty.
    for (int k = c.firstYielded; k && k <= 1000; k += 10) expected.push_back(k);
    EXPECT_EQ(walked, expected) << "degree " << c.degree << " key " << c.key;
    // A finished walk stands on the last of the 100 items, counted from 0. This holds too when the
    // key lies past the end and nothing was yielded.
    EXPECT_EQ(it.Rank(), 99);
  }
}

TEST(BTree, RankBeforeTheFirstYieldIsTheItemsBelow)
{
  IntTree tree(2);
  for (int i = 1; i <= 64; ++i) tree.Add(i);
  for (int key = 1; key <= 64; ++key)
  {
    BTreeIterator<int, BTreeCompare<int>> it(tree);
    it.Begin(key);
    // Key - 1 items lie below the key, and Rank gives the index of the last of them. For key 1
    // that is -1; Next then moves to index 0.
    EXPECT_EQ(it.Rank(), key - 2) << key;
    int *item = it.Next();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(*item, key);
    EXPECT_EQ(it.Rank(), key - 1);
  }
}

// Random additions, removals and walks against std::set, at degrees that make deep
// trees and at the program's degree.
TEST(BTree, RandomSequencesMatchStdSet)
{
  struct Case
  {
    int degree;
    int operations;
    int keyRange; ///< small ranges make many duplicates and misses
  };
  const Case cases[] = {{2, 20000, 500}, {3, 20000, 3000}, {4, 20000, 100000}, {40, 60000, 20000}, {40, 40000, 400}};
  // A fixed seed repeats the same run, so a reported step can be reached again. The distributions
  // may draw other values with another standard library.
  std::mt19937 random(12345);
  for (const Case &c : cases)
  {
    IntTree tree(c.degree);
    std::set<int> expected;
    std::uniform_int_distribution<int> keys(0, c.keyRange - 1), action(0, 99);
    for (int step = 0; step < c.operations; ++step)
    {
      int key = keys(random);
      // Grow for the first half, then shrink.
      bool add = action(random) < (step < c.operations / 2 ? 65 : 35);
      if (add)
      {
        // The second part of the set's result is true only for a new key, which is what Add
        // returns.
        ASSERT_EQ(tree.Add(key), expected.insert(key).second) << step;
      }
      else
      {
        bool present = expected.erase(key) > 0;
        // For key 0 both outcomes return 0; the count check below tells them apart.
        ASSERT_EQ(tree.Remove(key), present ? key : 0) << step;
      }
      ASSERT_EQ(tree.Count(), int(expected.size())) << step;
      int probe = keys(random);
      int *found = tree.Find(probe);
      ASSERT_EQ(found != nullptr, expected.count(probe) > 0) << step;
      if (found)
      {
        ASSERT_EQ(*found, probe);
      }
      // These checks visit the whole tree, so they run only at every 2000th step.
      if (step % 2000 == 0)
      {
        std::vector<int> all(expected.begin(), expected.end());
        ASSERT_EQ(CheckShape(tree), all) << step;
        ASSERT_EQ(WalkAll(tree), all) << step;
        // lower_bound has the same meaning as Begin: the first item not below the probe.
        ASSERT_EQ(WalkFrom(tree, probe), std::vector<int>(expected.lower_bound(probe), expected.end())) << step;
        // Keys start at 0, so -1 can stand for an empty tree.
        ASSERT_EQ(tree.First() ? *tree.First() : -1, expected.empty() ? -1 : *expected.begin());
      }
    }
    // Draining from the smallest key thins out the left end again and again until the last node
    // goes.
    while (!expected.empty())
    {
      int key = *expected.begin();
      expected.erase(expected.begin());
      ASSERT_EQ(tree.Remove(key), key);
    }
    EXPECT_EQ(tree.Root(), nullptr);
    EXPECT_EQ(tree.Count(), 0);
  }
}

// Items with shared texts and a key of two fields, as the program's tables hold them;
// the destructor and every move must account for each item (the sanitizer build sees a
// text that is never released).
struct Counted
{
  // Objects constructed minus objects destroyed. Each constructor has to count up, since the
  // destructor always counts down.
  static int live;
  int code = 0;
  int id = 0;
  RString value;
  Counted() { ++live; }
  Counted(int c, int i, const char *v) : code(c), id(i), value(v) { ++live; }
  // Declaring this copy constructor suppresses the implicit move, so moving an item also comes
  // through here and is counted.
  Counted(const Counted &o) : code(o.code), id(o.id), value(o.value) { ++live; }
  Counted &operator=(const Counted &) = default;
  ~Counted() { --live; }
};
int Counted::live = 0;

// The value takes no part in the order. An item with any text, even none, therefore finds the
// stored one with the same code and id.
struct CodeThenId
{
  int operator()(const Counted &a, const Counted &b) const
  {
    if (a.code != b.code) return a.code < b.code ? -1 : 1;
    return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
  }
};

TEST(BTree, ItemsAreHeldByValueAndDestroyedWithTheTree)
{
  ASSERT_EQ(Counted::live, 0);
  {
    BTree<Counted, CodeThenId> tree(3);
    // 20 codes with 30 ids each give 600 items; the ids arrive in descending order.
    for (int code = 0; code < 20; ++code)
      for (int id = 30; id > 0; --id) tree.Add(Counted(code, id, ("v" + std::to_string(code * 100 + id)).c_str()));
    EXPECT_FALSE(tree.Add(Counted(5, 5, "other")));
    Counted *item = tree.Find(Counted(7, 12, nullptr));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->value, "v712");
    // Allowed because the comparison ignores the value. Changing code or id this way would break
    // the order of the tree.
    item->value = "changed"; // changed in place
    EXPECT_STREQ(tree.Remove(Counted(7, 12, nullptr)).value, "changed");
    Counted missing = tree.Remove(Counted(7, 12, nullptr));
    EXPECT_TRUE(missing.value.IsEmpty());

    BTreeIterator<Counted, CodeThenId> it(tree);
    // No item has id 0, so the walk starts at the first item of code 3, which has id 1.
    it.Begin(Counted(3, 0, nullptr));
    Counted *first = it.Next();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->value, "v301");
    std::vector<Counted> items = CheckShape(tree);
    EXPECT_EQ(items.size(), 599u);
    // Takes every second of the 599 items, from index 0 to 598, and leaves 299.
    for (int i = 0; i < 300; ++i) tree.Remove(items[size_t(i) * 2]);
    CheckShape(tree);
  }
  // The tree, the vector and the single copies have all ended with the block above.
  EXPECT_EQ(Counted::live, 0);
}

// Names without case, as the name sets keep them.
struct NoCase
{
  int operator()(const RString &a, const RString &b) const
  {
    // Ends at the first difference, or at the terminator when both texts are equal so far.
    for (const char *p = a, *q = b;; ++p, ++q)
    {
      // Folding to lower case decides where the underscore goes: 95 is below 'a' (97), so _detail
      // sorts before door. With upper case it would follow the letters.
      int x = (*p >= 'A' && *p <= 'Z') ? *p + 32 : (unsigned char)*p;
      int y = (*q >= 'A' && *q <= 'Z') ? *q + 32 : (unsigned char)*q;
      if (x != y || !x) return x - y;
    }
  }
};

TEST(BTree, AComparisonOfItsOwnOrdersTheItems)
{
  BTree<RString, NoCase> names;
  for (const char *name : {"Wall", "door", "ROOF", "window", "Floor", "_detail", "2nd"}) EXPECT_TRUE(names.Add(name));
  EXPECT_FALSE(names.Add("WALL"));
  EXPECT_FALSE(names.Add("Door"));
  ASSERT_NE(names.Find("roof"), nullptr);
  // The lookup ignores case, but the item keeps the spelling it was added with.
  EXPECT_STREQ(*names.Find("roof"), "ROOF");
  std::string order;
  BTreeIterator<RString, NoCase> it(names);
  while (RString *name = it.Next()) order += std::string(*name) + " ";
  EXPECT_EQ(order, "2nd _detail door Floor ROOF Wall window ");
}

TEST(BTree, DegreesAreKeptInRange)
{
  EXPECT_EQ(IntTree(0).Degree(), 2);
  EXPECT_EQ(IntTree(-7).Degree(), 2);
  EXPECT_EQ(IntTree(BTreeMaxDegree).Degree(), BTreeMaxDegree);
  EXPECT_EQ(IntTree(BTreeMaxDegree + 1).Degree(), BTreeMaxDegree);
  IntTree wide(BTreeMaxDegree);
  // The addition after 2t - 1 items splits the leaf, and the few that follow fit in the right
  // half.
  for (int i = 0; i < 2 * BTreeMaxDegree + 5; ++i) ASSERT_TRUE(wide.Add(i));
  EXPECT_EQ(wide.Root()->ItemCount(), 1); // the full leaf of 2t - 1 items split once
  CheckShape(wide);
}

} // namespace
