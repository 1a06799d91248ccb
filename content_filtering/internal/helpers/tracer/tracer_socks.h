// The tagging tracer: wraps a host tracer and puts a fixed prefix (a text and
// one separator character) in front of every message, inside the message's
// own buffer.
//
//     oru::objptr_t<oru::ITracer> tracer = cf::TracerSocks::Create(locator, "anti_phishing_service", '\t');
//
// With P the prefix length (text + separator), a writer asking for n bytes
// makes the host hand out n + P, and sees only the space behind the prefix;
// TraceMsg writes the prefix in front and submits length + P bytes. Levels
// and results pass through unchanged. The prefix and the wrapped tracer never
// change after creation, so any number of threads may trace through one
// object as far as the host tracer allows.
#pragma once

#include "oru/interfaces/iservice_locator.h"
#include "oru/interfaces/itracer.h"
#include "oru/object/non_copyable.h"
#include "oru/object/objptr.h"
#include "oru/object/service_strategy.h"
#include "oru/types/basic_string.h"

namespace cf {

class TracerSocks : public oru::ITracer,
                    private oru::ObjectRootEx<oru::StandardServiceStrategy>,
                    private oru::NonCopyable {
public:
    using primary_interface = oru::ITracer;

    // A new tagging tracer (reference count 1, the caller's) over the tracer
    // of `locator` (not null), with the prefix `prefix` + `separator`.
    // Throws:
    // - cf::helpers::LogicError (0x80000046, at kPrefixCheck) for a null or
    //   empty prefix;
    // - oru::SystemException (at kCreateFailed) with the code
    //   oru::ManageException gives when the object or its service strategy
    //   cannot be made (its line goes to the locator's tracer);
    // - oru::GetInterfaceException (at oru::detail::kGetInterfaceFailed) when
    //   the tracer lookup fails; std::bad_alloc when the prefix cannot be
    //   stored.
    // Nothing is left allocated or referenced when it throws.
    static oru::objptr_t<oru::ITracer> Create(oru::IServiceLocator* locator, const char* prefix, char separator);

    // Asks the wrapped tracer for `size` + P bytes. A non-null *buffer (an
    // enlargement) is moved back by P first, to the block the host handed
    // out; afterwards every non-null *buffer is moved forward by P, whatever
    // the result, so the caller's buffer is always "host block + P". Returns
    // the wrapped tracer's result; 0x80000046 without calling it when `size`
    // + P does not fit 32 bits (the buffer is left as given); 0x80000042
    // when the host gave no tracer.
    int PrepareMsg(unsigned level, char** buffer, unsigned size) override;
    // Moves a non-null `buffer` back by P, writes the prefix there and submits
    // `length` + P bytes; a null buffer is passed on with `length` unchanged.
    // Returns the wrapped tracer's result; 0x80000042 when the host gave no
    // tracer.
    int TraceMsg(char* buffer, unsigned length) override;

protected:
    // Builds the service strategy from `locator`; the wrapped tracer and the
    // prefix are set by Create.
    explicit TracerSocks(oru::IServiceLocator* locator);
    ~TracerSocks();

private:
    // Whether the host gave a tracer.
    bool HasHostTracer() const noexcept;
    // TraceMsg of a non-null buffer for a prefix shorter than 16 bytes or
    // longer than 32, out of line.
    __attribute__((noinline)) int TraceWithLongPrefix(char* buffer, unsigned length);

    // The host's tracer; when the host answered the tracer lookup with
    // success and no tracer, a stand-in that declines every message.
    oru::objptr_t<oru::ITracer> m_wrapped;
    // The prefix text followed by the separator.
    oru::types::string_t m_prefix;
};

}  // namespace cf
