// SHA-256 against digests made by another implementation: every padding case around the
// 64-byte block (a tail that fits, one that just does not, whole blocks), several blocks,
// and every byte value. A save written before must keep its hash.
#include "engine/core/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// The text is a std::string because it may hold zero bytes, which would end a C string early.
struct DigestCase {
  std::string name;
  std::string text;
  const char* hex;
};

// Steps through the 95 printable characters from 32 to 126. As 7 and 95 share no factor, all of
// them appear before the pattern repeats: 32, 39, 46 and so on.
std::string Printable(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(32 + (i * 7) % 95));
  return s;
}

std::string EveryByte(int times) {
  std::string s;
  for (int t = 0; t < times; ++t)
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

TEST(Sha256, MatchesKnownDigests) {
  // Padding adds one marker byte and an 8-byte length: 55 + 9 fills one block exactly, 56 spills
  // into a second, and 119 and 120 repeat this one block later. A million bytes are 15625 whole
  // blocks, so the padding gets a block of its own. 3000 leaves a tail of 56, which spills again.
  const DigestCase cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"1 a", std::string(1, 'a'), "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb"},
      {"55 a", std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {"56 a", std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {"63 a", std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {"64 a", std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {"65 a", std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
      {"119 a", std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {"120 a", std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
      {"1000 a", std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"3000 printable", Printable(3000), "d2ff9ab8bfb2735a4e098fddb697b26940b861c52aa69c05ce3da886a4f4b930"},
      {"every byte thrice", EveryByte(3), "f3a25aa93aa2fbba28d79260535bbd6a5eb0fc1c24a8b0f04e12b484c1dfe363"},
  };
  for (const DigestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison is exact, so the digest must come out as lowercase hex with its leading zeros
    // kept.
    EXPECT_EQ(Sha256Hex(c.text), c.hex);
  }
}

}  // namespace
}  // namespace engine
