// The user's website rules and how a visited page is matched against them.
//
// A rule is a host part (lower-case ASCII, optional ":port", "*" wildcards)
// optionally followed by a path part starting with "/". The most specific
// matching rule wins: more literal host characters, then a port, then more
// literal path characters, then no wildcard at all; on a full tie the
// earlier rule. Pure functions: no database, no locks.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/error.h"

namespace kelvo::websiterules {

// The winning rule for a page, or "" when no rule covers it.
std::string MatchWebsiteHost(std::string_view host, std::string_view path, const std::vector<std::string>& rules);

std::pair<std::string_view, std::string_view> splitHostPath(std::string_view rule);
bool hostMatches(std::string_view host, std::string_view pattern);
bool pathMatches(std::string_view path, std::string_view pattern);
bool globMatch(std::string_view pattern, std::string_view text, bool slashStops);

struct Rank {
  size_t hostLiterals;
  bool hasPort;
  size_t pathLiterals;
  bool exact;
  auto operator<=>(const Rank&) const = default;
};
Rank rankEntry(std::string_view hostPart, std::string_view pathPart);

// Lower-cases the host and turns every non-ASCII label into its "xn--"
// Punycode form.
Result<std::string> ToASCIIHost(std::string_view host);
Result<std::string> punycodeEncode(std::string_view label);

}  // namespace kelvo::websiterules
