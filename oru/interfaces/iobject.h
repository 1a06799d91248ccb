// The root of every interface: reference counting and interface queries.
//
// Interfaces are tables of virtual operations without a virtual destructor;
// an object is destroyed by its own Release, never through an interface
// pointer. A pointer stored through an out-parameter carries one reference
// that the receiver releases.
#pragma once

namespace oru {

struct IObject {
    static constexpr unsigned IID = 0;

    // Adds a reference; returns the new count.
    virtual int AddRef() = 0;
    // Drops a reference; returns the new count. At 0 the object is gone.
    virtual int Release() = 0;
    // On success (0) stores a referenced pointer to the interface `iid` in
    // `*out`; 0x80000001 when the object does not answer `iid`.
    virtual int QueryInterface(unsigned iid, void** out) = 0;

protected:
    ~IObject() = default;
};

}  // namespace oru
