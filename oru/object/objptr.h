// An owning interface pointer: holds one reference to an object of the object
// model (or of the host), adds one when copied and releases it when destroyed.
// A null pointer is allowed everywhere.
//
//   oru::objptr_t<oru::ITracer> tracer;
//   locator->GetInterface(oru::ITracer::IID, 0, tracer.put_void());
//   if (tracer) tracer->PrepareMsg(...);
#pragma once

#include <utility>

namespace oru {

template <class I>
class objptr_t {
public:
    objptr_t() noexcept = default;
    objptr_t(std::nullptr_t) noexcept {}
    // Takes a NEW reference on `p` (AddRef when non-null): the caller keeps its own.
    explicit objptr_t(I* p) noexcept : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    // Adopts the reference the caller owns on `p`, without AddRef.
    static objptr_t attach(I* p) noexcept {
        objptr_t result;
        result.m_p = p;
        return result;
    }

    objptr_t(const objptr_t& other) noexcept : objptr_t(other.m_p) {}
    objptr_t(objptr_t&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~objptr_t() { reset(); }

    objptr_t& operator=(const objptr_t& other) noexcept {
        objptr_t(other).swap(*this);
        return *this;
    }
    objptr_t& operator=(objptr_t&& other) noexcept {
        objptr_t(std::move(other)).swap(*this);
        return *this;
    }

    I* get() const noexcept { return m_p; }
    I* operator->() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    // Gives the reference up to the caller and leaves this pointer null.
    I* detach() noexcept {
        I* const p = m_p;
        m_p = nullptr;
        return p;
    }
    // Releases the reference held, if any; the pointer becomes null.
    void reset() noexcept {
        if (I* const p = detach()) p->Release();
    }
    // For out-parameters: releases the current reference and returns the
    // address of the raw field, which the callee fills with a new reference.
    I** put() noexcept {
        reset();
        return &m_p;
    }
    // put() for the void** out-parameters of QueryInterface and GetInterface.
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    void swap(objptr_t& other) noexcept { std::swap(m_p, other.m_p); }

private:
    I* m_p = nullptr;
};

template <class I>
bool operator==(const objptr_t<I>& a, const objptr_t<I>& b) noexcept {
    return a.get() == b.get();
}
template <class I>
bool operator!=(const objptr_t<I>& a, const objptr_t<I>& b) noexcept {
    return a.get() != b.get();
}

}  // namespace oru
