// The rival's draw planner: one object per decision, made on the rival's
// engine, which appraises every card on the table and every owned talent into
// a card record, works out what each does to the recipes within reach, and
// answers one command: select (possibly giving up an owned talent), refresh,
// suspend_draw, or {} when a required draw offers nothing it will take.
//
// It only reads the engine. Preview builds are made from build inputs with the
// instance list changed, hooks run with a generator of their own seeded 0, and
// nothing of the run's state, tasks or generator is touched, so one engine
// state always gives the same command.
//
// Orders that decide outcomes, in one place:
// - cards in the view's order, owned talents in the build's removable order,
//   recipes in the registry's order (ids ascending as texts);
// - every best-of scan replaces its best only with one that outranks it, so
//   the first of equals wins; ranks of different length compare over the
//   shorter prefix.
// - Damage samples: the attack steps of each weighted loadout action, in
//   loadout then step order, from its preview frame on the battle advisor's
//   projection against its reference enemy.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/contexts/world_context.h"
#include "model/records/action_step.h"
#include "model/records/attack_request.h"
#include "model/records/content_instance.h"
#include "model/records/query.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "platform/id.h"
#include "platform/value.h"
#include "rival/rank_array.h"

namespace wf {

class ActorState;
class BuildSnapshot;
class ContentDefinition;
class ContextSnapshot;
class GameEngine;
class ModifierContext;
class RecipeDefinition;
class StatSheet;

class DrawPlanner {
 public:
  // What a card brings, lowest first.
  enum class Benefit : int {
    OTHER,
    BASE,
    GROWTH,
    EXPERIENCE,
    IMMEDIATE_POWER,  // ranks only
    DRAW,
    OPEN_SLOT_GROWTH,
    LARGE_POWER,
    NEAR_RECIPE,  // ranks only
    FIRST_STAGE_COLLECTOR,
    FIRST_STAGE_GRAIL,
    INVENTORY,
    TALENT_SLOT,
  };
  // How readily an owned talent is given up, most readily first.
  enum class Discard : int { SPENT_DRAW, BASE, EXPERIENCE, OTHER, COMPONENT };

  using Rank = RankArray;
  using Distance = std::pair<int64_t, int64_t>;  // (rare shortfall, other missing pieces)
  using Triple = std::array<int64_t, 3>;

  static constexpr double ATTRIBUTE_FACTOR = 1.2;
  static constexpr double RATE_FACTOR = 1.5;
  static constexpr double HP_PER_POINT = 30.0;
  static constexpr double LARGE_GAIN = 80.0;
  static constexpr int64_t MIN_DRAWS = 2;
  static constexpr double MIN_EXPERIENCE_RATE = 0.25;
  static constexpr int64_t NEAR_DISTANCE = 2;
  static constexpr Distance NO_RECIPE{2, 0};
  static constexpr Triple NO_PROGRESS{2, 0, 0};
  static constexpr Triple SETS_BACK{-1, 0, 0};

  // A drawn card or an owned talent as the planner sees it.
  struct Card {
    const ContentDefinition* definition = nullptr;
    Benefit benefit = Benefit::OTHER;
    int64_t draws = 0;  // at once on acquisition, 0 below MIN_DRAWS
    bool had_draws = false;
    bool future_draws = false;
    double value = 0.0;
    double xp = 0.0;
    double xp_rate = 0.0;
    bool experience_penalty = false;
    bool keep_growth = false;
    int64_t growth_fit = 0;
    // Drawn cards.
    int64_t index = 0;
    std::shared_ptr<ContentInstance> instance;
    bool requires_replacement = false;
    int64_t opening_tag = 0;
    Triple recipe{2, 0, 3};
    Rank rank;
    // Owned talents.
    std::string uid;
    Discard discard = Discard::OTHER;
  };
  struct Swap {
    bool important = false;
    const Card* card = nullptr;
    std::string uid;
    Rank rank;
  };

  // The command for the draw part of the engine's view; {} when none.
  static Value choose(GameEngine& engine, const Value& draw);
  explicit DrawPlanner(GameEngine& engine);
  ~DrawPlanner();
  DrawPlanner(const DrawPlanner&) = delete;
  DrawPlanner& operator=(const DrawPlanner&) = delete;

  Value decide(const Value& draw);

  // Evaluation.
  Card appraise(const ContentInstance& instance, const std::shared_ptr<const BuildSnapshot>& build,
                bool candidate);
  // The player's build with candidate added (none when null) and the owned
  // instance of replaced_uid left out (none when empty).
  std::shared_ptr<const BuildSnapshot> preview_build(const ContentInstance* candidate,
                                                     const std::string& replaced_uid = "") const;
  int64_t tag_depth(const ContentDefinition& definition) const;
  static bool is_avoided(const ContentDefinition& definition);
  static bool is_growth_talent(Id id);
  // A fresh owned instance of the definition, numbered as the run's next one.
  std::shared_ptr<ContentInstance> fresh_instance(Id definition) const;

