// InstrPool: the storage of the instructions a program builds itself, and the deleter that tells
// them from instructions on the heap.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "fatal_report.h"
#include "instructions.h"

namespace EpochController {

// Hands out room for instructions from blocks of 64 KiB, one after the other. Nothing is given back
// one by one: Reset forgets every object at once (their owner has destroyed them) and keeps the
// blocks, so that a program emptied and filled again, as the recorder does for every blob, neither
// asks the heap for memory nor touches fresh pages, and its instructions lie side by side in
// the order they were built.
class InstrPool {
  public:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

    InstrPool() = default;
    InstrPool(InstrPool&& other) noexcept
        : blocks(std::move(other.blocks)), current(std::exchange(other.current, 0)),
          used(std::exchange(other.used, 0))
    {
        other.blocks.clear();
    }
    InstrPool& operator=(InstrPool&& other) noexcept
    {
        blocks = std::move(other.blocks);
        other.blocks.clear();
        current = std::exchange(other.current, 0);
        used = std::exchange(other.used, 0);
        return *this;
    }
    InstrPool(InstrPool const&) = delete;
    InstrPool& operator=(InstrPool const&) = delete;

    // Returns room for an object of `size` bytes aligned to `align` (at most that of std::max_align_t).
    void* Allocate(std::size_t size, std::size_t align)
    {
        FATAL_IF(size > kBlockBytes || align > alignof(std::max_align_t));
        std::size_t start = (used + align - 1) & ~(align - 1);
        if (blocks.empty() || start + size > kBlockBytes) {
            if (!blocks.empty()) {
                ++current;
            }
            if (current == blocks.size()) {
                blocks.push_back(std::unique_ptr<Block>(new Block));  // left uninitialised
            }
            start = 0;
        }
        used = start + size;
        return blocks[current]->bytes + start;
    }

    // Forgets every object; the blocks stay for the next ones.
    void Reset()
    {
        current = 0;
        used = 0;
    }

  private:
    struct Block {
        alignas(std::max_align_t) std::byte bytes[kBlockBytes];
    };

    std::vector<std::unique_ptr<Block>> blocks;
    std::size_t current = 0;  // block being filled
    std::size_t used = 0;     // bytes of it handed out
};

// Destroys an instruction of a program: one built in the program's pool is only destroyed, its
// room going back with the pool's Reset; any other was made with new and is deleted.
struct InstrDeleter {
    bool pooled = false;

    void operator()(InstrBase* instr) const
    {
        if (pooled) {
            instr->~InstrBase();
        } else {
            delete instr;
        }
    }
};

}  // namespace EpochController
