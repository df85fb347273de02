// The clipboard history's keys are these digests: they must stay the same
// bytes whatever computes them. The standard's vectors, the padding's edges
// (55, 56 and 64 bytes), bytes of every value, and a long input.

#include <gtest/gtest.h>

#include <string>

#include "platform/sha256.h"

namespace platform {
namespace {

std::string everyByte(int times) {
  std::string bytes;
  for (int t = 0; t < times; ++t)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

struct Vector {
  const char* name;
  std::string input;
  const char* digest;
};

class SHA256Test : public testing::TestWithParam<Vector> {};

TEST_P(SHA256Test, DigestsAreTheStandardOnesInLowerCaseHex) {
  EXPECT_EQ(sha256HexString(sha256(GetParam().input)), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, SHA256Test,
    testing::Values(
        Vector{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Vector{"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Vector{"fiftyFive", std::string(55, 'a'),
               "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        Vector{"fiftySix", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Vector{"oneBlock", std::string(64, 'a'),
               "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        Vector{"twoBlocks",
               "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklm"
               "nopqrlmnopqrsmnopqrstnopqrstu",
               "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        // A picture's bytes hold zeros and high bytes.
        Vector{"everyByte", everyByte(3),
               "f3a25aa93aa2fbba28d79260535bbd6a5eb0fc1c24a8b0f04e12b484c1dfe363"},
        Vector{"millionA", std::string(1'000'000, 'a'),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
