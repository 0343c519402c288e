// Written from FIPS 180-4, sections 4.1.2, 4.2.2, 5.1.1, 5.3.3 and 6.2, rather
// than taken from Windows' CryptoAPI: Windows XP SP3 names its provider of
// SHA-256 "(Prototype)", and this way every Windows, and Wine, computes the
// digest with the same code as the host tests.
#include "sha256.h"

namespace {

// Compress adds entry t in round t, so the order matters as much as the values.
const uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must stay from 1 to 31, since a shift by 32 is undefined for a 32-bit value; the calls here
// pass 2 to 25.
uint32_t Rotate(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Mixes exactly 64 bytes into state. The words are put together byte by byte, big-endian, so
// neither the machine's byte order nor the block's alignment matters.
void Compress(uint32_t state[8], const unsigned char* block) {
    uint32_t w[64];
    for (int t = 0; t < 16; ++t)
        w[t] = uint32_t(block[4 * t]) << 24 | uint32_t(block[4 * t + 1]) << 16 | uint32_t(block[4 * t + 2]) << 8 |
               uint32_t(block[4 * t + 3]);
    // Each further word needs earlier ones, so t must rise: w[16] comes from w[0], w[1], w[9] and
    // w[14].
    for (int t = 16; t < 64; ++t) {
        uint32_t s0 = Rotate(w[t - 15], 7) ^ Rotate(w[t - 15], 18) ^ (w[t - 15] >> 3);
        uint32_t s1 = Rotate(w[t - 2], 17) ^ Rotate(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
        // t1 and t2 are both worked out from the old a to h, before the shift below overwrites
        // them.
        uint32_t t1 =
            h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + ROUND_CONSTANTS[t] + w[t];
        uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Added to the old state, not put in its place, so that each block's result depends on all
    // blocks before it; the sums wrap at 32 bits.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}  // namespace

// Needed before the first Sha256Add, and again before the same hash is used for another message,
// since Sha256Hex mixes the padding into it.
void Sha256Start(Sha256& hash) {
    const uint32_t initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    for (int i = 0; i < 8; ++i)
        hash.state[i] = initial[i];
    hash.length = 0;
    hash.filled = 0;
}

void Sha256Add(Sha256& hash, const void* bytes, size_t size) {
    const unsigned char* next = static_cast<const unsigned char*>(bytes);
    hash.length += size;
    while (size > 0) {
        // With 60 bytes waiting and 10 given, 4 complete the block and the other 6 wait in the
        // next one.
        size_t taken = 64 - hash.filled < size ? 64 - hash.filled : size;
        for (size_t i = 0; i < taken; ++i)
            hash.block[hash.filled + i] = next[i];
        hash.filled += taken;
        next += taken;
        size -= taken;
        // A full block is used up at once, so filled is below 64 between calls, which the padding
        // relies on.
        if (hash.filled == 64) {
            Compress(hash.state, hash.block);
            hash.filled = 0;
        }
    }
}

// The padding: a 1 bit, zeros up to 8 bytes short of a block's end, then the
// message's length in bits, big-endian; a second block where the length no
// longer fits in the first.
std::string Sha256Hex(Sha256& hash) {
    // Taken before the padding goes through Sha256Add, which counts it into length too.
    uint64_t bits = hash.length * 8;
    unsigned char end[72] = {0x80};
    // With 55 bytes waiting, 1 byte of padding and the length fill the block; with 56 it takes 64,
    // and with the 8 of the length all 72 bytes of end.
    size_t padding = (hash.filled < 56 ? 56 : 120) - hash.filled;
    for (int i = 0; i < 8; ++i)
        end[padding + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Sha256Add(hash, end, padding + 8);
    std::string hex;
    for (uint32_t word : hash.state)
        for (int shift = 28; shift >= 0; shift -= 4)
            hex += "0123456789abcdef"[(word >> shift) & 0xF];
    return hex;
}
