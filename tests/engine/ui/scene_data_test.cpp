// UI elements written in scene files: every type's fields, bindings made in scene data
// next to listeners added by code, and the designer operations.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/scene_file/loader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {
namespace {

// Builds UI objects from scene text and checks that the result behaves like one made in code. Load
// hands the text to the engine through a scene loader; the tests then find objects by path, read
// their fields, call operations by name, or look at the error from a load that failed. This menu
// is shared by the tests that need a good scene, and each loads its own copy into its own engine.
// The component types have to be registered before a scene is built, which the fixture's
// constructor does.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Canvas", "components": [
     {"type": "Canvas", "sortOrder": 2, "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1},
     {"type": "CanvasGroup", "alpha": 0.5, "interactable": true, "blocksRaycasts": true}],
   "children": [
    {"name": "Title", "components": [
       {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
        "anchoredPosition": [0, 40], "sizeDelta": [0, 100], "rotation": [0, 0, 15]},
       {"type": "TextLabel", "text": "Menu", "color": "#ff0000", "fontSize": 48, "alignment": "Centre",
        "wordWrap": false, "bold": true}]},
    {"name": "Play", "components": [
       {"type": "UiRect", "anchoredPosition": [0, -200], "sizeDelta": [300, 80]},
       {"type": "Image", "picture": "button", "fillAmount": 0.5, "fillMethod": "Radial", "raycastTarget": true},
       {"type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1],
        "onClick": [{"target": "/Canvas/Title", "call": "TextLabel.SetText", "arg": "Playing"}]}]},
    {"name": "Volume", "components": [
       {"type": "UiRect"},
       {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 140, "wholeNumbers": true,
        "fillRect": "Canvas/Volume/Fill"}],
     "children": [{"name": "Fill", "components": [{"type": "UiRect"}]}]},
    {"name": "Name", "components": [
       {"type": "UiRect"},
       {"type": "InputField", "text": "Ann", "characterLimit": 6, "contentType": "Alphanumeric",
        "textComponent": "Canvas/Name/Text"}],
     "children": [{"name": "Text", "components": [{"type": "TextLabel"}]}]}
  ]}
]})";

class UiSceneDataTest : public ::testing::Test {
 protected:
  // The registry is reached through Registry::Get() and outlives a single test, so registration
  // runs again for every test in the process and has to put up with repeats.
  UiSceneDataTest() {
    SetLogEcho(false);
    RegisterUiTypes();
    RegisterUiTypes();  // a second registration changes nothing
  }
  bool Load(const std::string& text, std::string* error = nullptr) {
    // The text is captured by value because the engine keeps the loader after Load returns, when
    // the caller's string may be gone.
    engine.SetSceneLoader([text](const std::string& name, Scene& scene, std::string* err) {
      // The name only labels the text as a file would be; the content comes from the captured
      // string.
      return scene_file::BuildScene(text, name + ".json", scene, err);
    });
    return engine.LoadSceneNow("Menu", error);
  }
  Engine engine;
};

