// The curse family. A curse strikes its owner in one respect and, each time
// it strikes, searches for another curse; all seven together combine into a
// talent that turns every penalty into a boon.
#include <cstdint>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/names.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_curse/talents_curse.h"
#include "model/records/value_modifier.h"

namespace wf::content::talents_curse {
namespace {

using Quality = TalentRow::Quality;
using Removal = TalentRow::RemovalPolicy;

constexpr TalentId BOUND_CURSES = "T271";

// The battle of the last revival: a second death in it finds none.
constexpr OncePer REVIVAL{"revived_battle", clock::BATTLE};
constexpr int64_t REVIVAL_PRIORITY = 1;      // above every other revival, all at 0
constexpr Name LAST_ACTION = "last_action";  // T271: the owner's last action of this battle

const Id& auxiliary() {
  static const Id id("auxiliary");
  return id;
}

Id opponent_of(const ContentContext& c) {
  return c.actor_id == names::PLAYER ? names::ENEMY : names::PLAYER;
}

bool from_opponent_to_owner(const FactSubject& subject, const ContentContext& c) {
  return subject.is_to(c.actor_id) && subject.is_from(opponent_of(c));
}
// What a question without a context can tell of that: from another to the owner.
bool from_another_to_owner(const FactSubject& subject, Id owner) {
  return subject.is_to(owner) && !subject.is_from(owner);
}

EffectList curse_search(double chance, Name key) {
  return {RuleEffect::search(tag::CURSE.id(), chance, key.id())};
}

// What every curse shares: found by curse searches, never offered by the
// opening draw, and given up only to a combination. Their material_for of
// T271 joins with T271's own registration: the catalog refuses a reference
// to a talent it does not hold, and until then no recipe consumes them.
constexpr TalentRow curse(TalentRow row) {
  row.tags = {tag::CURSE};
  row.icon = "star";
  row.search_source = true;
  row.search_enabled = false;
  row.removal = Removal::COMBINATION_ONLY;
  return row;
}

// A first death of the actor in this battle: a doubled revival that outranks
// every other one and spends nothing.
void revive_doubled(const TalentRow& row, const AdjustmentContext& c, Id dying, RuleAdjustments& out) {
  if (!c.battle_active || !c.subject().is_to(dying) || REVIVAL.spent(c)) return;
  out.push_back(RuleAdjustment::resurrect(false, 1.0, 1.0, true)
                    .with_progress(REVIVAL.key.id(), REVIVAL.now(c))
                    .with_scale(row.n.e.value())
                    .with_priority(REVIVAL_PRIORITY));
}

bool mp_moved_to_hp(const GameFact& f) {
  const Value* conversions = f.data.find(Id("cost_conversions"));
  if (!conversions || !conversions->is_array()) return false;
  for (const Value& entry : conversions->as_array()) {
    if (!entry.is_dict()) continue;
    const Dict& d = entry.as_dict();
    const Value* from = d.find(Id("from"));
    const Value* to = d.find(Id("to"));
    const Value* amount = d.find(Id("amount"));
    if (from && to && amount && from->is_string() && to->is_string() && amount->is_number() &&
        from->as_string() == "mp" && to->as_string() == "hp" && amount->as_real() > 0)
      return true;
  }
  return false;
}

double paid_hp(const GameFact& f) {
  const Value* paid = f.data.find(Id("paid"));
  if (!paid || !paid->is_dict()) return 0.0;
  const Value* hp = paid->as_dict().find(names::HP);
  return hp && hp->is_number() ? hp->as_real() : 0.0;
}

bool text_is(const GameFact& f, const char* key, const char* text) {
  const Value* value = f.data.find(Id(key));
  return value && value->is_string() && value->as_string() == text;
}

bool flag_of(const Dict& data, const char* key) {
  const Value* value = data.find(Id(key));
  return value && value->is_bool() && value->as_bool();
}

constexpr TalentRow ROWS[] = {
    // T264: no consumable of the owner has any effect
    curse({.id = "T264",
           .n = {.b = pct(5)},
           .facts = {fact::ITEM_USED},
           .phases = {phase::ITEM_USE},
           .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
             return f.subject.is_from(c.actor_id) ? row.search(row, c) : EffectList();
           },
           .before = [](const TalentRow&, Phase, const AdjustmentContext&,
                        RuleAdjustments& out) { out.push_back(RuleAdjustment::suppress_item_effects()); },
           .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
             return curse_search(row.n.b(c), "consumable");
           }}),
    // T265: the opponent's damage to the owner is five times
    curse({.id = "T265",
           .n = {.a = num(5), .b = pct(2)},
           .facts = {fact::DAMAGE_DEALT},
           .phases = {phase::DAMAGE},
           .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
             if (!from_opponent_to_owner(f.subject, c) || !(f.attack().hp_loss() > 0)) return {};
             return row.search(row, c);
           },
           .hears =
               [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
                 return from_another_to_owner(f.subject, q.actor_id) && f.attack().hp_loss() > 0;
               },
           .before =
               [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
                 if (!from_opponent_to_owner(c.subject(), c)) return;
                 out.push_back(RuleAdjustment::term(
                     ValueModifier::multiply(stat::DAMAGE_TAKEN.id(), row.n.a.value(), Id("suffering"))));
               },
           .asks = [](const TalentRow&, Phase,
                      const AdjustmentQuestion& q) { return from_another_to_owner(q.subject(), q.actor_id); },
           // The opponent it names is the owner's by its id alone.
           .before_reads_question = true,
           .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
             return curse_search(row.n.b(c), "injury");
           }}),
    // T266: the owner never dodges the opponent's attacks by chance
    curse({.id = "T266",
           .n = {.b = pct(1)},
           .facts = {fact::ATTACK_RESOLVED},
           .phases = {phase::ATTACK},
           .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
             if (!from_opponent_to_owner(f.subject, c) || !f.subject.is_direct() || !f.attack().hit())
               return {};
             return row.search(row, c);
           },
           .before =
               [](const TalentRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
                 if (!from_opponent_to_owner(c.subject(), c)) return;
                 out.push_back(RuleAdjustment::term(
                     ValueModifier::multiply(stat::EVADE_PROBABILITY_CAP.id(), 0.0, Id("blindness"))));
               },
           .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
             return curse_search(row.n.b(c), "hit");
           }}),
    // T267: every single damage of the owner is cut to the gold it holds
    curse({.id = "T267",
           .n = {.b = pct(1)},
           .facts = {fact::DAMAGE_PREVENTED},
           .phases = {phase::DAMAGE_LIMIT},
           .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
             if (!text_is(f, "protection_source", c.source_uid.c_str()) ||
                 !text_is(f, "protection_kind", "outgoing_cap"))
               return {};
             return row.search(row, c);
           },
           .before =
               [](const TalentRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
                 if (!c.subject().is_from(c.actor_id)) return;
                 out.push_back(RuleAdjustment::damage_limit(c.gold > 0 ? c.gold : 0.0));
               },
           .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
             return curse_search(row.n.b(c), "limited");
           }}),
    // T268: the owner's MP costs are paid in HP
    curse({.id = "T268",
           .n = {.a = num(1), .b = pct(2)},
           .facts = {fact::COST_PAID},
           .phases = {phase::COST_CONVERSION},
           .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
             if (!f.subject.is_from(c.actor_id) || !(paid_hp(f) > 0) || !mp_moved_to_hp(f)) return {};
             return row.search(row, c);
           },
           .before =
               [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
                 if (!c.subject().is_from(c.actor_id)) return;
                 out.push_back(RuleAdjustment::convert_cost(names::MP, names::HP, row.n.a.value()));
               },
           .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
             return curse_search(row.n.b(c), "sacrifice");
           }}),
    // T269: every level needs ten times the experience
    curse({.id = "T269",
           .n = {.a = num(10), .b = pct(100)},
           .facts = {fact::LEVELED},
           .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
             return f.subject.is_from(c.actor_id) ? row.search(row, c) : EffectList();
           },
           .modifiers = [](const TalentRow& row, const ModifierContext&) -> std::vector<ValueModifier> {
             return {
                 ValueModifier::multiply(stat::EXPERIENCE_REQUIREMENT.id(), row.n.a.value(), Id("slowness"))};
           },
           .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
             return curse_search(row.n.b(c), "level");
           }}),
    // T270: the opponent's first death in each battle revives it doubled
    curse({.id = "T270",
           .n = {.b = pct(5), .e = num(2)},
           .facts = {fact::REVIVED},
           .phases = {phase::DEATH},
           .observed = {phase::DEATH},
           .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
             if (!f.subject.is_from(opponent_of(c)) || !text_is(f, "source_uid", c.source_uid.c_str()))
               return {};
             return row.search(row, c);
           },
           .before = [](const TalentRow& row, Phase, const AdjustmentContext& c,
                        RuleAdjustments& out) { revive_doubled(row, c, opponent_of(c), out); },
           .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
             return curse_search(row.n.b(c), "revival");
           }}),
};

