/* Defines NAME, then includes deeper.h by a path from the folder of main.h, not from its own. */
#define NAME "world"
#include "parts\deeper.h"
