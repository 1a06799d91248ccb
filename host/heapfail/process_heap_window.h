// The road driver's window around the module's calls (ModuleWindow) on the
// process heap that fails on demand: the allocations made inside the calls
// are counted, the n-th fails when asked, and the blocks they leave are
// counted. For programs that link failing_malloc.cpp (the command-line host,
// the *_heapfail_test programs). Windows are per thread, the blocks left are
// the whole process's.
#pragma once

#include "heurap_road/road_driver.h"
#include "host/heapfail/failing_malloc.h"

namespace heapfail {

class ProcessHeapWindow final : public heurap::host::ModuleWindow {
public:
    void Start(std::size_t fail_at) override {
        ForgetBlocks();
        Arm(fail_at);
        Disarm();
    }
    void Enter() override { Resume(); }
    void Leave() override { Disarm(); }
    std::size_t Allocations() const override { return Count(); }
    std::size_t Failures() const override { return heapfail::Failures(); }
    std::size_t LiveBlocks() const override { return heapfail::LiveBlocks(); }
};

}  // namespace heapfail
