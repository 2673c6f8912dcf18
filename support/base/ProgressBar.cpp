/*
 * Links progress bars into a chain headed by the functions object and turns nested steps into one
 * overall fraction. A new bar goes to the tail, under the step its predecessor has open; when it
 * ends, it is cut off and that predecessor's step is marked done. Hooks A and B bracket both
 * changes to the chain.
 */
#include "support/base/ProgressBar.hpp"

#include "support/base/EarlyInit.hpp"

namespace
{
/// The default object: shows nothing and is never deleted.
class NoProgress final : public ProgressBarFunctions
{
public:
  constexpr NoProgress() = default;
  void Delete(uint32_t) override {}
};

constinit NeverDestroyed<NoProgress> TheDefaultProgress;
}

constinit ProgressBarFunctions *CurrentProgressBarFunctions = nullptr;

ProgressBarFunctions *GetProgressBarFunctions()
{
  return CurrentProgressBarFunctions ? CurrentProgressBarFunctions : &TheDefaultProgress.value;
}

// Only ProgressBar<int> exists, so every bar of a chain is one.
ProgressBar<int>::ProgressBar(int total)
  : _next(nullptr), _tag(0), _current(0), _stepEnd(0), _total(total), _shown(false),
    _functions(GetProgressBarFunctions())
{
  _functions->ProgressHookA();
  if (!_functions->_first)
  {
    _functions->_first = this;
  }
  else
  {
    auto *last = static_cast<ProgressBar *>(_functions->_first);
    while (last->_next) last = last->_next;
    last->_next = this;
    _tag = last->_tag;
  }
  _shown = _functions->ProgressQuery();
  _functions->ProgressHookB();
  if (_shown) _functions->ProgressHookC();
}

ProgressBar<int>::~ProgressBar()
{
  _functions->ProgressHookA();
  if (!_functions->_first || _functions->_first == this)
  {
    _functions->_first = nullptr;
  }
  else
  {
    auto *parent = static_cast<ProgressBar *>(_functions->_first);
    while (parent && parent->_next != this) parent = parent->_next;
    if (parent)
    {
      parent->_next = nullptr;
      parent->Finish();
    }
  }
  _functions->ProgressHookB();
}

float ProgressBar<int>::GetFraction() const
{
  float current = float(_current);
  float stepEnd = float(_stepEnd);
  float total = float(_total);
  float f = current;
  // The nested bar fills the open step in proportion: current 2, step end 4 and a nested fraction
  // of 0.5 give 3, so a total of 10 reports 0.3.
  if (stepEnd > current && _next) f = current + _next->GetFraction() * (stepEnd - current);
  if (f < 0) return 0.0f;
  // Also catches a total of 0, so the division below never sees one.
  if (f >= total) return 1.0f;
  return f / total;
}
