// The contract violations: oru::contract::Exception and its three kinds.
#pragma once

#include "oru/exception/contract/ensure_violation.h"
#include "oru/exception/contract/exception.h"
#include "oru/exception/contract/invariant_violation.h"
#include "oru/exception/contract/require_violation.h"
