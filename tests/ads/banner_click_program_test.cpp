// The real program in a window: a click on a drawn banner raises its click and opened events
// (tests/fixtures/scripts/banner_click.txt).

#include <nlohmann/json.hpp>

#include "tests/ads/ads_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadAll;

TEST(BannerClickProgram, AClickOnTheDrawnBannerIsATapOnTheBanner) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
  auto site = Answering(200);
  ASSERT_TRUE(site->running());
  const test_support::TempDir temp("bannerclick");
  const std::string& dir = temp.path();
  {
    std::ofstream(dir + "/WebsiteSettingsData.json")
        << "{\"websitesToPing\": [\"" << site->url("/ping") << "\"]}";
    std::ofstream(dir + "/ads_network.json")
        << R"({"latency_seconds": [0, 0], "seed": 5, "load_failure_rate": 0, "fill_rate": 1,)"
        << R"( "show_failure_rate": 0})";
  }
  const std::string out = dir + "/out.txt";
  const int code =
      test_support::RunProgram(SW_SABLEWICK_BIN,
                               {"--data-dir", dir, "--scene", "Sablewick", "--size", "1280x720", "--script",
                                std::string(SW_TEST_FIXTURES) + "/scripts/banner_click.txt"},
                               out);
  const std::string text = ReadAll(out);
  ASSERT_NE(code, -1) << text;
  ASSERT_EQ(code, 0) << text;
  // One click reached the banner: the one beside it did not.
  size_t clicks = 0;
  for (size_t at = text.find("Banner view was clicked."); at != std::string::npos;
       at = text.find("Banner view was clicked.", at + 1))
    ++clicks;
  EXPECT_EQ(clicks, 1u) << text;
}

}  // namespace
