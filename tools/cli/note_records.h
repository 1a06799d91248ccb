// A verdict record among a step's notes: the road notes a record's bytes
// just before and just after the call that fills it, as
// "Verdict before: ab ab ..." or "HeuristicVerdictInfo after:  01 ab ... (leading flag set)".
// The JSON reports carry such a note also as a structured record.
#pragma once

#include <string>

namespace heurap {
namespace tool {

struct NoteRecord {
    std::string record;     // "Verdict"
    bool after = false;     // the bytes after the call, else before it
    std::string bytes_hex;  // "abab..."
    std::string remark;     // "leading flag set", or ""
};

// Reads `note` as a record; false when it is another kind of note.
bool ReadNoteRecord(const std::string& note, NoteRecord* record);

}  // namespace tool
}  // namespace heurap
