// A framework file that includes only its own layer and the standard
// library; the include check lets it through.
#pragma once

#include <cstddef>

#include "oru/result_codes.h"
#include "oru/trace/trace_stream.h"
