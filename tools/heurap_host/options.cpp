/*
 * Turns the command line into an Options record and supplies the help text. ParseOptions first
 * fills in defaults, then walks the arguments once, splitting each into a name and an optional
 * value and passing numeric values through ReadNumber before anything is stored. The first bad
 * argument ends the walk with a one-line error. The page and message paths are settled after the
 * walk, because their defaults depend on the samples directory. Nothing here opens or checks the
 * paths.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifndef HEURAP_DEFAULT_MODULE_PATH
#define HEURAP_DEFAULT_MODULE_PATH "libheurap_fake.so"
#endif
#ifndef HEURAP_SAMPLES_DIR
// The value must be a string literal, because UsageText places it directly between other literals
// and relies on the compiler joining them.
#define HEURAP_SAMPLES_DIR "samples"
#endif

namespace heurap {
namespace tool {
namespace {

// Decimal or 0x-prefixed hexadecimal, unsigned, fitting in 32 bits.
bool ReadNumber(const std::string& text, unsigned long* value) {
    // Base 16 after "0x", else base 10: a leading zero is not an octal prefix.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // "0x1F" leaves "1F", which is read as 31. A bare "0x" is too short to count as hexadecimal,
    // so it stays whole and fails on its 'x' as a decimal digit.
    const std::string digits = text.substr(hex ? 2 : 0);
    if (digits.empty()) return false;
    // strtoul would accept leading blanks and a sign, and would turn "-1" into a huge value.
    // Checking every character first rules that out and also guarantees that the whole text is
    // consumed.
    for (const char c : digits) {
        // The character functions are undefined for negative arguments other than EOF, so a byte
        // above 0x7f must be made unsigned first.
        const int byte = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(byte) : !std::isdigit(byte)) return false;
    }
    // strtoul sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const unsigned long read = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    // Both tests are needed: where unsigned long has 64 bits, 0x100000000 converts without an
    // error and fails the comparison, and where it has 32 bits the same text overflows and sets
    // errno. On failure the caller's value stays untouched.
    if (errno != 0 || read > 0xfffffffful) return false;
    *value = read;
    return true;
}

}  // namespace

std::string UsageText() {
    // The explicit std::string is what makes the following + operators work, since two plain
    // literals cannot be added.
    return std::string(
               "Usage: heurap-host [OPTIONS]\n"
               "\n"
               "Loads the anti-phishing module and runs its whole road as a host would: the\n"
               "factory object for class 0xd0ffbc1e, the service factory, the service, an HTTP\n"
               "session on a page and a mail session on a message, the DKIM question, every\n"
               "release, the unload answer and the unload. Each host call is printed with its\n"
               "result and message text; each trace line with its level, the sizes the module\n"
               "asked for and its exact bytes (a TAB reads \\t, other control bytes \\xNN); the\n"
               "verdict records before and after; the module's live-object answer and the\n"
               "host's references and blocks after each release.\n"
               "\n"
               "Options:\n"
               "  --module PATH       module to load (default: ") +
           HEURAP_DEFAULT_MODULE_PATH +
           ")\n"
           "  --level N           highest trace level the host accepts (default 800);\n"
           "                      700 hides the session lines, 0 hides every line;\n"
           "                      the results stay the same\n"
           "  --page FILE         HTML page for the HTTP session\n"
           "                      (default: SAMPLES/login_page.html)\n"
           "  --message FILE      mail message for the mail session (default:\n"
           "                      SAMPLES/message.eml); its text, first image, first\n"
           "                      attachment, first URL, From (the origin) and Subject\n"
           "                      are handed to the session\n"
           "  --samples DIR       directory of the samples (default: " HEURAP_SAMPLES_DIR
           ")\n"
           "  --fail-alloc N      the N-th host allocation after loading, and every later\n"
           "                      one, fails: the failure codes and level-300 lines show\n"
           "  --fail-lookup K[:CODE]\n"
           "                      only the K-th service lookup after loading fails, with\n"
           "                      CODE (default 0x80000001)\n"
           "  --fail-lookups-from K[:CODE]\n"
           "                      the K-th service lookup after loading, and every later\n"
           "                      one, fails with CODE (default 0x80000001)\n"
           "  --misuse            also make the calls of a careless host: a null io, a\n"
           "                      null or already set service pointer (0x80000040 and a\n"
           "                      level-300 line each), null out-pointers, an unserved\n"
           "                      class id, a null DKIM flag pointer\n"
           "  --check             compare every result, line, size, count and reference\n"
           "                      with what the module must produce; exit 1 naming\n"
           "                      the first difference in one line. With --fail-alloc,\n"
           "                      --fail-lookup or --fail-lookups-from it checks what holds\n"
           "                      under faults: no success without its object, failures\n"
           "                      are failure codes, only level-300 lines are new, and\n"
           "                      every reference, block and object is back at the end\n"
           "  --quiet             print only the outcome\n"
           "  --verbose           also print every service lookup and allocation count\n"
           "  --help              print this text\n"
           "\n"
           "Numbers may be decimal or 0x-prefixed hexadecimal.\n"
           "Exit status: 0 when the road ran (and, with --check, matched); 1 when the\n"
           "module misbehaved (it cannot be loaded, lacks an entry, keeps an object, a\n"
           "reference or a block, or --check found a difference); 2 for a bad command\n"
           "line or an unreadable input file.\n";
}

// When an option is repeated, its last value wins. On failure the options read so far stay in
// place, so the caller must not use them after a false return. On success the error text is not
// touched.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
    *options = Options();
    options->module_path = HEURAP_DEFAULT_MODULE_PATH;
    options->samples_dir = HEURAP_SAMPLES_DIR;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool has_value = false;
        // The split is at the first '=', so "--page=a=b.html" gives the name "--page" and the
        // value "a=b.html". An argument without the leading dashes is not split and ends as an
        // unknown option.
        const std::size_t equals = name.find('=');
        if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            has_value = true;
        }
        // Takes the text after '=' if there was one, even if it is empty, and otherwise the next
        // argument. The lambda captures the loop index by reference, so a consumed argument is not
        // parsed again as an option.
        auto take_value = [&](std::string* out) {
            if (!has_value) {
                // The next argument is taken whatever it looks like: "--page --check" makes
                // "--check" the page path.
                if (i + 1 >= argc) {
                    *error = "option " + name + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
            *out = value;
            return true;
        };
        // A switch can be turned on but not off: "--check=0" is an error rather than a way to
        // disable it.
        auto flag = [&](bool* out) {
            if (has_value) {
                *error = "option " + name + " takes no value";
                return false;
            }
            *out = true;
            return true;
        };
        unsigned long number = 0;
        std::string text;
        if (name == "--help" || name == "-h") {
            if (!flag(&options->help)) return false;
        } else if (name == "--check") {
            if (!flag(&options->check)) return false;
        } else if (name == "--misuse") {
            if (!flag(&options->misuse)) return false;
        } else if (name == "--quiet") {
            if (!flag(&options->quiet)) return false;
        } else if (name == "--verbose") {
            if (!flag(&options->verbose)) return false;
        } else if (name == "--module") {
            if (!take_value(&options->module_path)) return false;
        } else if (name == "--samples") {
            if (!take_value(&options->samples_dir)) return false;
        } else if (name == "--page") {
            if (!take_value(&options->page_path)) return false;
        } else if (name == "--message") {
            if (!take_value(&options->message_path)) return false;
        } else if (name == "--level") {
            if (!take_value(&text)) return false;
            if (!ReadNumber(text, &number)) {
                *error = "--level needs a number, not '" + text + "'";
                return false;
            }
            // The cast loses nothing, because ReadNumber has already limited the value to 32 bits.
            options->level = static_cast<unsigned>(number);
        } else if (name == "--fail-alloc") {
            if (!take_value(&text)) return false;
            // Zero is refused because Options uses 0 to mean that no allocation fails.
            if (!ReadNumber(text, &number) || number == 0) {
                *error = "--fail-alloc needs a number from 1, not '" + text + "'";
                return false;
            }
            options->fail_allocation = number;
        } else if (name == "--fail-lookup" || name == "--fail-lookups-from") {
            if (!take_value(&text)) return false;
            // The text is K or K:CODE. Without a colon, find returns npos and the substr below
            // takes the whole text as K.
            const std::size_t colon = text.find(':');
            if (!ReadNumber(text.substr(0, colon), &number) || number == 0) {
                *error = name + " needs a number from 1, not '" + text + "'";
                return false;
            }
            // Both spellings share one counter and differ in this flag, so if both are given the
            // later one decides the count and the mode.
            options->fail_later_lookups = name == "--fail-lookups-from";
            options->fail_lookup = number;
            if (colon != std::string::npos) {
                unsigned long code = 0;
                // "3:0x80000002" passes, with K 3 and that code. "3:5" fails because bit 31 is
                // clear, and "3:" fails because ReadNumber refuses empty text.
                if (!ReadNumber(text.substr(colon + 1), &code) || (code & 0x80000000ul) == 0) {
                    *error = name + " needs a failure code (bit 31 set) after ':', not '" +
                             text.substr(colon + 1) + "'";
                    return false;
                }
                // Going through the 32-bit unsigned type keeps the bit pattern, so 0x80000001 is
                // stored as the negative int -2147483647.
                options->lookup_failure = static_cast<int>(static_cast<unsigned>(code));
            }
        } else {
            *error = "unknown option '" + std::string(argv[i]) + "' (see --help)";
            return false;
        }
    }
    // Done after the loop so that --samples works before or after the other options: "--samples
    // data" gives "data/login_page.html". An explicit path is not joined to the directory, and an
    // empty one counts as not given.
    if (options->page_path.empty()) options->page_path = options->samples_dir + "/login_page.html";
    if (options->message_path.empty()) options->message_path = options->samples_dir + "/message.eml";
    return true;
}

}  // namespace tool
}  // namespace heurap
