// SPDX-License-Identifier: MIT
// tolvex_read_floor: the least a decoder of a file must do, read it in the decoder's chunks and
// look at every byte (a sum, printed so that it is computed); the floor that
// bench/decode_speed.sh measures tolvexusb-decode against.
//
//   tolvex_read_floor FILE

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
    std::FILE* in = argc == 2 ? std::fopen(argv[1], "rb") : nullptr;
    if (in == nullptr) {
        std::fprintf(stderr, "usage: tolvex_read_floor FILE\n");
        return 2;
    }
    unsigned char chunk[4096];
    std::uint64_t sum = 0;
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        for (std::size_t k = 0; k < n; ++k) {
            sum += chunk[k];
        }
    }
    std::fclose(in);
    std::printf("%llu\n", static_cast<unsigned long long>(sum));
    return 0;
}
