// The shipped screens speak to a desktop player: no text of a scene or a template asks the
// player to "tap" something (a mouse clicks, a key presses).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

TEST(DesktopWording, NoShippedScreenTextAsksThePlayerToTap) {
  const std::filesystem::path content = std::filesystem::path(SW_SOURCE_DIR) / "content";
  const std::regex text_field(R"re("text"\s*:\s*"([^"]*)")re");
  const std::regex tap(R"(\b[Tt]ap\b)");
  int texts = 0;
  for (const char* folder : {"scenes", "templates"}) {
    for (const auto& entry : std::filesystem::directory_iterator(content / folder)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      std::stringstream body;
      body << in.rdbuf();
      const std::string s = body.str();
      for (std::sregex_iterator m(s.begin(), s.end(), text_field), end; m != end; ++m) {
        ++texts;
        const std::string text = (*m)[1];
        EXPECT_FALSE(std::regex_search(text, tap))
            << entry.path().filename().string() << ": \"" << text << "\"";
      }
    }
  }
  EXPECT_GT(texts, 100);  // the scan reads the screens' texts at all
}

}  // namespace
