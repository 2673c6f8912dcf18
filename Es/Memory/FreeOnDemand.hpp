#pragma once
// Holders of memory that could be given back on request (config files that can unload
// classes) register in one global list, kept in ascending order of priority. Nothing in
// the library asks them to release memory yet: the list only records them.

#include "Es/Containers/ListBidir.hpp"
#include "support/base/RString.hpp"

/// Links of the free-on-demand list (distinct from the unload-list links of config
/// classes, which a config file also carries).
constexpr int FreeOnDemandLinkId = 1;

class IMemoryFreeOnDemand : public TLinkBidir<FreeOnDemandLinkId>
{
public:
  IMemoryFreeOnDemand() = default;
  IMemoryFreeOnDemand(const IMemoryFreeOnDemand &) = delete;
  IMemoryFreeOnDemand &operator=(const IMemoryFreeOnDemand &) = delete;

  /// Releases at least amount if it can; returns what was released.
  virtual size_t Free(size_t amount) = 0;
  /// Releases everything releasable; returns what was released.
  virtual size_t FreeAll() = 0;
  /// The holder's place in the list: lower priorities come first.
  virtual float GetPriority() const = 0;
  virtual RString GetDebugName() const = 0;
  /// What the holder could release.
  virtual size_t GetMemoryControlled() const = 0;
  virtual int ReservedQuery() const { return 0; }
  virtual void ReservedNotify() {}
  /// Leaves the list (the link base does it).
  virtual ~IMemoryFreeOnDemand() = default;
};

/// Implements Free and FreeAll on top of releasing one unit at a time.
class MemoryFreeOnDemandHelper : public IMemoryFreeOnDemand
{
public:
  /// Calls FreeOneItem until the released amounts add up to at least amount or it
  /// returns 0; returns the sum.
  size_t Free(size_t amount) override;
  /// Free with the largest amount: runs until nothing is left.
  size_t FreeAll() override;
  /// Releases one unit and returns its size; 0 when nothing is left.
  virtual size_t FreeOneItem() = 0;
};

/// Links holder into the global list in front of the first holder of higher priority,
/// so holders of equal priority keep the order of registration.
void RegisterFreeOnDemand(IMemoryFreeOnDemand *holder);

/// The first registered holder and its successor in the list (null at the end).
IMemoryFreeOnDemand *FirstFreeOnDemand();
IMemoryFreeOnDemand *NextFreeOnDemand(IMemoryFreeOnDemand *holder);
