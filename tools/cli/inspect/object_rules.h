// The object-model rules checked on one object the module handed out, from
// the outside, through its interfaces alone:
//
//   primary-interface  QueryInterface(0) gives one of the object's interface
//                      pointers (its primary interface)
//   identity           QueryInterface(0) through every interface gives that
//                      same pointer, and an id gives one pointer whichever
//                      interface is asked
//   reflexive          every answered interface answers its own id
//   symmetric          if A answers B, B answers A
//   transitive         if A answers B and B answers C, A answers C
//   refusal            an unanswered id returns 0x80000001 and leaves null or
//                      the caller's value in the out-parameter, never a pointer
//   one-reference      every pointer a successful query gives carries exactly
//                      one more reference
//   reference-count    AddRef and Release return the new count of the one
//                      count all the interfaces share
//   null-out-pointer   a query with a null out-parameter is refused with a
//                      failure code and adds no reference
//
// Each rule gives one finding with the object's name as its subject. The
// checker leaves the object's references as it found them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "oru/interfaces/iobject.h"
#include "tools/cli/inspect/probe_sink.h"

namespace heurap {
namespace tool {
namespace inspect {

// What an object answers: each answered id's interface pointer (the
// references taken to learn them are already released).
using InterfacePointers = std::map<unsigned, void*>;

class ObjectRules {
public:
    // `ids`: the interface ids to ask each object about (0 among them).
    ObjectRules(std::vector<unsigned> ids, ProbeSink& sink) : m_ids(std::move(ids)), m_sink(sink) {}

    // Checks `object`, which the caller holds `held` references on and got as
    // the interface `made_for`; reports each rule's finding under `name` and
    // returns what the object answers.
    InterfacePointers Check(const std::string& name, oru::IObject* object, unsigned made_for, int held = 1);

    // The caller's value that an out-parameter holds before a query: no
    // object lives there.
    static void* Untouched();

private:
    std::vector<unsigned> m_ids;
    ProbeSink& m_sink;
};

// The count after an AddRef and a Release on `object`: what Release returns.
int CurrentCount(oru::IObject* object);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
