// The strict host tracer: the trace protocol checked, recorded, and failed on demand.
#include "heurap_host/tracer.h"

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "heurap_host/host_heap.h"
#include "heurap_host/visible_bytes.h"
#include "oru/result_codes.h"

namespace heurap {
namespace host {
namespace {

// The three fill values differ, so an intact guard, a fresh body and a poisoned body can be told
// apart byte by byte.
constexpr unsigned char kFreshByte = 0xcd;
constexpr unsigned char kPoisonByte = 0xdd;
constexpr unsigned char kGuardByte = 0xa5;

template <class T>
using HostVector = std::vector<T, HostHeapAllocator<T>>;
using HostString = std::basic_string<char, std::char_traits<char>, HostHeapAllocator<char>>;

// A buffer with guards: [guard][size bytes][guard], one host-heap block.
struct Block {
    unsigned char* raw = nullptr;
    unsigned size = 0;

    char* Body() const { return reinterpret_cast<char*>(raw + Tracer::kGuardBytes); }
    // The end is included, so a pointer one past the last byte still counts as belonging to the
    // block.
    bool Contains(const char* p) const { return raw != nullptr && p >= Body() && p <= Body() + size; }
};

// Fills in *block only on success. The caller then owns raw and must release it with HostHeapFree.
bool MakeBlock(unsigned size, Block* block) {
    if (size > Tracer::kMaxBufferSize) return false;
    // Summed as size_t, after the size limit has been checked, so adding the two guards is not
    // done in unsigned.
    const std::size_t total = std::size_t{size} + 2 * std::size_t{Tracer::kGuardBytes};
    auto* raw = static_cast<unsigned char*>(HostHeapAllocate(total));
    if (raw == nullptr) return false;
    std::memset(raw, kGuardByte, Tracer::kGuardBytes);
    // Body bytes the module never writes keep this value, so they look the same in every recorded
    // text.
    std::memset(raw + Tracer::kGuardBytes, kFreshByte, size);
    std::memset(raw + Tracer::kGuardBytes + size, kGuardByte, Tracer::kGuardBytes);
    block->raw = raw;
    block->size = size;
    return true;
}

// Checks both guards in one pass: byte i before the body and byte i after it.
bool GuardsIntact(const Block& block) {
    for (unsigned i = 0; i < Tracer::kGuardBytes; ++i) {
        if (block.raw[i] != kGuardByte) return false;
        if (block.raw[Tracer::kGuardBytes + block.size + i] != kGuardByte) return false;
    }
    return true;
}

// Where the guards of `block` were overwritten: "a buffer of 534 bytes,
// overwritten at offset 534", the lowest damaged offset from the body's
// start (negative before it). Empty when they are intact.
std::string GuardDamage(const Block& block) {
    const unsigned total = block.size + 2 * Tracer::kGuardBytes;
    for (unsigned i = 0; i < total; ++i) {
        const bool guard = i < Tracer::kGuardBytes || i >= Tracer::kGuardBytes + block.size;
        if (guard && block.raw[i] != kGuardByte) {
            // The guard size is subtracted to count from the body. For 534 bytes the first byte
            // behind the body gives 534, and the byte just before the body gives -1.
            return "a buffer of " + std::to_string(block.size) + " bytes, overwritten at offset " +
                   std::to_string(static_cast<long>(i) - static_cast<long>(Tracer::kGuardBytes));
        }
    }
    return std::string();
}

// The body must still be all poison and the guards intact, so a write just outside a stale body is
// noticed as well.
bool StillPoisoned(const Block& block) {
    const unsigned char* body = block.raw + Tracer::kGuardBytes;
    for (unsigned i = 0; i < block.size; ++i) {
        if (body[i] != kPoisonByte) return false;
    }
    return GuardsIntact(block);
}

// A finished message held on the host heap. ToPublic turns it into the type that callers receive.
struct InternalMessage {
    unsigned level = 0;
    HostVector<unsigned> sizes;
    HostString text;
};

// A message between PrepareMsg and TraceMsg. It owns its blocks through plain pointers and has no
// destructor, so Discard must run before it is erased from the open list.
struct OpenMessage {
    unsigned level = 0;
    std::thread::id thread;  // the thread that began it
    Block block;
    HostVector<unsigned> sizes;
    HostVector<Block> stale;   // poisoned blocks of earlier enlargements
    bool host_shrank = false;  // a refusal handed back a smaller block
};

// What the tracer keeps of one thread's calls (of every thread's, unless
// they are kept by thread).
struct Records {
    std::thread::id thread;
    HostVector<InternalMessage> messages;
    HostVector<TraceCall> calls;
    HostVector<HostString> faults;
};

// Copies element by element, because the internal containers use another allocator than the public
// ones.
TraceMessage ToPublic(const InternalMessage& message) {
    TraceMessage out;
    out.level = message.level;
    out.sizes.assign(message.sizes.begin(), message.sizes.end());
    out.text.assign(message.text.data(), message.text.size());
    return out;
}

}  // namespace

// All state of the tracer, guarded by one mutex. The methods here never lock; the public Tracer
// methods lock first and then call them.
struct Tracer::State {
    mutable std::mutex mutex;
    unsigned max_level;
    bool answer_level_query = true;
    bool refuse_enlargements = false;
    int enlargement_result = oru::result::OutOfMemory;
    bool refusal_nulls_buffer = false;
    bool fail_prepare = false;
    int prepare_result = 0;
    HostVector<Tracer::Enlargement> plan;  // planned answers, the next one first
    std::size_t planned = 0;               // answers of `plan` already used
    bool recording = true;
    std::function<void(const TraceMessage&)> observer;
    std::size_t level_queries = 0;

