#include "cases.h"
#include "measure.h"

namespace kelvo::bench {

Result<std::vector<Figure>> benchGoals(const Bench& b) {
  // The current period at the end of the history, as the reminders ask.
  const store::Time now = store::fromUnixSeconds(b.facts.end - 1);
  Figure f{.name = "EvaluateGoalsAt (" + std::to_string(b.facts.goals) + " goals)", .range = "now"};
  auto timing = measure([&]() -> Result<> {
    auto progress = b.history.EvaluateGoalsAt(now, now);
    if (!progress) return fail(std::move(progress.error()));
    f.rows = static_cast<int64_t>(progress->size());
    return {};
  });
  if (!timing) return fail(wrap(std::move(timing.error()), f.name));
  f.oursMs = timing->ms;
  return std::vector<Figure>{std::move(f)};
}

}  // namespace kelvo::bench
