// The object-model rules on one object: its answers to every probed id
// through every interface it answers, and its reference counts.
#include "tools/cli/inspect/object_rules.h"

#include <algorithm>
#include <cstddef>
#include <set>

#include "heurap_host/result_text.h"
#include "tools/cli/inspect/contracts.h"
#include "tools/cli/inspect/probed_interfaces.h"
#include "tools/cli/inspect/rule_verdict.h"

namespace heurap {
namespace tool {
namespace inspect {
namespace {

constexpr int kNoInterface = static_cast<int>(0x80000001u);

// An id as a finding names it: "0x6906d2f3 IAntiPhishingService".
std::string Named(unsigned id) {
    const std::string name = InterfaceName(id);
    return name.empty() ? host::HexWord(id) : host::HexWord(id) + " " + name;
}

struct Answer {
    int result = 0;
    void* out = nullptr;
    bool Answered() const { return result >= 0 && out != nullptr && out != ObjectRules::Untouched(); }
};

oru::IObject* AsObject(void* pointer) { return static_cast<oru::IObject*>(pointer); }

// Asks `object` for `id` with the caller's untouched value in the
// out-parameter, and drops the reference an answer carries.
Answer Ask(oru::IObject* object, unsigned id) {
    Answer answer;
    answer.out = ObjectRules::Untouched();
    answer.result = object->QueryInterface(id, &answer.out);
    if (answer.Answered()) AsObject(answer.out)->Release();
    return answer;
}

}  // namespace

void* ObjectRules::Untouched() {
    // Aligned as any object would be, so that the value can stand in an
    // out-parameter of any pointer type.
    alignas(std::max_align_t) static char caller_value[sizeof(void*)];
    return caller_value;
}

int CurrentCount(oru::IObject* object) {
    object->AddRef();
    return object->Release();
}

InterfacePointers ObjectRules::Check(const std::string& name, oru::IObject* object, unsigned made_for, int held) {
    RuleVerdict one_reference, refusal;
    // The answers through the pointer handed out, each query's reference
    // counted on its own.
    m_sink.Call("QueryInterface on the " + name);
    InterfacePointers answers;
    std::map<unsigned, Answer> refused_here;
    for (const unsigned id : m_ids) {
        const int before = CurrentCount(object);
        Answer answer;
        answer.out = Untouched();
        answer.result = object->QueryInterface(id, &answer.out);
        if (!answer.Answered()) {
            refused_here[id] = answer;
            continue;
        }
        answers[id] = answer.out;
        const int with_answer = CurrentCount(object);
        AsObject(answer.out)->Release();
        if (with_answer != before + 1) {
            one_reference.Violation("QueryInterface(" + Named(id) + ") moved the count from " + std::to_string(before) +
                                    " to " + std::to_string(with_answer) + ", not by one");
        }
    }
    m_sink.Found(
        one_reference.Result("one-reference", name, "every answer carries one reference", kContractObjectModel));

    // Every answered interface asked every id: the rows of the relation,
    // grown by any interface an answered one leads to.
    std::vector<unsigned> rows;
    std::map<unsigned, void*> row_pointer;
    for (const auto& entry : answers) {
        rows.push_back(entry.first);
        row_pointer[entry.first] = entry.second;
    }
    std::map<unsigned, std::map<unsigned, void*>> reach;  // reach[a][b]: b's pointer as a answers it
    RuleVerdict identity;
    auto check_refusal = [&](unsigned id, const std::string& where, const Answer& answer) {
        if (answer.result != kNoInterface) {
            refusal.Violation("QueryInterface(" + Named(id) + ") " + where + " returned " +
                              host::HexWord(static_cast<unsigned>(answer.result)) +
                              (answer.result >= 0 ? " without a pointer" : ", not 0x80000001"));
        } else if (answer.out != nullptr && answer.out != Untouched()) {
            refusal.Violation("QueryInterface(" + Named(id) + ") " + where +
                              " was refused and left a pointer in the out-parameter");
        }
    };
    for (const auto& entry : refused_here) check_refusal(entry.first, "on the pointer handed out", entry.second);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const unsigned from = rows[row];
        oru::IObject* through = AsObject(row_pointer[from]);
        m_sink.Call("QueryInterface through " + Named(from) + " of the " + name);
        for (const unsigned id : m_ids) {
            const Answer answer = Ask(through, id);
            if (!answer.Answered()) {
                check_refusal(id, "through " + Named(from), answer);
                continue;
            }
            reach[from][id] = answer.out;
            const auto known = answers.find(id);
            if (known == answers.end()) {
                answers[id] = answer.out;
                rows.push_back(id);
                row_pointer[id] = answer.out;
            } else if (known->second != answer.out) {
                identity.Violation("QueryInterface(" + Named(id) + ") through " + Named(from) +
                                   " gives another pointer than through the " + Named(made_for) + " pointer");
            }
        }
    }
    m_sink.Found(identity.Result("identity", name,
                                 "QueryInterface(0) and every id give one pointer through every interface",
                                 kContractObjectModel));
    m_sink.Found(refusal.Result("refusal", name, "every unanswered id returns 0x80000001 and leaves no pointer behind",
                                kContractObjectModel));

