// The process heap that fails on demand lives with the host library, which
// the command-line host shares with the tests.
#pragma once

#include "host/heapfail/failing_malloc.h"
