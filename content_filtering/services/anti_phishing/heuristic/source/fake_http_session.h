// The stub HTTP session: one analysis of one web page that analyses nothing
// (fake_session.h says what every operation does). Created by
// FakeAntiPhishing's IHttpSessionFactory operations; its lines begin with
// "heurap.fk.http: ".
#pragma once

#include "content_filtering/services/anti_phishing/heuristic/source/fake_session.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session.h"
#include "oru/types/range.h"

namespace cf::services::anti_phishing::heuristic {

class FakeHttpSession : public FakeSession<IHttpSession> {
public:
    // The tag every line of an HTTP session begins with.
    static constexpr const char16_t* kTag = u"heurap.fk.http: ";

    using FakeSession::FakeSession;

    int AppendHtml(const oru::types::range_t<const unsigned char*>& html) override;

protected:
    ~FakeHttpSession() override = default;
};

}  // namespace cf::services::anti_phishing::heuristic
