#pragma once
// BTree<Item, Compare>: an ordered set of items held by value, ordered by a key that is
// part of the item; keys are unique. Insertion and removal are top-down and one pass:
// a full node is split on the way down to an insertion, a node with the fewest items is
// filled on the way down to a removal, so no walk ever climbs back. Every node keeps
// the number of items in its subtree (the root's is the tree's count), which gives the
// rank of an iterator's place without a walk over the items.
//
// The item type needs a default constructor, copy assignment and a destructor; items
// move between slots and nodes by assignment (shared texts stay shared). Compare is a
// three-way comparison of the keys of two items: negative, 0 or positive. Lookups take
// an item that carries the key; its other fields are not read.
//
// Adding or removing items invalidates iterators and the pointers handed out by Find
// and First.

#include "Es/Memory/MemFunctions.hpp"

#include <cstdint>
#include <new>

/// The minimum degree t of every tree the program makes: nodes hold t - 1 to 2t - 1
/// items (the root as few as 1).
inline constexpr int BTreeDefaultDegree = 40;
/// Degrees are kept within [2, BTreeMaxDegree]: 2t items of a node still count in 16
/// bits.
inline constexpr int BTreeMaxDegree = 16383;
/// Nodes searched one by one; larger nodes are searched by halving.
inline constexpr int BTreeLinearSearchMax = 7;
/// Depth of an iterator's stack and of the path an insertion remembers. A tree of degree
/// 2 or more with fewer than 2^31 items is at most 31 levels high (a tree of h levels
/// holds at least 2t^(h-1) - 1 items), so no walk reaches this depth.
inline constexpr int BTreeMaxHeight = 50;

/// Default key order: the item's operator <.
template <class Item>
struct BTreeCompare
{
  int operator()(const Item &a, const Item &b) const { return a < b ? -1 : b < a ? 1 : 0; }
};

template <class Item, class Compare>
class BTree;
template <class Item, class Compare>
class BTreeIterator;

template <class Item>
class BTreeNode
{
  template <class, class>
  friend class BTree;
  template <class, class>
  friend class BTreeIterator;

  int16_t _n = 0;         ///< items held
  bool _leaf = true;
  int32_t _count = 0;     ///< items in this node and every node below it
  Item *_items = nullptr; ///< 2t slots, all constructed; slots from _n on hold default items
  BTreeNode **_children = nullptr; ///< 2t slots, null where there is no child

public:
  int ItemCount() const { return _n; }
  bool IsLeaf() const { return _leaf; }
  int SubtreeCount() const { return _count; }
  const Item &GetItem(int i) const { return _items[i]; }
  /// Child i (0 to ItemCount()) of an internal node; null for a leaf.
  const BTreeNode *GetChild(int i) const { return _leaf ? nullptr : _children[i]; }
};

template <class Item, class Compare = BTreeCompare<Item>>
class BTree
{
  friend class BTreeIterator<Item, Compare>;
  using Node = BTreeNode<Item>;

  int16_t _degree;
  Node *_root = nullptr;
  [[no_unique_address]] Compare _compare;

public:
  explicit BTree(int degree = BTreeDefaultDegree)
    : _degree(int16_t(degree < 2 ? 2 : degree > BTreeMaxDegree ? BTreeMaxDegree : degree))
  {
  }
  ~BTree()
  {
    if (_root) DestroyNode(_root);
  }
  BTree(const BTree &) = delete;
  BTree &operator=(const BTree &) = delete;

  int Degree() const { return _degree; }
  int Count() const { return _root ? _root->_count : 0; }
  const Node *Root() const { return _root; }

