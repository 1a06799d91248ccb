// A framework file that includes the service's layer, which the framework
// does not link; the include check refuses it.
#pragma once

#include <cstddef>

#include "content_filtering/services/anti_phishing/interfaces/i_http_session.h"
