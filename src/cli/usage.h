/*
 * The command-line usage text: the three ways to run the tracker and the `open` subcommand, one
 * form per line, with the descriptions aligned in one column.
 */
#pragma once

#include <string_view>

namespace kelvo::cli {

inline constexpr std::string_view kUsage =
    "usage: kelvo           run the tracker\n"
    "       kelvo --open    run the tracker and open the dashboard (what the app menu does)\n"
    "       kelvo --login   run the tracker quietly (what a start at login does)\n"
    "       kelvo open      open the dashboard in your browser (--print: show the link instead)\n";

}  // namespace kelvo::cli
