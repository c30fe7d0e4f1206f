// Every operation the analytics layer registers survives any argument at any moment: before
// the first frame, after start, on an inactive object and on a destroyed one.
#include <climits>
#include <cmath>

#include "engine/core/registry.h"
#include "tests/analytics/analytics_fixture.h"

namespace {

class AnalyticsOperationsTest : public AnalyticsFixture {};

std::vector<engine::OpArg> Arguments(engine::ArgKind kind) {
  switch (kind) {
    case engine::ArgKind::Int:
      return {INT_MIN, -1, 0, 1, 2, 5, 11, 21, 22, INT_MAX};
    case engine::ArgKind::Float:
      return {-1.0f, 0.0f, NAN, INFINITY, static_cast<float>(1e308)};
    case engine::ArgKind::Bool:
      return {true, false};
    case engine::ArgKind::String:
      return {std::string(), std::string(10000, 'a'), std::string("\xff\xfe\xc3"), std::string("../x"),
              std::string("%s%n")};
    default:
      return {engine::OpArg{}};
  }
}

TEST_F(AnalyticsOperationsTest, EveryOperationTakesBoundaryArgumentsAnywhere) {
  const char* types[] = {"VeltromaAnalysisManager",
                         "VeltromaSessionTimeManager",
                         "AnalyticsManager",
                         "AdsEvents",
                         "AppTrackingConsent",
                         "UIBindings",
                         "LogEvents",
                         "ResourcesTextureOptimization",
                         "FindAdsPluginFolder"};
  for (const char* type : types) {
    SCOPED_TRACE(type);
    const engine::TypeInfo* info = engine::Registry::Get().Find(type);
    ASSERT_NE(info, nullptr);
    for (int moment = 0; moment < 4; ++moment) {  // before start, started, inactive, destroyed
      engine::Ref<engine::SceneObject> object(engine.active_scene().CreateRoot(type));
      // A later single-instance copy (AnalyticsManager) removes itself: call while it lives.
      engine::Ref<engine::Component> c(object->AddComponent(info->create()));
      if (moment >= 1) engine.Step(1.0f / 60);
      if (moment == 2 && object) object->SetActive(false);
      if (moment == 3 && object) engine.Destroy(object.get());
      for (const auto& op : info->operations)
        for (const auto& arg : Arguments(op.arg))
          if (c) engine::CallOperation(*c, op.name, arg);
      engine.Step(1.0f / 60);
    }
  }
}

}  // namespace
