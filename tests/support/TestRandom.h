// TestRandom: a small deterministic generator for the random-data tests, the same sequence on
// every platform and standard library (unlike the <random> distributions).
//
//     TestRandom random{42};
//     const char* cell = random.pick(kCells);
#pragma once

#include <cstddef>

struct TestRandom {
    unsigned state;
    unsigned next(unsigned bound) {
        state = state * 1103515245 + 12345;
        return (state >> 16) % bound;
    }
    template <typename T, std::size_t N>
    const T& pick(const T (&choices)[N]) {
        return choices[next(N)];
    }
};
