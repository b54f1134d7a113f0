/*
 * Stores widget looks as items keyed by a type and a name, and fills in the default set. Types may
 * name a base type; a look-up tries the type itself and then walks up its bases until it finds the
 * item, so a derived type states only what differs. Bases are followed at look-up time, not
 * copied, so the order of most settings is free. The exception is code that reads a style back
 * while filling, which needs that style set beforehand. Setters raise a revision number as they
 * write.
 */
#include "toolkit/theme.h"

namespace wf::ui {
namespace {

// The separator keeps pairs apart that would join to the same text: type ab with name c and type a
// with name bc get different keys.
std::string item_key(std::string_view type, std::string_view name) {
  std::string key;
  key.reserve(type.size() + name.size() + 1);
  key.append(type).push_back('\x1f');
  key.append(name);
  return key;
}

// Widget styles in the ink-on-parchment look.
StyleBox plate(Color fill, Color border, float border_width = 2) {
  // The shared starting shape: callers take a copy and change what differs, so an edit to the
  // corner or padding here reaches the plates that do not override them.
  StyleBox s;
  s.fill = fill;
  s.border = border;
  s.border_width = border_width;
  s.corner_cut = 4;
  s.content = {14, 8, 14, 8};
  return s;
}

using Styles = std::initializer_list<std::pair<const char*, StyleBox>>;
using Colors = std::initializer_list<std::pair<const char*, Color>>;

void set_styles(Theme& t, std::string_view type, Styles items) {
  // Setting an item that exists replaces it, so of two entries with the same name the later wins.
  for (const auto& [name, style] : items) t.set_style(type, name, style);
}

void set_colors(Theme& t, std::string_view type, Colors items) {
  for (const auto& [name, color] : items) t.set_color(type, name, color);
}

// The game's own widgets: details, slots and their counts, bars, nameplates,
// stat cards and the replay toolbar.
void fill_game_widgets(Theme& t) {
  using namespace palette;
  // Text looks: a base look, a size, a weight and (where it differs) a colour.
  const struct {
    const char* type;
    const char* base;
    int size;
    FontWeight weight;
    // The loop below writes this for each row, even where it equals the base's colour, so a later
    // change to Label's font_color does not reach these types.
    Color color;
  } labels[] = {
      {"DetailsText", "Label", 20, FontWeight::REGULAR, LIGHT_TEXT},
      {"PriceLabel", "Label", 18, FontWeight::BOLD, INK},
      {"BarCaption", "Label", 18, FontWeight::BOLD, INK},
      {"BarValue", "LightLabel", 16, FontWeight::REGULAR, LIGHT_TEXT},
      {"NameplateName", "Label", 26, FontWeight::BOLD, INK},
      {"NameplateLevel", "Label", 18, FontWeight::REGULAR, INK},
      {"StatCaption", "CaptionLabel", 18, FontWeight::REGULAR, INK_SOFT},
      {"StatAmount", "Label", 24, FontWeight::BOLD, INK},
      {"ErrorLabel", "Label", 18, FontWeight::REGULAR, SEAL},
      {"ToolbarLabel", "Label", 16, FontWeight::REGULAR, INK},
  };
  for (const auto& look : labels) {
    // Whatever the row does not set still comes from the base: BarValue takes its dark outline of
    // 2 from LightLabel, while the rows based on Label have an outline of 0.
    t.set_base(look.type, look.base);
    t.set_font_size(look.type, "font_size", look.size);
    t.set_font_weight(look.type, "font", look.weight);
    t.set_color(look.type, "font_color", look.color);
  }
  // The numbers on slots: light with a dark edge, and larger for counters.
  t.set_base("SlotCount", "FitLabel");
  t.set_font_size("SlotCount", "font_size", 18);
  t.set_font_weight("SlotCount", "font", FontWeight::BOLD);
  t.set_color("SlotCount", "font_color", Color::rgb(0xfff7de));
  t.set_color("SlotCount", "font_outline_color", Color::rgb(0x201c12));
  t.set_constant("SlotCount", "outline_size", 3);
  // Only the size and outline differ; the bold weight and both colours are found one step up, in
  // SlotCount. Its line_spacing is found at the end of the chain SlotCounter, SlotCount, FitLabel,
  // Label.
  t.set_base("SlotCounter", "SlotCount");
  t.set_font_size("SlotCounter", "font_size", 22);
  t.set_constant("SlotCounter", "outline_size", 6);

  StyleBox card = plate(PAPER, INK_SOFT, 1);
  // Tighter than a normal plate, whose padding is 14 and 8.
  card.content = {12, 6, 12, 6};
  t.set_base("StatCard", "PanelContainer");
  t.set_style("StatCard", "panel", card);

  // The chosen one of a row of choices: inked in.
  t.set_base("InkButton", "Button");
  // Disabled and focus are not set here, so those two states look as they do on a plain Button.
  set_styles(t, "InkButton",
             {{"normal", plate(INK_SOFT, INK)},
              {"hover", plate(Color::rgb(0x5e543e), INK)},
              {"pressed", plate(INK_SOFT, INK)}});
  // Without these the text would take Button's INK, which hardly shows on the INK_SOFT fill.
  set_colors(
      t, "InkButton",
      {{"font_color", LIGHT_TEXT}, {"font_hover_color", LIGHT_TEXT}, {"font_pressed_color", LIGHT_TEXT}});
  // The printed face of a talent card.
  StyleBox print = plate(Color::rgb(0xf6f0df), INK_SOFT, 2);
  print.corner_cut = 10;
  print.content = {18, 16, 18, 16};
  print.shadow = INK.with_alpha(70);
  print.shadow_offset = {0, 5};
  t.set_base("TalentPrint", "PanelContainer");
  t.set_style("TalentPrint", "panel", print);
  // The theme stored its own copy of the style, so the same variable can be altered for the lifted
  // state without touching the resting one. Fill, cut and padding stay equal, and the shadow drops
  // further (12 instead of 5) and darkens, so the card seems to rise.
  print.border = INK;
  print.shadow = INK.with_alpha(95);
  print.shadow_offset = {0, 12};
  t.set_style("TalentPrint", "panel_lifted", print);

  StyleBox bar = plate(PAPER, INK, 2);
  bar.corner_cut = 6;
  bar.content = {8, 6, 8, 6};
  bar.shadow = Color{0, 0, 0, 80};
  bar.shadow_offset = {0, 4};
  t.set_base("ReplayToolbar", "PanelContainer");
  t.set_style("ReplayToolbar", "panel", bar);
  // Reused after the first toolbar was stored; the two differ in fill alone.
  bar.fill = Color::rgb(0xc7b8a6);  // the rival view's paper
  t.set_base("RivalToolbar", "PanelContainer");
  t.set_style("RivalToolbar", "panel", bar);
  for (const char* type : {"ToolbarButton", "SpeedButton"}) {
    t.set_base(type, "Button");
    t.set_font_size(type, "font_size", 16);
    for (const char* state : {"normal", "hover", "pressed", "disabled"}) {
      // Dereferenced without a check, so Button's four states must be in the theme before this
      // function runs. This is a real copy: later changes to Button's styles do not reach the
      // toolbar buttons, though its font colours still do through the base.
      StyleBox s = *t.style("Button", state);
      // Only the padding changes, to 4 on all sides for SpeedButton and to 6 and 4 for
      // ToolbarButton.
      s.content = std::string_view(type) == "SpeedButton" ? Margins{4, 4, 4, 4} : Margins{6, 4, 6, 4};
      t.set_style(type, state, s);
    }
  }
}

void fill_default(Theme& t) {
  using namespace palette;
  // Shared by disabled buttons and disabled tabs, so the two fade alike.
  const Color disabled_ink = Color::rgb(0x958b76);

  t.set_color("Label", "font_color", INK);
  t.set_color("Label", "font_outline_color", PAPER);
  t.set_constant("Label", "outline_size", 0);
  t.set_constant("Label", "line_spacing", 0);
  t.set_font_size("Label", "font_size", 22);
  t.set_font_weight("Label", "font", FontWeight::REGULAR);
  // A type with a base and no items of its own looks exactly like the base, yet gives other types
  // and later settings a name to hang on.
  t.set_base("FitLabel", "Label");
  // Named label looks.
  t.set_base("HeaderLabel", "Label");
  t.set_font_size("HeaderLabel", "font_size", 32);
  t.set_font_weight("HeaderLabel", "font", FontWeight::BOLD);
  t.set_base("CaptionLabel", "Label");
  t.set_font_size("CaptionLabel", "font_size", 18);
  t.set_color("CaptionLabel", "font_color", INK_SOFT);
  t.set_base("LightLabel", "Label");
  t.set_color("LightLabel", "font_color", LIGHT_TEXT);
  t.set_color("LightLabel", "font_outline_color", DARK);
  // LightLabel turns the outline on; the DARK edge set above would not matter at Label's width of
  // 0.
  t.set_constant("LightLabel", "outline_size", 2);

  // RichTextLabel has no base, so it repeats what it needs instead of taking it from Label; a
  // change to Label's size of 22 must be made here too.
  t.set_color("RichTextLabel", "default_color", INK);
  t.set_color("RichTextLabel", "font_outline_color", PAPER);
  t.set_constant("RichTextLabel", "outline_size", 0);
  for (const char* size : {"normal_font_size", "bold_font_size", "italics_font_size",
                           "bold_italics_font_size", "mono_font_size"})
    t.set_font_size("RichTextLabel", size, 22);
  t.set_base("FitRichText", "RichTextLabel");

  StyleBox normal = plate(PAPER, INK_SOFT);
  normal.shadow = INK.with_alpha(60);
  normal.shadow_offset = {0, 3};
  StyleBox hover = plate(Color::rgb(0xfbf6e8), INK);
  hover.shadow = INK.with_alpha(80);
  hover.shadow_offset = {0, 4};
  StyleBox pressed = plate(PAPER_SHADE, INK);
  // The uneven padding shifts the content by one while the sum stays the same, 9 + 7 against 8 +
  // 8, so a button does not change size when pressed.
  pressed.content = {14, 9, 14, 7};
  StyleBox disabled = plate(Color::rgb(0xe3dccb), Color::rgb(0xa89f8a));
  // A fully transparent fill leaves just the border, so the focus style can lie over another state
  // without hiding it.
  StyleBox focus = plate(Color{0, 0, 0, 0}, QUALITY_UR, 2);
  set_styles(
      t, "Button",
      {{"normal", normal}, {"hover", hover}, {"pressed", pressed}, {"disabled", disabled}, {"focus", focus}});
  set_colors(t, "Button",
             {{"font_color", INK},
              {"font_hover_color", INK},
              {"font_pressed_color", INK},
              {"font_disabled_color", disabled_ink},
              {"font_outline_color", PAPER},
              {"icon_disabled_color", Color{255, 255, 255, 120}}});
  t.set_constant("Button", "outline_size", 0);
  t.set_constant("Button", "h_separation", 8);
  t.set_font_size("Button", "font_size", 22);
  t.set_font_weight("Button", "font", FontWeight::REGULAR);

  // A red seal for the one emphatic choice of a screen.
  t.set_base("SealButton", "Button");
  // The three states that carry the red are replaced; disabled and focus, and the disabled text
  // colour, still come from Button.
  set_styles(t, "SealButton",
             {{"normal", plate(SEAL, Color::rgb(0x6e1b13))},
              {"hover", plate(Color::rgb(0xa8372c), Color::rgb(0x6e1b13))},
              {"pressed", plate(Color::rgb(0x7d2821), Color::rgb(0x4a120c))}});
  set_colors(t, "SealButton",
             {{"font_color", LIGHT_TEXT},
              {"font_hover_color", Color::rgb(0xfffaf0)},
              {"font_pressed_color", LIGHT_TEXT}});
  t.set_font_weight("SealButton", "font", FontWeight::BOLD);
  // Text alone, for links and list rows.
  t.set_base("FlatButton", "Button");
  StyleBox flat;
  flat.content = {6, 4, 6, 4};
  StyleBox flat_hover = flat;
  flat_hover.fill = INK.with_alpha(24);
  // With the hover and pressed styles below, this covers all five of Button's states. A state left
  // out would be found in Button and bring its parchment plate back.
  for (const char* state : {"normal", "disabled", "focus"}) t.set_style("FlatButton", state, flat);
  t.set_style("FlatButton", "hover", flat_hover);
  // The same wash at twice the strength, alpha 48 instead of 24, marks the press.
  flat_hover.fill = INK.with_alpha(48);
  t.set_style("FlatButton", "pressed", flat_hover);

  // Picture slots: items, the worn item, stamps and goods.
  StyleBox slot = plate(Color::rgb(0xefe6d0), INK_SOFT);
  slot.content = {4, 4, 4, 4};
  for (const char* type : {"IconSlot", "ItemSlot", "EquippedItemSlot", "StampSlot", "MerchantSlot"}) {
    t.set_base(type, "Button");
    t.set_style(type, "normal", slot);
    // Built up in steps: hover changes the border alone, and pressed keeps that border and adds
    // the darker fill. Focus is not set, so slots show Button's focus frame.
    StyleBox lit = slot;
    lit.border = INK;
    t.set_style(type, "hover", lit);
    lit.fill = PAPER_SHADE;
    t.set_style(type, "pressed", lit);
    StyleBox dim = slot;
    dim.fill = Color::rgb(0xe3dccb);
    t.set_style(type, "disabled", dim);
  }
  StyleBox worn = slot;
  worn.border = QUALITY_UR;
  worn.border_width = 3;
  // This has to come after the loop, which also writes a normal style for this type and would
  // overwrite it. Only the resting state shows the thick border; hover and pressed are the same as
  // on other slots.
  t.set_style("EquippedItemSlot", "normal", worn);
  StyleBox stamp = slot;
  stamp.fill = Color{0, 0, 0, 0};
  stamp.border = SEAL;
  // The same kind of override: an empty stamp slot is an outline at rest and turns into an
  // ordinary slot under the pointer.
  t.set_style("StampSlot", "normal", stamp);

  t.set_base("CheckBox", "Button");
  StyleBox bare;
  bare.content = {2, 4, 2, 4};
  StyleBox bare_hover = bare;
  bare_hover.fill = INK.with_alpha(20);
  // These states are set although they look alike, because otherwise the look-up would go on to
  // Button and draw a plate behind the box.
  for (const char* state : {"normal", "pressed", "disabled", "focus"}) t.set_style("CheckBox", state, bare);
  t.set_style("CheckBox", "hover", bare_hover);
  t.set_constant("CheckBox", "check_size", 24);
  set_colors(t, "CheckBox", {{"box_color", INK_SOFT}, {"box_fill", PAPER}, {"check_color", SEAL}});

  StyleBox track;
  track.fill = Color::rgb(0xd2c5a8);
  track.border = INK_SOFT;
  track.border_width = 1;
  track.corner_radius = 4;
  // Copied from the track so that border and corner radius match where the filled part lies over
  // it.
  StyleBox track_fill = track;
  track_fill.fill = QUALITY_UR;
  t.set_style("Slider", "track", track);
  t.set_style("Slider", "track_fill", track_fill);
  set_colors(t, "Slider",
             {{"grabber_color", PAPER},
              {"grabber_border_color", INK},
              {"grabber_hover_color", Color::rgb(0xfffaf0)}});
  t.set_constant("Slider", "grabber_radius", 12);
  t.set_constant("Slider", "track_height", 8);

  StyleBox tab = plate(Color::rgb(0xddd1b6), INK_SOFT, 1);
  tab.corner_cut = 3;
  tab.content = {16, 6, 16, 6};
  StyleBox tab_selected = plate(PAPER, INK, 2);
  tab_selected.corner_cut = 3;
  // Taken from the unselected tab so both have the same padding, and selecting a tab does not
  // shift its text. The border does grow, from 1 to 2.
  tab_selected.content = tab.content;
  StyleBox tab_hover = tab;
  tab_hover.fill = Color::rgb(0xe9dfc7);
  set_styles(t, "TabBar",
             {{"tab_unselected", tab},
              {"tab_selected", tab_selected},
              {"tab_hovered", tab_hover},
              {"tab_disabled", tab}});
  set_colors(t, "TabBar",
             {{"font_selected_color", INK},
              {"font_unselected_color", INK_SOFT},
              {"font_hovered_color", INK},
              {"font_disabled_color", disabled_ink}});
  t.set_constant("TabBar", "h_separation", 4);
  t.set_font_size("TabBar", "font_size", 22);

  StyleBox bar_back;
  bar_back.fill = Color::rgb(0x191810);
  StyleBox bar_fill;
  bar_fill.fill = Color::rgb(0x803f43);
  t.set_style("ProgressBar", "background", bar_back);
  t.set_style("ProgressBar", "fill", bar_fill);
  t.set_color("ProgressBar", "font_color", LIGHT_TEXT);
  t.set_font_size("ProgressBar", "font_size", 18);

  StyleBox panel = plate(PAPER, INK_SOFT, 2);
  panel.corner_cut = 6;
  panel.content = {20, 16, 20, 16};
  panel.shadow = Color{0, 0, 0, 70};
  panel.shadow_offset = {0, 6};
  t.set_style("PanelContainer", "panel", panel);
  // Panel and PanelContainer are separate types with no base between them, so the style is stored
  // twice; changing one later leaves the other alone.
  t.set_style("Panel", "panel", panel);
  t.set_base("MessageBox", "PanelContainer");
  t.set_color("MessageBox", "title_color", INK);
  t.set_font_size("MessageBox", "title_font_size", 28);
  t.set_color("MessageBox", "font_color", INK);
  t.set_font_size("MessageBox", "font_size", 22);
  t.set_constant("MessageBox", "separation", 14);
  // A dark card for callouts over the page.
  t.set_base("DarkPanel", "PanelContainer");
  // Starts from the parchment panel, so padding, cut corners and shadow are the same and only the
  // fill and border change.
  StyleBox dark = panel;
  dark.fill = DARK;
  dark.border = Color::rgb(0x3a3527);
  t.set_style("DarkPanel", "panel", dark);

  t.set_color("Veil", "color", Color{16, 14, 10, 150});
  // Must stay below the Button styles, because the toolbar buttons copy them at this point.
  fill_game_widgets(t);

  // Lists: the chosen row inked in, the row under the pointer shaded.
  StyleBox row_chosen;
  row_chosen.fill = INK_SOFT;
  row_chosen.corner_cut = 3;
  StyleBox row_hover;
  // A light wash, alpha 28 of 255 or about 11 percent, so the row's INK text still reads; the
  // chosen row is dark enough to need its own LIGHT_TEXT colour.
  row_hover.fill = INK.with_alpha(28);
  row_hover.corner_cut = 3;
  t.set_style("ItemList", "selected", row_chosen);
  t.set_style("ItemList", "hovered", row_hover);
  t.set_color("ItemList", "font_color", INK);
  t.set_color("ItemList", "font_selected_color", LIGHT_TEXT);
  t.set_font_size("ItemList", "font_size", 22);
  t.set_font_weight("ItemList", "font", FontWeight::REGULAR);
  t.set_constant("ItemList", "row_height", 46);
  t.set_constant("ItemList", "h_padding", 14);

  t.set_constant("BoxContainer", "separation", 8);
  // One setting on BoxContainer spaces both directions, unless a box type is given its own
  // separation.
  t.set_base("HBoxContainer", "BoxContainer");
  t.set_base("VBoxContainer", "BoxContainer");
  t.set_constant("GridContainer", "h_separation", 8);
  t.set_constant("GridContainer", "v_separation", 8);
  for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
    t.set_constant("MarginContainer", side, 0);
}

}  // namespace

// Each call builds a separate theme that the caller may change freely, unlike fallback(), which
// hands out one shared, constant instance.
std::shared_ptr<Theme> Theme::make_default(TextEngine* text) {
  auto theme = std::make_shared<Theme>();
  fill_default(*theme);
  theme->set_text_engine(text);
  return theme;
}

const Theme& Theme::fallback() {
  // Built on the first call and kept until the program ends; the language makes that first call
  // run once even when threads race for it. No text engine is set on it here.
  static const Theme theme = [] {
    Theme t;
    fill_default(t);
    return t;
  }();
  return theme;
}

void Theme::set_base(const std::string& type, const std::string& base) {
  // Only the direct case is caught here, and it leaves the revision alone. Longer loops, such as a
  // based on b and b on a, are stored and cut short by the depth limit in find().
  if (type == base) return;  // a type of its own base would never end a look-up
  bases_[type] = base;
  ++revision_;
}

std::string_view Theme::base_of(std::string_view type) const {
  auto it = bases_.find(type);
  // The view points into the stored base name, so it should not be held across a set_base() for
  // the same type. An unknown type gives an empty view, which ends the walk in find().
  return it == bases_.end() ? std::string_view{} : std::string_view(it->second);
}

template <class T>
void Theme::put(Table<T>& table, std::string_view type, std::string_view name, T value) {
  table.insert_or_assign(item_key(type, name), std::move(value));
  // Raised on each write, even when the value is the same as before, so a reader comparing
  // revisions may refresh needlessly but does not miss a change.
  ++revision_;
}

template <class T>
const T* Theme::find(const Table<T>& table, std::string_view type, std::string_view name) const {
  std::string key;
  // A chain longer than this has a loop in it.
  for (int depth = 0; depth < 16 && !type.empty(); ++depth, type = base_of(type)) {
    key = item_key(type, name);
    // Points at the stored value itself, not at a copy.
    if (auto it = table.find(key); it != table.end()) return &it->second;
  }
  return nullptr;
}

void Theme::set_color(std::string_view type, std::string_view name, Color value) {
  put(colors_, type, name, value);
}
void Theme::set_constant(std::string_view type, std::string_view name, float value) {
  put(constants_, type, name, value);
}
void Theme::set_font_size(std::string_view type, std::string_view name, int value) {
  put(font_sizes_, type, name, value);
}
void Theme::set_font_weight(std::string_view type, std::string_view name, FontWeight value) {
  put(font_weights_, type, name, value);
}
void Theme::set_style(std::string_view type, std::string_view name, const StyleBox& value) {
  put(styles_, type, name, value);
}

namespace {
template <class T>
std::optional<T> value_of(const T* found) {
  // Copies the value out, so the result stays good after later changes to the theme. Empty means
  // that neither the type nor its bases set the item, which keeps a stored 0 distinct from no
  // setting.
  return found ? std::optional<T>(*found) : std::nullopt;
}
}  // namespace

std::optional<Color> Theme::color(std::string_view type, std::string_view name) const {
  return value_of(find(colors_, type, name));
}
std::optional<float> Theme::constant(std::string_view type, std::string_view name) const {
  return value_of(find(constants_, type, name));
}
std::optional<int> Theme::font_size(std::string_view type, std::string_view name) const {
  return value_of(find(font_sizes_, type, name));
}
std::optional<FontWeight> Theme::font_weight(std::string_view type, std::string_view name) const {
  return value_of(find(font_weights_, type, name));
}
const StyleBox* Theme::style(std::string_view type, std::string_view name) const {
  // Unlike the small values above, a style is returned by pointer to spare the copy, and is null
  // when not found. Use it before the theme changes, or copy it as the toolbar buttons do.
  return find(styles_, type, name);
}

}  // namespace wf::ui
