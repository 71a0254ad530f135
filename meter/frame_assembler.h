#pragma once
// Cuts the received byte stream into frames at the sync byte.

#include <functional>
#include <utility>

#include "meter/frame.h"

class CFrameAssembler {
public:
    // Called with the completed frame before FeedByte returns; the frame is valid until the next byte.
    using FrameHandler = std::function<void(const Frame&)>;

    CFrameAssembler() = default;
    explicit CFrameAssembler(FrameHandler handler) : handler_(std::move(handler)) {}

    void SetFrameHandler(FrameHandler handler) { handler_ = std::move(handler); }

    void FeedByte(std::uint8_t b) {
        buffer_[index_] = b;
        ++index_;
        // The sync byte was stored too; it is overwritten before the next frame completes.
        if (b == kSyncByte) {
            index_ = 0;
        }
        if (index_ == kFrameSize) {
            index_ = 0;
            if (handler_) {
                handler_(buffer_);
            }
        }
    }

    void Reset() { index_ = 0; }

    int WriteIndex() const { return index_; }

private:
    Frame buffer_{};
    int index_ = 0;
    FrameHandler handler_;
};
