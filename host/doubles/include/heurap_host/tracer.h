// The host tracer (oru::ITracer, also answering ITraceLevelQuery): a strict
// implementation of the trace protocol that records what a module traced.
//
// - Levels: a new message at a level above the highest level (SetMaxLevel,
//   default 800) is declined: PrepareMsg returns 1 ("False") and leaves the
//   buffer null. GetTraceLevel reports the highest level.
// - Buffers: every PrepareMsg hands out a fresh block of exactly the size asked
//   for, filled with 0xcd and framed by guard bytes that TraceMsg checks.
// - Enlargement (PrepareMsg with the current buffer): the content moves to a new
//   block of the new size every time, and the old block is filled with 0xdd
//   (poisoned) and kept until the message ends, so a read through a stale
//   pointer shows poison and a write through it is reported.
// - Fault injection: RefuseEnlargements, FailPrepareMsg, and PlanEnlargements
//   for a different answer to each enlargement request.
// - Recording: Messages() and Calls(), for all threads or by thread; or, for a
//   person, PrintTo / SetObserver.
// - Protocol faults (a length beyond the buffer, overwritten guards, a stale or
//   foreign buffer, an enlargement at a level other than 1000, a call of one of
//   the level query's reserved operations) are collected in Faults() rather
//   than aborting, so a test or the command-line host can show them.
//
// Thread-safe: several threads may trace at once; each message is its own
// buffer. Blocks and records come from the host heap (host_heap.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "heurap_host/host_object.h"
#include "heurap_host/trace_record.h"
#include "oru/interfaces/itrace_level_query.h"
#include "oru/interfaces/itracer.h"
#include "oru/result_codes.h"

namespace heurap {
namespace host {

class Tracer final : public HostObject<oru::ITracer, ITraceLevelQuery> {
public:
    // One planned answer to an enlargement request (PlanEnlargements).
    struct Enlargement {
        enum class Kind {
            Move,        // granted: the content moves to a new block of the size asked for
            RefuseKeep,  // `result`; the buffer and its content stay as they were
            RefuseNull,  // `result` and a null buffer: the message ends unsubmitted
            // `result`; the content moves to a new block of `size` bytes. The
            // protocol allows a refusal to keep the block or to null it,
            // never to shrink it: this is the host's own violation, recorded
            // in HostViolations() (as is any fault of the message after it),
            // not among the module's Faults().
            RefuseSmaller,
        };
        Kind kind = Kind::Move;
        // The answer of the refusals (0 makes a host that reports success
        // without granting; Move always answers 0).
        int result = oru::result::OutOfMemory;
        // RefuseSmaller: the size of the new block, cut to below the current
        // size (content kept up to it).
        unsigned size = 0;
    };

    // Number of guard bytes before and after every buffer.
    static constexpr unsigned kGuardBytes = 16;
    // The largest buffer handed out; a larger request (new message or
    // enlargement) is answered 0x80000041 like an exhausted heap, so a size
    // computed wrongly by a module is reported instead of exhausting the test.
    static constexpr unsigned kMaxBufferSize = 64u << 20;

    explicit Tracer(unsigned max_level = oru::ITracer::Debug);
    // Frees the blocks of messages never submitted.
    ~Tracer();

    // oru::IObject, shared by both interfaces: HostObject's, answering 0,
    // oru::ITracer::IID and ITraceLevelQuery::IID (unless AnswerLevelQuery(false)).

    // oru::ITracer.
    // With *buffer null: begins a message (see levels above; FailPrepareMsg
    // overrides the answer). With *buffer set: enlarges that message's buffer to
    // `size` (RefuseEnlargements overrides). A null `buffer` returns 0x80000046.
    int PrepareMsg(unsigned level, char** buffer, unsigned size) override;
    // Ends the message of `buffer` with its first `length` bytes: checks the
    // guards and the poisoned blocks, records the message, frees its blocks and
    // returns 0. A null, stale or foreign buffer is recorded as a fault and
    // returns 0x80000046; a length beyond the buffer is a fault and is cut to
    // the buffer's size.
    int TraceMsg(char* buffer, unsigned length) override;

    // ITraceLevelQuery. The three reserved operations record a fault and return
    // 0x80000043. GetTraceLevel stores the highest level and returns 0 (0x80000046
    // for a null pointer).
    int Reserved0() override;
    int Reserved1() override;
    int Reserved2() override;
    int GetTraceLevel(int* level) override;

    // Configuration; each takes effect for the calls that follow.
    void SetMaxLevel(unsigned level);
    unsigned MaxLevel() const;
    // Whether QueryInterface answers ITraceLevelQuery::IID (default true).
    void AnswerLevelQuery(bool answer);
    // Enlargement requests return `result` and leave the buffer and its content
    // as they were; with `null_buffer` they also store a null buffer and end the
    // message unsubmitted (as a planned RefuseNull).
    void RefuseEnlargements(int result = oru::result::OutOfMemory, bool null_buffer = false);
    void AllowEnlargements();
    // The enlargement requests from now on are answered in turn from `plan`;
    // once it is used up (or for an empty plan), RefuseEnlargements or
    // AllowEnlargements decides again. A planned request is still recorded,
    // its size among the message's sizes.
    void PlanEnlargements(std::vector<Enlargement> plan);
    // New messages get `result` and a null buffer, whatever the level; a result
    // of 0 makes a host that reports success without a buffer.
    void FailPrepareMsg(int result);
    void AcceptPrepareMsg();
    // Whether messages and calls are kept for Messages()/Calls() (default true).
    void SetRecording(bool record);
    // Called with each finished message, after it is recorded; an empty function
    // removes the observer. The observer runs while the tracer's lock is held:
    // it must not call the tracer.
    void SetObserver(std::function<void(const TraceMessage&)> observer);
    // Sets an observer that prints each finished message as one line to `out`:
    // "[LEVEL] BYTES" with the bytes made visible (VisibleBytes). Null stops.
    void PrintTo(std::FILE* out);

    // Recorded so far (copies).
    std::vector<TraceMessage> Messages() const;
    std::vector<TraceCall> Calls() const;
    std::vector<std::string> Faults() const;
    // The violations of the protocol by this tracer itself (a RefuseSmaller
    // answer), and the faults of a message that follow from one.
    std::vector<std::string> HostViolations() const;
    std::size_t MessageCount() const;
    std::size_t CallCount() const;
    // Messages begun and not yet submitted (a statement left by an exception
    // submits nothing, so its message stays open).
    std::size_t OpenMessages() const;
    // GetTraceLevel calls so far.
    std::size_t LevelQueries() const;
    // Forgets recorded messages, calls and faults (open messages stay open).
    void ClearRecords();
    // Keeps the records by thread (or again for all threads together,
    // forgetting those of other threads): Messages, Calls, Faults, their
    // counts, OpenMessages and ClearRecords are then the calling thread's, so
    // that roads on several threads each see their own.
    void RecordByThread(bool by_thread);

private:
    bool Answers(unsigned iid) const override;

    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace host
}  // namespace heurap
