// The scrolls: each teaches one action, and its grade follows the action's
// quality (R a D scroll, SR a C, SSR a B, UR an A), with the scroll ladder's
// shelf for that grade. The scrolls named after their action are listed by
// grade; their names and lines come from the action's own text.
#include "content/items/items.h"
#include "content/kit/item_rows.h"

namespace wf::content::items_scrolls {

namespace {

using Text = ScrollRow::Text;

// The actions of R quality.
constexpr ActionId D_TAUGHT[] = {
    "A00",   "CB001", "CB007", "CB009", "CB011", "CB019", "CB027", "CB035", "CB044", "RT001", "RT003", "RT005",
    "RT007", "RT009", "RT011", "RT020", "RT029", "RT038", "RT048", "SP001", "SP002", "SP010", "WD001", "WD013",
    "WD014", "WD025", "WD026", "WD037", "WD038",
};

// SR.
constexpr ActionId C_TAUGHT[] = {
    "A10",   "CB012", "CB013", "CB020", "CB022", "CB028", "CB029", "CB036", "CB037", "CB045", "CB046",
    "CB047", "RT012", "RT013", "RT014", "RT021", "RT022", "RT023", "RT030", "RT031", "RT032", "RT039",
    "RT040", "RT041", "RT049", "RT050", "RT051", "SP003", "SP004", "SP008", "SP011", "SP013", "SP017",
    "SP021", "WD004", "WD015", "WD016", "WD017", "WD027", "WD028", "WD029", "WD039", "WD040", "WD041",
};

// SSR.
constexpr ActionId B_TAUGHT[] = {
    "A05",   "A07",   "A09",   "A12",   "A14",   "CB014", "CB015", "CB023", "CB024", "CB030", "CB031",
    "CB038", "CB039", "CB040", "CB048", "CB049", "RT015", "RT016", "RT017", "RT024", "RT025", "RT026",
    "RT033", "RT034", "RT042", "RT043", "RT044", "RT052", "RT053", "RT054", "SP005", "SP006", "SP009",
    "SP012", "SP014", "SP018", "SP019", "SP020", "SP022", "WD006", "WD007", "WD008", "WD018", "WD019",
    "WD020", "WD030", "WD031", "WD032", "WD042", "WD043", "WD044",
};

// UR: only these three have a scroll, and none is stocked.
constexpr ActionId A_TAUGHT[] = {"SP007", "SP015", "SP016"};

constexpr ScrollRow ROWS[] = {
    // scroll.mana_shield: "习得" and the plain name, without title marks
    {.id = "scroll.mana_shield", .quality = Grade::B, .teaches = "action.mana_shield", .text = Text::OWN_LINE},
    // The numbered scrolls, R actions and then SR.
    {.id = "S001", .quality = Grade::D, .teaches = "A01"},
    {.id = "S002", .quality = Grade::D, .teaches = "A02"},
    {.id = "S003", .quality = Grade::D, .teaches = "A03"},
    {.id = "S004", .quality = Grade::D, .teaches = "CB003"},
    {.id = "S005", .quality = Grade::D, .teaches = "CB005"},
    {.id = "S006", .quality = Grade::D, .teaches = "WD002"},
    {.id = "S007", .quality = Grade::C, .teaches = "A04"},
    {.id = "S008", .quality = Grade::C, .teaches = "A08"},
    // S009: the second scroll of CB020, which calls it by an older name
    {.id = "S009", .quality = Grade::C, .teaches = "CB020", .text = Text::OWN},
    {.id = "S010", .quality = Grade::C, .teaches = "CB021"},
    {.id = "S011", .quality = Grade::C, .teaches = "WD003"},
    {.id = "S012", .quality = Grade::C, .teaches = "WD005"},
};

}  // namespace

void add(DefinitionTable& table) {
  add_scrolls(table, Grade::D, D_TAUGHT);
  add_scrolls(table, Grade::C, C_TAUGHT);
  add_scrolls(table, Grade::B, B_TAUGHT);
  add_scrolls(table, Grade::A, A_TAUGHT);
  add_rows<ROWS>(table);
}

}  // namespace wf::content::items_scrolls