  // Recipe outlook.
  const std::vector<const RecipeDefinition*>& tracked_recipes() const { return tracked_recipes_view_; }
  bool is_component(Id id) const;
  // One distance per tracked recipe, in tracking order.
  std::vector<Distance> recipe_distances(const BuildSnapshot& build) const;
  Triple recipe_standing(const ContentDefinition& definition, const BuildSnapshot& build,
                         bool check_completion) const;
  Triple recipe_progress(const BuildSnapshot& build) const;
  int64_t owned_component_count() const;

  // Choice.
  Rank card_rank(const Card& card, bool opening, bool open_slot) const;
  static int64_t opening_tag_score(const ContentDefinition& definition);
  int64_t focus_depth(const ContentDefinition& definition) const;
  Discard discard_class(const Card& owned) const;
  static bool clear_upgrade(const Card& card, const Card& owned);

 private:
  struct Reward {
    int64_t draws = 0;
    bool had_draws = false;
    double xp = 0.0;
  };
  struct Sample {
    AttackRequest request;
    Query query;
    double weight = 0.0;
  };
  struct Gains {
    std::vector<std::pair<Id, double>> gains, rate_parts;
  };
  struct Tracked {
    const RecipeDefinition* recipe;
    std::vector<Id> materials;  // materials then required_owned, each once
    Distance baseline;
  };

  // Construction steps.
  void find_first_pick_tags();
  void read_loadout();
  void track_recipes();

  // Evaluation steps.
  void collect_rewards(const EffectList& effects, Reward& reward, std::vector<ValueModifier>& terms,
                       bool owned) const;
  bool expects_draws(Id id, const BuildSnapshot& build) const;
  Gains stat_gains(const ActorState& actor, const ContentDefinition& definition,
                   const ModifierContext& context, const std::vector<ValueModifier>& terms,
                   const std::string& uid, bool candidate) const;
  double gain_score(const ActorState& actor, const std::vector<std::pair<Id, double>>& gains) const;
  double damage_worth(const StatSheet& stats, const std::string& source_uid,
                      const std::vector<ValueModifier>& terms, bool candidate);
  void prepare_samples();
  double hit_damage(const StatSheet& stats, const Sample& sample, const Query& query, bool critical,
                    const std::string& removed_uid, const std::vector<ValueModifier>& extra) const;
  double attack_stat(const StatSheet& stats, Id target, double base, const std::vector<ValueModifier>& local,
                     const Query& query, const std::string& removed_uid,
                     const std::vector<ValueModifier>& extra) const;
  static bool slows_experience(const std::vector<ValueModifier>& terms);
  int64_t growth_fit_of(const ContentDefinition& definition) const;
  double world_stat(Id stat) const;
  bool first_stage() const;

  // Recipe steps.
  Distance distance_of(const Tracked& tracked, const BuildSnapshot& build) const;
  bool denied_beyond_tag_count(const Tracked& tracked, const BuildSnapshot& build) const;
  bool holds_any(const Tracked& tracked, const BuildSnapshot& build) const;

  // Choice steps.
  enum class Shelf { DROPPED, MAIN, DEFERRED, LAST_RESORT };
  struct Table {
    bool opening = false;
    bool required = false;
    bool can_refresh = false;
    bool open_slot = false;
  };
  // The record of a card on the table, ranked, and the list it belongs to.
  Card drawn_card(const ContentDefinition& definition, int64_t index, bool requires_replacement,
                  const Table& table);
  Shelf shelf_of(Card& card, const Table& table) const;
  bool refresh_may_help(const Table& table);
  Value choose_from(const std::vector<Card>& cards, const Table& table);
  Value take_pair(const std::vector<Card>& cards);
  std::optional<Swap> best_replacement(const std::vector<Card>& cards);
  bool removable_slot_talent(const ContentInstance& instance, bool allow_growth) const;
  static Value select(const Card& card, const std::string& uid = "");

  GameEngine& engine_;
  std::shared_ptr<const BuildSnapshot> build_;
  WorldContext world_;
  std::unique_ptr<const ContextSnapshot> captured_;
  int64_t growth_owned_ = 0;
  int64_t attack_count_ = 0;
  bool has_magic_ = false;
  bool has_cooldown_attack_ = false;
  bool critical_recovery_ = false;
  std::vector<Id> first_pick_tags_;
  std::vector<Sample> samples_;
  bool samples_ready_ = false;
  std::vector<Tracked> tracked_;
  std::vector<const RecipeDefinition*> tracked_recipes_view_;
  std::vector<Id> components_;
  std::vector<Id> large_recipe_materials_;
};

}  // namespace wf
