// Buttons, sliders and input fields worked through the pointer and keyboard API, and
// their rules: clicks only when interactable, drags, typing filters and limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine::ui {
namespace {

using testing::Place;
using testing::UiTest;

// Works three controls much as a user would, through pointer and keyboard calls on ui(), mixed
// with direct calls on the control itself. Each fixture builds its control in the constructor and
// hooks a listener that writes to a fixture member, so a test acts first and then reads the
// counter or list. gtest makes a new fixture for each test, so nothing carries over. Pointer
// positions are screen pixels picked by hand to fall inside or outside the rectangles set in the
// constructors.
class ButtonTest : public UiTest {
 public:
  ButtonTest() {
    button_object = Element("Button", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 50}});
    button_object->AddComponent<Image>();
    button = button_object->AddComponent<Button>();
    button->on_click.AddListener([this] { ++clicks; });
  }
  SceneObject* button_object;
  Button* button;
  int clicks = 0;
};

TEST_F(ButtonTest, ClickActsOnlyWhenInteractable) {
  struct Case {
    const char* name;
    void (*spoil)(ButtonTest&);
    void (*mend)(ButtonTest&);
  };
  // Each row breaks one condition and then restores it, so the next row starts from a working
  // button. The last row mends by disabling the group while its flag stays false, which also
  // checks that a disabled CanvasGroup no longer counts.
  const Case cases[] = {
      {"not interactable", [](ButtonTest& t) { t.button->SetInteractable(false); },
       [](ButtonTest& t) { t.button->SetInteractable(true); }},
      {"object inactive", [](ButtonTest& t) { t.button_object->SetActive(false); },
       [](ButtonTest& t) { t.button_object->SetActive(true); }},
      {"component disabled", [](ButtonTest& t) { t.button->SetEnabled(false); },
       [](ButtonTest& t) { t.button->SetEnabled(true); }},
      {"parent inactive", [](ButtonTest& t) { t.canvas_object->SetActive(false); },
       [](ButtonTest& t) { t.canvas_object->SetActive(true); }},
      {"group above not interactable",
       [](ButtonTest& t) { t.canvas_object->AddComponent<CanvasGroup>()->interactable = false; },
       [](ButtonTest& t) { t.canvas_object->GetComponent<CanvasGroup>()->SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    clicks = 0;
    c.spoil(*this);
    // Calling Click directly skips the pointer and hit testing, so the refusal has to come from
    // the button itself.
    button->Click();
    EXPECT_EQ(clicks, 0) << c.name;
    EXPECT_FALSE(button->IsInteractable()) << c.name;
    c.mend(*this);
    button->Click();
    // Exactly one, because the refused click is not kept for later.
    EXPECT_EQ(clicks, 1) << c.name << " (mended)";
  }
}

TEST_F(ButtonTest, PointerClicksOnReleaseOverTheSameButton) {
  EXPECT_TRUE(ui().PointerDown({150, 120}));
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(clicks, 0) << "nothing on the press";
  // The release is ten pixels right of the press but still inside the button, which spans x 100 to
  // 300 and y 100 to 150.
  ui().PointerUp({160, 125});
  EXPECT_EQ(clicks, 1);

  ui().PointerDown({150, 120});
  ui().PointerMove({600, 600});
  EXPECT_FALSE(ui().PointerUp({600, 600}));
  EXPECT_EQ(clicks, 1) << "released elsewhere";

  // Nothing lies at this point, so no button is held as pressed and the release over one has
  // nothing to complete.
  EXPECT_FALSE(ui().PointerDown({600, 600}));
  ui().PointerUp({150, 120});
  EXPECT_EQ(clicks, 1) << "pressed elsewhere";

  // A non-interactable button still takes the pointer but does nothing.
  button->interactable = false;
  EXPECT_TRUE(ui().PointerDown({150, 120}));
  ui().PointerUp({150, 120});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, CodeListenersCanBeRemovedOneOrAll) {
  int second = 0;
  const int id = button->on_click.AddListener([&] { ++second; });
  button->Click();
  button->on_click.RemoveListener(id);
  button->Click();
  // The fixture's own listener ran on both clicks, the added one only on the first.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(second, 1);
  button->on_click.RemoveAllListeners();
  button->Click();
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, ClickThroughAChildImage) {
  SceneObject* icon = Element("Icon", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {20, 20}}, button_object);
  icon->AddComponent<Image>();
  // The icon covers x and y from 100 to 120 on top of the button, so the pointer lands on the
  // icon's Image and the click has to reach the button that holds it.
  ui().PointerDown({105, 105});
  ui().PointerUp({105, 105});
  EXPECT_EQ(clicks, 1);
}

class SliderTest : public UiTest {
 public:
  SliderTest() {
    SceneObject* o = Element("Slider", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 20}});
    // Stretched over the slider with no margins, so its anchor_max.x alone decides how much of the
    // slider's width it fills.
    fill = Element("Fill", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}, o)->GetComponent<UiRect>();
    slider = o->AddComponent<Slider>();
    slider->fill_rect = fill;
    // Reads the value back from the slider, so the new value must be stored before the listeners
    // run.
    slider->on_value_changed.AddListener([this] { seen.push_back(slider->value()); });
  }
  UiRect* fill;
  Slider* slider;
  std::vector<float> seen;
};

