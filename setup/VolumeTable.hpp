#pragma once
// The data volumes of an installation: where each volume's bank lies (a file of its own
// or a range of the carrier). The reader of the volume index fills it.

#include <cstdint>

class VolumeTable
{
public:
  bool IsLoaded() const { return _loaded; }

private:
  bool _loaded = false;
};