EffectList store_last_action(const GameFact& f, const RuleContext& c) {
  if (!f.subject.is_from(c.actor_id) || f.subject.category() == auxiliary()) return {};
  Dict last{{"id", f.subject.action_id()}, {"inverted", flag_of(f.data, "inverted")}};
  return {RuleEffect::progress(c.source_uid, LAST_ACTION.id(), Value(std::move(last)))};
}

// The stored action again, triggered and free, after each enemy action the
// player lives through.
EffectList repeat_last_action(const GameFact& f, const RuleContext& c) {
  if (!c.battle_active || !flag_of(f.data, "player_alive")) return {};
  const Value* last = c.progress().find(LAST_ACTION.id());
  if (!last || !last->is_dict()) return {};
  const Value* id = last->as_dict().find(Id("id"));
  if (!id || !id->is_string() || id->as_string().empty()) return {};
  return {RuleEffect::execute_triggered_free(Id(id->as_string()), c.actor_id, opponent_of(c),
                                             flag_of(last->as_dict(), "inverted"))};
}

// The slain enemy's numerical attributes, kept for good.
EffectList keep_defeated(const GameFact& f) {
  const Value* kill = f.data.find(Id("kill"));
  const Value* defeated = f.data.find(Id("defeated_attributes"));
  if (!kill || !kill->is_bool() || !kill->as_bool() || !defeated || !defeated->is_dict()) return {};
  EffectList effects;
  for (const auto& [stat, value] : defeated->as_dict().entries())
    if (stat.is_string() && value.is_number())
      effects.push_back(RuleEffect::grow(stat.as_id(), value.as_real()));
  return effects;
}