    HostVector<OpenMessage> open;
    // Only ever compared, never read through: Finish has freed that block already.
    const char* last_submitted = nullptr;  // the buffer of the message submitted last
    bool by_thread = false;
    HostVector<Records> records = HostVector<Records>(1);  // the first: every thread's, or the first thread's
    HostVector<HostString> host_violations;                // every thread's

    explicit State(unsigned level) : max_level(level) {}

    // The records of the calling thread (of every thread unless kept by thread).
    Records& Mine() {
        if (!by_thread) return records.front();
        const std::thread::id me = std::this_thread::get_id();
        for (Records& r : records) {
            if (r.thread == me) return r;
        }
        try {
            // Growing the vector may move the other sets, so a reference from an earlier call must
            // not be kept across this one.
            records.emplace_back();
            records.back().thread = me;
            return records.back();
        } catch (...) {  // kept with the first thread's, never lost to the module
            return records.front();
        }
    }

    // Frees the blocks of messages that were begun and never submitted.
    ~State() {
        for (OpenMessage& message : open) Discard(message);
    }

    // Frees the current block and the stale ones but leaves the pointers in place. Unless the
    // state itself is going away, the caller must erase the entry next.
    static void Discard(OpenMessage& message) {
        HostHeapFree(message.block.raw);
        for (Block& block : message.stale) HostHeapFree(block.raw);
    }

    // Records are kept on a best-effort basis: when the host heap is exhausted
    // a record is lost, never the module's answer.
    void Call(TraceCall::Kind kind, unsigned level, unsigned size, int result, bool null_buffer) {
        if (!recording) return;
        try {
            TraceCall call;
            call.kind = kind;
            call.level = level;
            call.size = size;
            call.result = result;
            call.null_buffer = null_buffer;
            Mine().calls.push_back(call);
        } catch (...) {
        }
    }

    // Not tied to `recording`: faults are kept even while messages and calls are not.
    void Fault(const std::string& text) {
        try {
            Mine().faults.emplace_back(text.data(), text.size());
        } catch (...) {
        }
    }

    // A violation of the protocol by this host itself (RefuseSmaller): kept
    // apart from the module's faults.
    void HostViolation(const std::string& text) {
        try {
            host_violations.emplace_back(text.data(), text.size());
        } catch (...) {
        }
    }

