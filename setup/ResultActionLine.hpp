#pragma once
// What the result dialog reads of a result-action line of the setup script: whether the
// action is ticked by default ("+" at position 2) and the caption of its check box (the
// text after the first "|" at position 6 or later).

#include "setup/WideText.hpp"

/// False when the line gets no visible box (6 characters or fewer, or no such "|").
bool ReadResultActionCaption(const WString &line, WString &caption, bool &ticked);
