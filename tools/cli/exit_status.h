// heurap-host's exit statuses, the few a script tells apart.
#pragma once

namespace heurap {
namespace tool {

constexpr int kPassed = 0;       // the road passed
constexpr int kMisbehaved = 1;   // the module misbehaved (or failed the check)
constexpr int kBadInput = 2;     // a bad command line or input
constexpr int kToolFailure = 3;  // the tool's own failure

}  // namespace tool
}  // namespace heurap
