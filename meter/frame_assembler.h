// SPDX-License-Identifier: MIT
#pragma once
// Cuts the received byte stream into frames at the sync byte.

#include <cstddef>
#include <cstring>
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

    // FeedByte for each byte in order, a run at a time: the bytes up to the next sync byte or the
    // end of the frame are copied at once, which is what FeedByte does to them one by one.
    void FeedBytes(const std::uint8_t* bytes, std::size_t count) {
        while (count > 0) {
            const std::size_t room = static_cast<std::size_t>(kFrameSize - index_);
            const std::size_t run = count < room ? count : room;
            const void* sync = std::memchr(bytes, kSyncByte, run);
            // The sync byte is stored too, as FeedByte stores it, and starts the frame again.
            const std::size_t stored =
                sync != nullptr
                    ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(sync) - bytes) + 1
                    : run;
            std::memcpy(buffer_.data() + index_, bytes, stored);
            bytes += stored;
            count -= stored;
            if (sync != nullptr) {
                index_ = 0;
            } else if ((index_ += static_cast<int>(stored)) == kFrameSize) {
                index_ = 0;
                if (handler_) {
                    handler_(buffer_);
                }
            }
        }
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
