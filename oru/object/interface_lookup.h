// The one lookup of an interface id over the interface list of a class,
// shared by both object families (oru::Object and oru::SimpleObjectBase).
#pragma once

#include "oru/object/mpl_list.h"

namespace oru::detail {

// Returns the sub-object of `self` for the interface `iid`, or null: id 0
// (oru::IObject) and the id of the first listed interface give the first
// (primary) one, the id of any other listed interface gives that one.
// No reference is added.
template <class Self, class Primary, class... Others>
void* LookupInterface(Self* self, unsigned iid, mpl_v2::mpl_list<Primary, Others...>) noexcept {
    if (iid == 0 || iid == Primary::IID) return static_cast<Primary*>(self);
    void* found = nullptr;
    (void)((iid == Others::IID ? (found = static_cast<Others*>(self), true) : false) || ...);
    return found;
}

}  // namespace oru::detail