TEST_F(SliderTest, ValuesAreClampedRoundedAndReported) {
  slider->min_value = 0;
  slider->max_value = 10;
  slider->SetValue(4.4f);
  slider->SetValue(4.4f);
  slider->SetValue(25);
  slider->SetValueWithoutNotify(3);
  slider->whole_numbers = true;
  slider->SetValue(6.6f);
  // The second 4.4 is no change, 25 is clamped to 10, 3 is set silently, and 6.6 rounds to 7 once
  // whole numbers are on.
  EXPECT_EQ(seen, (std::vector<float>{4.4f, 10, 7})) << "only changes are reported";
  EXPECT_FLOAT_EQ(slider->normalized_value(), 0.7f);
  EXPECT_FLOAT_EQ(fill->anchor_max.x, 0.7f);
}

TEST_F(SliderTest, DraggingSetsTheValueAcrossTheRectangle) {
  // The slider spans x 100 to 500, so x 200 gives (200 - 100) / 400 = 0.25 on the default range of
  // 0 to 1.
  EXPECT_TRUE(ui().PointerDown({200, 110}));
  EXPECT_NEAR(slider->value(), 0.25f, 1e-5);
  ui().PointerMove({400, 500});
  EXPECT_NEAR(slider->value(), 0.75f, 1e-5) << "a drag may leave the slider";
  ui().PointerMove({900, 110});
  EXPECT_FLOAT_EQ(slider->value(), 1);
  ui().PointerUp({900, 110});
  ui().PointerMove({100, 110});
  EXPECT_FLOAT_EQ(slider->value(), 1) << "moves after release do nothing";
  // One report each for 0.25, 0.75 and 1; the move after the release added none.
  EXPECT_EQ(seen.size(), 3u);

  slider->interactable = false;
  // The left edge would give 0 if the press were obeyed.
  ui().PointerDown({100, 110});
  EXPECT_FLOAT_EQ(slider->value(), 1);
}

class InputFieldTest : public UiTest {
 public:
  InputFieldTest() {
    SceneObject* o = Element("Field", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 40}});
    o->AddComponent<Image>();
    label = Element("Text", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}, o)->AddComponent<TextLabel>();
    hint = Element("Placeholder", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}, o)->AddComponent<TextLabel>();
    field = o->AddComponent<InputField>();
    field->text_component = label;
    field->placeholder = hint;
    field->on_value_changed.AddListener([this] { ++changes; });
    field->on_end_edit.AddListener([this] { ends.push_back(field->text()); });
    // Gives the tests something other than the field to click on, at x and y 600 to 650.
    Element("Elsewhere", {{0, 0}, {0, 0}, {0, 0}, {600, 600}, {50, 50}})->AddComponent<Image>();
  }
  void Click(Vec2 px) {
    ui().PointerDown(px);
    ui().PointerUp(px);
  }
  TextLabel* label;
  TextLabel* hint;
  InputField* field;
  int changes = 0;
  std::vector<std::string> ends;
};

