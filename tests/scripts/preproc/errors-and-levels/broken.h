/* Passes two text lines before an include of gone.h, which puts that directive third, or 2 when
   counted from zero. */
line 0
line 1
#include "gone.h"
