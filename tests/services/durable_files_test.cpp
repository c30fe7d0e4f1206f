// Every file a stand-in writes durably is written through a temporary file beside it; a kill in
// the middle leaves that temporary file, and the next start of the stand-in removes it (the
// file itself, always whole, is kept).
#include <filesystem>
#include <functional>

#include "services/analytics/event_queue.h"
#include "services/cloud_store/cloud_key_value_store.h"
#include "services/consent.h"
#include "services/remote_config.h"
#include "tests/services/services_fixture.h"

namespace {

class DurableFilesTest : public ServicesFixture {};

TEST_F(DurableFilesTest, TheNextStartRemovesTemporaryFilesOfAnInterruptedWrite) {
  struct Case {
    const char* file;
    const char* kept;  // the whole file a previous run wrote
    std::function<void()> start;
  };
  const Case cases[] = {
      {"remote_config_active.json", R"({"Banner_Ad_Active": "true"})",
       [] { services::RemoteConfig config(services::RemoteConfigSettings{}); }},
      {"consent.json", R"({"consent": true})",
       [] {
         services::ConsentInformation::Reset();
         services::ConsentInformation::Instance();
         services::ConsentInformation::Reset();
       }},
      {"cloud-store.json", R"({"k": "v"})", [] { services::cloud_store::CloudKeyValueStore store; }},
      {"analytics-cloud.jsonl", "{\"id\":\"s-1\"}\n",
       [this] { services::analytics::EventQueue queue(data_dir + "/analytics-cloud.jsonl", {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write(c.file, c.kept);
    const std::string stray = data_dir + "/." + c.file + ".tmp-k1ll3d";
    const std::string other = data_dir + "/." + c.file + ".tmp-Xy12ab";
    Write("." + std::string(c.file) + ".tmp-k1ll3d", "{\"half");
    Write("." + std::string(c.file) + ".tmp-Xy12ab", "");
    c.start();
    EXPECT_FALSE(std::filesystem::exists(stray));
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(engine::platform::ReadTextFile(data_dir + "/" + c.file), c.kept);
  }
}

}  // namespace