TEST_F(InputFieldTest, TypingNeedsFocusAndStopsAtTheLimit) {
  field->character_limit = 8;
  // No field has the focus yet, so the text has no receiver and the call returns false.
  EXPECT_FALSE(ui().TypeText("ignored"));
  EXPECT_EQ(field->text(), "");

  Click({150, 120});
  EXPECT_TRUE(field->focused());
  EXPECT_EQ(ui().focused_field(), field);
  EXPECT_TRUE(ui().TypeText("HELLO"));
  // Five characters are in and the limit is eight, so only 123 fits and the rest is dropped.
  ui().TypeText("123456");
  EXPECT_EQ(field->text(), "HELLO123");
  EXPECT_EQ(label->text, "HELLO123");
  EXPECT_FALSE(hint->enabled());
  ui().Backspace();
  EXPECT_EQ(field->text(), "HELLO12");
  ui().TypeText("!");
  EXPECT_EQ(field->text(), "HELLO12!");
  // One call per edit, not per character: HELLO, 123, the backspace and the exclamation mark.
  EXPECT_EQ(changes, 4);

  bool caret = false;
  // The visitor runs for every visible element, so the flag is or-ed to keep a match found
  // earlier.
  ui().ForEachVisible([&](const VisibleElement& e) { caret = caret || (e.text == label && e.caret); });
  EXPECT_TRUE(caret);

  EXPECT_TRUE(ui().Submit());
  EXPECT_FALSE(field->focused());
  EXPECT_EQ(ends, (std::vector<std::string>{"HELLO12!"}));
  EXPECT_FALSE(ui().TypeText("x"));
}

TEST_F(InputFieldTest, ContentTypesDropCharactersTheyDoNotAllow) {
  struct Case {
    ContentType type;
    int limit;
    const char* typed;
    const char* want;
  };
  // A limit of 0 means no limit. Integer keeps a minus only at the start, so "-12a3-4" loses the
  // letter and the second minus. In the limit 3 row each accented letter takes two bytes, so three
  // of them fit and the exclamation mark does not.
  const Case cases[] = {
      {ContentType::Standard, 0, "Plate 42!", "Plate 42!"},
      {ContentType::Standard, 0, "tab\tnew\nline", "tabnewline"},
      {ContentType::Integer, 0, "-12a3-4", "-1234"},
      {ContentType::Integer, 0, "7-", "7"},
      {ContentType::Alphanumeric, 0, "ab c!d1", "abcd1"},
      {ContentType::Standard, 3, "\xC3\xA9\xC3\xA9\xC3\xA9!",
       "\xC3\xA9\xC3\xA9\xC3\xA9"},                    // characters, not bytes
      {ContentType::Standard, 0, "ok\xFF\xC3", "ok"},  // broken UTF-8 dropped
  };
  for (const Case& c : cases) {
    field->content_type = c.type;
    field->character_limit = c.limit;
    // Clears what the last row typed, since TypeText adds to the text already there.
    field->SetText("");
    field->Focus();
    ui().TypeText(c.typed);
    EXPECT_EQ(field->text(), c.want) << c.typed;
    field->Unfocus();
  }
  field->content_type = ContentType::Standard;
  field->character_limit = 2;
  // Two characters in four bytes; the backspace must take both bytes of the last one, or half a
  // character would remain.
  field->SetText("\xC3\xA9\xC3\xA9");
  field->Focus();
  ui().Backspace();
  EXPECT_EQ(field->text(), "\xC3\xA9") << "backspace removes a whole character";
}

TEST_F(InputFieldTest, SetTextFiltersAndClickingElsewhereEndsTheEdit) {
  field->character_limit = 4;
  field->content_type = ContentType::Integer;
  // Filtering comes before the limit: dropping x leaves 12345, cut to 1234. Cutting first would
  // leave only 123.
  field->SetText("12x345");
  EXPECT_EQ(field->text(), "1234");
  EXPECT_EQ(changes, 1);
  field->SetText("1234");
  EXPECT_EQ(changes, 1) << "no change, no call";
  EXPECT_TRUE(ends.empty()) << "setting the text is not an edit";

  Click({150, 120});
  EXPECT_TRUE(field->focused());
  Click({620, 620});
  EXPECT_FALSE(field->focused());
  // Losing the focus reports the end of the edit even though nothing was typed.
  EXPECT_EQ(ends.size(), 1u);

  field->SetText("");
  EXPECT_TRUE(hint->enabled());
  field->interactable = false;
  Click({150, 120});
  EXPECT_FALSE(field->focused());
}

TEST_F(InputFieldTest, DisablingAFocusedFieldDropsTheFocus) {
  field->Focus();
  // Both records of the focus must go, the field's own flag and the pointer held by the UI system,
  // or typing would still reach a hidden field.
  field->scene_object()->SetActive(false);
  EXPECT_FALSE(field->focused());
  EXPECT_EQ(ui().focused_field(), nullptr);
  EXPECT_FALSE(ui().TypeText("x"));
}

}  // namespace
}  // namespace engine::ui
