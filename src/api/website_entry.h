// Website entries as the user types or pastes them, and the hosts and paths
// browser extensions report: checked and brought into the one form the
// website rules are stored and matched in.
//
// An entry is a host, optionally ":port", optionally followed by a path
// starting with "/". Its normal form has the host in lower case with every
// international label in its "xn--" form; port text and path stay as
// written. Every refusal is a coded error (`withCode`) the API reports with
// status 400:
//   host_required, host_too_long, malformed_host, has_space, invalid_char
//   (detail: the character), wildcard_too_broad, no_dot, invalid_port,
//   invalid_path.
// Pure functions: nothing here touches the database.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace kelvo::api {

struct HostRules {
  bool wildcards = false;  // "*" may stand for any run of host characters
  // New entries only: no wildcard broader than a name ("*.com"), no host
  // without a dot but "localhost". Entries stored before these rules stay
  // editable without them.
  bool strict = false;
};

// The normalised host with its ":port" when one was given.
Result<std::string> checkHost(std::string_view text, HostRules rules);

// The path, "/" when empty; refused unless it starts with "/", is at most
// 2048 bytes and holds no query, fragment or line breaks.
Result<std::string> normalizePath(std::string_view path);

// A pasted address cut down to an entry: without scheme, query, fragment
// and trailing slashes. Never fails; the result may still be refused.
std::string cleanPastedWebsite(std::string_view text);

// host[:port][/path], normalised.
Result<std::string> normalizeWebsiteEntry(std::string_view text, HostRules rules);

// Whether a wildcard host names something: at least one label before the
// last is non-empty and free of "*" ("*.example.com", "example.*"; not
// "*.com", "*", "foo*.com").
bool wildcardSpecific(std::string_view host);

}  // namespace kelvo::api