TEST_F(UiSceneDataTest, FieldsOfEveryTypeAreRead) {
  // Stops the test here if the load fails, since the lookups below use their results without a
  // null check.
  ASSERT_TRUE(Load(kMenu));
  SceneObject* canvas_object = engine.Find("/Canvas");
  ASSERT_NE(canvas_object, nullptr);
  const Canvas* canvas = canvas_object->GetComponent<Canvas>();
  EXPECT_EQ(canvas->sort_order, 2);
  EXPECT_EQ(canvas->reference_resolution, (Vec2{1920, 1080}));
  // A match of 1 uses the height alone: a 720 pixel screen over the reference height of 1080.
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 720.0f / 1080.0f);
  EXPECT_FLOAT_EQ(canvas_object->GetComponent<CanvasGroup>()->alpha, 0.5f);

  const auto* title = engine.Find("/Canvas/Title")->GetComponent<TextLabel>();
  EXPECT_EQ(title->text, "Menu");
  // The scene gives no alpha digits, so the colour comes out fully opaque.
  EXPECT_EQ(title->color, (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(title->font_size, 48);
  EXPECT_EQ(title->alignment, TextAlignment::Centre);
  // Centre means the middle both ways, so the column and the row are both 1.
  EXPECT_EQ(HorizontalIndex(title->alignment), 1);
  EXPECT_EQ(VerticalIndex(title->alignment), 1);
  EXPECT_FALSE(title->word_wrap);
  EXPECT_TRUE(title->bold);
  const auto* title_rect = engine.Find("/Canvas/Title")->GetComponent<UiRect>();
  EXPECT_NEAR(title_rect->LocalRotationDegrees(), 15, 1e-4);
  EXPECT_EQ(title_rect->anchored_position, (Vec2{0, 40}));

  const auto* image = engine.Find("/Canvas/Play")->GetComponent<Image>();
  EXPECT_EQ(image->picture, "button");
  EXPECT_FLOAT_EQ(image->fill_amount, 0.5f);
  EXPECT_EQ(image->fill_method, FillMethod::Radial);

  const auto* slider = engine.Find("/Canvas/Volume")->GetComponent<Slider>();
  // The scene asks for 140 with a maximum of 100.
  EXPECT_FLOAT_EQ(slider->value(), 100) << "clamped when it came live";
  // The scene names an object path and the field ends up holding that object's UiRect. Fill stands
  // later in the text than the slider that names it, so the path can only be resolved once the
  // objects exist.
  EXPECT_EQ(slider->fill_rect.get(), engine.Find("/Canvas/Volume/Fill")->GetComponent<UiRect>());
  // A value of 100 out of 100 fills the whole width, so the fill was already updated during the
  // load, with no SetValue call from the test.
  EXPECT_FLOAT_EQ(slider->fill_rect->anchor_max.x, 1);

  auto* field = engine.Find("/Canvas/Name")->GetComponent<InputField>();
  EXPECT_EQ(field->text(), "Ann");
  EXPECT_EQ(field->content_type, ContentType::Alphanumeric);
  // The label has no text of its own in the scene, so "Ann" must have been copied from the field.
  EXPECT_EQ(field->text_component->text, "Ann");
}

TEST_F(UiSceneDataTest, SceneBindingsAndCodeListenersBothRun) {
  ASSERT_TRUE(Load(kMenu));
  auto* button = engine.Find("/Canvas/Play")->GetComponent<Button>();
  auto* title = engine.Find("/Canvas/Title")->GetComponent<TextLabel>();
  int code_calls = 0;
  button->on_click.AddListener([&] {
    ++code_calls;
    // Checked inside the listener, because after the click both have run and their order can no
    // longer be seen.
    EXPECT_EQ(title->text, "Playing") << "scene bindings run first";
  });

  // Goes by the operation's name, the same form of "Type.Operation" that the binding in the scene
  // uses.
  ASSERT_TRUE(CallOperation(*button->scene_object(), "Button.Click"));
  EXPECT_EQ(title->text, "Playing");
  EXPECT_EQ(code_calls, 1);

  // RemoveAllListeners drops what code added and keeps what the scene bound.
  button->on_click.RemoveAllListeners();
  // Reset so that "Playing" below can only come from the binding running a second time.
  title->text = "Menu";
  UiSystem& ui = engine.Module<UiSystem>();
  // Taken from the layout, because the button's place depends on the canvas scale and on default
  // anchors that the scene leaves out.
  const Vec2 centre = ComputeLayout(*button->scene_object()).ScreenBox().centre();
  EXPECT_TRUE(ui.PointerDown(centre));
  ui.PointerUp(centre);
  EXPECT_EQ(title->text, "Playing");
  // Still 1, so the removed listener did not run on the pointer click.
  EXPECT_EQ(code_calls, 1);
}

TEST_F(UiSceneDataTest, DesignerOperations) {
  ASSERT_TRUE(Load(kMenu));
  SceneObject* canvas_object = engine.Find("/Canvas");
  SceneObject* title = engine.Find("/Canvas/Title");
  SceneObject* name = engine.Find("/Canvas/Name");

  EXPECT_TRUE(CallOperation(*title, "TextLabel.SetText", OpArg{std::string("Hi")}));
  EXPECT_TRUE(CallOperation(*title, "Graphic.SetAlpha", OpArg{0.25f})) << "declared on the base";
  EXPECT_TRUE(CallOperation(*canvas_object, "CanvasGroup.SetAlpha", OpArg{0.75f}));
  EXPECT_TRUE(CallOperation(*engine.Find("/Canvas/Volume"), "Slider.SetValue", OpArg{42.4f}));
  EXPECT_TRUE(CallOperation(*name, "InputField.SetText", OpArg{std::string("Bob The 2nd")}));
  // Called on a Button but named after its base type Selectable, as Graphic.SetAlpha is for the
  // label.
  EXPECT_TRUE(CallOperation(*engine.Find("/Canvas/Play"), "Selectable.SetInteractable", OpArg{false}));

  EXPECT_EQ(title->GetComponent<TextLabel>()->text, "Hi");
  EXPECT_FLOAT_EQ(title->GetComponent<TextLabel>()->color.a, 0.25f);
  EXPECT_FLOAT_EQ(canvas_object->GetComponent<CanvasGroup>()->alpha, 0.75f);
  // 42.4 is within 0 to 100 and rounds to 42 because the scene turns whole numbers on.
  EXPECT_FLOAT_EQ(engine.Find("/Canvas/Volume")->GetComponent<Slider>()->value(), 42);
  // Alphanumeric drops the spaces from "Bob The 2nd", and the limit of 6 then cuts BobThe2nd.
  EXPECT_EQ(name->GetComponent<InputField>()->text(), "BobThe") << "filtered and limited as typing is";
  EXPECT_FALSE(engine.Find("/Canvas/Play")->GetComponent<Button>()->interactable);

  const TypeInfo* button_type = Registry::Get().Find("Button");
  ASSERT_NE(button_type, nullptr);
  EXPECT_TRUE(button_type->IsA("Selectable"));
  // Looked up on the type itself, so the name here has no "Button." in front.
  EXPECT_NE(button_type->FindOperation("Click"), nullptr);
}

TEST_F(UiSceneDataTest, BadValuesNameTheField) {
  std::string error;
  // The loader must refuse a word that is not one of the alignment names, and the message must
  // give both the field and the bad word so that the scene's writer can find it.
  EXPECT_FALSE(Load(R"({"objects": [{"name": "C", "components": [
      {"type": "TextLabel", "alignment": "Middle"}]}]})",
                    &error));
  EXPECT_NE(error.find("alignment"), std::string::npos) << error;
  EXPECT_NE(error.find("Middle"), std::string::npos) << error;

  // An Image has fillAmount and fillMethod but no field called fill, and an unknown field fails
  // the load instead of being skipped.
  EXPECT_FALSE(Load(R"({"objects": [{"name": "C", "components": [{"type": "Image", "fill": 1}]}]})", &error));
  EXPECT_NE(error.find("fill"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::ui
