// The connectivity check against real sites on loopback: servers that answer, answer 500,
// never answer and refuse; exactly one callback per check.
#include "ads/connectivity.h"

#include <unistd.h>

#include "tests/ads/ads_fixture.h"
#include "tests/support/data_dir.h"

namespace {

using VeltromaInternetAvailability::ConnectionResult;
using VeltromaInternetAvailability::Network;

// A port that accepts connections but never answers (held in the listen backlog).
struct SilentServer {
  // The declaration order matters: members are initialised from top to bottom, and the call that
  // sets up fd writes the chosen port here. Were port declared after fd, its own "= 0" would run
  // later and wipe that number.
  int port = 0;
  int fd = engine::platform::testing::ListenOnLoopback(&port);
  ~SilentServer() {
    // A negative descriptor means that listening failed, so there is nothing to close. The test
    // checks fd itself before it uses url().
    if (fd >= 0) close(fd);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

// A port nothing listens on.
std::string RefusingUrl() {
  // Gets a port by listening on it and then closes the listener at once, so the returned address
  // names a port that was free a moment ago and now refuses connections.
  int port = 0;
  const int fd = engine::platform::testing::ListenOnLoopback(&port);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

// Check returns every answer that its callback received, not just the first, so a test can tell
// one report from none or from several.
class ConnectivityTest : public AdsFixture {
 protected:
  // Runs one check and pumps until it reports (or the check's own time-outs have long passed).
  std::vector<ConnectionResult> Check(double wall_seconds = 15) {
    std::vector<ConnectionResult> results;
    // The callback appends instead of overwriting, so a duplicate report shows up as a size of 2.
    // It holds a reference to the local vector.
    Network::IsAvailable([&](ConnectionResult r) { results.push_back(r); });
    // Stops at the first report. If none comes within wall_seconds, the vector stays empty and the
    // caller's size check fails.
    PumpUntil([&] { return !results.empty(); }, wall_seconds);
    // Later answers of the same check must stay silent: give them time to arrive.
    PumpUntil([] { return false; }, 0.3);
    Frames(200);
    return results;
  }
};

// Runs one table of site lists through Check. One working site is enough for Working, whatever the
// others do, while CannotReachWebsite needs all of them to fail.
TEST_F(ConnectivityTest, SettlesOnceOnTheFirstAnswerOrAfterTheLastFailure) {
  auto ok = Answering(200);
  auto ok2 = Answering(204, "");
  auto error = Answering(500);
  SilentServer silent;
  ASSERT_GE(silent.fd, 0);
  struct Case {
    const char* name;
    std::vector<std::string> sites;
    ConnectionResult expected;
    bool internet;
  };
  const std::vector<Case> cases = {
      {"one site answers", {ok->url("/")}, ConnectionResult::Working, true},
      {"500 then an answer", {error->url("/"), ok->url("/")}, ConnectionResult::Working, true},
      {"two answer: one report", {ok->url("/a"), ok2->url("/b")}, ConnectionResult::Working, true},
      {"500 and refused", {error->url("/"), RefusingUrl()}, ConnectionResult::CannotReachWebsite, false},
      {"never answers, refused, 500",
       {silent.url(), RefusingUrl(), error->url("/")},
       ConnectionResult::CannotReachWebsite,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before each check: a success left over from the previous case would make
    // IsAvailable answer at once without asking any site.
    AdState::ResetForTests();
    Sites(c.sites);
    log.Clear();
    const std::vector<ConnectionResult> results = Check();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], c.expected);
    EXPECT_EQ(AdState::Get().isInternetAvaialble, c.internet);
    EXPECT_FALSE(AdState::Get().isInternetBeingChecked);
    // Each listed site is asked once, but only the first success is logged as working. With the
    // two answering sites /a and /b this gives two "Checking" lines and one "Working" line.
    EXPECT_EQ(log.Count("=============== Checking Internet at "), static_cast<int>(c.sites.size()));
    EXPECT_EQ(log.Count("=============== Working Internet at "), c.internet ? 1 : 0);
  }
}

// Feeds in lists that hold no usable site. The check must still call back exactly once and clear
// its being-checked flag, or a caller would wait for ever.
TEST_F(ConnectivityTest, EmptyOrMalformedSiteListAnswersCannotReachWebsiteOnce) {
  // (An override replaces the shipped list member by member, so each names websitesToPing.)
  for (const char* list : {"{\"websitesToPing\": []}", "{\"websitesToPing\": \"http://x\"}",
                           "{\"websitesToPing\": null}", "{\"websitesToPing\": {}}"}) {
    SCOPED_TRACE(list);
    AdState::ResetForTests();
    Write("WebsiteSettingsData.json", list);
    log.Clear();
    const std::vector<ConnectionResult> results = Check(2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], ConnectionResult::CannotReachWebsite);
    EXPECT_FALSE(AdConstants::GetInternetStatus());
    EXPECT_FALSE(AdState::Get().isInternetBeingChecked);
    // An empty array has the right type and is accepted silently. The string, the null and the
    // object have the wrong type, and each must be logged exactly once.
    if (std::string(list) != "{\"websitesToPing\": []}") {
      EXPECT_EQ(log.Count("WebsiteSettingsData: expected"), 1);
    }
  }
}

// Covers the two states in which IsAvailable starts nothing: a check is already running, or an
// earlier one has succeeded. Both answer NetorkCardDisabled inside the call itself, which is why
// second and later are examined without any pumping.
TEST_F(ConnectivityTest, ASecondCheckWhileOneRunsOrAfterSuccessAnswersAtOnce) {
  auto ok = Answering(200);
  Sites({ok->url("/")});
  std::vector<ConnectionResult> first, second;
  Network::IsAvailable([&](ConnectionResult r) { first.push_back(r); });
  Network::IsAvailable([&](ConnectionResult r) { second.push_back(r); });
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], ConnectionResult::NetorkCardDisabled);
  ASSERT_TRUE(PumpUntil([&] { return !first.empty(); }));
  EXPECT_EQ(first, std::vector<ConnectionResult>{ConnectionResult::Working});
  EXPECT_EQ(ok->requests().size(), 1u);  // no second check was started

