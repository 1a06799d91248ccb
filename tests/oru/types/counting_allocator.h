// A host allocator for the string tests: counts references, blocks and their
// sizes, and can be told to return null from Allocate.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "oru/interfaces/iallocator.h"
#include "oru/result_codes.h"

namespace oru_test {

class CountingAllocator final : public oru::IAllocator {
public:
    int AddRef() override { return ++references; }
    int Release() override { return --references; }
    int QueryInterface(unsigned, void**) override { return oru::result::NoInterface; }

    void* Allocate(std::size_t size) override {
        if (fail) return nullptr;
        sizes.push_back(size);
        ++live_blocks;
        return std::malloc(size);
    }
    void* Reallocate(void*, std::size_t) override {
        ADD_FAILURE() << "the string never reallocates";
        return nullptr;
    }
    void Free(void* block) override {
        ++frees;
        --live_blocks;
        std::free(block);
    }

    int references = 0;
    int live_blocks = 0;
    int frees = 0;
    bool fail = false;
    std::vector<std::size_t> sizes;  // of every successful Allocate, in order
};

}  // namespace oru_test
