// SPDX-License-Identifier: MIT
#pragma once
// Cuts the received byte stream into frames at the sync byte.

#include <cstddef>
#include <functional>
#include <utility>

#include "meter/frame.h"

class CFrameAssembler {
  public:
    // Called with the completed frame before FeedByte returns; the frame is valid until the next
    // byte.
    using FrameHandler = std::function<void(const Frame&)>;

    CFrameAssembler() = default;
    explicit CFrameAssembler(FrameHandler handler) : handler_(std::move(handler)) {}

    void SetFrameHandler(FrameHandler handler) { handler_ = std::move(handler); }

    void FeedByte(std::uint8_t b) { index_ = Step(index_, b); }

    // FeedByte for each byte in order, with the index kept in a register across the run.
    void FeedBytes(const std::uint8_t* bytes, std::size_t count) {
        int index = index_;
        for (std::size_t k = 0; k < count; ++k) {
            index = Step(index, bytes[k]);
        }
        index_ = index;
    }

    void Reset() { index_ = 0; }

    int WriteIndex() const { return index_; }

  private:
    // Stores one byte at `index` and returns the next index.
    int Step(int index, std::uint8_t b) {
        buffer_[index] = b;
        ++index;
        // The sync byte was stored too; it is overwritten before the next frame completes.
        if (b == kSyncByte) {
            index = 0;
        }
        if (index == kFrameSize) {
            index = 0;
            index_ = index;  // a handler that looks at the assembler sees it ready for the next
            if (handler_) {
                handler_(buffer_);
            }
        }
        return index;
    }

    Frame buffer_{};
    int index_ = 0;
    FrameHandler handler_;
};
