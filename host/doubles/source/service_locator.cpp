// The host service locator: the lookups it serves, fails on demand and logs.
#include "heurap_host/service_locator.h"

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "heurap_host/host_heap.h"
#include "oru/result_codes.h"

namespace heurap {
namespace host {
namespace {

// An answer set for one interface id. SetAnswer keeps at most one rule per id.
struct Rule {
    unsigned iid = 0;
    LookupAnswer answer = LookupAnswer::Serve;
    int failure = 0;
    std::size_t answer_from = 0;  // per-id lookup number from which the answer applies
};

// How often one id was looked up. Rules count against this number, not against the total of all
// lookups.
struct IdCount {
    unsigned iid = 0;
    std::size_t lookups = 0;
};

template <class T>
using HostVector = std::vector<T, HostHeapAllocator<T>>;

}  // namespace

// Everything here is guarded by the mutex. The helpers take no lock themselves, so a caller must
// already hold it.
struct ServiceLocator::State {
    mutable std::mutex mutex;
    std::size_t lookups = 0;
    std::size_t fail_from = 0;  // absolute lookup number; 0: never
    int fail_code = oru::result::NoInterface;
    std::size_t fail_once_at = 0;  // absolute lookup number; 0: none
    int fail_once_code = oru::result::NoInterface;
    std::size_t null_once_at = 0;  // absolute lookup number; 0: none
    bool keep_log = true;
    HostVector<Rule> rules;
    HostVector<IdCount> counts;
    HostVector<LookupRecord> log;

    // Finds the counter of an id or adds one at zero. Adding may throw and may move the table, so
    // the reference must not be kept across another call.
    IdCount& CountOf(unsigned iid) {
        for (IdCount& count : counts) {
            if (count.iid == iid) return count;
        }
        IdCount fresh;
        fresh.iid = iid;
        counts.push_back(fresh);
        return counts.back();
    }

    const Rule* RuleOf(unsigned iid) const {
        for (const Rule& rule : rules) {
            if (rule.iid == iid) return &rule;
        }
        return nullptr;
    }

