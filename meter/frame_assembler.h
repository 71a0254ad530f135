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

    void FeedByte(std::uint8_t b) { FeedBytes(&b, 1); }

    // FeedByte for each byte in order; the index stays in a register across the run, since byte
    // stores into the buffer could otherwise alias it and force a reload per byte.
    void FeedBytes(const std::uint8_t* bytes, std::size_t count) {
        int index = index_;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t b = bytes[k];
            buffer_[index] = b;
            ++index;
            // The sync byte was stored too; it is overwritten before the next frame completes.
            if (b == kSyncByte) {
                index = 0;
            }
            if (index == kFrameSize) {
                index = 0;
                index_ = index;
                if (handler_) {
                    handler_(buffer_);
                }
            }
        }
        index_ = index;
    }

    void Reset() { index_ = 0; }

    int WriteIndex() const { return index_; }

  private:
    Frame buffer_{};
    int index_ = 0;
    FrameHandler handler_;
};