    // A fault seen in `message`: the module's, unless the host handed it a
    // smaller block than it held, after which a write past the block is the
    // host's doing.
    void MessageFault(const OpenMessage& message, const std::string& text) {
        if (message.host_shrank) {
            HostViolation(text + ", after the host handed back a smaller block");
        } else {
            Fault(text);
        }
    }

    // Matches only the exact start of a current block. The result points into `open` and is
    // invalid after the next insertion or erasure there.
    OpenMessage* FindOpen(const char* buffer) {
        for (OpenMessage& message : open) {
            if (message.block.Body() == buffer) return &message;
        }
        return nullptr;
    }

    // Describes a buffer that is not the current buffer of an open message.
    std::string Foreign(const char* buffer) const {
        // Open messages are looked at before last_submitted, so an address the heap has used again
        // is described by its present owner.
        for (const OpenMessage& message : open) {
            if (message.block.Contains(buffer)) return "a pointer inside a buffer, not its start";
            for (const Block& block : message.stale) {
                if (block.Contains(buffer)) return "a stale buffer, moved away by an enlargement";
            }
        }
        if (buffer == last_submitted) return "a buffer already submitted (a second TraceMsg of one message)";
        return "a buffer the tracer did not hand out";
    }

    // Starts a message when the module passes a null buffer. On every failure *buffer is left null
    // and no message is opened.
    int Begin(unsigned level, char** buffer, unsigned size) {
        // Tested before the level, so a forced failure also answers messages that the level would
        // have filtered out.
        if (fail_prepare) {
            Call(TraceCall::Kind::Prepare, level, size, prepare_result, true);
            return prepare_result;
        }
        // The limit is inclusive: with a maximum of 500, level 500 opens a message and 501 gets
        // False, which is no fault.
        if (level > max_level) {
            Call(TraceCall::Kind::Prepare, level, size, oru::result::False, true);
            return oru::result::False;
        }
        OpenMessage message;
        message.level = level;
        message.thread = std::this_thread::get_id();
        try {
            message.sizes.push_back(size);
            // Thrown so that a missing block takes the same cleanup path as a failed insertion.
            if (!MakeBlock(size, &message.block)) throw std::bad_alloc();
            open.push_back(std::move(message));
        } catch (...) {
            // The pointer is null if no block was made, which HostHeapFree ignores. If only the
            // insertion failed, this frees the block.
            HostHeapFree(message.block.raw);
            Call(TraceCall::Kind::Prepare, level, size, oru::result::OutOfMemory, true);
            return oru::result::OutOfMemory;
        }
        *buffer = open.back().block.Body();
        Call(TraceCall::Kind::Prepare, level, size, oru::result::Ok, true);
        return oru::result::Ok;
    }