constexpr TalentRow PRODUCT[] = {
    // T271: five times the damage to the opponent, ten times gold and level
    // growth, a doubled revival each battle, the owner's MP on its hits, its
    // last action again after each enemy action, and the slain enemy's attributes
    {.id = BOUND_CURSES,
     .quality = Quality::UR,
     .tags = {tag::CURSE},
     .icon = "star",
     .n = {.a = num(5), .b = num(10), .e = num(2)},
     .facts = {fact::BATTLE_STARTED, fact::ACTION_USED, fact::ENEMY_ACTION_ENDED, fact::BATTLE_ENDED},
     .phases = {phase::ATTACK, phase::DEATH},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::BATTLE_STARTED)
         return {RuleEffect::progress(c.source_uid, LAST_ACTION.id(), Value(Dict()))};
       if (f.kind == GameFact::ACTION_USED) return store_last_action(f, c);
       if (f.kind == GameFact::ENEMY_ACTION_ENDED) return repeat_last_action(f, c);
       return keep_defeated(f);
     },
     .before =
         [](const TalentRow& row, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase == phase::DEATH) return revive_doubled(row, c, c.actor_id, out);
           const FactSubject& s = c.subject();
           if (!s.is_from(c.actor_id) || !s.is_direct() || s.action_id().empty() ||
               s.category() == auxiliary())
             return;
           out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::DAMAGE.id(), c.mp)));
         },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const Id blessing("blessing");
       return {ValueModifier::multiply(stat::DAMAGE.id(), row.n.a.value(), blessing)
                   .when(Query{{"target_id", opponent_of(c)}}),
               ValueModifier::multiply(stat::GOLD_INCOME.id(), row.n.b.value(), blessing),
               ValueModifier::multiply(stat::GROWTH_REWARD.id(), row.n.b.value(), blessing)};
     }},
};

// All seven at once: a combination is the one way a curse leaves.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T271",
     .materials = {"T264", "T265", "T266", "T267", "T268", "T269", "T270"},
     .product = BOUND_CURSES},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
  add_rows<PRODUCT>(table);
  add_rows<RECIPES>(table);
}

}  // namespace wf::content::talents_curse
