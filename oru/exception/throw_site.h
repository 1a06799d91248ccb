// A recorded throw site: the source path and line a framework exception (or a
// content-filtering logic error) carries and a trace line shows. The texts are
// fixed, not the compiler's __FILE__ and __LINE__, so that a host reads the
// same site whatever the build; each is written once, as a constant beside
// its throw:
//
//     constexpr oru::ThrowSite kNullTracerCheck{kSourcePath, 45};
//     if (!tracer) throw oru::CheckFailedException(kNullTracerCheck.path, kNullTracerCheck.line);
#pragma once

namespace oru {

struct ThrowSite {
    // A static text; exceptions keep the pointer.
    const char* path;
    int line;
};

}  // namespace oru
