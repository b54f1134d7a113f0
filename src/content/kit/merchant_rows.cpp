/*
 * Turns merchant and event rows into definitions and adds them to the definition table. The two
 * add_rows overloads are the way in: a merchant row becomes a RowMerchant, an event row a
 * RowMerchantEvent or a RowShopEvent, depending on whether it names a manuscript. The constructors
 * copy the row's fields into the definition and then bind the texts. Afterwards a RowMerchant
 * still reads its row, for the inventory hook, while the events keep none.
 */
#include "content/kit/merchant_rows.h"

#include "content/kit/row_support.h"
#include "model/records/stock_pool.h"

namespace wf::content {

namespace {

const Id SHOP("shop");

std::string portrait_file(Name key) {
  return key.empty() ? std::string() : "assets/illustrations/merchants/" + std::string(key.text) + ".webp";
}

// Unlike portrait_file this has no case for an empty key, so it needs a row that names a
// manuscript, which add_rows ensures: "smith" gives content/game/events/merchants/smith.md.
std::string manuscript_file(Name key) {
  return "content/game/events/merchants/" + std::string(key.text) + ".md";
}

// What both kinds of event take from the row: they are offered per step by chance.
void take_event_fields(const MerchantEventRow& row, EventDefinition& event) {
  event.id = row.id.id();
  event.icon_path = icon_file(row.icon);
  event.appearance = EventDefinition::Appearance::PER_ADVANCE;
  event.advance_probability = row.advance_probability;
  event.offer_limit = row.offer_limit;
}

}  // namespace

RowMerchant::RowMerchant(const MerchantRow& row, const ContentTexts* texts)
    : RowMerchant(std::make_shared<const MerchantRow>(row), texts) {}

// row_ refers into the object held_ owns, so held_ must stay declared before row_ in the class:
// members are initialised in that order. The body reads row_ because the parameter has been moved
// from.
RowMerchant::RowMerchant(SharedRow<MerchantRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  id = row_.id.id();
  portrait_path = portrait_file(row_.portrait);
  refresh_cost = row_.refresh_cost;
  for (const StockPoolRow& pool : row_.pools) {
    StockPool made{.kind = pool.kind, .slots = pool.slots};
    for (const Name& group : pool.groups) made.item_groups.push_back(group.id());
    stock_pools.push_back(std::move(made));
  }
  for (const StageItemsRow& stage : row_.stage_items) {
    // Two rows for the same stage add up: the second appends its items to the first's list.
    std::vector<Id>& items = stock_items_by_stage[stage.stage];
    for (const ItemId& item : stage.items) items.push_back(item.id());
  }
  if (row_.stage_weights) quality_weights_by_stage = StageQualityWeights::quality_weights();
  // Merchants and their events show a name and no description lines.
  bind_texts(texts);
}

std::vector<MerchantOffer> RowMerchant::inventory(const MerchantContext& context) const {
  // With a hook set, the base inventory is not called at all.
  return row_.inventory != nullptr ? row_.inventory(row_, context) : MerchantDefinition::inventory(context);
}

RowMerchantEvent::RowMerchantEvent(const MerchantEventRow& row, const ContentTexts* texts) {
  take_event_fields(row, *this);
  // A second row with the same stage and title overwrites the page of the first.
  for (const IntroductionRow& introduction : row.introductions)
    introductions[introduction.stage][std::string(introduction.title.text)] = introduction.page.id();
  bind_texts(texts);
  // Last: the page chain names the event's icon and the heads of the introductions.
  load_merchant_manuscript(manuscript_file(row.manuscript), row.merchant.id());
}

std::vector<std::string> RowMerchantEvent::validate() const {
  std::vector<std::string> errors = MerchantEventDefinition::validate();
  // An unread manuscript is reported alone, not as every page it lacks.
  if (!manuscript_failed())
    for (const auto& [stage, pages] : introductions)
      for (const auto& [title, page] : pages)
        if (!has_node(page))
          errors.push_back("Missing merchant introduction: " + id.str() + " / " + page.str());
  return with_problems(std::move(errors));
}

RowShopEvent::RowShopEvent(const MerchantEventRow& row, const ContentTexts* texts) {
  take_event_fields(row, *this);
  EventNodeRef shop = EventNode::make();
  shop->merchant_id = row.merchant.id();
  shop->allow_leave = true;
  // The node's key and entry_node must be the same id, or the event would start at a page it does
  // not have.
  nodes[SHOP] = std::move(shop);
  entry_node = SHOP;
  bind_texts(texts);
}

void add_rows(DefinitionTable& table, std::span<const MerchantRow> rows) {
  for (const MerchantRow& row : rows) table.add<RowMerchant>(std::string(row.id.text), row);
}

void add_rows(DefinitionTable& table, std::span<const MerchantEventRow> rows) {
  for (const MerchantEventRow& row : rows) {
    if (row.manuscript.empty())
      table.add<RowShopEvent>(std::string(row.id.text), row);
    else
      table.add<RowMerchantEvent>(std::string(row.id.text), row);
  }
}

}  // namespace wf::content
