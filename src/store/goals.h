// Goals: a time target ("at_least") or budget ("at_most") for one local day,
// week (from Sunday) or month, measured with the usage summaries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelvo::store {

// Kinds and what `TargetKey` names: "category" (productive, neutral,
// distracting or personal), "tag" (a tag; empty for untagged time), "total"
// (empty), "app" (an application name), "website" (a website host rule).
struct Goal {
  int64_t ID = 0;
  std::string Kind;
  std::string TargetKey;
  std::string Period;     // "daily", "weekly", "monthly"
  std::string Direction;  // "at_least", "at_most"
  int64_t Seconds = 0;
  bool Enabled = true;
  int64_t CreatedAt = 0;  // Unix seconds
};

// An edit of a goal; absent fields are left alone. Kind, target and period
// never change.
struct GoalChange {
  std::optional<int64_t> Seconds{};
  std::optional<bool> Enabled{};
  std::optional<std::string> Direction{};
};

// A goal measured over the period that contains the evaluation's anchor.
struct GoalProgress {
  int64_t ID = 0;
  std::string Kind;
  std::string TargetKey;
  std::string Period;
  std::string Direction;
  int64_t SecondsTarget = 0;
  int64_t SecondsSoFar = 0;
  int64_t Percent = 0;  // may exceed 100; over the target it is always above 100
  std::string Status;  // "on_track", "approaching", "met", "breached"
  int64_t PeriodStart = 0;  // Unix seconds
  int64_t PeriodEnd = 0;    // start of the next period
};

}  // namespace kelvo::store
