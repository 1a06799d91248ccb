#include "content_filtering/internal/helpers/tracer/tracer_socks.h"

#include <cstring>

#include "content_filtering/internal/helpers/exception/logic_error.h"
#include "content_filtering/internal/helpers/object/new_wrapper_object.h"
#include "oru/exception/throw_site.h"
#include "oru/result_codes.h"
#include "oru/rtl/error_handling/objclient.h"

namespace cf {

namespace {

constexpr char kSourcePath[] = "content_filtering/internal/helpers/tracer/tracer_socks";
constexpr oru::ThrowSite kPrefixCheck{kSourcePath, 45};
constexpr oru::ThrowSite kCreateFailed{kSourcePath, 51};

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
    socks->m_prefix.assign(prefix);
    socks->m_prefix.push_back(separator);
    return result;
}

TracerSocks::TracerSocks(oru::IServiceLocator* locator) : ObjectRootEx(locator) {}

TracerSocks::~TracerSocks() = default;

int TracerSocks::PrepareMsg(unsigned level, char** buffer, unsigned size) {
    if (!m_wrapped) return oru::result::NotSupported;
    const unsigned p = m_prefix.length();
    unsigned host_size;
    if (__builtin_add_overflow(size, p, &host_size)) return oru::result::InvalidArgument;
    if (!buffer) return m_wrapped->PrepareMsg(level, buffer, host_size);
    if (*buffer) *buffer -= p;
    const int result = m_wrapped->PrepareMsg(level, buffer, host_size);
    // Also after a refusal: a buffer the host left in place must stay behind
    // the prefix, or a later TraceMsg would write before the host's block.
    if (*buffer) *buffer += p;
    return result;
}

int TracerSocks::TraceMsg(char* buffer, unsigned length) {
    if (!m_wrapped) return oru::result::NotSupported;
    if (buffer) {
        const unsigned p = m_prefix.length();
        buffer -= p;
        // No overflow guard needed: `length` is bounded by a size the host
        // granted through PrepareMsg, which already includes P.
        length += p;
        std::memcpy(buffer, m_prefix.data(), p);
    }
    return m_wrapped->TraceMsg(buffer, length);
}

}  // namespace cf
