// Optional interface of a host tracer, obtained by QueryInterface on it:
// tells the highest trace level the host wants.
#pragma once

#include "oru/interfaces/iobject.h"

struct ITraceLevelQuery : oru::IObject {
    static constexpr unsigned IID = 0xfa0ce748u;

    // The first three operations belong to the host's table and are never
    // called by the module.
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    // Writes the highest level being traced into `*level`.
    virtual int GetTraceLevel(int* level) = 0;

protected:
    ~ITraceLevelQuery() = default;
};
