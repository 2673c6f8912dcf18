#include "El/QStream/PreprocessorFunctions.hpp"

#include "El/QStream/QFBank.hpp"
#include "El/QStream/QOStream.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/EarlyInit.hpp"

namespace
{

constinit NeverDestroyed<PreprocessorFunctions> TheDefaultPreprocessor;

/// Pumps an opened stream into the output in 4096-byte blocks. A stream that did not
/// open, or that stops before its end, is a failure: the text would be missing or cut.
bool CopyWhole(QIFStreamB &in, QOStream &out, const char *name)
{
  if (in.Fail())
  {
    ErrorMessage("Cannot read file %s", name);
    return false;
  }
  in.CopyTo(out);
  if (in.GetError() == LSDiskError || in.TellG() < in.GetDataSize())
  {
    ErrorMessage("Read error in file %s after %lld of %lld B", name, (long long)in.TellG(),
                 (long long)in.GetDataSize());
    return false;
  }
  return true;
}

} // namespace

// Builds with PREPROCESSOR_FUNCTIONS_ELSEWHERE start with an object of their own as the
// current one, which defines this pointer.
#ifndef PREPROCESSOR_FUNCTIONS_ELSEWHERE
constinit PreprocessorFunctions *GPreprocessorFunctions = &TheDefaultPreprocessor.value;
#endif

PreprocessorFunctions &DefaultPreprocessorFunctions()
{
  return TheDefaultPreprocessor.value;
}

bool PreprocessorFunctions::ReadFile(QOStream &out, const char *name, void *context)
{
  if (!FileExist(name)) return false;
  QIFStreamB in;
  in.Open(name);
  return CopyWhole(in, out, name);
}

bool PreprocessorFunctions::ReadFromBank(QOStream &out, QFBank &bank, const char *name, void *context)
{
  if (!bank.FileExists(name)) return false;
  QIFStreamB in;
  in.OpenFromBank(&bank, name);
  return CopyWhole(in, out, name);
}
