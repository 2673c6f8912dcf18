// Command-line front of the preprocessor for reviewers and tests:
//   preproc_tool <file>
// writes the preprocessed text of the file to the standard output. Includes are found
// relative to the file that names them. On failure prints the script host's message
// ("Preprocess error: ... at <file> line <n>") and exits with 1.

#include "tests/common/TestPreproc.hpp"

#include <cstdio>

int main(int argc, char **argv)
{
  if (argc != 2)
  {
    fprintf(stderr, "usage: preproc_tool <file>\n");
    return 2;
  }
  FilePreproc pp;
  QOStrStream out;
  if (!pp.ProcessFile(out, argv[1]))
  {
    RString message = RString::Format("Preprocess error: %s at %s line %d\n", pp.ErrorText(pp.GetError()).Data(),
                                      pp.GetFileName().Data(), int(pp.GetLine()));
    fputs(message, stdout);
    return 1;
  }
  fwrite(out.Str(), 1, size_t(out.GetLength()), stdout);
  return 0;
}
