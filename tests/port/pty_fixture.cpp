// SPDX-License-Identifier: MIT
#include "pty_fixture.h"

#include "tests/support/wait.h"

// Gives the port tests their shared helpers: replacing a link until its traced route differs,
// making test bytes, and gathering reads. The waits go through qWaitFor, which runs the event loop
// between tries. A timeout is not reported, so callers must check the outcome.
void PortTest::LinkAnew(int portNumber, const std::string& target) const {
    const std::string link = LinkPath(portNumber);
    const DeviceRoute old = TraceDeviceRoute(link);
    // Made again until it differs; the tests that need it say so when it never does.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            Link(portNumber, target);
            return !(TraceDeviceRoute(link) == old);
        },
        5000));
}

std::vector<std::uint8_t> Pattern(int count, int seed) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        // Adding i / 256 keeps blocks of 256 from repeating: with seed 3, byte 0 is 93 and byte
        // 256 is 94.
        bytes.push_back(static_cast<std::uint8_t>((i * 7 + seed * 31 + i / 256) & 0xFF));
    }
    return bytes;
}

std::vector<std::uint8_t> ReadAtLeast(CMeterPort& port, std::size_t count,
                                      std::chrono::milliseconds deadline) {
    std::vector<std::uint8_t> got;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            port.ReadBytes();
            const std::span<const std::uint8_t> bytes = port.Received();
            got.insert(got.end(), bytes.begin(), bytes.end());
            // Whole reads are added, so the result can exceed count.
            return got.size() >= count;
        },
        static_cast<int>(deadline.count())));
    return got;
}
