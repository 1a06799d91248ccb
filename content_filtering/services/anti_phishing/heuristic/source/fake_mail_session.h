// The stub mail session: one analysis of one mail message that analyses
// nothing.
//
// Created by FakeAntiPhishing's IMailSessionFactory operation. Every
// operation writes one line at level 800 (the tag "heurap.fk.mail", which
// has no separator, directly followed by the operation's name and
// " (fake)") and returns 0; none reads its arguments, IIO objects are never
// called nor referenced, and the only thing ever written for the caller is
// the leading flag of HeuristicVerdictInfo. The session keeps its own
// references to the host services and to the trace bridge, so it may
// outlive the service that made it. Operations may run on several threads
// at once: nothing changes after construction.
#pragma once

#include <boost/shared_ptr.hpp>

#include "content_filtering/services/anti_phishing/interfaces/i_mail_session.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/object/non_copyable.h"
#include "oru/object/service_strategy.h"
#include "oru/object/simple_object_base.h"
#include "oru/types/basic_string.h"

namespace cf {
namespace services {
namespace anti_phishing {
namespace heuristic {

class TracerHolder;

class FakeMailSession
    : public oru::SimpleObjectBase<oru::StandardServiceStrategy, IMailSession>,
      private oru::NonCopyable {
public:
    // The tag every line of a mail session begins with.
    static constexpr const char16_t* kTag = u"heurap.fk.mail";

    // Builds the service strategy from `locator` (throws
    // oru::GetInterfaceException when it yields no allocator or tracer),
    // keeps a share of `bridge` and the `tag`. The count starts at 0: the
    // creator adds the first reference.
    FakeMailSession(oru::IServiceLocator* locator, const boost::shared_ptr<TracerHolder>& bridge,
                    oru::types::string16_t tag);

    int AddText(oru::IIO* text) override;
    int AddImage(oru::IIO* image) override;
    int AddAttachment(const char* name, const char* content_type, oru::IIO* data) override;
    // Leaves `info` as it is.
    int AddUrl(const char* url, UrlInfo& info) override;
    int SetObjectOrigin(const char* origin) override;
    int SetMessageSubject(const char* subject) override;
    // Leaves `verdict` as it is.
    int GetVerdict(Verdict& verdict) override;
    // Sets the leading flag of `info` to true, also when nothing is traced;
    // the rest of the record is untouched.
    int GetHeuristicVerdictInfo(HeuristicVerdictInfo& info) override;

protected:
    ~FakeMailSession() override;

private:
    boost::shared_ptr<TracerHolder> m_bridge;
    oru::types::string16_t m_tag;
};

}  // namespace heuristic
}  // namespace anti_phishing
}  // namespace services
}  // namespace cf
