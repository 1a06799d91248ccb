// The road recorder names a host tracer that breaks the trace protocol itself
// in the step where it did, as the host's violation, never as the module's fault.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "heurap_host/host.h"
#include "oru/interfaces/itracer.h"
#include "road_recorder.h"

namespace {

using heurap::host::Finding;
using heurap::host::StepName;
using heurap::host::Tracer;

class Notes final : public heurap::host::RoadObserver {
public:
    void Step(const StepName& step) override { notes.push_back("step " + step.Id()); }
    void Note(const std::string& text) override { notes.push_back(text); }
    void Difference(const Finding& found, bool, const StepName&) override { differences.push_back(found.Text()); }

    std::vector<std::string> notes;
    std::vector<std::string> differences;
};

// One message as a module writes it: its 22-byte prefix into the block, an
// enlargement, the prefix again into what it still takes for its block.
void WriteLineWithEnlargement(Tracer& tracer) {
    char* buffer = nullptr;
    ASSERT_EQ(tracer.PrepareMsg(800, &buffer, 534), 0);
    std::memcpy(buffer, "anti_phishing_service\t", 22);
    tracer.PrepareMsg(oru::ITracer::BufferEnlarge, &buffer, 1046);
    ASSERT_NE(buffer, nullptr);
    std::memcpy(buffer, "anti_phishing_service\t", 21);
    tracer.TraceMsg(buffer, 5);
}

TEST(RoadRecorder, AHostRefusingWithASmallerBlockIsNamedAsTheHostsViolation) {
    heurap::host::Host host;
    Notes observer;
    heurap::host::RoadRecorder recorder(host, observer, false);

    recorder.Step("http_session", "CreateSession", "");
    Tracer::Enlargement smaller;
    smaller.kind = Tracer::Enlargement::Kind::RefuseSmaller;
    smaller.size = 5;
    host.tracer.PlanEnlargements({smaller});
    WriteLineWithEnlargement(host.tracer);
    const heurap::host::StepTrace trace = recorder.TakeTrace();
    EXPECT_TRUE(trace.faults.empty()) << "a fault the module did not commit";

    // A later step with a host that keeps to the protocol notes nothing of the kind.
    recorder.Step("http_session", "AppendHtml", "");
    host.tracer.RefuseEnlargements();
    WriteLineWithEnlargement(host.tracer);
    recorder.TakeTrace();

    std::vector<std::string> violations;
    std::string step;
    for (const std::string& note : observer.notes) {
        if (note.rfind("step ", 0) == 0) step = note;
        if (note.find("the host's own protocol violation, not a fault of the module: ") != 0) continue;
        EXPECT_EQ(step, "step http_session.CreateSession") << note;
        violations.push_back(note);
    }
    // The shrunk block, and the guard bytes behind it that the module's prefix overran.
    ASSERT_EQ(violations.size(), 2u);
    EXPECT_NE(violations[0].find("smaller block (5 of the 534 bytes held)"), std::string::npos) << violations[0];
    EXPECT_NE(violations[1].find("guard bytes"), std::string::npos) << violations[1];
    for (const std::string& note : observer.notes) {
        EXPECT_EQ(note.find("host tracer fault"), std::string::npos) << note;
    }
    EXPECT_TRUE(observer.differences.empty());
}

}  // namespace
