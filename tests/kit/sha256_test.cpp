// The digest of the calculator that the kit's report names: FIPS 180-4's own
// examples, and messages whose padding ends just inside, or spills over, a
// block, each taken whole and in pieces that cut across blocks, as the runner
// reads a file.
#include <gtest/gtest.h>

#include <string>

#include "sha256.h"

namespace {

struct Case {
    const char* what;
    std::string message;
    const char* digest;  // from sha256sum
};

std::string Counting(size_t length) {
    std::string bytes;
    for (size_t i = 0; i < length; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

std::string Digest(const std::string& message, size_t piece) {
    Sha256 hash;
    Sha256Start(hash);
    for (size_t at = 0; at < message.size(); at += piece)
        Sha256Add(hash, message.data() + at, message.size() - at < piece ? message.size() - at : piece);
    return Sha256Hex(hash);
}

TEST(Sha256, GivesTheStandardsDigestsWholeAndInPieces) {
    const Case cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"one block", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"55 bytes, the length just fits", Counting(55),
         "463eb28e72f82e0a96c0a4cc53690c571281131f672aa229e0d45ae59b598b59"},
        {"56 bytes, the length in a block of its own", Counting(56),
         "da2ae4d6b36748f2a318f23e7ab1dfdf45acdc9d049bd80e59de82a60895f562"},
        {"63 bytes", Counting(63), "29af2686fd53374a36b0846694cc342177e428d1647515f078784d69cdb9e488"},
        {"64 bytes, a whole block", Counting(64), "fdeab9acf3710362bd2658cdc9a29e8f9c757fcf9811603a8c447cd1d9151108"},
        {"65 bytes", Counting(65), "4bfd2c8b6f1eec7a2afeb48b934ee4b2694182027e6d0fc075074f2fabb31781"},
        {"120 bytes", Counting(120), "f52b23db1fbb6ded89ef42a23ce0c8922c45f25c50b568a93bf1c075420bbb7c"},
    };
    const size_t pieces[] = {1000000, 1, 7, 63, 64, 65, 4096};
    for (const Case& c : cases)
        for (size_t piece : pieces)
            EXPECT_EQ(Digest(c.message, piece), c.digest) << c.what << ", in pieces of " << piece;
}

}  // namespace
