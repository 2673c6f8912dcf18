// A child program for the pipe tests: what it does is named by its first argument.
//   lines        writes two lines and ends
//   zero         writes "one", a zero byte, "two", a line feed, "three", a line feed
//   echo         copies its standard input to its standard output until the input ends
//   wait         reads its standard input until it ends, writing nothing
//   args ...     writes each further argument on a line of its own, in brackets
//   exit N       ends with the exit code N
// The output is written in binary mode, so "\n" arrives as it is on every platform.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define read _read
#define write _write
#else
#include <unistd.h>
#endif

int main(int argc, char **argv)
{
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const char *mode = argc > 1 ? argv[1] : "";
  if (!strcmp(mode, "lines"))
  {
    fputs("first line\nsecond line\n", stdout);
    return 0;
  }
  if (!strcmp(mode, "zero"))
  {
    fwrite("one\0two\nthree\n", 1, 14, stdout);
    return 0;
  }
  if (!strcmp(mode, "echo") || !strcmp(mode, "wait"))
  {
    bool echo = !strcmp(mode, "echo");
    // Unbuffered: what arrives goes out at once.
    char buffer[256];
    int n;
    while ((n = int(read(0, buffer, sizeof(buffer)))) > 0)
      if (echo && int(write(1, buffer, unsigned(n))) != n) return 1;
    return 0;
  }
  if (!strcmp(mode, "args"))
  {
    for (int i = 2; i < argc; i++) printf("[%s]\n", argv[i]);
    return 0;
  }
  if (!strcmp(mode, "exit") && argc > 2) return atoi(argv[2]);
  return 2;
}