  /// Adds a copy of the item; false, and the same items in the tree, when an item with
  /// the same key is there.
  bool Add(const Item &item)
  {
    const int full = 2 * _degree - 1;
    if (!_root) _root = NewNode(true);
    if (_root->_n == full)
    {
      Node *root = NewNode(false);
      root->_children[0] = _root;
      root->_count = _root->_count;
      _root = root;
      SplitChild(root, 0);
    }
    Node *path[BTreeMaxHeight];
    int depth = 0;
    Node *node = _root;
    for (;;)
    {
      bool found;
      int pos = Search(node, item, found);
      if (found) return false;
      path[depth++] = node;
      if (node->_leaf)
      {
        for (int i = node->_n; i > pos + 1; --i) node->_items[i] = node->_items[i - 1];
        node->_items[pos + 1] = item;
        ++node->_n;
        break;
      }
      int ci = pos + 1;
      if (node->_children[ci]->_n == full)
      {
        SplitChild(node, ci);
        int order = _compare(item, node->_items[ci]);
        if (order == 0) return false;
        if (order > 0) ++ci;
      }
      node = node->_children[ci];
    }
    for (int i = 0; i < depth; ++i) ++path[i]->_count;
    return true;
  }

  /// The item with the key, which the caller may change except for its key; null when
  /// there is none.
  Item *Find(const Item &key) const
  {
    Node *node = _root;
    while (node)
    {
      bool found;
      int pos = Search(node, key, found);
      if (found) return &node->_items[pos];
      if (node->_leaf) return nullptr;
      node = node->_children[pos + 1];
    }
    return nullptr;
  }

  /// Removes the item with the key and returns it; a default item when there is none
  /// (the tree is then left as it was).
  Item Remove(const Item &key)
  {
    if (!Find(key)) return Item();
    if (_root->_leaf && _root->_n == 1)
    {
      Item removed = _root->_items[0];
      DestroyNode(_root);
      _root = nullptr;
      return removed;
    }
    Item removed;
    Item *target = nullptr; // the found item's slot in an internal node, to take its successor
    Node *node = _root;
    for (;;)
    {
      --node->_count; // the key is in this subtree
      int ci = 0;
      if (!target)
      {
        bool found;
        int pos = Search(node, key, found);
        if (found && node->_leaf)
        {
          removed = node->_items[pos];
          RemoveFromLeaf(node, pos);
          return removed;
        }
        ci = pos + 1;
        if (found)
        {
          removed = node->_items[pos];
          // Filling the child after the item brings the item down into it (from the
          // left sibling or by a merge), and the search goes on there; else the
          // successor, the first item of that subtree, takes the item's slot.
          if (node->_children[ci]->_n > _degree - 1) target = &node->_items[pos];
        }
      }
      else if (node->_leaf)
      {
        *target = node->_items[0];
        RemoveFromLeaf(node, 0);
        return removed;
      }
      node = EnterChild(node, ci);
    }
  }

  /// The first item in key order; null when the tree is empty.
  Item *First() const
  {
    Node *node = _root;
    if (!node) return nullptr;
    while (!node->_leaf) node = node->_children[0];
    return &node->_items[0];
  }

private:
  Node *NewNode(bool leaf) const
  {
    const int slots = 2 * _degree;
    Node *node = new (SafeMemAlloc(sizeof(Node))) Node;
    node->_leaf = leaf;
    node->_items = static_cast<Item *>(SafeMemAlloc(sizeof(Item) * size_t(slots)));
    for (int i = 0; i < slots; ++i) new (static_cast<void *>(node->_items + i)) Item();
    node->_children = static_cast<Node **>(SafeMemAlloc(sizeof(Node *) * size_t(slots)));
    for (int i = 0; i < slots; ++i) node->_children[i] = nullptr;
    return node;
  }
  /// Frees the node alone; its children, if any, have gone elsewhere.
  void FreeNode(Node *node) const
  {
    const int slots = 2 * _degree;
    for (int i = 0; i < slots; ++i) node->_items[i].~Item();
    SafeMemFree(node->_items);
    SafeMemFree(node->_children);
    node->~Node();
    SafeMemFree(node);
  }
  /// Frees the node and everything below it (the height bounds the recursion).
  void DestroyNode(Node *node) const
  {
    if (!node->_leaf)
      for (int i = node->_n; i >= 0; --i)
        if (node->_children[i]) DestroyNode(node->_children[i]);
    FreeNode(node);
  }

