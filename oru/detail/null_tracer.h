// A tracer that refuses every message and keeps no state: a trace statement
// over it writes nothing. It is not reference counted, so one instance can be
// a static or a member and handed out without ownership.
#pragma once

#include "oru/interfaces/itracer.h"
#include "oru/result_codes.h"

namespace oru::detail {

class NullTracer : public ITracer {
public:
    // Change nothing; return 10.
    int AddRef() override { return 10; }
    int Release() override { return 10; }
    // Ids 0 and ITracer::IID: *out = this (no reference taken), returns 0.
    // Any other id returns 0x80000001 and leaves *out untouched (so `out` may
    // then be null). A null `out` for ids 0 and ITracer::IID returns
    // 0x80000046 instead of writing through it.
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != IObject::IID && iid != ITracer::IID) return result::NoInterface;
        if (!out) return result::InvalidArgument;
        *out = static_cast<ITracer*>(this);
        return result::Ok;
    }
    // Return 0x80000042 ("Not supported") and touch nothing.
    int PrepareMsg(unsigned, char**, unsigned) override { return result::NotSupported; }
    int TraceMsg(char*, unsigned) override { return result::NotSupported; }
};

}  // namespace oru::detail
