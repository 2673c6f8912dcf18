// a.h
_a = 1;
#include "gone.h"
