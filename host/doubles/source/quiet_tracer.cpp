// The quiet tracer: the trace protocol with one reused buffer, nothing recorded.
#include "heurap_host/quiet_tracer.h"

#include "oru/result_codes.h"

namespace heurap {
namespace host {
namespace {

// One buffer per thread: nothing is allocated, and threads never share bytes.
char* ThreadBuffer() {
    thread_local char buffer[QuietTracer::kCapacity];
    return buffer;
}

}  // namespace

int QuietTracer::PrepareMsg(unsigned level, char** buffer, unsigned size) {
    if (buffer == nullptr) return oru::result::InvalidArgument;
    if (*buffer == nullptr) {
        if (level > MaxLevel()) return oru::result::False;
        if (size > kCapacity) return oru::result::OutOfMemory;
        *buffer = ThreadBuffer();
        return oru::result::Ok;
    }
    return size <= kCapacity ? oru::result::Ok : oru::result::OutOfMemory;
}

int QuietTracer::TraceMsg(char*, unsigned) { return oru::result::Ok; }

int QuietTracer::Reserved0() { return oru::result::NotImplemented; }
int QuietTracer::Reserved1() { return oru::result::NotImplemented; }
int QuietTracer::Reserved2() { return oru::result::NotImplemented; }

int QuietTracer::GetTraceLevel(int* level) {
    if (level == nullptr) return oru::result::InvalidArgument;
    *level = static_cast<int>(MaxLevel());
    return oru::result::Ok;
}

}  // namespace host
}  // namespace heurap
