// The command line of heurap-host: its options, their checks and the usage text.
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "heurap_fake/version.h"
#include "heurap_host/result_text.h"
#include "install_paths.h"

namespace heurap {
namespace tool {
namespace {

// Decimal or 0x-prefixed hexadecimal, unsigned, fitting in 32 bits.
bool ReadNumber(const std::string& text, unsigned long* value) {
    // Base 16 after "0x", else base 10: a leading zero is not an octal prefix.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // The prefix is cut off here, so the digit check below sees digits alone. A bare "0x" is too
    // short to count as hexadecimal; it keeps its x and fails that check as a decimal number.
    const std::string digits = text.substr(hex ? 2 : 0);
    // Catches an empty text, which the loop below would let through and strtoul would read as 0.
    if (digits.empty()) return false;
    // strtoul alone would skip leading blanks, accept a sign and stop quietly at the first bad
    // character. Checking each character first means "-1", " 5" and "12abc" are refused instead of
    // being read as some number.
    for (const char c : digits) {
        const int byte = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(byte) : !std::isdigit(byte)) return false;
    }
    // strtoul sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    const unsigned long read = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    // Both tests are needed. Where unsigned long has 64 bits, 0x100000000 converts without an
    // error and the comparison refuses it; where it has 32 bits, the same text overflows and errno
    // tells. Callers rely on this bound when they cast the result to unsigned.
    if (errno != 0 || read > 0xfffffffful) return false;
    *value = read;
    return true;
}

// A size in bytes with an optional K, M or G suffix (powers of 1024).
bool ReadSize(std::string text, std::size_t* value) {
    // A shift of 0 also means that no suffix was found, and then the text keeps its last character
    // for ReadNumber to judge.
    unsigned shift = 0;
    if (!text.empty()) {
        // None of the suffix letters is a hexadecimal digit, so they can follow a hexadecimal
        // number too: "0x10K" is 16 shifted by 10, or 16384. Either case of the letter is
        // accepted.
        switch (std::toupper(static_cast<unsigned char>(text.back()))) {
            case 'K':
                shift = 10;
                break;
            case 'M':
                shift = 20;
                break;
            case 'G':
                shift = 30;
                break;
            default:
                break;
        }
        // The text was passed by value, so the caller's string keeps its suffix and can be quoted
        // whole in an error message. A lone "K" becomes empty here and is refused by ReadNumber.
        if (shift != 0) text.pop_back();
    }
    unsigned long number = 0;
    if (!ReadNumber(text, &number) || number == 0) return false;
    // Widened before the shift: the number is below 2^32 and the shift is at most 30, so the
    // product stays below 2^62 and cannot overflow 64 bits. "64M" gives 64 << 20, or 67108864.
    const unsigned long long bytes = static_cast<unsigned long long>(number) << shift;
    // The limit is half the range of size_t. It matters where size_t has 32 bits: "2G" is
    // 2147483648 there, one more than the limit of 2147483647, and is refused before the cast
    // could cut a larger value short.
    if (bytes > static_cast<unsigned long long>(static_cast<std::size_t>(-1) / 2)) return false;
    *value = static_cast<std::size_t>(bytes);
    return true;
}

// The ids start above any character value, so they cannot collide with what getopt_long returns
// for a short option or an error: 'h', ':' or '?'. ParseOptions also uses id >= kModule to tell a
// long option from those. A new option needs an id here, a row in kLongOptions, a case in
// ParseOptions and its usage text.
enum OptionId {
    kModule = 256,
    kLevel,
    kPage,
    kMessage,
    kSamples,
    kFailAlloc,
    kFailLookup,
    kFailLookupsFrom,
    kNullLookup,
    kFailHeap,
    kRefuseEnlargements,
    kFailPrepare,
    kNoLevelAnswer,
    kMisuse,
    kCheck,
    kNoCheck,
    kShuffle,
    kSeed,
    kCore,
    kSweep,
    kRepeat,
    kThreads,
    kFormat,
    kReport,
    kTraceFile,
    kTraceOnly,
    kNoFork,
    kTimeout,
    kMaxInput,
    kQuiet,
    kVerbose,
    kHelp,
    kVersion,
    kInspect,
    kClass,
    kInterface,
};

// With a null flag pointer in each row, getopt_long returns the row's id instead of storing it.
// The row of zeros ends the table both for getopt_long and for LongName. An option marked
// required_argument takes its value as "--level 700" or "--level=700".
const struct option kLongOptions[] = {
    {"module", required_argument, nullptr, kModule},
    {"level", required_argument, nullptr, kLevel},
    {"page", required_argument, nullptr, kPage},
    {"message", required_argument, nullptr, kMessage},
    {"samples", required_argument, nullptr, kSamples},
    {"fail-alloc", required_argument, nullptr, kFailAlloc},
    {"fail-lookup", required_argument, nullptr, kFailLookup},
    {"fail-lookups-from", required_argument, nullptr, kFailLookupsFrom},
    {"null-lookup", required_argument, nullptr, kNullLookup},
    {"fail-heap", required_argument, nullptr, kFailHeap},
    {"refuse-enlargements", no_argument, nullptr, kRefuseEnlargements},
    {"fail-prepare", required_argument, nullptr, kFailPrepare},
    {"no-level-answer", no_argument, nullptr, kNoLevelAnswer},
    {"misuse", no_argument, nullptr, kMisuse},
    {"check", no_argument, nullptr, kCheck},
    {"no-check", no_argument, nullptr, kNoCheck},
    {"shuffle", no_argument, nullptr, kShuffle},
    {"seed", required_argument, nullptr, kSeed},
    {"core", no_argument, nullptr, kCore},
    {"sweep", required_argument, nullptr, kSweep},
    {"repeat", required_argument, nullptr, kRepeat},
    {"threads", required_argument, nullptr, kThreads},
    {"format", required_argument, nullptr, kFormat},
    {"report", required_argument, nullptr, kReport},
    {"trace-file", required_argument, nullptr, kTraceFile},
    {"trace-only", no_argument, nullptr, kTraceOnly},
    {"no-fork", no_argument, nullptr, kNoFork},
    {"timeout", required_argument, nullptr, kTimeout},
    {"max-input", required_argument, nullptr, kMaxInput},
    {"quiet", no_argument, nullptr, kQuiet},
    {"verbose", no_argument, nullptr, kVerbose},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"inspect", no_argument, nullptr, kInspect},
    {"class", required_argument, nullptr, kClass},
    {"interface", required_argument, nullptr, kInterface},
    {nullptr, 0, nullptr, 0},
};

// A --format or --report format by its name; false for another word.
bool ReadFormat(const std::string& name, Format* format) {
    // The names are compared with FormatName's, so parsing and printing share one spelling. A
    // format added to FormatName must be listed here as well, or the command line will not accept
    // it. The comparison is exact: "JSON" is refused.
    for (const Format known : {Format::Text, Format::Tap, Format::Json, Format::JsonLines, Format::Junit}) {
        if (name == FormatName(known)) {
            *format = known;
            return true;
        }
    }
    // The caller's format has not been touched on this path.
    return false;
}

// Looks the name up by id rather than taking it from the command line, because getopt_long accepts
// an unambiguous abbreviation: after "--thr 0" the error message names "--threads". An id without
// a row gives "?".
const char* LongName(int id) {
    for (const struct option* o = kLongOptions; o->name != nullptr; ++o) {
        if (o->val == id) return o->name;
    }
    return "?";
}

}  // namespace

