// A container header of the lowest layers that reaches up: the layer check must refuse it.
#pragma once
#include "support/base/RString.hpp"
#include "support/files/Pathname.hpp"
