// The consent stand-in's status by region and debug geography, and a form with no window.
#include "services/consent.h"

#include "tests/services/services_fixture.h"

namespace {

class ConsentTest : public ServicesFixture {
 protected:
  services::ConsentStatus StatusAfterUpdate(services::DebugGeography geography) {
    services::ConsentRequestParameters p;
    p.debug_settings.geography = geography;
    bool done = false;
    services::ConsentInformation::Instance().Update(p, [&](const std::string&) { done = true; });
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    return services::ConsentInformation::Instance().status();
  }
};

TEST_F(ConsentTest, StatusFollowsTheRegionTheDebugGeographyAndTheKeptAnswer) {
  using services::ConsentStatus;
  using services::DebugGeography;
  EXPECT_EQ(services::ConsentInformation::Instance().status(), ConsentStatus::Unknown);
  EXPECT_STREQ(services::ConsentStatusText(ConsentStatus::NotRequired), "not required");
  Write("consent_settings.json", R"({"region": "other"})");
  EXPECT_EQ(StatusAfterUpdate(DebugGeography::Disabled), ConsentStatus::NotRequired);
  EXPECT_FALSE(services::ConsentInformation::Instance().IsConsentFormAvailable());
  EXPECT_EQ(StatusAfterUpdate(DebugGeography::EEA), ConsentStatus::Required);
  EXPECT_TRUE(services::ConsentInformation::Instance().IsConsentFormAvailable());
  Write("consent_settings.json", R"({"region": "EEA"})");
  EXPECT_EQ(StatusAfterUpdate(DebugGeography::Disabled), ConsentStatus::Required);
  EXPECT_EQ(StatusAfterUpdate(DebugGeography::NotEEA), ConsentStatus::NotRequired);

  // Without a game window the form cannot be drawn: it says so once, and nothing is recorded.
  std::string error;
  services::ConsentForm().Show([&](const std::string& e) { error = e; });
  ASSERT_TRUE(PumpUntil([&] { return !error.empty(); }));
  EXPECT_EQ(StatusAfterUpdate(DebugGeography::Disabled), ConsentStatus::Required);

  // A kept answer that is not one is logged and asked again.
  Write("consent.json", "{\"consent\": \"yes\"}");
  services::ConsentInformation::Reset();
  EXPECT_EQ(StatusAfterUpdate(DebugGeography::Disabled), ConsentStatus::Required);
  EXPECT_EQ(log.Count("consent.json: not a kept consent answer"), 1);
}

}  // namespace