// The words for the fault sweeps match those ParseOptions accepts for --sweep. The switch has no
// default, so a compiler that warns about unhandled enumerators can point out a new sweep; None
// leaves the switch and reaches the last return.
const char* SweepName(Sweep sweep) {
    switch (sweep) {
        case Sweep::Alloc:
            return "alloc";
        case Sweep::Lookup:
            return "lookup";
        case Sweep::Heap:
            return "heap";
        case Sweep::None:
            break;
    }
    return "none";
}

// ReadFormat compares the user's word with these names, so changing one changes what --format and
// --report accept as well as what error messages print. Text leaves the switch and takes the last
// return, which also covers a value outside the enumeration.
const char* FormatName(Format format) {
    switch (format) {
        case Format::Tap:
            return "tap";
        case Format::Json:
            return "json";
        case Format::JsonLines:
            return "jsonl";
        case Format::Junit:
            return "junit";
        case Format::Text:
            break;
    }
    return "text";
}

namespace {

// Returns the word as a POSIX shell must be given it to read it back unchanged. A word of harmless
// characters stays bare for legibility; anything else, such as a blank, a dollar sign or a tilde,
// puts the whole word in single quotes. An empty word becomes '' since it would otherwise vanish
// from the command.
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_-+=.,/:@%") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the word closes the quoting, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

// Collects the words of a command line unquoted, leaving out settings that hold their default, and
// quotes and joins them at the end. The faults come from the parameter and options.road.faults is
// not read, so a caller can ask for the command of one particular fault point.
std::string ReproducingCommand(const Options& options, const heurap::host::RoadFaults& faults) {
    const heurap::host::RoadSettings& road = options.road;
    std::vector<std::string> words = {"heurap-host", "--module", road.module_path};
    if (road.page_path != options.samples_dir + "/login_page.html")
        words.insert(words.end(), {"--page", road.page_path});
    if (road.message_path != options.samples_dir + "/message.eml") {
        words.insert(words.end(), {"--message", road.message_path});
    }
    // 800 is the default that UsageText states for --level; if the default changes, this
    // comparison must change with it, or the command would leave out a level that matters.
    if (road.level != 800) words.insert(words.end(), {"--level", std::to_string(road.level)});
    if (road.misuse) words.push_back("--misuse");
    // Checking is on unless --no-check turned it off, so only the off state needs a word.
    if (!road.check) words.push_back("--no-check");
    // Fault points count from 1, which leaves 0 free to mean that the fault is not set.
    // ParseOptions keeps to this by refusing 0 for these options.
    if (faults.fail_allocation != 0)
        words.insert(words.end(), {"--fail-alloc", std::to_string(faults.fail_allocation)});
    if (faults.fail_lookup != 0) {
        std::string point = std::to_string(faults.fail_lookup);
        // The code is written after a colon only when it differs from NoInterface, in the K:CODE
        // form that ParseOptions splits again. The third lookup failing with NoInterface is
        // therefore just "3".
        if (faults.lookup_failure != oru::result::NoInterface) {
            point += ":" + heurap::host::HexWord(static_cast<unsigned>(faults.lookup_failure));
        }
        // Both options store their number in fail_lookup, and the flag alone says whether later
        // lookups fail too, so it decides which option name to print.
        words.insert(words.end(), {faults.fail_later_lookups ? "--fail-lookups-from" : "--fail-lookup", point});
    }
    if (faults.null_lookup != 0) words.insert(words.end(), {"--null-lookup", std::to_string(faults.null_lookup)});
    if (faults.fail_heap != 0) words.insert(words.end(), {"--fail-heap", std::to_string(faults.fail_heap)});
    if (faults.refuse_enlargements) words.push_back("--refuse-enlargements");
    // Tested by its own flag, not by the code, because ParseOptions accepts any 32-bit number as
    // the code, 0 included.
    if (faults.fail_prepare) {
        words.insert(words.end(),
                     {"--fail-prepare", heurap::host::HexWord(static_cast<unsigned>(faults.prepare_failure))});
    }
    if (faults.no_level_answer) words.push_back("--no-level-answer");
    // 30 is the default stated in UsageText, and the two must change together.
    if (options.timeout != 30) words.insert(words.end(), {"--timeout", std::to_string(options.timeout)});
    std::string command;
    // Quoting happens here, once per word, so the code above must add plain words: one that was
    // quoted already would be quoted twice. The separator is left out before the first word.
    for (const std::string& word : words) command += (command.empty() ? "" : " ") + ShellWord(word);
    return command;
}

// The two literals are joined by the compiler, so the macro must expand to a string literal and
// not to an expression.
std::string VersionText() { return "heurap-host " HEURAP_FAKE_VERSION_STRING; }

// Adjacent literals merge into one before the plus signs apply, so the text is a few long pieces
// with the two default paths between them. Those are the built-in defaults, whatever the command
// line says. The numbers in the text, such as 800, 30 and 64M, are written by hand and do not
// follow a change in the code.
std::string UsageText() {
    return "Usage: heurap-host [OPTIONS]\n"
           "\n"
           "Loads the anti-phishing module and runs its whole road as a host would: the\n"
           "factory object for class 0xd0ffbc1e, the service factory, the service, an HTTP\n"
           "session on a page and a mail session on a message, the DKIM question, every\n"
           "release, the unload answer and the unload. Each host call is printed with its\n"
           "result and message text; each trace line with its level, the sizes the module\n"
           "asked for and its exact bytes (a TAB reads \\t, other control bytes \\xNN); the\n"
           "verdict records before and after; the module's live-object answer and the\n"
           "host's references and blocks after each release. The module runs in a child\n"
           "process: a crash or a hang is reported with the call it happened in, and the\n"
           "report up to there is complete.\n"
           "\n"
           "Inputs:\n"
           "  --module PATH       module to load (default: " +
           DefaultModulePath() +
           ");\n"
           "                      a name without a slash is a file in this directory\n"
           "  --page FILE         HTML page for the HTTP session, or - for standard input\n"
           "                      (default: SAMPLES/login_page.html)\n"
           "  --message FILE      mail message for the mail session, or - (default:\n"
           "                      SAMPLES/message.eml); its text, first image, first\n"
           "                      attachment, first URL, From (the origin) and Subject\n"
           "                      are handed to the session\n"
           "  --samples DIR       directory of the samples (default: " +
           DefaultSamplesDir() +
           ")\n"
           "  --max-input SIZE    largest page or message read, in bytes with an optional\n"
           "                      K, M or G suffix (default 64M); only regular files and\n"
           "                      standard input are read, whole or not at all\n"
           "  --level N           highest trace level the host accepts (default 800);\n"
           "                      700 hides the session lines, 0 hides every line;\n"
           "                      the results stay the same\n"
           "\n"
           "Checking (every run):\n"
           "                      every result, line (level, sizes asked for, exact\n"
           "                      bytes), record, count, reference and live-object\n"
           "                      answer is compared with what the module must produce;\n"
           "                      exit 1 naming the first difference in one line. With\n"
           "                      a fault the result is the code the contract gives and\n"
           "                      the lines are the golden ones up to the failed call,\n"
           "                      plus its one level-300 line\n"
           "  --check             the default, accepted for older scripts\n"
           "  --no-check          compare no lines and records (a module that writes\n"
           "                      other lines on purpose); crashes, hangs, leaks, a\n"
           "                      success without its object and broken protocol\n"
           "                      still fail\n"
           "  --misuse            also make the calls of a careless host: a null io, a\n"
           "                      null or already set service pointer (0x80000040 and a\n"
           "                      level-300 line each), null out-pointers, an unserved\n"
           "                      class id, a null DKIM flag pointer\n"
           "\n"
           "Inspecting (instead of the road):\n"
           "  --inspect           what the module is and serves, and the framework's\n"
           "                      rules for any module: its file (class, machine,\n"
           "                      exports, needed libraries and symbols, search paths,\n"
           "                      stack, text relocations, initialisers, thread-local\n"
           "                      storage), then, in a child process, the factory of\n"
           "                      the class, every object it creates and the interfaces\n"
           "                      each answers, each object held to the object-model\n"
           "                      rules; one PASS, WARN, FAIL or INFO line per check with\n"
           "                      its reason and the guide's section (--format text|json)\n"
           "  --class ID          the class to inspect (default 0xd0ffbc1e)\n"
           "  --interface ID      an interface id to ask every object about besides the\n"
           "                      framework's and the service's; repeatable\n"
           "\n"
           "Faults (counted from the load on):\n"
           "  --fail-alloc N      the N-th host allocation, and every later one, fails\n"
           "  --fail-lookup K[:CODE]\n"
           "                      only the K-th service lookup fails, with CODE\n"
           "                      (default 0x80000001)\n"
           "  --fail-lookups-from K[:CODE]\n"
           "                      the K-th service lookup, and every later one, fails\n"
           "  --null-lookup K     the K-th service lookup succeeds with a null pointer\n"
           "  --fail-heap N       the N-th process-heap allocation inside the module's\n"
           "                      calls fails (not in sanitizer builds)\n"
           "  --refuse-enlargements\n"
           "                      every enlargement of a message's buffer is refused\n"
           "  --fail-prepare CODE every new message (PrepareMsg) gets CODE, no buffer\n"
           "  --no-level-answer   the tracer does not answer the level query\n"
           "  --sweep alloc|lookup|heap\n"
           "                      the road once per fault point, each in its own child,\n"
           "                      from 1 until the fault is never reached, with the\n"
           "                      check mode's fault rules; ends with \"N passed, M failed\"\n"
           "\n"
           "Load:\n"
           "  --repeat N          run the road N times in one process, counts checked\n"
           "                      after each (default 1)\n"
           "  --threads N         run the roads on N threads at once over one factory and\n"
           "                      one service, sessions shared, every line checked whole\n"
           "\n"
           "Output:\n"
           "  --format text|tap|json|jsonl|junit\n"
           "                      the report on standard output: text (default), TAP\n"
           "                      version 13 (one point per check, one \"not ok\" per\n"
           "                      fault), one JSON document, JSON Lines (one object per\n"
           "                      event, as it happens) or JUnit XML\n"
           "  --report FORMAT:FILE\n"
           "                      also write the report in FORMAT to FILE (repeatable);\n"
           "                      a report that cannot be written is the tool's failure\n"
           "  --trace-file FILE   write every accepted line's bytes, one per line\n"
           "  --trace-only        print just the accepted lines' bytes, one per line\n"
           "  --quiet             print only the outcome\n"
           "  --verbose           also print every service lookup, allocation count and\n"
           "                      each step's time\n"
           "\n"
           "  --shuffle           the releases in a random order and the HTTP and mail\n"
           "                      sessions' calls interleaved at random, every check\n"
           "                      still applied; the seed is printed in every report\n"
           "  --seed N            the seed of --shuffle's order (default: drawn)\n"
           "\n"
           "Running:\n"
           "  --timeout SECONDS   one module call that sends nothing for this long is a\n"
           "                      hang (default 30); not with --no-fork\n"
           "  --core              a crash of the child may write a core file (as\n"
           "                      ulimit -c allows); without it none is written\n"
           "  --no-fork           run the module in this process (for a debugger): a\n"
           "                      crash is the system's, with its core dump\n"
           "  --help              print this text\n"
           "  --version           print \"heurap-host X.Y.Z\"\n"
           "  --                  ends the options; heurap-host takes no arguments\n"
           "\n"
           "Numbers may be decimal or 0x-prefixed hexadecimal.\n"
           "\n"
           "Exit status:\n"
           "  0  the road passed (with --inspect: no check failed)\n"
           "  1  the module misbehaved: a crash, a hang, a kept object, reference or\n"
           "     block, a difference from what it must produce, or a step of the road\n"
           "     failing without an injected fault (a module that does not serve the\n"
           "     class too); with --inspect, a failed check\n"
           "  2  a bad command line or input (a module, page or message file that is\n"
           "     missing or cannot be read included)\n"
           "  3  the tool's own failure (running out of memory itself, a thread it\n"
           "     could not start, a trace file it could not write included)\n"
           "  130, 143  interrupted by SIGINT or SIGTERM: the child and everything it\n"
           "     started killed, the report complete with the outcome \"interrupted\"\n";
}

// Works in three stages: the loop stores each option and checks its value alone, the tests after
// it refuse combinations that contradict each other, and the last lines fill in the input paths.
// Any failure sets the error text and returns false at once, so the options may then be half
// filled and should not be used. On success the error text is left alone.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
    *options = Options();
    // The defaults go in before the loop so that an option simply overwrites them; where an option
    // that holds one value is repeated, the last one wins.
    options->road.module_path = DefaultModulePath();
    options->samples_dir = DefaultSamplesDir();
    // A reference into the options, so the cases below write the faults straight into the road's
    // settings.
    heurap::host::RoadFaults& faults = options->road.faults;
    options->road.check = true;  // strict unless --no-check
    // The two paths wait in local strings because their defaults depend on the samples directory,
    // and --samples may come after --page or --message.
    std::string page;
    std::string message;
    // These flags record that an option was present where its value cannot show it: an empty
    // --page looks like none, and "--timeout 30" looks like the default. The checks after the loop
    // need the difference.
    bool page_given = false;
    bool message_given = false;
    bool check_given = false;
    bool timeout_given = false;
    bool class_given = false;
    bool interface_given = false;
    // '+': stop at the first argument that is no option; ':': report a missing value.
    opterr = 0;
    // Zero rather than 1 makes the GNU getopt start afresh, dropping scan state left from an
    // earlier call, and read the leading '+' of the option string again. Scanning still begins at
    // argv[1].
    optind = 0;
    for (;;) {
        int index = -1;
        const int id = getopt_long(argc, argv, "+:h", kLongOptions, &index);
        // The end is reached after the last argument, at "--", or at the first argument that is no
        // option; the test of optind after the loop tells whether anything was left over.
        if (id == -1) break;
        // The name is for error messages. It stays empty for 'h', ':' and '?', which lie below
        // kModule and have no row to look up.
        const std::string name = id >= kModule ? std::string("--") + LongName(id) : "";
        // optarg is null for an option that takes no value, and a std::string must not be built
        // from a null pointer.
        const std::string value = optarg != nullptr ? optarg : "";
        unsigned long number = 0;
        // Reads a count that must be at least 1, since 0 means "not set" for the fault points. It
        // writes the error text itself, so a case has only to return false, and it leaves the
        // target alone on failure.
        auto number_from_one = [&](std::size_t* out) {
            if (!ReadNumber(value, &number) || number == 0) {
                *error = name + " needs a number from 1, not '" + value + "'";
                return false;
            }
            *out = number;
            return true;
        };
        // Splits K[:CODE] at the first colon: "3:0x80000005" stores 3 and that code. Without a
        // colon the code keeps the value it had. A colon with nothing after it is an error,
        // because ReadNumber refuses an empty text.
        auto code_after_colon = [&](std::size_t* kth, int* code) {
            const std::size_t colon = value.find(':');
            // When there is no colon, find returns npos, and substr with that length takes the
            // whole value.
            if (!ReadNumber(value.substr(0, colon), &number) || number == 0) {
                *error = name + " needs a number from 1, not '" + value + "'";
                return false;
            }
            *kth = number;
            // The number is already stored here; the code is optional.
            if (colon == std::string::npos) return true;
            unsigned long read = 0;
            // A failure code has its highest bit set, so "3:5" is refused: 5 would read as a
            // success, and the lookup would not be failing.
            if (!ReadNumber(value.substr(colon + 1), &read) || (read & 0x80000000ul) == 0) {
                *error = name + " needs a failure code (bit 31 set) after ':', not '" + value.substr(colon + 1) + "'";
                return false;
            }
            *code = static_cast<int>(static_cast<unsigned>(read));
            return true;
        };
        switch (id) {
            case kModule:
                options->road.module_path = value;
                break;
            case kPage:
                page = value;
                page_given = true;
                break;
            case kMessage:
                message = value;
                message_given = true;
                break;
            case kSamples:
                options->samples_dir = value;
                break;
            case kLevel:
                // Zero is allowed here, unlike for the counts, because level 0 is the way to hide
                // every line.
                if (!ReadNumber(value, &number)) {
                    *error = "--level needs a number, not '" + value + "'";
                    return false;
                }
                // ReadNumber has already limited the value to 32 bits, so the cast loses nothing.
                options->road.level = static_cast<unsigned>(number);
                break;
            case kFailAlloc:
                if (!number_from_one(&faults.fail_allocation)) return false;
                break;
            case kFailLookup:
            case kFailLookupsFrom:
                if (!code_after_colon(&faults.fail_lookup, &faults.lookup_failure)) return false;
                // Assigned rather than only set, so that when both options are given the later one
                // decides alone whether the following lookups fail as well.
                faults.fail_later_lookups = id == kFailLookupsFrom;
                break;
            case kNullLookup:
                if (!number_from_one(&faults.null_lookup)) return false;
                break;
            case kFailHeap:
                if (!number_from_one(&faults.fail_heap)) return false;
                break;
            case kRefuseEnlargements:
                faults.refuse_enlargements = true;
                break;
            case kFailPrepare:
                if (!ReadNumber(value, &number)) {
                    *error = "--fail-prepare needs a result code, not '" + value + "'";
                    return false;
                }
                // Kept apart from the code, so that a code of 0 still counts as a fault that was
                // asked for.
                faults.fail_prepare = true;
                faults.prepare_failure = static_cast<int>(static_cast<unsigned>(number));
                break;
            case kNoLevelAnswer:
                faults.no_level_answer = true;
                break;
            case kMisuse:
                options->road.misuse = true;
                break;
            case kCheck:
                // Checking is on already, so this only remembers the request, for the test against
                // --no-check after the loop. Setting the check here instead would make the result
                // depend on the order of the two options.
                check_given = true;
                break;
            case kNoCheck:
                options->road.check = false;
                break;
            case kShuffle:
                options->shuffle = true;
                break;
            case kSeed:
                if (!ReadNumber(value, &number)) {
                    *error = "--seed needs a number from 0 to 4294967295, not '" + value + "'";
                    return false;
                }
                options->seed = static_cast<unsigned>(number);
                // 0 is a valid seed and cannot stand for "none", so a flag says whether one must
                // be drawn.
                options->seed_given = true;
                break;
            case kCore:
                options->core = true;
                break;
            case kSweep:
                // The words are compared one by one, and "none" is not among them: leaving the
                // option out is how to run without a sweep.
                if (value == "alloc") {
                    options->sweep = Sweep::Alloc;
                } else if (value == "lookup") {
                    options->sweep = Sweep::Lookup;
                } else if (value == "heap") {
                    options->sweep = Sweep::Heap;
                } else {
                    *error = "--sweep needs alloc, lookup or heap, not '" + value + "'";
                    return false;
                }
                break;
            case kRepeat:
                if (!number_from_one(&options->repeat)) return false;
                break;
            case kThreads: {
                // Read into a size_t first because that is what the helper writes; the range is
                // tested before the value is narrowed to unsigned.
                std::size_t threads = 0;
                if (!number_from_one(&threads)) return false;
                if (threads > 256) {
                    *error = "--threads needs a number from 1 to 256, not '" + value + "'";
                    return false;
                }
                options->threads = static_cast<unsigned>(threads);
                break;
            }
            case kFormat:
                if (!ReadFormat(value, &options->format)) {
                    *error = "--format needs text, tap, json, jsonl or junit, not '" + value + "'";
                    return false;
                }
                break;
            case kReport: {
                // Only the first colon separates, so a file name may contain others: "json:out:1"
                // writes JSON to "out:1".
                const std::size_t colon = value.find(':');
                ReportRequest request;
                // The colon is tested first, so a value without one is refused even if it is a
                // valid format name. "json" alone names no file.
                if (colon == std::string::npos || !ReadFormat(value.substr(0, colon), &request.format)) {
                    *error = "--report needs FORMAT:FILE with a format of text, tap, json, jsonl or junit, not '" +
                             value + "'";
                    return false;
                }
                request.file = value.substr(colon + 1);
                if (request.file.empty()) {
                    *error = "--report " + value + " needs a file name after ':'";
                    return false;
                }
                // Requests are kept in the order given, and the same format may be asked for more
                // than once, with different files.
                options->reports.push_back(request);
                break;
            }
            case kTraceFile:
                // An empty name means further down that no trace file was asked for, so it cannot
                // be allowed as a value.
                if (value.empty()) {
                    *error = "--trace-file needs a file name";
                    return false;
                }
                options->trace_file = value;
                break;
            case kTraceOnly:
                options->trace_only = true;
                break;
            case kNoFork:
                options->no_fork = true;
                break;
            case kTimeout: {
                std::size_t seconds = 0;
                if (!number_from_one(&seconds)) return false;
                if (seconds > 86400) {
                    *error = "--timeout needs a number of seconds from 1 to 86400, not '" + value + "'";
                    return false;
                }
                options->timeout = static_cast<unsigned>(seconds);
                // Needed even when the value equals the default, because --no-fork conflicts with
                // the option having been given, not with a particular number of seconds.
                timeout_given = true;
                break;
            }
            case kMaxInput:
                // ReadSize writes its target only on success, so it can be handed the option's
                // field directly.
                if (!ReadSize(value, &options->max_input)) {
                    *error = "--max-input needs a size in bytes from 1, with an optional K, M or G suffix, not '" +
                             value + "'";
                    return false;
                }
                break;
            case kQuiet:
                options->quiet = true;
                break;
            case kVerbose:
                options->road.verbose = true;
                break;
            case 'h':
            case kHelp:
                // Parsing goes on after this, so a bad option later on the line is still reported
                // as an error instead of the help being shown.
                options->help = true;
                break;
            case kVersion:
                options->version = true;
                break;
            case kInspect:
                options->inspect.enabled = true;
                break;
            case kClass:
            // Both options take any 32-bit id, 0 included. A repeated --class replaces the earlier
            // id, while each --interface adds to a list.
            case kInterface:
                if (!ReadNumber(value, &number)) {
                    *error = name + " needs an id (a 32-bit number), not '" + value + "'";
                    return false;
                }
                if (id == kClass) {
                    class_given = true;
                    options->inspect.class_id = static_cast<unsigned>(number);
                } else {
                    interface_given = true;
                    std::vector<unsigned>& ids = options->inspect.interfaces;
                    const unsigned interface_id = static_cast<unsigned>(number);
                    // Compared as numbers, so "--interface 16 --interface 0x10" leaves one entry.
                    // The order of first mention is kept, and the list is short enough for a
                    // linear search.
                    if (std::find(ids.begin(), ids.end(), interface_id) == ids.end()) ids.push_back(interface_id);
                }
                break;
            // getopt_long returns ':' for a missing value, and not '?', because the option string
            // has a colon right after its '+'.
            case ':': {
                // A value can only be missing when the option is the last argument, and optind has
                // moved past it by now, so the option is the one just before.
                const std::string given = argv[optind - 1];
                *error = "option " + given.substr(0, given.find('=')) + " needs a value";
                return false;
            }
            default: {
                const std::string given = argv[optind - 1];
                // For a long option that was given a value it does not take, GNU getopt_long sets
                // optopt to the option's id; for an unknown long name it sets 0. So "--quiet=1" is
                // told that it takes no value, while an unknown name with an equals sign falls to
                // the next branch.
                if (optopt != 0 && given.compare(0, 2, "--") == 0 && given.find('=') != std::string::npos) {
                    *error = "option " + given.substr(0, given.find('=')) + " takes no value";
                } else if (given.compare(0, 2, "--") == 0) {
                    *error = "unknown option '" + given + "'";
                } else {
                    *error = "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
                }
                return false;
            }
        }
    }
    // Catches what the scan stopped at, and also anything that follows "--".
    if (optind < argc) {
        *error = "unexpected argument '" + std::string(argv[optind]) + "': heurap-host takes options only";
        return false;
    }
    // Returns before the checks of combinations, so help and version work beside options that
    // contradict each other. The page and message paths are not filled in on this path, so a
    // caller must deal with these two flags before using the road's settings.
    if (options->help || options->version) return true;

