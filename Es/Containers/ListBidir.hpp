#pragma once
// Intrusive doubly linked lists. An object joins a list through a TLinkBidir base; the
// Id tells apart the links of an object that can stand in more than one kind of list.
// A list is a sentinel node whose links point at itself while the list is empty, so it
// is ready before any code runs when it is a global.

template <int Id = 0>
class TLinkBidir
{
  template <class T, int ListId>
  friend class TListBidir;

  TLinkBidir *_prev = nullptr;
  TLinkBidir *_next = nullptr;

  /// Links this node in front of node.
  void LinkBefore(TLinkBidir *node)
  {
    _next = node;
    _prev = node->_prev;
    _prev->_next = this;
    node->_prev = this;
  }

public:
  constexpr TLinkBidir() = default;
  /// A node belongs to one list at a time; copies start unlinked.
  TLinkBidir(const TLinkBidir &) {}
  TLinkBidir &operator=(const TLinkBidir &) { return *this; }
  ~TLinkBidir() { Unlink(); }

  bool IsInList() const { return _next != nullptr; }
  /// Takes the node off its list; nothing when it is on none.
  void Unlink()
  {
    if (!_next) return;
    _prev->_next = _next;
    _next->_prev = _prev;
    _prev = _next = nullptr;
  }
};

/// A list of T, which derives from TLinkBidir<Id>. The list does not own its nodes.
template <class T, int Id = 0>
class TListBidir
{
  using Link = TLinkBidir<Id>;
  Link _head;

  static T *ToItem(Link *link) { return static_cast<T *>(link); }

public:
  constexpr TListBidir() { _head._prev = _head._next = &_head; }
  TListBidir(const TListBidir &) = delete;
  TListBidir &operator=(const TListBidir &) = delete;
  ~TListBidir() { Clear(); }

  bool IsEmpty() const { return _head._next == &_head; }
  T *First() { return IsEmpty() ? nullptr : ToItem(_head._next); }
  T *Last() { return IsEmpty() ? nullptr : ToItem(_head._prev); }
  /// The node after item, null at the end.
  T *Next(T *item)
  {
    Link *next = static_cast<Link *>(item)->_next;
    return next == &_head ? nullptr : ToItem(next);
  }

  /// Links item at the tail (taking it off any list it was on).
  void Add(T *item) { InsertBefore(nullptr, item); }
  /// Links item in front of before; a null before means the tail.
  void InsertBefore(T *before, T *item)
  {
    Link *link = item;
    link->Unlink();
    link->LinkBefore(before ? static_cast<Link *>(before) : &_head);
  }
  /// Unlinks every node; the nodes themselves are not touched otherwise.
  void Clear()
  {
    while (!IsEmpty()) _head._next->Unlink();
  }
};
