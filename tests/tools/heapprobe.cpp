// A probe of the heap's readying for large models (Platform::PrepareHeapForLargeWork),
// built without the sanitizers, whose allocator would stand in for the heap it readies.
//   heapprobe plain BYTES    doubles a block up to BYTES as a script doubles a text
//   heapprobe ready BYTES    the same after readying the heap as KvScript does
// A doubling makes the new block while the old one is held and then frees the old one:
// from 1 byte up to BYTES. The blocks are not filled: what a limit of the address space
// refuses is the room, not the pages. Prints "BYTES" and ends with 0 when every block
// was had; ends with 1, naming the size, at the first that was not.

#include "support/platform/Platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each block is stored here, so that no optimiser drops an allocation that nothing reads.
void *volatile Held;

int main(int argc, char **argv)
{
  if (argc != 3 || (strcmp(argv[1], "plain") != 0 && strcmp(argv[1], "ready") != 0))
  {
    fputs("usage: heapprobe plain|ready BYTES\n", stderr);
    return 2;
  }
  if (strcmp(argv[1], "ready") == 0) Platform::PrepareHeapForLargeWork();
  const size_t target = strtoull(argv[2], nullptr, 10);
  size_t size = 1;
  void *block = malloc(size);
  if (!block) return 1;
  while (size < target)
  {
    size_t next = size * 2 < target ? size * 2 : target;
    void *grown = malloc(next);
    if (!grown)
    {
      printf("no block of %zu bytes\n", next);
      return 1;
    }
    Held = grown;
    free(block);
    block = grown;
    size = next;
  }
  free(block);
  printf("%zu\n", size);
  return 0;
}
