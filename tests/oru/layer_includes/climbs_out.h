// A framework file that reaches the service through the source tree behind
// its include root; the include check refuses it.
#pragma once

#include "../../content_filtering/services/anti_phishing/interfaces/i_http_session.h"
#include "oru/result_codes.h"
