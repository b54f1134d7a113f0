/*
 * Exercises two ways a stat sheet gets its numbers: the stored terms of a worn item, scaled by
 * amplification, enhancement and matching scales, and the conversions of strength, agility and
 * intelligence. The item tests go through a small holder of definition, instance and sheet, which
 * a test edits first and asks for terms last. The attribute tests read the yields and the
 * conversion list directly, or put the conversions on a sheet and read the stats that result. The
 * last test holds shared conversion lists against freshly made ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/contexts/modifier_context.h"
#include "model/contexts/stat_reader.h"
#include "model/definitions/equipment_definition.h"
#include "model/records/content_instance.h"
#include "stats/equipment_amplifier.h"
#include "stats/equipment_scale.h"
#include "stats/primary_attributes.h"
#include "stats/stat_assembler.h"
#include "stats/stat_sheet.h"
#include "support/check_message.h"

namespace wf {
namespace {

using Terms = std::vector<ValueModifier>;

// One worn item of a definition, with the sheet it is assembled against.
struct Worn {
  EquipmentDefinition definition;
  ContentInstance instance;
  StatSheet sheet;

  // The instance takes its definition_id from the definition just filled in, so the two agree. The
  // sheet starts without base values; a test that needs amplification sets sheet.base before it
  // calls terms().
  explicit Worn(Terms terms, ItemCategory category = ItemCategory::WEAPON, std::string uid = "i00000001") {
    definition.id = "item.sword";
    definition.category = category;
    definition.stat_modifiers = std::move(terms);
    instance.uid = std::move(uid);
    instance.definition_id = definition.id;
    instance.equipped = true;
  }

  // The context gets a null pointer, an empty map and zeros, so the outcome rests on the
  // definition, the instance, the sheet and the scales. Worn keeps no result, so an edit shows in
  // the next call.
  Terms terms(const std::vector<EquipmentScale>& scales = {}) const {
    ModifierContext context(instance, nullptr, StatMap(), 0, 0, 0);
    return StatAssembler::item_terms(definition, instance, context, sheet, scales);
  }
};

// Gives the first term aimed at the stat, whatever its operation; a second term for the same stat
// stays hidden.
double amount_on(const Terms& terms, Id stat) {
  for (const ValueModifier& term : terms)
    if (term.target == stat) return term.amount;
  // A stat without a term must not pass for one with amount 0, so the answer is a figure that no
  // test here expects.
  return -12345;
}

TEST(EquipmentScale, MatchesWhenEveryFilterIsOpenOrEqual) {
  Worn armour({}, ItemCategory::ARMOR, "i00000003");
  const ValueModifier hp = ValueModifier::flat("hp_max", 50);
  struct Case {
    EquipmentScale scale;
    bool matches;
  };
  // An unset filter lets the item through, and the set ones must all hold: the last case has the
  // right uid and category but is refused because its stat is atk and the term's is hp_max.
  const Case cases[] = {
      {{}, true},
      {{.item_uid = "i00000003"}, true},
      {{.item_uid = "i00000004"}, false},
      {{.category = static_cast<int64_t>(ItemCategory::ARMOR)}, true},
      {{.category = static_cast<int64_t>(ItemCategory::WEAPON)}, false},
      {{.stat = "hp_max"}, true},
      {{.stat = "atk"}, false},
      {{.item_uid = "i00000003", .category = static_cast<int64_t>(ItemCategory::ARMOR), .stat = "atk"},
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.scale.matches(armour.instance, armour.definition, hp), c.matches)
        << c.scale.item_uid << " " << c.scale.category << " " << c.scale.stat.str();
}

TEST(EquipmentAmplifier, AmplifiesOnlyBeneficialNonFactorTerms) {
  const Terms terms = {ValueModifier::flat("atk", 10),           ValueModifier::flat("armor", -5),
                       ValueModifier::flat("mp_cost", -4),       ValueModifier::flat("mp_cost", 4),
                       ValueModifier::multiply("atk", 1.2, "x"), ValueModifier::flat("hp_max", 0)};
  // What counts as beneficial depends on the stat as well as the sign: mp_cost -4 grows threefold
  // to -12, while armor -5 and mp_cost 4 stay as they are.
  Terms out = EquipmentAmplifier::amplify(terms, CalculationRules::standard(), 0.5, 0.0, 2.0);
  // Stops on a wrong length, because the lines below find each result by the position of its input
  // term.
  ASSERT_EQ(out.size(), terms.size());
  EXPECT_DOUBLE_EQ(out[0].amount, 30);   // x (1 + 0.5) x 2
  EXPECT_EQ(out[1].amount, -5);          // harmful
  EXPECT_DOUBLE_EQ(out[2].amount, -12);  // lower cost is better
  EXPECT_EQ(out[3].amount, 4);
  EXPECT_EQ(out[4].amount, 1.2);  // FACTOR terms never grow
  EXPECT_EQ(out[5].amount, 0);
  EXPECT_EQ(terms[0].amount, 10);  // copies only
}

TEST(StatAssembler, ItemTermsWorkedExample) {
  Worn sword(
      {ValueModifier::flat("atk", 10), ValueModifier::flat("hp_max", 50), ValueModifier::flat("armor", -5)});
  // Amplification 0.2, enhancement 0.1 and the scale's 0.35 are added up before they multiply: atk
  // is 10 x (1 + 0.2 + 0.1 + 0.35) = 16.5, where applying them in turn would give 17.82. The scale
  // names atk alone, so hp_max gets 50 x (1 + 0.2 + 0.1) = 65.
  sword.sheet.base = {{"equipment_amplification", 0.2}};
  sword.instance.enhancement = 0.1;
  Terms terms = sword.terms({{.stat = "atk", .increase = 0.35}});
  EXPECT_DOUBLE_EQ(amount_on(terms, "atk"), 16.5);
  EXPECT_DOUBLE_EQ(amount_on(terms, "hp_max"), 65);
  EXPECT_EQ(amount_on(terms, "armor"), -5);
}

TEST(StatAssembler, ItemTermsWithoutScalingAreTheStoredTerms) {
  const Terms stored = {ValueModifier::flat("atk", 10),
                        ValueModifier::pool_increase("hp_max", 0.1, "attribute")};
  Worn sword(stored);
  // Growth is not merged into the stored atk term of 10. It follows the stored terms as a flat
  // term of its own.
  sword.instance.item_growth = Dict{{"atk", 3.0}};
  Terms terms = sword.terms();
  ASSERT_EQ(terms.size(), 3u);
  EXPECT_EQ(terms[0], stored[0]);
  EXPECT_EQ(terms[1], stored[1]);
  EXPECT_EQ(terms[2], ValueModifier::flat("atk", 3.0, "item_growth"));
}

TEST(StatAssembler, ScalesCombineAndTargetTheirItem) {
  Worn first({ValueModifier::flat("atk", 10)}, ItemCategory::WEAPON, "i00000001");
  Worn second({ValueModifier::flat("atk", 10)}, ItemCategory::WEAPON, "i00000002");
  // An increase joins the sum with 1, and a boost factor multiplies that sum. If the armour
  // scale's increase of 10 reached the first weapon, its atk would be 10 x (1 + 0.5 + 10) x 2.5 =
  // 287.5.
  const std::vector<EquipmentScale> scales = {
      {.item_uid = "i00000001", .stat = "atk", .increase = 0.5},
      {.category = static_cast<int64_t>(ItemCategory::WEAPON), .stat = "atk", .boost_factor = 2.5},
      {.category = static_cast<int64_t>(ItemCategory::ARMOR), .increase = 10},
  };
  // (1 + 0.5) x 2.5 for the named instance, 2.5 for the other item of the same definition.
  EXPECT_DOUBLE_EQ(amount_on(first.terms(scales), "atk"), 37.5);
  EXPECT_DOUBLE_EQ(amount_on(second.terms(scales), "atk"), 25);
}

// A sheet whose only terms are the primary attribute conversions.
StatSheet derived_sheet(StatMap base, Id primary, const StatMap& attack_yields = {}) {
  StatSheet sheet;
  sheet.base = std::move(base);
  // The returned list lives until the loop ends, so each conversion can be moved out of it.
  for (AttributeConversion& conversion : PrimaryAttributes::conversions(primary, attack_yields))
    sheet.add_conversion(PrimaryAttributes::SOURCE, PrimaryAttributes::FAMILY, std::move(conversion));
  // Index and caches are renewed once the base and the last conversion are in place, before the
  // caller reads a value.
  sheet.rebuild_index();
  sheet.clear_caches();
  return sheet;
}

TEST(PrimaryAttributes, StrengthAsPrimaryAndSecondary) {
  // A point of strength gives 2 atk as the primary attribute and 0.5 otherwise, hence 40 against
  // 10 for 20 points. The other yields do not depend on that choice: per point 10 hp_max, 0.02
  // hp_regeneration and 0.1 physical_block_flat.
  StatSheet primary = derived_sheet({{"strength", 20}}, "strength");
  StatSheet secondary = derived_sheet({{"strength", 20}}, "agility");
  EXPECT_DOUBLE_EQ(primary.value("atk"), 40);
  EXPECT_DOUBLE_EQ(secondary.value("atk"), 10);
  for (const StatSheet* sheet : {&primary, &secondary}) {
    EXPECT_DOUBLE_EQ(sheet->value("hp_max"), 200);
    EXPECT_DOUBLE_EQ(sheet->value("hp_regeneration"), 0.4);
    EXPECT_DOUBLE_EQ(sheet->value("physical_block_flat"), 2);
  }
}

TEST(PrimaryAttributes, YieldsAndTheirOverrides) {
  // The actor's own yield wins over the primary raise.
  EXPECT_EQ(PrimaryAttributes::yields_for("intelligence", "intelligence", {{"intelligence", 1.2}}),
            (StatMap{{"atk", 1.2}, {"mp_max", 5.0}, {"mp_regeneration", 0.01}, {"magical_block_flat", 0.1}}));
  // With no yield of its own passed in, the primary attribute gives 2 atk per point.
  EXPECT_EQ(PrimaryAttributes::yields_for("agility", "agility"),
            (StatMap{{"atk", 2.0}, {"armor", 0.1}, {"physical_penetration_flat", 0.02}}));
  // Without a primary attribute every attribute yields 0.5 atk.
  for (Id attribute : {"strength", "agility", "intelligence"})
    EXPECT_EQ(PrimaryAttributes::yields_for(attribute, Id()).get("atk"), 0.5) << attribute.str();
  // An attribute outside the three is refused with an error, not answered with an empty map.
  EXPECT_EQ(check_message([] { PrimaryAttributes::yields_for("luck", Id()); }),
            "Not a primary attribute: luck");
}

TEST(PrimaryAttributes, ConversionsInTableOrder) {
  // The order matters to callers: agility's critical curve stands apart from its other entries at
  // the very end, and the curve test fetches it with back().
  std::vector<AttributeConversion> conversions = PrimaryAttributes::conversions(Id());
  std::vector<std::pair<std::string, std::string>> shape;
  for (const AttributeConversion& c : conversions) {
    EXPECT_EQ(c.modifier.operation, ValueModifier::Operation::ADD);
    EXPECT_TRUE(c.modifier.scope.empty());
    EXPECT_FALSE(c.condition);
    // Guards the access to inputs[0] below. A conversion reads exactly one attribute, the one it
    // is keyed by.
    ASSERT_EQ(c.inputs.size(), 1u);
    EXPECT_EQ(c.inputs[0], c.modifier.key);
    shape.emplace_back(c.modifier.key.str(), c.modifier.target.str());
  }
  EXPECT_EQ(shape, (std::vector<std::pair<std::string, std::string>>{{"strength", "atk"},
                                                                     {"strength", "hp_max"},
                                                                     {"strength", "hp_regeneration"},
                                                                     {"strength", "physical_block_flat"},
                                                                     {"agility", "atk"},
                                                                     {"agility", "armor"},
                                                                     {"agility", "physical_penetration_flat"},
                                                                     {"intelligence", "atk"},
                                                                     {"intelligence", "mp_max"},
                                                                     {"intelligence", "mp_regeneration"},
                                                                     {"intelligence", "magical_block_flat"},
                                                                     {"agility", "crit_multiplier"}}));
}

TEST(PrimaryAttributes, AgilityCriticalCurve) {
  const AttributeConversion curve = PrimaryAttributes::conversions(Id()).back();
  // The figures fit 0.5 x ln(1 + |agility| / 1000) with the sign of agility: 1000 gives 0.5 x ln 2
  // = 0.3466, and -100 mirrors 100.
  const std::pair<double, double> cases[] = {{100, 0.0477},   {500, 0.2027},   {1000, 0.3466}, {5000, 0.8959},
                                             {10000, 1.1989}, {-100, -0.0477}, {0, 0.0}};
  for (auto [agility, multiplier] : cases) {
    StatSheet sheet;
    sheet.base = {{"agility", agility}};
    // The curve is evaluated by itself through a reader on its own inputs, so agility's other
    // yields stay out of the figure.
    StatReader reader(sheet, curve.inputs);
    EXPECT_NEAR(curve.evaluate(reader).amount, multiplier, 1e-4) << agility;
  }
}

TEST(PrimaryAttributes, SharedConversionsReadAsFreshOnes) {
  // The lists made once per primary attribute, and those made for own yields,
  // give a sheet exactly what the fresh conversions give it.
  const StatMap base = {{"strength", 20}, {"agility", 300}, {"intelligence", -7}};
  const StatMap no_yields, own_yields = {{"agility", 1.5}};
  // Id() means no primary attribute. yields_for() refuses luck as an attribute to convert, yet as
  // the primary it is accepted, and both ways of building the sheet must agree on it.
  for (Id primary : {Id(), Id("strength"), Id("agility"), Id("intelligence"), Id("luck")}) {
    for (const StatMap* yields : {&no_yields, &own_yields}) {
      StatSheet shared;
      shared.base = base;
      const auto conversions = PrimaryAttributes::shared_conversions(primary, *yields);
      // Shared conversions already carry their source, whereas derived_sheet() names SOURCE for
      // each one it adds.
      for (const auto& conversion : *conversions)
        EXPECT_EQ(conversion->modifier.source_uid, PrimaryAttributes::SOURCE);
      shared.add_conversions(*conversions);
      shared.rebuild_index();
      const StatSheet fresh = derived_sheet(base, primary, *yields);
      EXPECT_TRUE(same_bits(shared.snapshot(), fresh.snapshot())) << primary.str();
      EXPECT_EQ(Value(shared.source_values()), Value(fresh.source_values())) << primary.str();
    }
  }
}

}  // namespace
}  // namespace wf
