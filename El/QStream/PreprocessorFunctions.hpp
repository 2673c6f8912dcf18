#pragma once
// The replaceable source of the text of config files. Given a file name, or a data bank
// and a name in it, the current object writes the file's text into an output stream. A
// program may install an object of a derived class (one that preprocesses, for example)
// in GPreprocessorFunctions; the default copies the file's bytes unchanged.

class QOStream;
class QFBank;

class PreprocessorFunctions
{
public:
  constexpr PreprocessorFunctions() = default;
  virtual ~PreprocessorFunctions() {}

  /// The text of an entry of a given bank. False when the bank does not hold it
  /// (nothing written) or when it cannot be read whole (reported; the output may hold
  /// the part that was read).
  virtual bool ReadFromBank(QOStream &out, QFBank &bank, const char *name, void *context);
  /// The text of a file found through the banks or on disk. False when it does not
  /// exist (nothing written) or cannot be read whole (reported; the output may hold the
  /// part that was read).
  virtual bool ReadFile(QOStream &out, const char *name, void *context);
};

/// The current object; points at the default object from the start.
extern PreprocessorFunctions *GPreprocessorFunctions;
PreprocessorFunctions &DefaultPreprocessorFunctions();
