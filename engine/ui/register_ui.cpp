// Registration of the UI types with the registry and the scene-file loader.
#include "engine/ui/register_ui.h"

#include "engine/scene_file/field_reader.h"
#include "engine/scene_file/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"

namespace engine::ui {

// Describes the UI components to the registry, pairing operation names with the member functions
// they call. Graphic and Selectable go through TypeBuilder instead of RegisterComponent, and the
// concrete types name them with Base, so shared operations are written once. The names are plain
// strings: renaming a C++ method leaves them as they were.
void RegisterUiTypes() {
  using scene_file::RegisterComponent;
  RegisterComponent<Canvas>().Op("SetSortOrder", &Canvas::SetSortOrder);
  RegisterComponent<UiRect>()
      .Op("SetAnchoredPositionX", &UiRect::SetAnchoredPositionX)
      .Op("SetAnchoredPositionY", &UiRect::SetAnchoredPositionY)
      .Op("SetUniformScale", &UiRect::SetUniformScale)
      .Op("SetLocalRotationDegrees", &UiRect::SetLocalRotationDegrees)
      .Op("Stretch", &UiRect::Stretch);
  RegisterComponent<CanvasGroup>()
      .Op("SetAlpha", &CanvasGroup::SetAlpha)
      .Op("SetInteractable", &CanvasGroup::SetInteractable)
      .Op("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts)
      .Op("SetIgnoreParentGroups", &CanvasGroup::SetIgnoreParentGroups);

  TypeBuilder<Graphic>()
      .Op("SetAlpha", &Graphic::SetAlpha)
      .Op("SetRaycastTarget", &Graphic::SetRaycastTarget);
  RegisterComponent<TextLabel>()
      .Base<Graphic>()
      .Op("SetText", &TextLabel::SetText)
      .Op("SetFontSize", &TextLabel::SetFontSize);
  // SetFillAmount is bound rather than the raw field, so an amount of 1.5 is stored as 1 and a
  // non-finite one as 0.
  RegisterComponent<Image>()
      .Base<Graphic>()
      .Op("SetFillAmount", &Image::SetFillAmount)
      .Op("SetPicture", &Image::SetPicture);

  TypeBuilder<Selectable>().Op("SetInteractable", &Selectable::SetInteractable);
  // Click checks interactability itself, so calling the operation on a disabled button does
  // nothing.
  RegisterComponent<Button>().Base<Selectable>().Op("Click", &Button::Click);
  // Both operations notify listeners when the value changes; the silent SetValueWithoutNotify is
  // not bound.
  RegisterComponent<Slider>()
      .Base<Selectable>()
      .Op("SetValue", &Slider::SetValue)
      .Op("SetNormalizedValue", &Slider::SetNormalizedValue);
  // Submit and Unfocus have the same effect, and Focus is ignored while the field is not
  // interactable.
  RegisterComponent<InputField>()
      .Base<Selectable>()
      .Op("SetText", &InputField::SetText)
      .Op("Focus", &InputField::Focus)
      .Op("Unfocus", &InputField::Unfocus)
      .Op("Submit", &InputField::Submit);
}

}  // namespace engine::ui
