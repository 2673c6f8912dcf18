/* Builds an array from macros, two of them defined by nested includes that must come before the
   array. */
#define GREETING(who) "hello " + who
#include "parts\names.h"
/* Expands to ["hello " + "world", 3], with LEVELS arriving through two includes. */
[GREETING(NAME), LEVELS]
