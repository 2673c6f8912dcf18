#pragma once
// Progress reporting. Bars are built on the stack of the operation that reports
// progress and form a chain per functions object: a bar built while another exists is
// the nested bar of that one's current step, and ending it completes that step.

#include <cstdint>

class ProgressBarBase
{
public:
  virtual void Finish() = 0;
  virtual float GetFraction() const = 0;

protected:
  ~ProgressBarBase() = default;
};

/// Where progress is shown. The default shows nothing. A plug-in may receive the current
/// object and calls it by slot: the first slot is a deleting operation (see SccFunctions),
/// the destructor is protected.
class ProgressBarFunctions
{
public:
  constexpr ProgressBarFunctions() = default;
  /// Destroys the object and frees it (flags as a plug-in's compiler passes them: 1).
  virtual void Delete(uint32_t flags = 1) = 0;
  /// Entered before the chain of bars changes.
  virtual void ProgressHookA() {}
  /// Left after the chain of bars has changed.
  virtual void ProgressHookB() {}
  /// Whether new bars are shown.
  virtual bool ProgressQuery() { return false; }
  /// A shown bar has started or moved.
  virtual void ProgressHookC() {}
  virtual void ProgressHookD(int a, int b) {}

  /// Head of the chain of active bars; null when there is none.
  ProgressBarBase *_first = nullptr;

protected:
  ~ProgressBarFunctions() = default;
};

/// The installed object; null while the default serves.
extern ProgressBarFunctions *CurrentProgressBarFunctions;
/// The installed object, or the default one while none is installed.
ProgressBarFunctions *GetProgressBarFunctions();

template <class T>
class ProgressBar;

template <>
class ProgressBar<int> : public ProgressBarBase
{
public:
  explicit ProgressBar(int total);
  ~ProgressBar();
  ProgressBar(const ProgressBar &) = delete;
  ProgressBar &operator=(const ProgressBar &) = delete;

  void Finish() override { _current = _stepEnd; }
  float GetFraction() const override;

  /// Starts a new step: the current step is done, the next one ends at next.
  void SetNextPos(int next)
  {
    _current = _stepEnd;
    _stepEnd = next;
    Moved();
  }
  /// Moves to pos, with no step open.
  void SetPos(int pos)
  {
    _current = _stepEnd = pos;
    Moved();
  }

  int GetCurrent() const { return _current; }
  int GetStepEnd() const { return _stepEnd; }
  int GetTotal() const { return _total; }
  bool IsShown() const { return _shown; }
  ProgressBar *GetNext() const { return _next; }
  uint32_t GetTag() const { return _tag; }

private:
  void Moved()
  {
    if (_shown) _functions->ProgressHookC();
  }

  ProgressBar *_next;
  uint32_t _tag;
  int _current;
  int _stepEnd;
  int _total;
  bool _shown;
  ProgressBarFunctions *_functions;
};
