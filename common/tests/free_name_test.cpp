/*
 * Runs CreateUnderFreeName against scripted outcomes and checks which numbers it tries, counting
 * up from 0, and whether it reports success.
 */
#include "common/free_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The names tried, in order, for a run of outcomes; the last outcome repeats.
std::vector<int> Tried(const std::vector<NameTry>& outcomes, bool& made) {
  std::vector<int> tried;
  made = CreateUnderFreeName([&](int n) {
    tried.push_back(n);
    // The push above makes size() - 1 this call's index, so a lone Taken answers every call;
    // outcomes must not be empty, or its own size() - 1 wraps.
    return outcomes[std::min<size_t>(tried.size() - 1, outcomes.size() - 1)];
  });
  return tried;
}

TEST(FreeNameTest, ATakenNameGivesTheNextUntilOneIsMadeOrFailsOrTheLimitIsReached) {
  struct {
    std::vector<NameTry> outcomes;
    size_t tries;
    bool made;
  } cases[] = {
      {{NameTry::Made}, 1, true},
      {{NameTry::Taken, NameTry::Taken, NameTry::Made}, 3, true},
      {{NameTry::Failed}, 1, false},
      {{NameTry::Taken, NameTry::Failed, NameTry::Made}, 2, false},  // no other name helps
      {{NameTry::Taken}, NameTries, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tries);
    // Starts as the wrong answer, so the check passes only if the call sets it.
    bool made = !c.made;
    const std::vector<int> tried = Tried(c.outcomes, made);
    EXPECT_EQ(made, c.made);
    ASSERT_EQ(tried.size(), c.tries);
    for (size_t i = 0; i < tried.size(); ++i) EXPECT_EQ(tried[i], static_cast<int>(i));
  }
}

}  // namespace