    // primary-interface: 0 answers one of the object's own interface
    // pointers, among all those any of its interfaces leads to.
    const auto primary = answers.find(0);
    if (primary == answers.end()) {
        m_sink.Found(
            Finding{Level::Fail, "primary-interface", name, "QueryInterface(0) is not answered", kContractObjectModel});
    } else {
        unsigned primary_id = 0;
        for (const auto& entry : answers) {
            if (entry.first != 0 && entry.second == primary->second) {
                primary_id = entry.first;
                break;
            }
        }
        if (primary_id != 0) {
            m_sink.Found(Finding{Level::Pass, "primary-interface", name,
                                 "QueryInterface(0) gives the " + Named(primary_id) + " pointer",
                                 kContractObjectModel});
        } else if (answers.size() == 1) {
            m_sink.Found(Finding{Level::Warn, "primary-interface", name,
                                 "answers no probed id but 0: name its interfaces with --interface",
                                 kContractObjectModel});
        } else {
            m_sink.Found(Finding{Level::Fail, "primary-interface", name,
                                 "QueryInterface(0) gives a pointer that none of its interfaces has",
                                 kContractObjectModel});
        }
    }

    RuleVerdict reflexive, symmetric, transitive;
    for (const unsigned a : rows) {
        if (reach[a].count(a) == 0) reflexive.Violation(Named(a) + " does not answer its own id");
        for (const auto& b : reach[a]) {
            if (reach[b.first].count(a) == 0) {
                symmetric.Violation(Named(a) + " answers " + Named(b.first) + ", which does not answer " + Named(a));
            }
            for (const auto& c : reach[b.first]) {
                if (reach[a].count(c.first) == 0) {
                    transitive.Violation(Named(a) + " answers " + Named(b.first) + ", which answers " + Named(c.first) +
                                         ", which " + Named(a) + " does not answer");
                }
            }
        }
    }
    m_sink.Found(reflexive.Result("reflexive", name, "every interface answers its own id", kContractObjectModel));
    m_sink.Found(symmetric.Result("symmetric", name, "every interface answers every interface that answers it",
                                  kContractObjectModel));
    m_sink.Found(transitive.Result("transitive", name, "what an answered interface answers, every interface answers",
                                   kContractObjectModel));

    // One count shared by every interface, each call returning the new value.
    RuleVerdict counts;
    for (const unsigned a : rows) {
        oru::IObject* through = AsObject(row_pointer[a]);
        m_sink.Call("AddRef and Release through " + Named(a) + " of the " + name);
        const int first = through->AddRef();
        const int second = through->AddRef();
        const int third = through->Release();
        const int fourth = through->Release();
        if (first != held + 1 || second != held + 2 || third != held + 1 || fourth != held) {
            counts.Violation("AddRef, AddRef, Release, Release through " + Named(a) + " returned " +
                             std::to_string(first) + ", " + std::to_string(second) + ", " + std::to_string(third) +
                             ", " + std::to_string(fourth) + "; holding " + std::to_string(held) +
                             " the new counts are " + std::to_string(held + 1) + ", " + std::to_string(held + 2) +
                             ", " + std::to_string(held + 1) + ", " + std::to_string(held));
        }
    }
    m_sink.Found(counts.Result("reference-count", name,
                               "AddRef and Release return the new count, one count for every interface",
                               kContractObjectModel));

    m_sink.Call("QueryInterface(" + Named(made_for) + ", null) on the " + name);
    const int before = CurrentCount(object);
    const int refused = object->QueryInterface(made_for, nullptr);
    const int after = CurrentCount(object);
    if (refused >= 0) {
        m_sink.Found(Finding{
            Level::Fail, "null-out-pointer", name,
            "QueryInterface with a null out-parameter returned " + host::HexWord(static_cast<unsigned>(refused)),
            kContractObjectModel});
    } else if (after != before) {
        m_sink.Found(Finding{Level::Fail, "null-out-pointer", name,
                             "QueryInterface with a null out-parameter moved the count from " + std::to_string(before) +
                                 " to " + std::to_string(after),
                             kContractObjectModel});
    } else {
        m_sink.Found(Finding{
            Level::Pass, "null-out-pointer", name,
            "QueryInterface with a null out-parameter is refused with " + host::HexWord(static_cast<unsigned>(refused)),
            kContractObjectModel});
    }
    return answers;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