    int Enlarge(unsigned level, char** buffer, unsigned size) {
        // A wrong level is recorded as a fault, yet the request is still handled like any other.
        if (level != oru::ITracer::BufferEnlarge) {
            Fault("enlargement requested at level " + std::to_string(level) + ", not 1000");
        }
        OpenMessage* message = FindOpen(*buffer);
        if (message == nullptr) {
            Fault("enlargement of " + Foreign(*buffer));
            Call(TraceCall::Kind::Enlarge, level, size, oru::result::InvalidArgument, false);
            return oru::result::InvalidArgument;
        }
        try {
            // Noted before the answer is chosen, so refused sizes appear in the message too.
            // Failing to note one does not change the answer.
            message->sizes.push_back(size);
        } catch (...) {
        }
        Tracer::Enlargement answer;
        // Planned answers are used up first, one per request. With two planned and refusals
        // switched on, requests one and two follow the plan and the third is refused.
        if (planned < plan.size()) {
            answer = plan[planned++];
        } else if (refuse_enlargements) {
            answer.kind =
                refusal_nulls_buffer ? Tracer::Enlargement::Kind::RefuseNull : Tracer::Enlargement::Kind::RefuseKeep;
            answer.result = enlargement_result;
        }
        switch (answer.kind) {
            case Tracer::Enlargement::Kind::Move:
                break;
            // Block and pointer stay as they were, so the message remains open and can still be
            // submitted.
            case Tracer::Enlargement::Kind::RefuseKeep:
                Call(TraceCall::Kind::Enlarge, level, size, answer.result, false);
                return answer.result;
            case Tracer::Enlargement::Kind::RefuseNull:
                // The check reads the blocks, so it must come before they are freed.
                CheckStale(*message);
                Discard(*message);
                // Erasing ends the message, and `message` must not be used after this line.
                open.erase(open.begin() + (message - open.data()));
                *buffer = nullptr;
                Call(TraceCall::Kind::Enlarge, level, size, answer.result, false);
                return answer.result;
            case Tracer::Enlargement::Kind::RefuseSmaller: {
                const unsigned current = message->block.size;
                // Always below the current size unless that is 0. With 100 bytes held, a planned
                // 40 gives 40, while a planned 200 gives 99.
                const unsigned smaller = current == 0 ? 0 : (answer.size < current ? answer.size : current - 1);
                // Runs before host_shrank is set, so guard damage found during this move is still
                // counted as the module's.
                if (!MoveTo(*message, smaller, buffer)) {
                    Call(TraceCall::Kind::Enlarge, level, size, oru::result::OutOfMemory, false);
                    return oru::result::OutOfMemory;
                }
                // A refusal leaves the block the module had, or null: the module
                // still writes into the bytes it held (its prefix first).
                message->host_shrank = true;
                HostViolation("an enlargement to " + std::to_string(size) + " bytes refused with a smaller block (" +
                              std::to_string(smaller) + " of the " + std::to_string(current) +
                              " bytes held): the host's own violation of the trace protocol");
                Call(TraceCall::Kind::Enlarge, level, size, answer.result, false);
                return answer.result;
            }
        }
        // Only Move gets here, since each refusal has returned. If no block can be had, the old
        // one stays current and *buffer is unchanged.
        if (!MoveTo(*message, size, buffer)) {
            Call(TraceCall::Kind::Enlarge, level, size, oru::result::OutOfMemory, false);
            return oru::result::OutOfMemory;
        }
        Call(TraceCall::Kind::Enlarge, level, size, oru::result::Ok, false);
        return oru::result::Ok;
    }

    // Moves the content of `message` to a new block of `size` bytes (cut to
    // it), poisons the old block and keeps it as stale. False when no block.
    bool MoveTo(OpenMessage& message, unsigned size, char** buffer) {
        Block moved;
        try {
            // Room for the stale entry is made first, so the push_back below cannot throw once the
            // new block exists.
            message.stale.reserve(message.stale.size() + 1);
            if (!MakeBlock(size, &moved)) throw std::bad_alloc();
        } catch (...) {
            return false;
        }
        Block& old = message.block;
        // Going from 100 bytes to 200 copies 100 and leaves the rest fresh; going from 100 to 40
        // copies 40.
        std::memcpy(moved.Body(), old.Body(), old.size < size ? old.size : size);
        if (!GuardsIntact(old))
            MessageFault(message,
                         "guard bytes of a buffer overwritten before its enlargement (" + GuardDamage(old) + ")");
        // Done after the copy and the guard check. Only the body is poisoned, so the old guards
        // can be tested again later.
        std::memset(old.Body(), kPoisonByte, old.size);
        // Must come before the next assignment, because `old` refers to message.block itself.
        message.stale.push_back(old);
        message.block = moved;
        *buffer = moved.Body();
        return true;
    }

    void CheckStale(const OpenMessage& message) {
        if (!GuardsIntact(message.block))
            MessageFault(message, "guard bytes of a buffer overwritten (" + GuardDamage(message.block) + ")");
        // Gives one fault for each damaged stale block, not one for the whole message.
        for (const Block& block : message.stale) {
            if (!StillPoisoned(block)) MessageFault(message, "write through a stale buffer after its enlargement");
        }
    }

