// oru::objptr_t: exactly one Release for every reference it holds.

#include <utility>

#include <gtest/gtest.h>

#include "oru/interfaces/iobject.h"
#include "oru/object/objptr.h"
#include "oru/result_codes.h"

namespace {

// Drives the smart pointer over a stack object whose AddRef and Release only move a plain counter,
// so the number of references held can be read after each step. Release deletes nothing, so a
// count may fall to zero while the object stays usable. One test walks a single object through
// construction, adoption, copy, move and detach; the other follows an out-parameter slot.
struct Counted : oru::IObject {
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    int QueryInterface(unsigned, void**) override { return oru::result::NoInterface; }
    int refs = 0;
};

TEST(ObjPtr, NewReferenceAdoptionCopyMoveAndDetach) {
    Counted object;
    {
        oru::objptr_t<Counted> taken(&object);
        EXPECT_EQ(object.refs, 1) << "the constructor takes a new reference";
        // Supplies the reference that attach takes over: the count goes from 1 to 2 here and stays
        // 2 below.
        object.AddRef();
        auto adopted = oru::objptr_t<Counted>::attach(&object);
        EXPECT_EQ(object.refs, 2) << "attach adopts without AddRef";

        oru::objptr_t<Counted> copy = taken;
        EXPECT_EQ(object.refs, 3);
        oru::objptr_t<Counted> moved = std::move(copy);
        EXPECT_EQ(object.refs, 3);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved.get(), &object);

        copy = moved;
        EXPECT_EQ(object.refs, 4);
        copy = std::move(moved);
        EXPECT_EQ(object.refs, 3) << "move assignment releases what the target held";
        copy = copy;
        EXPECT_EQ(object.refs, 3);

        Counted* raw = adopted.detach();
        EXPECT_EQ(raw, &object);
        EXPECT_FALSE(adopted);
        raw->Release();
        // taken and copy hold the two references left; adopted and moved are empty by now.
        EXPECT_EQ(object.refs, 2);
    }
    EXPECT_EQ(object.refs, 0);
}

TEST(ObjPtr, PutReleasesTheCurrentReferenceForAnOutParameter) {
    Counted first, second;
    oru::objptr_t<Counted> p(&first);
    Counted** slot = p.put();
    EXPECT_EQ(first.refs, 0);
    EXPECT_EQ(*slot, nullptr);
    // The slot is filled without AddRef, so the reference p will release must exist beforehand.
    second.AddRef();
    *slot = &second;  // as a callee would, with the caller's reference
    EXPECT_EQ(p.get(), &second);
    p.reset();
    EXPECT_EQ(second.refs, 0);
    p.reset();  // null: nothing to release
    EXPECT_FALSE(p);
}

}  // namespace
