// event.travel.return: walks the route back, one return point per step. The
// points are the progress of the travel talent that keeps this entry on the
// journey; the choice pays them and the journey walks the paid steps back.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "content/journey_events/journey_events.h"
#include "content/kit/formula.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/text_bound.h"
#include "model/contexts/world_context.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/event_definition.h"
#include "model/records/cost_plan.h"
#include "model/records/rule_effect.h"
#include "platform/printf_format.h"
#include "run/journey_state.h"

namespace wf::content::retrace_event {

namespace {

constexpr Name RETURN_POINTS = "return";
constexpr const char* HOURGLASS = "assets/ui/icons/hourglass.png";
// a: the steps that b return points walk back.
constexpr Numbers NUMBERS{.a = num(1), .b = num(1)};
// What crossing a border takes of a retrace: the journey's rule, shown on the page.
constexpr int64_t BORDER_STEPS = 1;

struct RetraceChoice {
  const char* key;
  int64_t steps;                // 0: as many as the points and the route allow
  const char* label = nullptr;  // unset: "回溯<steps>步"
};
constexpr RetraceChoice CHOICES[] = {
    {"one", 1},
    {"five", 5},
    {"ten", 10},
    {"maximum", 0, "尽可能回溯"},
};

// node_text fills the five %d in this order: points held, steps walked, steps per exchange, points
// per exchange, border steps. A change to the order here needs the same change there.
constexpr const char* PAGE_FORMAT =
    "归途 %d\n本阶段已推进 %d步\n\n每回溯%d步，消耗%d点归途。\n阶段内回溯保留当前位置。\n"
    "退过阶段起点可返回上一阶段，跨越边界消耗%d点归途。\n已经历的故事与一次性奖励保留。";

// A null or non-numeric value reads as 0, so callers pass the result of a find straight in and
// treat a missing entry as nothing held.
int64_t whole(const Value* value) {
  return value && value->is_number() ? count_of(value->as_real(), std::numeric_limits<int64_t>::min(),
                                                std::numeric_limits<int64_t>::max())
                                     : 0;
}

int64_t return_points(const WorldContext& context) {
  return whole(context.source_progress.find(RETURN_POINTS.id()));
}

// With b = 1 and a = 1 this is 1. The quotient is cut to a whole number, and amount_for and
// choice_made divide by it, so NUMBERS must keep b at least as large as a.
int64_t points_per_step() {
  return static_cast<int64_t>(NUMBERS.b.constant() / NUMBERS.a.constant());
}

// One start node carries all the choices. usable and cost both go through amount_for, so what is
// checked is what is charged, and choice_made turns the payment back into steps.
class RetraceEvent : public TextBound<EventDefinition> {
 public:
  explicit RetraceEvent(const ContentTexts* texts) {
    entry_category = Id("retrace");
    id = "event.travel.return";
    icon_path = HOURGLASS;
    counts_as_journey_experience = false;
    EventNodeRef start = EventNode::make();
    for (const RetraceChoice& row : CHOICES) start->choices.push_back(retrace_choice(row));
    start->allow_leave = true;
    nodes[Id("start")] = start;
    // The numbers are bound first, then renamed, and only then are the texts bound, so the texts
    // can use steps and points in place of a and b.
    binding().numbers(NUMBERS);
    binding().rename_number(NUMBERS, &Numbers::a, "steps");
    binding().rename_number(NUMBERS, &Numbers::b, "points");
    bind_texts(texts);
  }

  // A fixed count comes back as it is, even when it cannot be paid; usable refuses it. For 0 the
  // smaller limit wins: 7 points on a route of 4 steps give 4, and 3 points on a route of 9 steps
  // give 3.
  static int64_t amount_for(const WorldContext& context, int64_t steps) {
    if (steps > 0) return steps;
    return std::min(context.total_route_steps, return_points(context) / points_per_step());
  }

  // Open only while the journey is in its travel phase. The test for more than 0 closes the
  // maximum choice when there are no points or no route, where the other two comparisons would
  // pass with 0.
  static bool usable(const WorldContext& context, int64_t steps) {
    const int64_t amount = amount_for(context, steps);
    return whole(context.journey->find(Id("phase"))) == static_cast<int64_t>(JourneyState::Phase::TRAVEL) &&
           amount > 0 && context.total_route_steps >= amount &&
           return_points(context) >= amount * points_per_step();
  }

  static std::shared_ptr<CostPlan> cost(const WorldContext& context, int64_t steps) {
    auto plan = std::make_shared<CostPlan>();
    // Charged to the progress of the source that holds the points, the same progress return_points
    // reads. Ten steps at 1 point each cost 10.
    plan->add_progress(context.source_uid, RETURN_POINTS.id(),
                       static_cast<double>(amount_for(context, steps) * points_per_step()));
    return plan;
  }

  std::string node_text(Id node, const WorldContext& context) const override {
    if (node != Id("start")) return EventDefinition::node_text(node, context);
    return printf_format(PAGE_FORMAT, return_points(context), whole(context.journey->find(Id("route_steps"))),
                         static_cast<int64_t>(NUMBERS.a.constant()),
                         static_cast<int64_t>(NUMBERS.b.constant()), BORDER_STEPS);
  }

  // The steps the points just paid walk back.
  EffectList choice_made(Id, Id, const WorldContext& context) const override {
    // The steps come from the recorded payment and not from the choice, because the maximum choice
    // stores 0 and its real count exists only in what was paid. Without a payment record nothing
    // is walked back.
    if (context.event_progress_payment.empty() || !context.event_progress_payment.front().is_dict())
      return {};
    const int64_t paid = whole(context.event_progress_payment.front().as_dict().find(Id("amount")));
    if (paid <= 0) return {};
    return {RuleEffect::retrace_route(paid / points_per_step())};
  }

 private:
  static EventChoiceRef retrace_choice(const RetraceChoice& row) {
    EventChoiceRef choice =
        EventChoice::make(Id(row.key), row.label ? row.label : printf_format("回溯%d步", row.steps))
            ->with_icon(HOURGLASS);
    choice->confirmation_required = true;
    // Copied out so that the two hooks hold the count itself and not a reference to the row.
    const int64_t steps = row.steps;
    choice->requirement = [steps](const WorldContext& context) { return usable(context, steps); };
    choice->cost_rule = [steps](const WorldContext& context) { return cost(context, steps); };
    return choice;
  }
};

}  // namespace

void add(DefinitionTable& table) {
  table.add<RetraceEvent>("event.travel.return");
}

}  // namespace wf::content::retrace_event
