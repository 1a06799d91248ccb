// Reading a record's bytes out of a step's note.
#include "note_records.h"

#include <cctype>

namespace heurap {
namespace tool {

// Moves one index through the note: the name's letters and digits, the before or after word, hex
// pairs, then a remark. The result is built in a local copy, so a false return leaves the caller's
// record untouched.
bool ReadNoteRecord(const std::string& note, NoteRecord* record) {
    NoteRecord read;
    std::size_t at = 0;
    while (at < note.size() && std::isalnum(static_cast<unsigned char>(note[at]))) ++at;
    if (at == 0) return false;
    read.record = note.substr(0, at);
    for (const char* when : {" before:", " after:"}) {
        const std::string word = when;
        if (note.compare(at, word.size(), word) == 0) {
            read.after = word == " after:";
            at += word.size();
            break;
        }
    }
    // If neither word matched, the index still stands at the end of the name.
    if (at == read.record.size()) return false;
    // Pairs of hex digits separated by spaces, then an optional "(remark)".
    for (;;) {
        while (at < note.size() && note[at] == ' ') ++at;
        // A pair must end at a space or at the note's end, so "abc" is refused.
        if (at + 1 < note.size() && std::isxdigit(static_cast<unsigned char>(note[at])) &&
            std::isxdigit(static_cast<unsigned char>(note[at + 1])) &&
            (at + 2 == note.size() || note[at + 2] == ' ')) {
            read.bytes_hex += note.substr(at, 2);
            at += 2;
            continue;
        }
        break;
    }
    if (read.bytes_hex.empty()) return false;
    if (at < note.size()) {
        // Requiring both brackets means at least two characters remain, so the length below cannot
        // wrap; "()" gives an empty remark.
        if (note[at] != '(' || note.back() != ')') return false;
        read.remark = note.substr(at + 1, note.size() - at - 2);
    }
    *record = read;
    return true;
}

}  // namespace tool
}  // namespace heurap
