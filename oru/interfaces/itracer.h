// The host's tracer. A message is written in three steps:
//   1. buffer = null; PrepareMsg(level, &buffer, 512). Only result 0 with a
//      non-null buffer means "write"; anything else means the host declines.
//   2. To enlarge: PrepareMsg(TraceLevel::BufferEnlarge, &buffer, new_size)
//      with the current buffer; result 0 and a non-null buffer mean the
//      (possibly moved) buffer now holds new_size bytes, content kept. Any
//      other answer is a refusal: the host leaves the block it had in place,
//      or frees it and nulls the pointer, never a smaller block.
//   3. At most one TraceMsg(buffer, bytes_written); its result is ignored.
//      It does not follow a declined message, a refusal that nulled the
//      pointer, or a message abandoned by an exception while its text was
//      being computed.
// Messages are UTF-8 bytes without a terminating zero and without a line end.
#pragma once

#include "oru/interfaces/iobject.h"

namespace oru {

struct ITracer : IObject {
    static constexpr unsigned IID = 0x6ef3329bu;

    // Levels: a lower number is more severe. A level is wanted when it is at
    // most the highest level the host reports.
    enum TraceLevel : unsigned {
        Error = 300,
        Warning = 500,
        Important = 600,
        Info = 700,
        Debug = 800,
        // Never the level of a line: passed when a buffer is to be enlarged.
        BufferEnlarge = 1000,
    };

    virtual int PrepareMsg(unsigned level, char** buffer, unsigned size) = 0;
    virtual int TraceMsg(char* buffer, unsigned length) = 0;

protected:
    ~ITracer() = default;
};

}  // namespace oru
