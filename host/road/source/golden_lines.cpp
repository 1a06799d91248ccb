// The module's golden lines: the set and the road's lines in order.
#include "heurap_road/golden_lines.h"

#include "heurap_host/visible_bytes.h"

namespace heurap {
namespace host {

std::string ExpectedLine::Describe() const { return QuotedBytes(text); }

std::vector<ExpectedLine> GoldenLines::RoadLines() const {
    std::vector<ExpectedLine> lines = {CreatingService(), ServiceCreated()};
    for (const std::string& operation : http_operations) lines.push_back(SessionLine(http_tag, operation));
    for (const std::string& operation : mail_operations) lines.push_back(SessionLine(mail_tag, operation));
    return lines;
}

const GoldenLines& ModuleGoldenLines() {
    static const GoldenLines lines;
    return lines;
}

}  // namespace host
}  // namespace heurap
