// A record's bytes as the note of its step.
#include "heurap_road/record_bytes.h"

#include "road_recorder.h"

namespace heurap {
namespace host {

std::string RecordBytes::Note() const {
    // "after:" is padded to the width of "before:" so that the two rows line up.
    std::string note = record + (after ? " after:  " : " before: ") +
                       HexBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!remark.empty()) note += " (" + remark + ")";
    return note;
}

}  // namespace host
}  // namespace heurap