  std::vector<ConnectionResult> later;
  Network::IsAvailable([&](ConnectionResult r) { later.push_back(r); });
  EXPECT_EQ(later, std::vector<ConnectionResult>{ConnectionResult::NetorkCardDisabled});

  // The working flag stays; the status follows the device's reachability without a new check.
  EXPECT_TRUE(AdConstants::GetInternetStatus());
  engine::platform::SetReachabilityOverride(engine::platform::NetworkReachability::NotReachable);
  EXPECT_FALSE(AdConstants::GetInternetStatus());
  engine::platform::SetReachabilityOverride(
      engine::platform::NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_TRUE(AdConstants::GetInternetStatus());
  EXPECT_EQ(ok->requests().size(), 1u);
}

// Shows that a good answer is held back before it is reported. The clock is read once the server
// has recorded the request, and only the lower bound of two seconds is checked.
TEST_F(ConnectivityTest, ReportsTwoSecondsOfRealTimeAfterTheAnswer) {
  auto ok = Answering(200);
  Sites({ok->url("/")});
  std::vector<ConnectionResult> results;
  Network::IsAvailable([&](ConnectionResult r) { results.push_back(r); });
  ASSERT_TRUE(PumpUntil([&] { return !ok->requests().empty(); }));
  const double asked = engine.RealTime();
  ASSERT_TRUE(PumpUntil([&] { return !results.empty(); }));
  EXPECT_GE(engine.RealTime() - asked, 2.0);
}

TEST(AdConstantsTest, PreferenceFlagsAndColorize) {
  const test_support::DataDir data("adconst");
  engine::platform::ResetPreferences();
  EXPECT_TRUE(AdConstants::shouldDisplayAds());
  EXPECT_TRUE(AdConstants::shouldDisplayRateMenu());
  EXPECT_TRUE(AdConstants::shouldDisplayCPMenu());
  AdConstants::disableAds();
  AdConstants::userHasRatedApp();
  // Drops the values held in memory, so the checks below pass only if disableAds and
  // userHasRatedApp had already stored theirs.
  engine::platform::ResetPreferences();  // as the next run reads them
  EXPECT_FALSE(AdConstants::shouldDisplayAds());
  EXPECT_FALSE(AdConstants::shouldDisplayRateMenu());
  AdConstants::EnableAds();
  engine::platform::ResetPreferences();
  EXPECT_TRUE(AdConstants::shouldDisplayAds());
  EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("com.sablewick.game"));

  EXPECT_EQ(AdConstants::Colorize("x", "Red", true), "<color=Red><b>x</b></color>");
  EXPECT_EQ(AdConstants::Colorize("x", "Green", false), "<color=Green>x</color>");
  // Empty text still gets its colour tags.
  EXPECT_EQ(AdConstants::Colorize("", "Blue", false), "<color=Blue></color>");
  engine::platform::ResetPreferences();
}

}  // namespace
