// The host service locator (oru::IServiceLocator) handed to a module: it serves
// the host allocator and tracer, with a configurable answer for each lookup.
//
//   heurap::host::ServiceLocator locator(&allocator, &tracer);
//   locator.SetAnswer(oru::ITracer::IID, LookupAnswer::Fail, 0x80000043, 1);
//       // the first tracer lookup from now is served, every later one fails
//   locator.FailLookupsFrom(2);   // the 2nd lookup of any id from now, and later ones, fail
//   locator.FailOneLookup(3);     // only the 3rd lookup of any id from now fails
//
// Answers, in order of precedence:
//   1. a null `out`: 0x80000046;
//   2. FailLookupsFrom is reached, or this is the lookup FailOneLookup names:
//      its failure code, *out null; this is the lookup NullOneLookup names:
//      0 with *out null;
//   3. a rule set by SetAnswer for the id, once its `after` lookups are served:
//      Fail (its code, *out null), or one of two answers of a host that breaks
//      its contract, for robustness tests: SucceedWithNull (0, *out null) and
//      FailWithService (its code, *out served as in 4, with a reference);
//   4. served: oru::IAllocator::IID and oru::ITracer::IID give the services
//      passed to the constructor with a new reference (0x80000001 when that
//      service is null); oru::IServiceLocator::IID gives this locator; any other
//      id gives 0x80000001 and *out null.
// Every GetInterface call is counted (and logged) whatever its answer.
// Thread-safe.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "heurap_host/host_object.h"
#include "oru/interfaces/iallocator.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/interfaces/itracer.h"
#include "oru/result_codes.h"

namespace heurap {
namespace host {

enum class LookupAnswer {
    Serve,            // the normal answer (rule 4 above)
    Fail,             // a failure code, *out null
    SucceedWithNull,  // 0 with *out null
    FailWithService,  // a failure code, *out served with a reference all the same
};

// One GetInterface call.
struct LookupRecord {
    unsigned iid = 0;
    unsigned parameter = 0;
    int result = 0;
    bool null_pointer = false;  // whether *out was left null
};

class ServiceLocator final : public HostObject<oru::IServiceLocator> {
public:
    // The services are borrowed (not referenced by the locator itself); either
    // may be null. Each served lookup adds a reference for the caller.
    ServiceLocator(oru::IAllocator* allocator, oru::ITracer* tracer);
    ~ServiceLocator();

    // oru::IObject: HostObject's (answers 0 and oru::IServiceLocator::IID).

    // See the class comment.
    int GetInterface(unsigned iid, unsigned parameter, void** out) override;

    // Lookups of `iid` counted from this call: the first `after` are served,
    // then each gets `answer` (`failure` is the code for Fail and must be
    // negative). LookupAnswer::Serve removes the rule for `iid`.
    void SetAnswer(unsigned iid, LookupAnswer answer, int failure = oru::result::NoInterface, std::size_t after = 0);
    // The `kth` lookup of any id counted from this call (1 = the next one), and
    // every later one, fails with `failure`. 0 stops it.
    void FailLookupsFrom(std::size_t kth, int failure = oru::result::NoInterface);
    // Only the `kth` lookup of any id counted from this call (1 = the next one)
    // fails with `failure`; the lookups after it are answered as before. 0 stops it.
    void FailOneLookup(std::size_t kth, int failure = oru::result::NoInterface);
    // Only the `kth` lookup of any id counted from this call (1 = the next one)
    // succeeds with a null pointer: a host that breaks its contract. 0 stops it.
    void NullOneLookup(std::size_t kth);
    // Removes every rule, FailLookupsFrom, FailOneLookup and NullOneLookup.
    void ServeAll();

    // GetInterface calls since construction: all of them, or those for `iid`.
    std::size_t Lookups() const;
    std::size_t Lookups(unsigned iid) const;
    // Every GetInterface call, in order (while the log is kept).
    std::vector<LookupRecord> LookupLog() const;
    // Whether the calls from now on are logged (default true; the counts
    // above are kept either way).
    void KeepLog(bool keep);

private:
    // The answer of rule 4 for `iid` (see the class comment).
    int Serve(unsigned iid, void** out);

    struct State;
    oru::IAllocator* m_allocator;
    oru::ITracer* m_tracer;
    std::unique_ptr<State> m_state;
};

}  // namespace host
}  // namespace heurap