  /// The index of the item with the key (found set), or of the last item whose key is
  /// below it, -1 when there is none (found clear).
  int Search(const Node *node, const Item &key, bool &found) const
  {
    found = false;
    const int n = node->_n;
    if (n <= BTreeLinearSearchMax)
    {
      int i = 0;
      int order = 1;
      while (i < n && (order = _compare(node->_items[i], key)) < 0) ++i;
      if (i < n && order == 0)
      {
        found = true;
        return i;
      }
      return i - 1;
    }
    int low = 0, high = n - 1;
    while (low <= high)
    {
      int middle = (low + high) / 2;
      int order = _compare(node->_items[middle], key);
      if (order == 0)
      {
        found = true;
        return middle;
      }
      if (order < 0) low = middle + 1;
      else high = middle - 1;
    }
    return high;
  }

  /// Splits the full child i of parent: its middle item moves up into the parent at i,
  /// its last t - 1 items and last t children go to a new node, child i + 1.
  void SplitChild(Node *parent, int i) const
  {
    const int t = _degree;
    Node *left = parent->_children[i];
    Node *right = NewNode(left->_leaf);
    for (int j = 0; j < t - 1; ++j)
    {
      right->_items[j] = left->_items[j + t];
      left->_items[j + t] = Item();
    }
    right->_n = int16_t(t - 1);
    right->_count = t - 1;
    if (!left->_leaf)
      for (int j = 0; j < t; ++j)
      {
        right->_children[j] = left->_children[j + t];
        left->_children[j + t] = nullptr;
        right->_count += right->_children[j]->_count;
      }
    for (int j = parent->_n; j > i; --j) parent->_items[j] = parent->_items[j - 1];
    for (int j = parent->_n + 1; j > i + 1; --j) parent->_children[j] = parent->_children[j - 1];
    parent->_items[i] = left->_items[t - 1];
    left->_items[t - 1] = Item();
    parent->_children[i + 1] = right;
    ++parent->_n;
    left->_n = int16_t(t - 1);
    left->_count -= right->_count + 1;
  }

  void RemoveFromLeaf(Node *leaf, int pos) const
  {
    for (int i = pos; i < leaf->_n - 1; ++i) leaf->_items[i] = leaf->_items[i + 1];
    --leaf->_n;
    leaf->_items[leaf->_n] = Item();
  }

  /// The child ci of parent, made to hold at least t items first: a child with t - 1
  /// takes an item through the parent from its left sibling (from its right one when it
  /// is the first child) when the sibling has one to spare, else it is merged with that
  /// sibling. Returns the node to go on in (the merged node after a merge).
  Node *EnterChild(Node *parent, int ci)
  {
    const int t = _degree;
    Node *child = parent->_children[ci];
    if (child->_n > t - 1) return child;
    if (ci > 0)
    {
      Node *left = parent->_children[ci - 1];
      if (left->_n < t) return Merge(parent, ci - 1);
      for (int j = child->_n; j > 0; --j) child->_items[j] = child->_items[j - 1];
      child->_items[0] = parent->_items[ci - 1];
      parent->_items[ci - 1] = left->_items[left->_n - 1];
      left->_items[left->_n - 1] = Item();
      int moved = 1;
      if (!child->_leaf)
      {
        for (int j = child->_n + 1; j > 0; --j) child->_children[j] = child->_children[j - 1];
        child->_children[0] = left->_children[left->_n];
        left->_children[left->_n] = nullptr;
        moved += child->_children[0]->_count;
      }
      --left->_n;
      ++child->_n;
      left->_count -= moved;
      child->_count += moved;
      return child;
    }
    Node *right = parent->_children[1];
    if (right->_n < t) return Merge(parent, 0);
    child->_items[child->_n] = parent->_items[0];
    parent->_items[0] = right->_items[0];
    for (int j = 0; j < right->_n - 1; ++j) right->_items[j] = right->_items[j + 1];
    right->_items[right->_n - 1] = Item();
    int moved = 1;
    if (!right->_leaf)
    {
      child->_children[child->_n + 1] = right->_children[0];
      for (int j = 0; j < right->_n; ++j) right->_children[j] = right->_children[j + 1];
      right->_children[right->_n] = nullptr;
      moved += child->_children[child->_n + 1]->_count;
    }
    --right->_n;
    ++child->_n;
    right->_count -= moved;
    child->_count += moved;
    return child;
  }

