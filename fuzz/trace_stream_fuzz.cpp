// Runs a program of insertions through one real trace statement into the host
// library's strict tracer, straight or, as the module's lines go, through the
// tagging tracer, whose enlargements are answered from a plan in the input
// (move, refuse keeping the buffer, refuse with a null buffer, refuse handing
// back another block at least as large as the last one granted, refuse
// handing back a smaller block), and compares what the host received with a
// straightforward model of the stream: the bytes of every piece that was
// granted room, the message discarded at each refusal, the sizes asked for;
// behind the tagging tracer, the prefix in front of those bytes and every
// size 22 larger. The tracer's guard bytes and poisoned blocks report any
// write outside the buffers it handed out, and a submitted length beyond the
// buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "content_filtering/internal/helpers/tracer/tracer_socks.h"
#include "heurap_host/allocator.h"
#include "heurap_host/service_locator.h"
#include "heurap_host/tracer.h"
#include "oru/object/objptr.h"
#include "oru/trace/trace_statement.h"
#include "oru/trace/trace_stream.h"

namespace {

using Stream = oru::detail::TraceStream2;
using Enlargement = heurap::host::Tracer::Enlargement;

constexpr unsigned kEnlargeLevel = oru::ITracer::BufferEnlarge;

// The tagging tracer of the module's lines: its prefix, and its length.
const std::string kTagPrefix = "anti_phishing_service\t";

enum class OpKind : std::uint8_t {
    Width,
    Fill,
    Adjust,
    NarrowText,    // NUL-terminated
    NarrowString,  // std::string, embedded NULs kept
    NullNarrow,
    Utf16Text,    // NUL-terminated
    Utf16Insert,  // stream_insert with a prefix and a length
    NullUtf16,
    Bytes,        // AppendBytes
    FillRun,      // AppendFill
    Utf16Append,  // AppendUtf16: no width read or reset
    kLast = Utf16Append,
};

struct Op {
    OpKind kind;
    unsigned number = 0;  // width, flags, fill character, fill count
    std::string narrow;   // narrow text or prefix
    std::u16string utf16;
};

// The program of one input.
struct Program {
    unsigned max_level = oru::ITracer::Debug;
    unsigned level = oru::ITracer::Debug;
    // 0: served; 1: FailPrepareMsg(code); 2: success without a buffer.
    unsigned begin = 0;
    int begin_code = oru::result::OutOfMemory;
    std::vector<Enlargement> plan;
    // Per planned enlargement: 0, or the refusal that answers a grant of the
    // strict tracer (another block, as large as asked, and a refusal).
    std::vector<int> refused_grants;
    bool refuse_after_plan = false;
    // Whether the statement goes through the tagging tracer.
    bool tagged = false;
    std::vector<Op> ops;
};

const unsigned kLevels[] = {oru::ITracer::Error, oru::ITracer::Warning, oru::ITracer::Important, oru::ITracer::Info,
                            oru::ITracer::Debug};
// The most enlargements a program plans answers for.
constexpr unsigned kMostPlanned = 6;
const int kRefusals[] = {1, oru::result::OutOfMemory, oru::result::NotImplemented, -1};

std::u16string TakeUtf16(FuzzedDataProvider& data, std::size_t max_units) {
    std::u16string text;
    const std::size_t n = data.ConsumeIntegralInRange<std::size_t>(0, max_units);
    for (std::size_t i = 0; i < n && data.remaining_bytes() >= 2; ++i) {
        // Mostly units around the surrogate range and the byte-form limits.
        const std::uint16_t unit = data.ConsumeIntegral<std::uint16_t>();
        switch (unit & 3) {
            case 0:
                text.push_back(char16_t(0xD800 | (unit >> 6)));
                break;  // a surrogate, paired or not
            case 1:
                text.push_back(char16_t((unit >> 2) & 0x7F));
                break;
            default:
                text.push_back(char16_t(unit));
                break;
        }
    }
    return text;
}

Program Parse(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    Program program;
    program.max_level = data.PickValueInArray(kLevels);
    program.level = data.PickValueInArray(kLevels);
    program.begin = data.ConsumeIntegralInRange<unsigned>(0, 7);
    if (program.begin > 2) program.begin = 0;
    program.begin_code = data.PickValueInArray(kRefusals);
    const unsigned planned = data.ConsumeIntegralInRange<unsigned>(0, kMostPlanned);
    program.tagged = data.ConsumeBool();
    for (unsigned i = 0; i < planned; ++i) {
        Enlargement answer;
        // 0 to 3: the strict tracer's kinds; 4: a grant answered as a refusal.
        const unsigned kind = data.ConsumeIntegralInRange<unsigned>(0, 4);
        answer.kind = kind == 4 ? Enlargement::Kind::Move : static_cast<Enlargement::Kind>(kind);
        answer.result = data.PickValueInArray(kRefusals);
        program.refused_grants.push_back(kind == 4 ? answer.result : 0);
        // Success without a buffer is a refusal too; success keeping the old
        // buffer would be a host breaking its contract.
        if (answer.kind == Enlargement::Kind::RefuseNull && data.ConsumeBool()) answer.result = 0;
        answer.size = data.ConsumeIntegralInRange<unsigned>(0, 1100);
        // A smaller block must still hold the tagging tracer's prefix: a host
        // that hands back less breaks its contract. The strict tracer cuts
        // each smaller block below the one before, by one byte at least, so
        // the first leaves a byte for each answer that may follow.
        const unsigned least = static_cast<unsigned>(kTagPrefix.size()) + kMostPlanned;
        if (program.tagged && answer.size < least) answer.size = least;
        program.plan.push_back(answer);
    }
    program.refuse_after_plan = data.ConsumeBool();
    while (data.remaining_bytes() > 0 && program.ops.size() < 64) {
        Op op;
        op.kind = static_cast<OpKind>(data.ConsumeIntegralInRange<unsigned>(0, unsigned(OpKind::kLast)));
        switch (op.kind) {
            case OpKind::Width:
                op.number = data.ConsumeBool() ? data.ConsumeIntegralInRange<unsigned>(0, 40)
                                               : data.ConsumeIntegralInRange<unsigned>(0, 2100);
                break;
            case OpKind::Fill:
                op.number = data.ConsumeIntegral<std::uint8_t>();
                break;
            case OpKind::Adjust:
                // Any combination of the adjustment bits, and other bits beside them.
                op.number = data.ConsumeIntegral<std::uint8_t>();
                break;
            case OpKind::NarrowText:
                op.narrow = data.ConsumeRandomLengthString(1100);
                op.narrow = op.narrow.c_str();
                break;
            case OpKind::NarrowString:
            case OpKind::Bytes:
                op.narrow = data.ConsumeRandomLengthString(1100);
                break;
            case OpKind::Utf16Text:
                op.utf16 = TakeUtf16(data, 600);
                op.utf16 = op.utf16.c_str();
                break;
            case OpKind::Utf16Insert:
                op.narrow = data.ConsumeRandomLengthString(8);
                op.utf16 = TakeUtf16(data, 600);
                break;
            case OpKind::Utf16Append:
                op.utf16 = TakeUtf16(data, 600);
                break;
            case OpKind::FillRun:
                op.number = data.ConsumeIntegralInRange<unsigned>(0, 1100);
                break;
            case OpKind::NullNarrow:
            case OpKind::NullUtf16:
                break;
        }
        program.ops.push_back(std::move(op));
    }
    return program;
}

// Runs the program's insertions on the statement's stream.
struct Insertions {
    const Program& program;
};

Stream& operator<<(Stream& stream, const Insertions& insertions) noexcept {
    for (const Op& op : insertions.program.ops) {
        switch (op.kind) {
            case OpKind::Width:
                stream.width(op.number);
                break;
            case OpKind::Fill:
                stream.fill(static_cast<char>(op.number));
                break;
            case OpKind::Adjust:
                stream.setf(op.number, 0xff);
                break;
            case OpKind::NarrowText:
                stream << op.narrow.c_str();
                break;
            case OpKind::NarrowString:
                stream << op.narrow;
                break;
            case OpKind::NullNarrow:
                stream << static_cast<const char*>(nullptr);
                break;
            case OpKind::Utf16Text:
                stream << op.utf16.c_str();
                break;
            case OpKind::Utf16Insert:
                oru::detail::stream_insert(stream, op.narrow.data(), static_cast<unsigned>(op.narrow.size()),
                                           op.utf16.data(), static_cast<unsigned>(op.utf16.size()));
                break;
            case OpKind::NullUtf16:
                stream << static_cast<const char16_t*>(nullptr);
                break;
            case OpKind::Bytes:
                stream.AppendBytes(op.narrow.data(), static_cast<unsigned>(op.narrow.size()));
                break;
            case OpKind::FillRun:
                stream.AppendFill(op.number);
                break;
            case OpKind::Utf16Append:
                stream.AppendUtf16(op.utf16.data(), static_cast<unsigned>(op.utf16.size()));
                break;
        }
    }
    return stream;
}

// UTF-16 to UTF-8 as the stream documents it: a high surrogate directly
// followed by a low one is one code point, every other unit its own value.
std::string Utf8Of(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t v = text[i];
        if (v >= 0xD800 && v <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            v = 0x10000 + ((v - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (v < 0x80) {
            out += char(v);
        } else if (v < 0x800) {
            out += char(0xC0 | (v >> 6));
            out += char(0x80 | (v & 0x3F));
        } else if (v < 0x10000) {
            out += char(0xE0 | (v >> 12));
            out += char(0x80 | ((v >> 6) & 0x3F));
            out += char(0x80 | (v & 0x3F));
        } else {
            out += char(0xF0 | (v >> 18));
            out += char(0x80 | ((v >> 12) & 0x3F));
            out += char(0x80 | ((v >> 6) & 0x3F));
            out += char(0x80 | (v & 0x3F));
        }
    }
    return out;
}

// What the host should see of the program.
class Model {
public:
    explicit Model(const Program& program) : m_program(program) { sizes.push_back(512); }

    void Run() {
        for (const Op& op : m_program.ops) Apply(op);
    }

    std::string text;             // the message as the host holds it
    std::vector<unsigned> sizes;  // sizes asked for, granted or not
    bool buffer = true;           // whether the stream still holds a buffer

private:
    void Piece(const std::string& bytes) {
        if (bytes.empty()) return;
        const std::uint64_t need = std::uint64_t(text.size()) + bytes.size();
        if (need > m_capacity) {
            if (!buffer) {
                // With no buffer left, the request reaches the host as a new
                // message at the enlargement level, which it declines.
                Drop();
                return;
            }
            const std::uint64_t doubled = 2 * std::uint64_t(m_capacity);
            const unsigned wanted = static_cast<unsigned>(doubled > need ? doubled : need);
            sizes.push_back(wanted);
            Enlargement answer;
            bool refused_grant = false;
            if (m_planned < m_program.plan.size()) {
                refused_grant = m_program.refused_grants[m_planned] != 0;
                answer = m_program.plan[m_planned++];
            } else if (m_program.refuse_after_plan) {
                answer.kind = Enlargement::Kind::RefuseKeep;
            }
            if (answer.kind != Enlargement::Kind::Move || refused_grant) {
                if (answer.kind == Enlargement::Kind::RefuseNull) buffer = false;
                Drop();
                return;
            }
            m_capacity = wanted;
        }
        text += bytes;
    }

    void Drop() {
        text.clear();
        m_capacity = 0;
    }

    void Padded(const std::string& prefix, std::uint64_t units, const std::string& body) {
        const unsigned width = m_width;
        m_width = 0;
        if (units >= width) {
            Piece(prefix);
            Piece(body);
            return;
        }
        const std::string fill(width - units, m_fill);
        const unsigned adjust = m_flags & Stream::adjustfield;
        if (adjust != Stream::left && adjust != Stream::internal) Piece(fill);
        Piece(prefix);
        if (adjust == Stream::internal) Piece(fill);
        Piece(body);
        if (adjust == Stream::left) Piece(fill);
    }

    void Apply(const Op& op) {
        switch (op.kind) {
            case OpKind::Width:
                m_width = op.number;
                break;
            case OpKind::Fill:
                m_fill = static_cast<char>(op.number);
                break;
            case OpKind::Adjust:
                m_flags = (m_flags & ~0xffu) | op.number;
                break;
            case OpKind::NarrowText:
            case OpKind::NarrowString:
                Padded("", op.narrow.size(), op.narrow);
                break;
            case OpKind::NullNarrow:
            case OpKind::NullUtf16:
                Padded("", 6, "(null)");
                break;
            case OpKind::Utf16Text:
                Padded("", op.utf16.size(), Utf8Of(op.utf16));
                break;
            case OpKind::Utf16Insert:
                Padded(op.narrow, op.narrow.size() + op.utf16.size(), Utf8Of(op.utf16));
                break;
            case OpKind::Bytes:
                Piece(op.narrow);
                break;
            case OpKind::FillRun:
                Piece(std::string(op.number, m_fill));
                break;
            case OpKind::Utf16Append:
                Piece(Utf8Of(op.utf16));
                break;
        }
    }

    const Program& m_program;
    std::uint64_t m_capacity = Stream::kInitialCapacity;
    std::size_t m_planned = 0;
    unsigned m_width = 0;
    unsigned m_flags = Stream::dec | Stream::skipws;
    char m_fill = ' ';
};

// Stands between the statement (or the tagging tracer) and the strict
// tracer: passes every call on, and answers the planned enlargements that the
// program marks with their refusal although the strict tracer granted them,
// so that the writer holds another block, as large as it asked for, after a
// refusal.
class GrantRefuser final : public oru::ITracer {
public:
    GrantRefuser(oru::ITracer* host, const std::vector<int>& refusals) : m_host(host), m_refusals(refusals) {}

    int AddRef() override { return ++m_references; }
    int Release() override { return --m_references; }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != oru::IObject::IID && iid != oru::ITracer::IID) return oru::result::NoInterface;
        *out = static_cast<oru::ITracer*>(this);
        AddRef();
        return oru::result::Ok;
    }
    int PrepareMsg(unsigned level, char** buffer, unsigned size) override {
        // The strict tracer takes its plan on every request for room with a
        // buffer.
        const bool enlargement = level == kEnlargeLevel && buffer && *buffer;
        const int result = m_host->PrepareMsg(level, buffer, size);
        if (!enlargement) return result;
        const std::size_t index = m_enlargements++;
        if (result == 0 && index < m_refusals.size() && m_refusals[index] != 0) return m_refusals[index];
        return result;
    }
    int TraceMsg(char* buffer, unsigned length) override { return m_host->TraceMsg(buffer, length); }

    int References() const { return m_references; }

private:
    oru::ITracer* m_host;
    const std::vector<int>& m_refusals;
    std::size_t m_enlargements = 0;
    int m_references = 0;
};

[[noreturn]] void Fail(const char* what, const std::string& detail = std::string()) {
    std::fprintf(stderr, "trace_stream_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const Program program = Parse(bytes, size);
    heurap::host::Tracer tracer(program.max_level);
    GrantRefuser host(&tracer, program.refused_grants);
    heurap::host::Allocator allocator;
    heurap::host::ServiceLocator locator(&allocator, &host);
    if (program.begin == 1) tracer.FailPrepareMsg(program.begin_code);
    if (program.begin == 2) tracer.FailPrepareMsg(0);
    tracer.PlanEnlargements(program.plan);
    if (program.refuse_after_plan) tracer.RefuseEnlargements();

    bool evaluated = false;
    if (program.tagged) {
        const oru::objptr_t<oru::ITracer> socks = cf::TracerSocks::Create(&locator, "anti_phishing_service", '\t');
        ORU_TRACE(socks, program.level) << (evaluated = true, Insertions{program});
    } else {
        ORU_TRACE(&host, program.level) << (evaluated = true, Insertions{program});
    }
    if (host.References() != 0) Fail("a reference on the host tracer kept");

    const bool opens = program.begin == 0 && program.level <= program.max_level;
    if (evaluated != opens) Fail("operands evaluated although the host declined, or not although it accepted");
    for (const std::string& fault : tracer.Faults()) Fail("tracer fault:", fault);
    if (tracer.OpenMessages() != 0) Fail("a message left open");
    for (const heurap::host::TraceCall& call : tracer.Calls()) {
        if (call.kind == heurap::host::TraceCall::Kind::Enlarge && call.level != kEnlargeLevel)
            Fail("an enlargement at another level");
    }
    // A host that refuses by handing back a block smaller than the tagging
    // tracer's prefix breaks its contract: the prefix goes past the block,
    // and the strict tracer records that as its own violation. Nothing the
    // stream does is to be compared with the model after it.
    for (const std::string& violation : tracer.HostViolations()) {
        if (violation.find("after the host handed back a smaller block") != std::string::npos) return 0;
    }

    const std::vector<heurap::host::TraceMessage> messages = tracer.Messages();
    if (!opens) {
        if (!messages.empty() || tracer.CallCount() != 1) Fail("a declined statement went on");
        return 0;
    }
    Model model(program);
    model.Run();
    if (!model.buffer) {
        if (!messages.empty()) Fail("a message submitted after the host took its buffer away");
        return 0;
    }
    if (messages.size() != 1) Fail("not exactly one message");
    const heurap::host::TraceMessage& message = messages.front();
    if (message.level != program.level) Fail("the message at another level");
    // Behind the tagging tracer: the prefix in front, every size 22 larger.
    std::string text = model.text;
    std::vector<unsigned> sizes = model.sizes;
    if (program.tagged) {
        text = kTagPrefix + text;
        for (unsigned& size : sizes) size += static_cast<unsigned>(kTagPrefix.size());
    }
    if (message.text != text)
        Fail("submitted bytes differ from the model:",
             std::to_string(message.text.size()) + " bytes, expected " + std::to_string(text.size()));
    if (message.sizes != sizes) Fail("sizes asked for differ from the model");
    return 0;
}
