#include "content_filtering/internal/helpers/tracer/tracer_socks.h"

#include <cstring>

#include "content_filtering/internal/helpers/exception/logic_error.h"
#include "oru/boundary/construction_failure.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/object/object.h"
#include "oru/result_codes.h"
#include "oru/rtl/error_handling/objclient.h"

namespace cf {

namespace {

const char kSourcePath[] = "content_filtering/internal/helpers/tracer/tracer_socks";

}  // namespace

oru::objptr_t<oru::ITracer> TracerSocks::Create(oru::IServiceLocator* locator, const char* prefix, char separator) {
    if (!prefix || !*prefix)
        helpers::ThrowLogicError("Create", kSourcePath, 45, "What do you need these socks for without prefix?",
                                 oru::result::InvalidArgument);

    TracerSocks* socks = nullptr;
    try {
        socks = new oru::Object<TracerSocks, oru::SimpleObjectFactory>(locator);
    } catch (...) {
        const int code = oru::detail::ConstructionFailure(locator);
        throw oru::SystemException(kSourcePath, 51, code,
                                   oru::types::string16_t(u"TracerSocks:: Create() failed to create an object"));
    }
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
