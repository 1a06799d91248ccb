// The tagging tracer: the host tracer's messages, each behind the fixed prefix.
#include "content_filtering/internal/helpers/tracer/tracer_socks.h"

#include <cstring>

#include "content_filtering/internal/helpers/exception/logic_error.h"
#include "content_filtering/internal/helpers/object/new_wrapper_object.h"
#include "oru/detail/null_tracer.h"
#include "oru/exception/throw_site.h"
#include "oru/result_codes.h"
#include "oru/rtl/error_handling/objclient.h"

namespace cf {

namespace {

constexpr char kSourcePath[] = "content_filtering/internal/helpers/tracer/tracer_socks";
constexpr oru::ThrowSite kPrefixCheck{kSourcePath, 45};
constexpr oru::ThrowSite kCreateFailed{kSourcePath, 51};

// Stands in for the host's tracer when the host answered the tracer lookup
// with success and no tracer: it declines every message and touches nothing,
// so PrepareMsg asks it like any host tracer and needs no test of its own.
oru::detail::NullTracer g_no_host_tracer;

}  // namespace

oru::objptr_t<oru::ITracer> TracerSocks::Create(oru::IServiceLocator* locator, const char* prefix, char separator) {
    if (!prefix || !*prefix)
        helpers::ThrowLogicError("Create", kPrefixCheck.path, kPrefixCheck.line,
                                 "What do you need these socks for without prefix?", oru::result::InvalidArgument);

    TracerSocks* const socks = helpers::NewWrapperObject<TracerSocks>(
        locator, kCreateFailed, "TracerSocks:: Create() failed to create an object");
    // Owns the creation reference: a failure below releases the half-built object.
    oru::objptr_t<oru::ITracer> result = oru::objptr_t<oru::ITracer>::attach(socks);
    socks->m_wrapped = oru::GetInterface<oru::ITracer>(locator, 0);
    if (!socks->m_wrapped) socks->m_wrapped = oru::objptr_t<oru::ITracer>(&g_no_host_tracer);
    socks->m_prefix.assign(prefix);
    socks->m_prefix.push_back(separator);
    return result;
}

TracerSocks::TracerSocks(oru::IServiceLocator* locator) : ObjectRootEx(locator) {}

TracerSocks::~TracerSocks() = default;

bool TracerSocks::HasHostTracer() const noexcept { return m_wrapped.get() != &g_no_host_tracer; }

int TracerSocks::PrepareMsg(unsigned level, char** buffer, unsigned size) {
    const unsigned p = m_prefix.length();
    unsigned host_size;
    // Without a host tracer every request is declined, an overlong one too.
    if (__builtin_expect(__builtin_add_overflow(size, p, &host_size), 0))
        return HasHostTracer() ? oru::result::InvalidArgument : oru::result::NotSupported;
    if (__builtin_expect(!buffer, 0)) return m_wrapped->PrepareMsg(level, buffer, host_size);
    // The moves are selects rather than branches (a null buffer stays null),
    // so that neither the opening request nor a declined one jumps.
    char* const given = *buffer;
    *buffer = given ? given - p : nullptr;
    const int result = m_wrapped->PrepareMsg(level, buffer, host_size);
    // Also after a refusal: a buffer the host left in place must stay behind
    // the prefix, or a later TraceMsg would write before the host's block.
    char* const handed = *buffer;
    *buffer = handed ? handed + p : nullptr;
    return result;
}

int TracerSocks::TraceMsg(char* buffer, unsigned length) {
    // Without a host tracer nothing is written, not even the prefix.
    if (!HasHostTracer()) return oru::result::NotSupported;
    oru::ITracer* const wrapped = m_wrapped.get();
    if (buffer) {
        const unsigned p = m_prefix.length();
        const char* const prefix = m_prefix.data();
        // A prefix of 16 to 32 bytes (the service's has 22) as two 16-byte
        // moves that overlap: no call, so the common message needs no frame.
        if (__builtin_expect(p - 16 > 16, 0)) return TraceWithLongPrefix(buffer, length);
        buffer -= p;
        // No overflow guard needed: `length` is bounded by a size the host
        // granted through PrepareMsg, which already includes P.
        length += p;
        std::memcpy(buffer, prefix, 16);
        std::memcpy(buffer + p - 16, prefix + p - 16, 16);
    }
    return wrapped->TraceMsg(buffer, length);
}

int TracerSocks::TraceWithLongPrefix(char* buffer, unsigned length) {
    const unsigned p = m_prefix.length();
    std::memcpy(buffer - p, m_prefix.data(), p);
    return m_wrapped->TraceMsg(buffer - p, length + p);
}

}  // namespace cf
