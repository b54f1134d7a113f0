// The rule texts the game quotes word for word, held against the shipped
// catalog as it renders them: a later rewording, or a renamed glossary term
// creeping into one of them, fails here with the id and both texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/shipped_catalog.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/event_node.h"

namespace wf {
namespace {

// Drives one test from a table in which each row names a definition, a place to look in it, an
// index and the expected text. The test finds the definition in the shipped catalog, and line_of
// turns place and index into a pointer to one string, which is compared whole or, for TAIL, by its
// ending. That pointer leads either into the catalog or into a scratch string owned by the loop
// body, so it is used within the same pass. A new place needs a value here and a case in line_of,
// or its rows end in the null result.
enum class Where {
  DESCRIPTION,  // a description line
  TAIL,         // the end of a description line, after a phrase of the writers'
  MECHANISM,    // a character's mechanism line, without its lore
  GIFT,         // the description of a choice of the white night's gift page
};

// The table fills these fields by position, so their order must match the order of values in the
// rows.
struct Quoted {
  const char* id;
  Where where;
  // Counts from zero, among description lines, mechanisms or the gift page's choices, depending on
  // where.
  size_t index;
  const char* text;
};

constexpr Where D = Where::DESCRIPTION;
constexpr Where M = Where::MECHANISM;

const Quoted QUOTED[] = {
    {"character.traveler", M, 0, "「行囊」：物品栏+2。"},
    {"character.traveler", M, 1, "「山路」：每次前进获得30经验。"},
    {"character.traveler", M, 2, "「远行」：每通关一个阶段，物品栏与天赋槽各+1。"},
    {"character.apprentice", M, 0, "「冥想」：每转恢复1%最大MP。"},
    {"character.apprentice", M, 1, "「重咒」：耗蓝量+100%，魔法伤害+100%。"},
    {"character.apprentice", M, 2, "「余火」：击杀敌人时，最大MP永久增加敌人最大MP的1%。"},
    {"character.ranger", M, 0, "「林间脚步」：闪避率+15%。"},
    {"character.ranger", M, 1, "「猎物」：击杀敌人获得的金币与经验+50%。"},
    {"character.ranger", M, 2, "「追箭」：暴击后，下一次攻击若也暴击，伤害翻倍。"},
    {"character.ghoul", M, 0, "「旧骨头」：造成和受到的伤害各+100%。"},
    {"character.ghoul", M, 1,
     "「余命」：HP降到0或以下时，本回合不会死亡。从下回合起，若HP仍为0或以下，再受伤就会死亡。"},
    {"character.ghoul", M, 2, "「进食」：HP为0或以下时击败敌人，HP恢复至1。"},
    {"character.living_armor", M, 0, "「铁手」：无法装备武器。"},
    {"character.living_armor", M, 1, "「撞门」：每点护甲额外提供1点攻击力。"},
    {"character.living_armor", M, 2, "「补甲」：装备护甲时吞噬它，永久获得其数值加成。特殊机制不继承。"},
    {"character.clockmaker", M, 0, "「上弦」：轮盘容量+2。"},
    {"character.clockmaker", M, 1,
     "「拨针」：转到冷却中的行动时，清除其冷却，本次不执行。该行动下次成功使用时连续执行两次，分别支付费用，"
     "结束后进入正常冷却。"},
    {"character.gambler", M, 0, "「手气」：幸运+3。"},
    {"character.gambler", M, 1, "「连掷」：每次幸运检定判定两次，两次都成功才算成功。"},
    {"character.gambler", M, 2, "「加注」：幸运检定成功时，幸运+1，奖励翻倍。失败时，幸运−1，惩罚翻倍。"},
    {"character.gambler", M, 3, "「冷门」：单次成功率低于50%的幸运检定成功时，额外获得7点幸运和一份原奖励。"},
    {"character.fate_usurper", M, 0, "「改写」：力量、敏捷、智力每点各提供1点攻击力。"},
    {"character.fate_usurper", M, 1, "「续页」：天赋槽∞。"},
    {"character.fate_usurper", M, 2, "「第四条路」：抽取天赋时，候选增加至四张。"},
    {"character.white_rabbit", M, 0, "「细骨」：受伤时，HP 上限等量降低，最低为 1 点。"},
    {"character.white_rabbit", M, 1, "「短爪」：物品槽、装备槽和天赋槽各 1 个。"},
    {"character.white_rabbit", M, 2, "「单薄」：初始属性极低。"},
    {"character.white_rabbit", M, 3, "「本能」：无法卸下初始行动。"},
    {"character.white_rabbit", M, 4, "「野兽」：无法获得人类的天赋。"},
    {"character.arrogant_soul", M, 0, "「灵魂」：灵魂形态三围和HP固定为1，闪避率90%，只能使用「灵魂冲击」。"},
    {"character.arrogant_soul", M, 1,
     "「夺舍」：击杀敌人后，可换上它的躯体。继承原始属性与行动，并回满生命和法力。"},
    {"character.arrogant_soul", M, 2, "「借壳」：躯体的原始等级越高，轮盘容量、天赋槽和物品槽越多。"},
    {"character.rival_traveler", M, 0, "「争途」：勇者跟随你的脚步前进。途中交锋，尽头决战。"},
    {"character.rival_traveler", M, 1, "「亵渎」：在对决中你能够对勇者特攻"},
    {"talent.rival_forgetting", D, 0, "「潜力抑制」每通关一个阶段，等级降低 8 × 阶段数，已获得的属性保留。"},
    {"talent.rival_forgetting", D, 1, "「无限复活」在自己的旅途中无限复活，不会死亡。"},
    {"talent.rival_forgetting", D, 2, "「超速成长」经验获取率增加 25% × 阶段数。"},
    {"talent.rival_forgetting", D, 3, "「神圣解放」对决时，返还此前降低的所有等级。"},
    {"talent.rival_desecration", D, 0, "每击败对手一次，亵渎计数+1。"},
    {"talent.rival_desecration", D, 1, "每击中对手(3−C亵渎)次，使其等级降低1，降到0时处决。"},
    {"talent.rival_desecration", D, 2, "亵渎计数达到3时，对手永久死亡。"},
    // The first two lines with the possession's figures in place of %d and %.1f.
    {"talent.arrogant_soul", D, 0, "1. 击杀后可夺舍。选「不屑」则让当前躯体三围各增加 10 × 敌人等级。"},
    {"talent.arrogant_soul", D, 1,
     "2. 换上等级刷新纪录的躯体时，永久继承旧躯体当前三围 ×0.6，基础三围永久 ×1.2。"},
    {"talent.arrogant_soul", D, 2, "3. 夺舍时可从旧躯体选一个行动永久保留。"},
    {"talent.arrogant_soul", D, 3, "4. 躯体死亡时爆炸，造成躯体最大 HP 的真实伤害，回到灵魂形态。"},
    {"talent.arrogant_soul", D, 4, "5. 敌人等级高于当前躯体时，最终伤害 +100%。"},
    {"talent.arrogant_soul", D, 5, "6. 使用同一躯体每胜一场，三围增幅 +10%，最高 +100%，夺舍重置。"},
    {"talent.arrogant_soul", D, 6, "7. 超出新躯体容量的天赋和物品进入休眠，容量足够时恢复。"},
    {"talent.heart_crown", D, 0, "迷失计数+7。"},
    {"talent.heart_crown", D, 1, "每战胜一个BOSS，迷失计数增长5%。"},
    {"talent.lost_soul", D, 0, "迷失计数+1。"},
    {"talent.lost_soul", D, 1, "恢复正常的HP上限，并回满HP。"},
    {"talent.lost_soul", D, 2, "获取后天赋消失。"},
    {"talent.white_rabbit_notice", Where::TAIL, 1, "击败7名挡路的敌人 [0/7]"},
    {"talent.white_rabbit_notice", Where::TAIL, 2, "使用7次「白玫瑰」 [0/7]"},
    {"talent.white_rabbit_notice", Where::TAIL, 3, "选取7次「迷失的灵魂」 [迷失：0/7]"},
    {"status.roadside.dazed", D, 0, "1. 下一场战斗首回合无法行动。"},
    {"courtyard.unknown", D, 0, "每层通关，三围增幅+10%。"},
    {"event.travel.return", D, 0,
     "每回溯1步，消耗1点归途。阶段内回溯保留当前位置，退过阶段起点可返回上一阶段。已经历的故事保留。"},
    {"story.white_night", Where::GIFT, 0, "获得七次复活机会。每次复活，三围翻倍。"},
    {"story.white_night", Where::GIFT, 1,
     "敌人每次受到伤害，你的最终伤害+100%。你的所有伤害变为必中的真实伤害。"},
    {"story.white_night", Where::GIFT, 2,
     "你失去生命时，敌人失去相应比例的生命。敌人恢复生命时，你恢复相应比例的生命。"},
    {"story.white_night", Where::GIFT, 3, "提升66级。"},
    {"story.white_night", Where::GIFT, 4, "获得3000000金币。三位商人会不断补货，你可以自由买卖。"},
    {"story.white_night", Where::GIFT, 5, "战斗每经过3回合，你的数值属性翻倍。"},
};

// The line the quote is held against, or null when the definition has none at that index.
const std::string* line_of(const ContentDefinition& definition, const Quoted& quoted, std::string& scratch) {
  // Takes the list by reference because the result points into it; a copy would be gone on return.
  // With three lines, index 2 gives the last and index 3 gives null.
  auto at = [&](const std::vector<std::string>& lines) {
    return quoted.index < lines.size() ? &lines[quoted.index] : nullptr;
  };
  switch (quoted.where) {
    case Where::DESCRIPTION:
    // A tail is looked up like a full line; only the comparison in the test differs.
    case Where::TAIL:
      return at(definition.description_text);
    case Where::MECHANISM: {
      // The cast gives null for a definition that is not a character, so such a row is reported as
      // having no line.
      const auto* character = dynamic_cast<const CharacterDefinition*>(&definition);
      const std::string* line = character ? at(character->mechanisms) : nullptr;
      if (line == nullptr) return nullptr;
      // Without a line break, find returns npos and substr keeps the whole line. "abc\nxyz"
      // becomes "abc". The cut text is a new string, so it goes into the caller's scratch to
      // outlive this call.
      scratch = line->substr(0, line->find('\n'));  // the lore follows a line break
      return &scratch;
    }
    case Where::GIFT: {
      const auto* story = dynamic_cast<const EventDefinition*>(&definition);
      const EventNode* page = story ? story->find_node(Id("miracles")) : nullptr;
      // The page is tested first, since the index check reads through it. Gift rows follow the
      // order of the page's choices, so reordering those breaks them.
      if (page == nullptr || quoted.index >= page->choices.size()) return nullptr;
      return &page->choices[quoted.index]->description;
    }
  }
  return nullptr;
}

TEST(QuotedLines, EveryQuotedRuleTextRendersWordForWord) {
  const ContentRegistry& catalog = fixtures::shipped_catalog();
  for (const Quoted& quoted : QUOTED) {
    const ContentDefinition* definition = catalog.find(Id(quoted.id));
    // An unknown id or index ends the whole test here, leaving later rows unchecked, while a
    // differing text only records a failure and the loop goes on.
    ASSERT_NE(definition, nullptr) << quoted.id;
    // Declared before the lookup and alive for the whole pass, because line may point to it.
    std::string scratch;
    const std::string* line = line_of(*definition, quoted, scratch);
    ASSERT_NE(line, nullptr) << quoted.id << " has no line " << quoted.index;
    if (quoted.where == Where::TAIL)
      EXPECT_TRUE(line->ends_with(quoted.text))
          << quoted.id << " line " << quoted.index << "\n  expected to end with: " << quoted.text
          << "\n  actual: " << *line;
    else
      EXPECT_EQ(*line, quoted.text) << quoted.id << " line " << quoted.index;
  }
}

}  // namespace
}  // namespace wf
