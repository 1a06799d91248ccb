// The stub HTTP session's own operation: one line for the page.
#include "content_filtering/services/anti_phishing/heuristic/source/fake_http_session.h"

namespace cf::services::anti_phishing::heuristic {

int FakeHttpSession::AppendHtml(const oru::types::range_t<const unsigned char*>&) { return Trace("AppendHtml"); }

}  // namespace cf::services::anti_phishing::heuristic
