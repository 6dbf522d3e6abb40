// The tree the dashboard is served from.
#include <span>

#include "web/tree.h"

namespace kelvo::web {

// Generated from the dashboard's build output (cmake/embed_dir.cmake).
std::span<const EmbeddedFile> dashboardFiles();

namespace {

// Served as the whole tree when the built files lack an index.html, so the root still answers with
// a page that says how to get the dashboard built in.
constexpr std::string_view kPlaceholder = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Kelvo</title>
</head>
<body>
<h1>Kelvo — Quillmoor</h1>
<p>The dashboard was not built into this program. Build it with <code>npm ci &amp;&amp; npm run build</code> in the <code>dashboard</code> directory, then build Kelvo again.</p>
</body>
</html>
)";

constexpr EmbeddedFile kPlaceholderFiles[] = {{"index.html", kPlaceholder}};

}  // namespace

// Keeps the built tree only if it holds "index.html". Otherwise, including when nothing was
// embedded, the placeholder replaces the whole tree, so no other built file is served either.
Tree appTreeFrom(std::span<const EmbeddedFile> built) {
  Tree tree(built);
  if (tree.file("index.html")) return tree;
  return Tree(kPlaceholderFiles);
}

Tree appTree() { return appTreeFrom(dashboardFiles()); }

}  // namespace kelvo::web
