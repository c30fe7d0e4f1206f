// Text built from boxes: which characters have a face, where the boxes go, and the length cap.
#include "engine/render/block_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace engine::render {
namespace {

std::vector<BlockText::Box> Boxes(const std::string& text, float height = 0.7f) {
  BlockText t;
  t.text = text;
  t.height = height;
  std::vector<BlockText::Box> out;
  t.ForEachBox([&](const BlockText::Box& b) { out.push_back(b); });
  return out;
}

TEST(BlockText, EveryPlateCharacterHasAFaceAndOthersAreBlank) {
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-")) {
    SCOPED_TRACE(std::string(1, c));
    EXPECT_NE(BlockText::Glyph(c), nullptr);
    EXPECT_FALSE(Boxes(std::string(1, c)).empty());
  }
  for (char c : std::string(" /%\xff\0", 5)) EXPECT_TRUE(Boxes(std::string(1, c)).empty());
  // Distinct faces for the letters a plate mixes up easily.
  for (auto [a, b] : {std::pair{'O', '0'}, std::pair{'I', '1'}, std::pair{'S', '5'}, std::pair{'B', '8'}})
    EXPECT_NE(std::memcmp(BlockText::Glyph(a), BlockText::Glyph(b), 7), 0) << a << " and " << b;
}

TEST(BlockText, LinesAreCentredReadFromTheFrontAndCappedInLength) {
  // "-" is one bar in the middle row: centred on the object, one cell high.
  auto dash = Boxes("-");
  ASSERT_EQ(dash.size(), 1u);
  EXPECT_NEAR(dash[0].centre.x, 0, 1e-5f);
  EXPECT_NEAR(dash[0].centre.y, 0, 1e-5f);
  EXPECT_NEAR(dash[0].size.y, 0.1f, 1e-5f);
  EXPECT_NEAR(dash[0].size.x, 0.5f, 1e-5f);
  // The first character of a line sits at +x (the viewer's left, seen from +z).
  auto two = Boxes("1-");
  ASSERT_FALSE(two.empty());
  EXPECT_GT(two.front().centre.x, 0);
  EXPECT_LT(two.back().centre.x, 0);
  const size_t per_dash = Boxes("-").size();
  EXPECT_EQ(Boxes(std::string(10000, '-')).size(), per_dash * BlockText::kMaxCharacters);
  EXPECT_TRUE(Boxes("ABC", 0).empty());
  EXPECT_TRUE(Boxes("ABC", -1).empty());
}

}  // namespace
}  // namespace engine::render
