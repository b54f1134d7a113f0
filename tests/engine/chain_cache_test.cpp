#include "engine/chain_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "model/records/ancestry.h"
#include "model/records/rule_effect.h"

namespace wf {
namespace {

using Uids = std::vector<std::string>;

Uids with(Uids uids, const std::string& uid) {
  uids.push_back(uid);
  return uids;
}

// Asked again of the same base (any holder of its list) and uid, the cache
// gives the chain it made; of anything else, a chain of the right uids.
TEST(ChainCache, SharesOnlyTheChainOfTheSameBaseAndUid) {
  ChainCache cache;
  const Ancestry root, other_root;
  const Ancestry base = Uids{"i00000001", "i00000002"};
  const Ancestry same_uids = Uids{"i00000001", "i00000002"};  // equal, in a list of its own
  struct Case {
    const char* name;
    const Ancestry& first;
    std::string first_uid;
    const Ancestry& second;
    std::string second_uid;
    bool shared;
  };
  const Ancestry base_copy = base;
  const std::vector<Case> cases = {
      {"no base", root, "i00000003", other_root, "i00000003", true},
      {"the same base", base, "i00000003", base, "i00000003", true},
      {"a copy of the base", base, "i00000004", base_copy, "i00000004", true},
      {"another uid", base, "i00000005", base, "i00000006", false},
      {"an equal base of its own", base, "i00000007", same_uids, "i00000007", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ancestry first = cache.extended(c.first, c.first_uid);
    const Ancestry second = cache.extended(c.second, c.second_uid);
    EXPECT_EQ(first, with(c.first.uids(), c.first_uid));
    EXPECT_EQ(second, with(c.second.uids(), c.second_uid));
    EXPECT_EQ(first.shares(second), c.shared);
  }
}

// Bases made and dropped one after another may take each other's addresses:
// the cache must never answer one with the chain of another.
TEST(ChainCache, NeverTakesADroppedBaseForANewOne) {
  ChainCache cache;
  for (int i = 0; i < 2000; ++i) {
    const std::string own = "i" + std::to_string(i);
    const Ancestry base = Uids{own};
    ASSERT_EQ(cache.extended(base, "i00000009"), (Uids{own, "i00000009"})) << i;
  }
}

// More chains than the cache holds: each still has its uids, the evicted
// ones made again.
TEST(ChainCache, MakesAgainWhatItCouldNotKeep) {
  ChainCache cache;
  const Ancestry base = Uids{"i00000001"};
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 1000; ++i) {
      const std::string uid = "i" + std::to_string(i);
      ASSERT_EQ(cache.extended(base, uid), (Uids{"i00000001", uid})) << round << " " << i;
    }
}

// A holder that writes a kept chain gets a list of its own: the chain the
// cache hands out next is still the one it made.
TEST(ChainCache, AKeptChainIsNeverWrittenInPlace) {
  ChainCache cache;
  const Ancestry base = Uids{"i00000001"};
  Ancestry written = cache.extended(base, "i00000002");
  written.push_back("i00000003");
  EXPECT_EQ(written, (Uids{"i00000001", "i00000002", "i00000003"}));
  EXPECT_EQ(cache.extended(base, "i00000002"), (Uids{"i00000001", "i00000002"}));
  EXPECT_EQ(base, Uids{"i00000001"});
}

// The origins stamped on effects from one chain and one source share a list,
// and a write to one effect's chain leaves the others'.
TEST(ChainCache, OriginsOfOneSourceShareTheirChain) {
  const Ancestry cause = Uids{"i00000077"};
  const EffectRef first = RuleEffect::grow(Id("atk"), 1);
  const EffectRef second = RuleEffect::grow(Id("atk"), 1);
  GameEngine::assign_origin({first}, "i00000078", Id("player"), cause);
  GameEngine::assign_origin({second}, "i00000078", Id("player"), cause);
  EXPECT_TRUE(first->ancestry.shares(second->ancestry));
  second->ancestry.push_back("i00000079");
  EXPECT_EQ(first->ancestry, (Uids{"i00000077", "i00000078"}));
  EXPECT_EQ(second->ancestry, (Uids{"i00000077", "i00000078", "i00000079"}));
}

}  // namespace
}  // namespace wf
