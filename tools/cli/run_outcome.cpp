// The names of a run's outcomes.
#include "run_outcome.h"

namespace heurap {
namespace tool {

const char* StatusName(RunOutcome::Status status) {
    switch (status) {
        case RunOutcome::Status::Failed:
            return "failed";
        case RunOutcome::Status::Crashed:
            return "crashed";
        case RunOutcome::Status::Hung:
            return "hung";
        case RunOutcome::Status::Interrupted:
            return "interrupted";
        case RunOutcome::Status::Passed:
            break;
    }
    return "passed";
}

}  // namespace tool
}  // namespace heurap
