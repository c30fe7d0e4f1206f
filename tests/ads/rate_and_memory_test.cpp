// The rating dialog (stars, the final panel, the rate key, the review wait) and the memory
// housekeeper's decisions on the C allocator's used size.
#include "ads/garbage_memory_manager.h"
#include "ads/rate_dialog.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "tests/ads/ads_fixture.h"

namespace {

class RateDialogTest : public AdsFixture {
 protected:
  NativeAndroidRateDialogListener* Open() {
    controller = PlaceController([](AdController& a) { a.useRemoteConfig = false; });
    if (controller) controller->SetEnabled(false);
    engine::platform::Preferences().SetInt(AdConstants::RATE_KEY, 1);
    NativeAndroidRateDialogListener::Open();
    Frames(1);
    engine::SceneObject* o = engine.Find("/AdController/RateDialog");
    return o ? o->GetComponent<NativeAndroidRateDialogListener>() : nullptr;
  }
  void Tap(int star) {
    engine::SceneObject* s = engine.Find("/AdController/RateDialog/Panel/Stars/" + std::to_string(star));
    ASSERT_TRUE(s);
    s->GetComponent<engine::ui::Button>()->Click();
  }
  AdController* controller = nullptr;
};

TEST_F(RateDialogTest, StarsThreeAndFive) {
  struct Case {
    int star;
    bool final_panel;
    int rate_key;
    int reviews;
  };
  for (const Case k : {Case{2, false, 1, 0}, Case{4, true, 0, 1}}) {
    SCOPED_TRACE(k.star);
    NativeAndroidRateDialogListener* d = Open();
    ASSERT_TRUE(d);
    EXPECT_EQ(engine::GetTime().time_scale, 0);
    EXPECT_FALSE(d->rateButton->interactable);
    EXPECT_EQ(d->title->text.rfind("Enjoying ", 0), 0u);
    Tap(k.star);
    EXPECT_EQ(d->index, k.star);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(d->stars[i]->picture, i <= k.star ? d->activeStar : d->passiveStar) << i;
    EXPECT_TRUE(d->rateButton->interactable);
    EXPECT_EQ(d->finalPanel->active_self(), k.final_panel);
    d->rateButton->Click();
    Frames(12);  // the review waits 0.1 s of real time
    EXPECT_EQ(engine.Find("/AdController/RateDialog"), nullptr);
    EXPECT_EQ(engine::GetTime().time_scale, 1);
    EXPECT_EQ(engine::platform::Preferences().GetInt(AdConstants::RATE_KEY, 1), k.rate_key);
    EXPECT_EQ(controller->iapInstance->requests(), k.reviews);
    engine.DestroyImmediate(controller->scene_object());
    Frames(1);
  }
}

TEST_F(RateDialogTest, AStarWhoseNameIsNoNumberIsIgnoredWithAWarning) {
  NativeAndroidRateDialogListener* d = Open();
  ASSERT_TRUE(d);
  for (const char* name : {"Star", "", "-1", "3x", "99999999999"}) {
    engine::SceneObject* star = engine.Find("/AdController/RateDialog/Panel/Stars/0");
    ASSERT_TRUE(star);
    star->name = name;
    d->starsClicked(star);
    EXPECT_EQ(d->index, -1) << name;
    star->name = "0";
  }
  EXPECT_EQ(log.Count("is not its index as a decimal number; the click is ignored"), 5);
  EXPECT_FALSE(d->rateButton->interactable);
  d->laterBtnClicked();
  Frames(1);
  EXPECT_EQ(engine.Find("/AdController/RateDialog"), nullptr);
  EXPECT_EQ(engine::GetTime().time_scale, 1);
}

// A heap of the test's choosing: what the housekeeper asked for, frame by frame.
struct FakeHeap {
  std::vector<std::string> calls;
  GarbageMemoryManager::Heap saved;
  FakeHeap() {
    saved = GarbageMemoryManager::CurrentHeap();
    GarbageMemoryManager::Heap& h = GarbageMemoryManager::CurrentHeap();
    h.collectFull = [this] { calls.push_back("full"); };
    h.collectIncremental = [this](int64_t ms) { calls.push_back("step " + std::to_string(ms)); };
  }
  ~FakeHeap() { GarbageMemoryManager::CurrentHeap() = saved; }
};

TEST(GarbageMemoryManagerTest, TheHighWaterMarkAndTheEightMegabyteStep) {
  constexpr int64_t MB = 1 << 20;
  {
    FakeHeap heap;
    GarbageMemoryManager g;
    g.Step(GarbageMemoryManager::kHighWater);      // exactly 128 MB: incremental
    g.Step(GarbageMemoryManager::kHighWater + 1);  // one byte more: full
    EXPECT_EQ(heap.calls, (std::vector<std::string>{"step 3", "full"}));
  }
  {
    FakeHeap heap;
    GarbageMemoryManager g;
    g.Step(40 * MB);  // the first frame already steps (nextCollectAt starts at 0)
    g.Step(30 * MB);  // a collection freed memory: the next step at 38 MB
    EXPECT_EQ(g.nextCollectAt, 38 * MB);
    heap.calls.clear();
    g.Step(35 * MB);
    g.Step(38 * MB - 1);
    EXPECT_TRUE(heap.calls.empty());
    g.Step(38 * MB);
    g.Step(39 * MB);  // and every frame until a collection lowers the size
    EXPECT_EQ(heap.calls, (std::vector<std::string>{"step 3", "step 3"}));
  }
}

TEST(GarbageMemoryManagerTest, TheAllocatorHeapAnswersAndTrims) {
  // Under the sanitizers the allocator is theirs and its statistics say little; the calls must
  // still answer and return.
  GarbageMemoryManager::Heap heap = GarbageMemoryManager::AllocatorHeap();
  EXPECT_GE(heap.usedBytes(), 0);
  heap.setAutomatic(false);
  heap.collectIncremental(3);
  heap.collectFull();
  heap.setAutomatic(true);
  EXPECT_GE(heap.usedBytes(), 0);
}

}  // namespace

namespace {

TEST(GarbageMemoryManagerTest, TheHeapIsReadTwiceASecondNotEveryFrame) {
  FakeHeap heap;
  int readings = 0;
  GarbageMemoryManager::CurrentHeap().usedBytes = [&] {
    ++readings;
    return int64_t{1} << 20;
  };
  engine::Engine engine;
  engine::SceneObject* o = engine.active_scene().CreateRoot("Housekeeper");
  o->AddComponent<GarbageMemoryManager>();
  for (int i = 0; i < 60; ++i) engine.Step(1.0f / 60.0f);
  EXPECT_GE(readings, 2);
  EXPECT_LE(readings, 3);
  EXPECT_EQ(heap.calls.size(), static_cast<size_t>(readings));  // under the next mark: a step each
}

}  // namespace
