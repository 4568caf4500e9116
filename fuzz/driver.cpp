// Replays inputs through a fuzz target when libFuzzer is not available:
//   fuzz_x FILE...        runs each file
//   fuzz_x --random N     runs N pseudo-random inputs (fixed seed, mutations of each other)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    if (argc == 3 && std::strcmp(argv[1], "--random") == 0) {
        std::mt19937 rng(12345);
        std::vector<uint8_t> buf;
        const long n = std::atol(argv[2]);
        for (long i = 0; i < n; ++i) {
            // Grow, shrink and flip bytes so that inputs keep a structure across runs.
            switch (rng() % 4) {
            case 0: buf.push_back(uint8_t(rng())); break;
            case 1: if (!buf.empty()) buf[rng() % buf.size()] = uint8_t(rng()); break;
            case 2: buf.resize(rng() % 4096); break;
            default: buf.insert(buf.end(), rng() % 400, uint8_t(rng() % 3 == 0 ? 0 : rng()));
            }
            LLVMFuzzerTestOneInput(buf.data(), buf.size());
        }
        std::printf("%ld inputs\n", n);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    return 0;
}
