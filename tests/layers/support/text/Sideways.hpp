// The string banks reaching beside themselves into the paths: the layer check must refuse it.
#pragma once
#include "Es/Containers/Array.hpp"
#include "support/files/PathText.hpp"
