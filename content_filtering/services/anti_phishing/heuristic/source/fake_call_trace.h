// The one line every stub session operation writes.
//
// A session operation analyses nothing; it tells the host tracer that it was
// called, at level 800 (debug), as the session's tag, the operation's name
// and " (fake)" with nothing in between. The tracer is the factory's tagging
// tracer, so the host receives the line behind the factory's prefix.
#pragma once

#include <cstddef>

#include "oru/interfaces/itracer.h"
#include "oru/result_codes.h"
#include "oru/trace/trace_pieces.h"
#include "oru/types/basic_string.h"

namespace cf::services::anti_phishing::heuristic {

// Writes the line for the literal `operation` through `tracer` (nothing when
// `tracer` is null or declines level 800) and returns 0: a stub operation
// never fails.
// Allocates nothing in the module; throws nothing.
template <std::size_t N>
inline int TraceFakeCall(oru::ITracer* tracer, const oru::types::string16_t& tag, const char (&operation)[N]) {
    // The hot path of every session call. The line has no field width, and
    // its most bytes (three a unit of the tag) fit the first buffer, so its
    // three pieces go straight into it: the tag, short and of one-byte units,
    // at once, and the operation and the suffix, literals, as moves of
    // constant lengths.
    static constexpr char kSuffix[] = " (fake)";
    oru::detail::TracePieces(tracer, oru::ITracer::Debug, oru::detail::Utf16Piece{tag.data(), tag.length()},
                             oru::detail::LiteralPiece<N>{operation},
                             oru::detail::LiteralPiece<sizeof kSuffix>{kSuffix});
    return oru::result::Ok;
}

}  // namespace cf::services::anti_phishing::heuristic
