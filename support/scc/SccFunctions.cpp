#include "support/scc/SccFunctions.hpp"

#include "support/base/EarlyInit.hpp"

namespace
{
/// The inert object: the operations' own bodies; it is never deleted.
class InertSccFunctions final : public SccFunctions
{
public:
  constexpr InertSccFunctions() = default;
  void Delete(uint32_t) override {}
};

constinit NeverDestroyed<InertSccFunctions> TheDefaultSccFunctions;
}

constinit SccFunctions *CurrentSccFunctions = &TheDefaultSccFunctions.value;

SccFunctions &DefaultSccFunctions()
{
  return TheDefaultSccFunctions.value;
}
