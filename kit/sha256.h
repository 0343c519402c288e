// SHA-256 of a file read in pieces, for the report's line on the calculator
// beside the runner. Portable, so that the host tests hold it to the
// standard's own examples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Sha256 {
    uint32_t state[8];
    uint64_t length;  // bytes taken so far
    unsigned char block[64];
    size_t filled;  // bytes of block waiting for the rest of it
};

void Sha256Start(Sha256& hash);
void Sha256Add(Sha256& hash, const void* bytes, size_t size);
// The digest in small hex letters, as sha256sum and certutil print it.
std::string Sha256Hex(Sha256& hash);