    // Must come before the slash test: an empty path has no slash either and would turn into "./".
    if (options->road.module_path.empty()) {
        *error = "--module needs a file name";
        return false;
    }
    // A bare file name is a file here, not a name for the dynamic loader's search.
    if (options->road.module_path.find('/') == std::string::npos) {
        // "module.so" becomes "./module.so"; a path that has a slash anywhere is left as it was
        // given.
        options->road.module_path = "./" + options->road.module_path;
    }
    // An empty path stands for "not given" when the defaults are filled in at the end, so an
    // explicit empty value has to be refused before that. If both are empty, the message names
    // --page.
    if ((page_given && page.empty()) || (message_given && message.empty())) {
        *error = std::string(page_given && page.empty() ? "--page" : "--message") +
                 " needs a file name or -, not an empty one";
        return false;
    }
    // Tested after the loop, so the two conflict in either order.
    if (check_given && !options->road.check) {
        *error = "--check and --no-check contradict each other";
        return false;
    }
    if (options->quiet && options->road.verbose) {
        *error = "--quiet and --verbose contradict each other";
        return false;
    }
    if (options->quiet && options->trace_only) {
        *error = "--quiet and --trace-only contradict each other";
        return false;
    }
    if (options->no_fork && timeout_given) {
        *error = "--timeout cannot be combined with --no-fork: only a child can be stopped in a call that hangs";
        return false;
    }
    if (options->no_fork && options->core) {
        *error = "--core is for the child; under --no-fork a crash is the system's already";
        return false;
    }
    // The seed reaches the road only when shuffling, so without this check it would be ignored
    // silently.
    if (options->seed_given && !options->shuffle) {
        *error = "--seed needs --shuffle";
        return false;
    }
    if (options->shuffle && options->sweep != Sweep::None) {
        *error = "--shuffle cannot be combined with --sweep";
        return false;
    }
    // Compared with the default count, so "--threads 1" passes as if it had not been given.
    if (options->shuffle && options->threads != 1) {
        *error = "--shuffle cannot be combined with --threads: the threads' roads are the sessions' calls alone";
        return false;
    }
    if (options->shuffle) {
        // Drawn when not given; every report prints it, so the order can be had again.
        if (!options->seed_given) options->seed = std::random_device()();
        // The road's settings carry their own copies of the flag and the seed. They are made after
        // the seed is settled, so that the road and options->seed agree on the value.
        options->road.shuffle = true;
        options->road.seed = options->seed;
    }
    // Worked out once, after the loop has stored the faults; the checks for --inspect, --sweep and
    // --threads below share it.
    const bool injects = faults.Any();
    if (!options->inspect.enabled && (class_given || interface_given)) {
        *error = std::string(class_given ? "--class" : "--interface") + " needs --inspect";
        return false;
    }
    // Finds the first option that makes no sense without a road and names that one alone, so a
    // user with several conflicts meets them one at a time. An option that affects the road and is
    // added later needs a branch here too.
    if (options->inspect.enabled) {
        const char* conflict = nullptr;
        // Options with a default value are compared with it, so "--repeat 1" and "--threads 1" do
        // no harm. The text and json formats have no branch, because an inspection can be printed
        // in either.
        if (options->sweep != Sweep::None)
            conflict = "--sweep";
        else if (injects)
            conflict = "a fault";
        else if (check_given)
            conflict = "--check";
        else if (!options->road.check)
            conflict = "--no-check";
        else if (options->shuffle)
            conflict = "--shuffle";
        else if (options->road.misuse)
            conflict = "--misuse";
        else if (options->repeat != 1)
            conflict = "--repeat";
        else if (options->threads != 1)
            conflict = "--threads";
        else if (options->trace_only)
            conflict = "--trace-only";
        else if (!options->trace_file.empty())
            conflict = "--trace-file";
        else if (options->format == Format::Tap)
            conflict = "--format tap";
        else if (options->format == Format::JsonLines)
            conflict = "--format jsonl";
        else if (options->format == Format::Junit)
            conflict = "--format junit";
        else if (!options->reports.empty())
            conflict = "--report";
        if (conflict != nullptr) {
            *error = std::string("--inspect runs no road and cannot be combined with ") + conflict;
            return false;
        }
    }
    // A sweep chooses the fault for each of its runs itself, so a fault fixed on the command line
    // would mix with it.
    if (options->sweep != Sweep::None && injects) {
        *error = std::string("--sweep ") + SweepName(options->sweep) + " cannot be combined with another fault";
        return false;
    }
    if (options->sweep != Sweep::None && options->no_fork) {
        *error = "--sweep runs every point in a child of its own and cannot be combined with --no-fork";
        return false;
    }
    // Each run of a sweep stands for one fault point, so neither count may differ from 1.
    if (options->sweep != Sweep::None && (options->repeat != 1 || options->threads != 1)) {
        *error = "--sweep cannot be combined with --repeat or --threads";
        return false;
    }
    if (options->threads != 1 && injects) {
        *error = "--threads cannot be combined with a fault";
        return false;
    }
    if (options->threads != 1 && options->road.misuse) {
        *error = "--threads cannot be combined with --misuse";
        return false;
    }
    // "--format text" passes, being the default and therefore not distinguishable from leaving the
    // option out.
    if (options->trace_only && options->format != Format::Text) {
        *error = std::string("--trace-only cannot be combined with --format ") + FormatName(options->format);
        return false;
    }
    // Standard input can be read to its end just once, so the second reader would get nothing. One
    // of the two may still be "-".
    if (page == "-" && message == "-") {
        *error = "--page - and --message - cannot both read standard input";
        return false;
    }
    // Done last, when the samples directory is final. For example "--page a.html --samples /s"
    // takes the page from a.html and the message from /s/message.eml, whichever option came first.
    options->road.page_path = page.empty() ? options->samples_dir + "/login_page.html" : page;
    options->road.message_path = message.empty() ? options->samples_dir + "/message.eml" : message;
    return true;
}

}  // namespace tool
}  // namespace heurap