    // A record that cannot be stored is dropped, so a full host heap does not change the answer of
    // the lookup.
    void Log(unsigned iid, unsigned parameter, int result, bool null_pointer) {
        if (!keep_log) return;
        try {
            LookupRecord record;
            record.iid = iid;
            record.parameter = parameter;
            record.result = result;
            record.null_pointer = null_pointer;
            log.push_back(record);
        } catch (...) {
        }
    }
};

ServiceLocator::ServiceLocator(oru::IAllocator* allocator, oru::ITracer* tracer)
    : HostObject("heurap::host::ServiceLocator"), m_allocator(allocator), m_tracer(tracer), m_state(new State) {
    // The ids the module asks for are counted without growing the table later.
    m_state->CountOf(oru::IAllocator::IID);
    m_state->CountOf(oru::ITracer::IID);
    m_state->CountOf(oru::IServiceLocator::IID);
}

ServiceLocator::~ServiceLocator() = default;

// Runs under the lock GetInterface holds. On success the caller owns one added reference; on
// NoInterface *out is left as it was. An allocator or tracer given as null counts as not
// available.
int ServiceLocator::Serve(unsigned iid, void** out) {
    if (iid == oru::IAllocator::IID && m_allocator != nullptr) {
        m_allocator->AddRef();
        *out = m_allocator;
    } else if (iid == oru::ITracer::IID && m_tracer != nullptr) {
        m_tracer->AddRef();
        *out = m_tracer;
    } else if (iid == oru::IServiceLocator::IID) {
        AddRef();
        *out = static_cast<oru::IServiceLocator*>(this);
    } else {
        return oru::result::NoInterface;
    }
    return oru::result::Ok;
}

int ServiceLocator::GetInterface(unsigned iid, unsigned parameter, void** out) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    State& state = *m_state;
    // Counted before anything can fail, so a lookup with a null out pointer also uses up a number.
    const std::size_t number = ++state.lookups;
    std::size_t id_number = 0;
    try {
        // If no counter can be added, id_number stays 0. Rules start at 1 or later, so none
        // applies to this lookup.
        id_number = ++state.CountOf(iid).lookups;
    } catch (...) {
    }
    if (out == nullptr) {
        state.Log(iid, parameter, oru::result::InvalidArgument, true);
        return oru::result::InvalidArgument;
    }
    *out = nullptr;
    int result = oru::result::Ok;
    // The first matching case wins: lasting failure, single failure, single null, the rule of the
    // id, then normal service. A single failure whose number falls inside the lasting failure is
    // therefore never seen.
    if (state.fail_from != 0 && number >= state.fail_from) {
        result = state.fail_code;
    } else if (state.fail_once_at != 0 && number == state.fail_once_at) {
        result = state.fail_once_code;
    } else if (state.null_once_at != 0 && number == state.null_once_at) {
        // Reports success while *out stays null from the reset above.
        result = oru::result::Ok;
    } else if (const Rule* rule = state.RuleOf(iid); rule != nullptr && id_number >= rule->answer_from) {
        // The result of Serve is dropped on purpose: for an id it can serve, the caller gets a
        // failure code together with a pointer that carries a reference.
        if (rule->answer == LookupAnswer::FailWithService) Serve(iid, out);
        result = rule->answer == LookupAnswer::SucceedWithNull ? oru::result::Ok : rule->failure;
    } else {
        result = Serve(iid, out);
    }
    state.Log(iid, parameter, result, *out == nullptr);
    return result;
}

void ServiceLocator::SetAnswer(unsigned iid, LookupAnswer answer, int failure, std::size_t after) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    State& state = *m_state;
    // The old rule goes first, so the new one replaces it. Asking for Serve then needs no rule at
    // all.
    for (auto it = state.rules.begin(); it != state.rules.end(); ++it) {
        if (it->iid == iid) {
            state.rules.erase(it);
            break;
        }
    }
    if (answer == LookupAnswer::Serve) return;
    Rule rule;
    rule.iid = iid;
    rule.answer = answer;
    rule.failure = failure;
    // After 3 lookups of this id, `after` 2 gives 6: lookups 4 and 5 are still served, and the
    // rule answers from the 6th on.
    rule.answer_from = state.CountOf(iid).lookups + after + 1;
    state.rules.push_back(rule);
}

void ServiceLocator::FailLookupsFrom(std::size_t kth, int failure) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Turns a count from now into an absolute number. After 5 lookups, kth 1 gives 6, the very
    // next one; kth 0 switches the failure off.
    m_state->fail_from = kth == 0 ? 0 : m_state->lookups + kth;
    m_state->fail_code = failure;
}

void ServiceLocator::FailOneLookup(std::size_t kth, int failure) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // The total only grows, so an absolute number matches one lookup and needs no reset
    // afterwards.
    m_state->fail_once_at = kth == 0 ? 0 : m_state->lookups + kth;
    m_state->fail_once_code = failure;
}

void ServiceLocator::NullOneLookup(std::size_t kth) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->null_once_at = kth == 0 ? 0 : m_state->lookups + kth;
}

// Removes the planned answers only. Counters and log stay, so later numbers continue from the
// present total.
void ServiceLocator::ServeAll() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->rules.clear();
    m_state->fail_from = 0;
    m_state->fail_once_at = 0;
    m_state->null_once_at = 0;
}

std::size_t ServiceLocator::Lookups() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->lookups;
}

std::size_t ServiceLocator::Lookups(unsigned iid) const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Searched by hand, not through CountOf, which would add an entry for an id that was only
    // asked about.
    for (const IdCount& count : m_state->counts) {
        if (count.iid == iid) return count.lookups;
    }
    return 0;
}

void ServiceLocator::KeepLog(bool keep) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->keep_log = keep;
}

std::vector<LookupRecord> ServiceLocator::LookupLog() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Copied by iterators because the log and the result use different allocators.
    return std::vector<LookupRecord>(m_state->log.begin(), m_state->log.end());
}

}  // namespace host
}  // namespace heurap