    // Ends a message: checks its blocks, copies the text, frees everything, then records and
    // reports the copy. A buffer that is null or not open is a fault and changes no open message.
    int Finish(char* buffer, unsigned length) {
        if (buffer == nullptr) {
            Fault("TraceMsg with a null buffer (length " + std::to_string(length) + ")");
            Call(TraceCall::Kind::Trace, 0, length, oru::result::InvalidArgument, true);
            return oru::result::InvalidArgument;
        }
        OpenMessage* message = FindOpen(buffer);
        if (message == nullptr) {
            Fault("TraceMsg of " + Foreign(buffer));
            Call(TraceCall::Kind::Trace, 0, length, oru::result::InvalidArgument, false);
            return oru::result::InvalidArgument;
        }
        CheckStale(*message);
        if (length > message->block.size) {
            MessageFault(*message, "TraceMsg length " + std::to_string(length) + " beyond the buffer size " +
                                       std::to_string(message->block.size));
            // Cut so that the copy below stays inside the body. A length of 600 on a 534-byte
            // buffer is a fault and keeps 534 bytes.
            length = message->block.size;
        }
        // Copied out now, because the entry is erased before the call is recorded.
        const unsigned level = message->level;
        InternalMessage finished;
        bool kept = false;
        // The text is copied if either the records or the observer want it. When copying fails,
        // `kept` stays false and neither sees a half-filled message.
        if (recording || observer) {
            try {
                finished.level = level;
                finished.sizes = message->sizes;
                finished.text.assign(message->block.Body(), length);
                kept = true;
            } catch (...) {
            }
        }
        // From here on the text exists only in `finished`; the module's pointer is no longer
        // valid.
        Discard(*message);
        // A second TraceMsg of it is then named as such.
        last_submitted = buffer;
        open.erase(open.begin() + (message - open.data()));
        if (kept && recording) {
            try {
                Mine().messages.push_back(finished);
            } catch (...) {
            }
        }
        // `length` is the cut one here, so the call record can show less than the module passed.
        Call(TraceCall::Kind::Trace, level, length, oru::result::Ok, false);
        if (kept && observer) {
            // Nothing thrown by the observer may reach the module.
            try {
                // Runs with the mutex held, so an observer must not call this tracer's locking
                // methods: the mutex is not recursive.
                observer(ToPublic(finished));
            } catch (...) {
            }
        }
        return oru::result::Ok;
    }
};

Tracer::Tracer(unsigned max_level) : HostObject("heurap::host::Tracer"), m_state(new State(max_level)) {}
Tracer::~Tracer() = default;

// Only the level query can be switched off; the answer for every other id is true.
bool Tracer::Answers(unsigned iid) const {
    if (iid != ITraceLevelQuery::IID) return true;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->answer_level_query;
}

int Tracer::PrepareMsg(unsigned level, char** buffer, unsigned size) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (buffer == nullptr) {
        m_state->Fault("PrepareMsg with a null buffer pointer");
        return oru::result::InvalidArgument;
    }
    // The incoming pointer selects the operation: null begins a message, anything else asks to
    // enlarge the one it belongs to.
    if (*buffer == nullptr) return m_state->Begin(level, buffer, size);
    return m_state->Enlarge(level, buffer, size);
}

int Tracer::TraceMsg(char* buffer, unsigned length) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->Finish(buffer, length);
}

namespace {
constexpr const char kReservedFault[] = "a reserved operation of ITraceLevelQuery was called";
}

// Records a fault and then reports NotImplemented, so a call shows up in Faults even if the module
// ignores the result.
int Tracer::Reserved0() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->Fault(kReservedFault);
    return oru::result::NotImplemented;
}

// Forwards without locking, because Reserved0 takes the lock and a second one on the same thread
// would hang.
int Tracer::Reserved1() { return Reserved0(); }
int Tracer::Reserved2() { return Reserved0(); }

int Tracer::GetTraceLevel(int* level) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Counted before the null check, so a query with a null pointer is included.
    ++m_state->level_queries;
    if (level == nullptr) return oru::result::InvalidArgument;
    *level = static_cast<int>(m_state->max_level);
    return oru::result::Ok;
}

// Applies to messages begun afterwards. Those already open can still be enlarged and submitted.
void Tracer::SetMaxLevel(unsigned level) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->max_level = level;
}