  /// Merges child i + 1 of parent and the separating item into child i (2t - 1 items in
  /// all). A root left without items gives its place to the merged node.
  Node *Merge(Node *parent, int i)
  {
    Node *left = parent->_children[i];
    Node *right = parent->_children[i + 1];
    const int base = left->_n + 1;
    left->_items[left->_n] = parent->_items[i];
    for (int j = 0; j < right->_n; ++j) left->_items[base + j] = right->_items[j];
    if (!left->_leaf)
      for (int j = 0; j <= right->_n; ++j)
      {
        left->_children[base + j] = right->_children[j];
        right->_children[j] = nullptr;
      }
    left->_n = int16_t(base + right->_n);
    left->_count += right->_count + 1;
    FreeNode(right);
    for (int j = i; j < parent->_n - 1; ++j) parent->_items[j] = parent->_items[j + 1];
    for (int j = i + 1; j < parent->_n; ++j) parent->_children[j] = parent->_children[j + 1];
    --parent->_n;
    parent->_items[parent->_n] = Item();
    parent->_children[parent->_n + 1] = nullptr;
    if (parent == _root && parent->_n == 0)
    {
      _root = left;
      FreeNode(parent);
    }
    return left;
  }
};

/// In-order walk over a tree. Each stack entry is a node and a position: in a leaf the
/// index of the item yielded last; in an internal node the child being walked, whose
/// following item is the next one the node yields. The tree must not change during the
/// walk.
template <class Item, class Compare = BTreeCompare<Item>>
class BTreeIterator
{
  using Node = BTreeNode<Item>;
  struct Step
  {
    Node *node;
    int pos;
  };

  const BTree<Item, Compare> &_tree;
  Step _stack[BTreeMaxHeight];
  int _depth = 0;
  int _rank = -1; ///< rank of the item yielded last

public:
  /// Begun before the first item.
  explicit BTreeIterator(const BTree<Item, Compare> &tree) : _tree(tree)
  {
    if (tree._root) _stack[_depth++] = {tree._root, -1};
  }

  /// Placed before the first item whose key is not below the key.
  void Begin(const Item &key)
  {
    _depth = 0;
    _rank = -1;
    Node *node = _tree._root;
    while (node)
    {
      bool found;
      int pos = _tree.Search(node, key, found);
      int place = found ? pos : pos + 1;
      _stack[_depth++] = {node, place};
      _rank += place;
      if (node->_leaf) break;
      for (int i = 0; i <= pos; ++i) _rank += node->_children[i]->_count;
      if (found)
      {
        // The item comes after everything in the child before it: climb there.
        for (Node *below = node->_children[pos]; below; below = below->_leaf ? nullptr : below->_children[below->_n])
          _stack[_depth++] = {below, below->_n};
        break;
      }
      node = node->_children[pos + 1];
    }
    if (_depth > 0) --_stack[_depth - 1].pos;
  }

  /// The next item in key order; null after the last.
  Item *Next()
  {
    if (_depth == 0 || !_tree._root || _rank + 1 >= _tree._root->_count) return nullptr;
    ++_rank;
    Step *top = &_stack[_depth - 1];
    if (!top->node->_leaf)
    {
      Node *node = top->node->_children[++top->pos];
      for (;;)
      {
        _stack[_depth++] = {node, 0};
        if (node->_leaf) return &node->_items[0];
        node = node->_children[0];
      }
    }
    if (++top->pos < top->node->_n) return &top->node->_items[top->pos];
    for (--_depth; _depth > 0; --_depth)
    {
      Step &step = _stack[_depth - 1];
      if (step.pos < step.node->_n) return &step.node->_items[step.pos];
    }
    return nullptr;
  }

  /// Rank of the item yielded last (-1 before the first).
  int Rank() const { return _rank; }
};