unsigned Tracer::MaxLevel() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->max_level;
}

void Tracer::AnswerLevelQuery(bool answer) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->answer_level_query = answer;
}

// Holds for every later enlargement until AllowEnlargements, except those a plan still answers.
void Tracer::RefuseEnlargements(int result, bool null_buffer) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->refuse_enlargements = true;
    m_state->enlargement_result = result;
    m_state->refusal_nulls_buffer = null_buffer;
}

// Leaves a plan in place, so planned refusals still happen after this.
void Tracer::AllowEnlargements() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->refuse_enlargements = false;
}

// Replaces the whole plan and starts at its first entry. An empty one cancels what was left.
void Tracer::PlanEnlargements(std::vector<Enlargement> plan) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->plan.assign(plan.begin(), plan.end());
    m_state->planned = 0;
}

// Affects only the start of a message; enlargements of open ones go on as before.
void Tracer::FailPrepareMsg(int result) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->fail_prepare = true;
    m_state->prepare_result = result;
}

void Tracer::AcceptPrepareMsg() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->fail_prepare = false;
}

// Stops or resumes the keeping of messages and calls. The observer is still called while this is
// off.
void Tracer::SetRecording(bool record) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->recording = record;
}

void Tracer::SetObserver(std::function<void(const TraceMessage&)> observer) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->observer = std::move(observer);
}

// There is one observer slot, so this replaces an observer set earlier, and a null stream removes
// whichever is set.
void Tracer::PrintTo(std::FILE* out) {
    if (out == nullptr) {
        SetObserver(nullptr);
        return;
    }
    // The stream pointer is captured by value, so the stream must stay open until the observer is
    // replaced or removed.
    SetObserver([out](const TraceMessage& message) {
        std::fprintf(out, "[%u] %s\n", message.level, VisibleBytes(message.text).c_str());
        std::fflush(out);
    });
}

std::vector<TraceMessage> Tracer::Messages() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<TraceMessage> out;
    // With records kept by thread, this is the calling thread's set; a thread without one gets a
    // new, empty set.
    const Records& mine = m_state->Mine();
    out.reserve(mine.messages.size());
    for (const InternalMessage& message : mine.messages) out.push_back(ToPublic(message));
    return out;
}

std::vector<TraceCall> Tracer::Calls() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const Records& mine = m_state->Mine();
    return std::vector<TraceCall>(mine.calls.begin(), mine.calls.end());
}

std::vector<std::string> Tracer::Faults() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<std::string> out;
    for (const HostString& fault : m_state->Mine().faults) out.emplace_back(fault.data(), fault.size());
    return out;
}

std::vector<std::string> Tracer::HostViolations() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<std::string> out;
    // Not split by thread: every caller sees the violations of all threads.
    for (const HostString& violation : m_state->host_violations) out.emplace_back(violation.data(), violation.size());
    return out;
}

std::size_t Tracer::MessageCount() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->Mine().messages.size();
}

std::size_t Tracer::CallCount() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->Mine().calls.size();
}

std::size_t Tracer::OpenMessages() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->by_thread) return m_state->open.size();
    std::size_t mine = 0;
    // Goes by the thread that began the message, even if another thread enlarged it since. Each
    // match adds 1.
    for (const OpenMessage& message : m_state->open) mine += message.thread == std::this_thread::get_id();
    return mine;
}

std::size_t Tracer::LevelQueries() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->level_queries;
}

// Clears the set the caller would read, but the host violations of all threads. Open messages,
// settings and the level query count stay.
void Tracer::ClearRecords() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    Records& mine = m_state->Mine();
    mine.messages.clear();
    mine.calls.clear();
    mine.faults.clear();
    m_state->host_violations.clear();
}

void Tracer::RecordByThread(bool by_thread) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->by_thread = by_thread;
    // Drops every set but the first. What that one already holds is kept and belongs to the
    // calling thread from now on.
    m_state->records.resize(1);
    m_state->records.front().thread = std::this_thread::get_id();
}

}  // namespace host
}  // namespace heurap
