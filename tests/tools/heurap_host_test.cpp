// The command-line host, run as a person or a CI script runs it: against the
// freshly built module in check mode (plain, with the level filter, misuse and
// every injected fault), on files of the user's own, and against modules that
// misbehave.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The command-line host of this build, beside the tests' folder.
std::string HostProgram() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return std::string();
    self[length] = '\0';
    std::string path(self);
    path = path.substr(0, path.rfind('/'));  // .../tests
    path = path.substr(0, path.rfind('/'));  // the build folder
    return path + "/tools/heurap-host";
}

struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

class HeurapHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = HostProgram();
        if (access(m_program.c_str(), X_OK) != 0) GTEST_SKIP() << "command-line host not built: " << m_program;
        char dir[] = "/tmp/heurap_host_test_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override {
        if (!m_dir.empty()) std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    // Runs the host with `arguments` against the module of this build (unless
    // the arguments name one).
    HostRun Host(const std::string& arguments) {
        const std::string out = m_dir + "/out.txt";
        const std::string err = m_dir + "/err.txt";
        std::string command = "'" + m_program + "'";
        if (arguments.find("--module") == std::string::npos) command += " --module '" HEURAP_MODULE_PATH "'";
        command += " " + arguments + " >'" + out + "' 2>'" + err + "'";
        HostRun run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Builds a module from `source` with the compiler of the machine; empty
    // when no compiler is at hand (a compiler that rejects the source fails
    // the test).
    std::string BuildModule(const std::string& name, const std::string& source) {
        if (std::system("command -v c++ >/dev/null 2>&1") != 0) return std::string();
        const std::string cpp = Write(name + ".cpp", source);
        const std::string library = m_dir + "/lib" + name + ".so";
        // The module must have the word size of the host, which is this test's.
        const std::string word_size = sizeof(void*) == 4 ? " -m32" : "";
        const std::string command = "c++ -std=c++17 -shared -fPIC" + word_size + " -I'" HEURAP_SOURCE_DIR "' '" + cpp +
                                    "' -o '" + library + "' >'" + m_dir + "/cc.txt' 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << command << "\n" << ReadAll(m_dir + "/cc.txt");
        return status == 0 ? library : std::string();
    }

    static int CountOf(const std::string& text, const std::string& piece) {
        int count = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
        return count;
    }

    std::string m_program;
    std::string m_dir;
};

TEST_F(HeurapHostTest, CheckModePassesOnTheBuiltModule) {
    for (const char* arguments : {"--check", "--check --level 700", "--check --level 0", "--check --misuse",
                                  "--check --misuse --level 300"}) {
        const HostRun run = Host(arguments);
        EXPECT_EQ(run.status, 0) << arguments << "\n" << run.err << run.out;
        EXPECT_NE(run.out.find("check passed"), std::string::npos) << arguments;
        EXPECT_EQ(run.out.find("DIFFERENCE"), std::string::npos) << arguments << "\n" << run.out;
    }
}

TEST_F(HeurapHostTest, ShowsEachLineWithLevelSizesAndVisibleTab) {
    const HostRun full = Host("");
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_NE(full.out.find("trace [700] sizes asked 534, 94 bytes: \"anti_phishing_service\\tCreateAntiPhishingService "
                            "creating anti-phishing service fake instance..\""),
              std::string::npos)
        << full.out;
    EXPECT_NE(full.out.find("\"anti_phishing_service\\theurap.fk.http: AppendHtml (fake)\""), std::string::npos);
    EXPECT_NE(full.out.find("\"anti_phishing_service\\theurap.fk.mailAddUrl (fake)\""), std::string::npos);
    EXPECT_EQ(CountOf(full.out, "trace [800]"), 11);
    EXPECT_NE(full.out.find("HeuristicVerdictInfo after:  01 ab ab"), std::string::npos);

    const HostRun quiet_sessions = Host("--level 700");
    ASSERT_EQ(quiet_sessions.status, 0) << quiet_sessions.err;
    EXPECT_EQ(CountOf(quiet_sessions.out, "trace [800] sizes"), 0);
    EXPECT_EQ(CountOf(quiet_sessions.out, "trace [800] declined by the host"), 11);
    EXPECT_EQ(CountOf(quiet_sessions.out, "trace [700] sizes"), 1);
}

TEST_F(HeurapHostTest, MisuseShowsUnexpectedAndTheCheckLine) {
    const HostRun run = Host("--misuse");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CountOf(run.out, "-> 0x80000040 (Unexpected)"), 3) << run.out;
    for (const char* line : {"(67) \"", "(68) \"", "(69) \""}) {
        EXPECT_NE(run.out.find(std::string("anti_phishing_service_factory_impl") + line), std::string::npos) << line;
    }
}

TEST_F(HeurapHostTest, EveryInjectedFaultKeepsTheRoadBalanced) {
    // How many lookups and allocations the whole road makes.
    const HostRun verbose = Host("--verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    const int lookups = CountOf(verbose.out, "host lookup ");
    ASSERT_GT(lookups, 0);
    bool saw_error_line = false;
    for (int k = 1; k <= lookups + 1; ++k) {
        for (const char* option : {"--fail-lookup", "--fail-lookups-from"}) {
            const std::string arguments = "--check --misuse " + std::string(option) + " " + std::to_string(k);
            const HostRun run = Host(arguments);
            EXPECT_EQ(run.status, 0) << arguments << "\n" << run.err;
            saw_error_line = saw_error_line || run.out.find("trace [300]") != std::string::npos;
        }
    }
    EXPECT_TRUE(saw_error_line) << "no failed lookup produced a level-300 line";
    // A fault beyond the road is said to have had no effect.
    const HostRun beyond = Host("--fail-alloc 1000 --fail-lookup 1000");
    EXPECT_EQ(beyond.status, 0) << beyond.err;
    EXPECT_NE(beyond.out.find("host allocation 1000 was never reached: the road made "), std::string::npos)
        << beyond.out;
    EXPECT_NE(beyond.out.find("service lookup 1000 was never reached: the road made " + std::to_string(lookups) +
                              " service lookups"),
              std::string::npos)
        << beyond.out;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 64) << "the road never completed without an allocation failure";
        const std::string arguments = "--check --fail-alloc " + std::to_string(n);
        const HostRun run = Host(arguments);
        EXPECT_EQ(run.status, 0) << arguments << "\n" << run.err;
        if (n == 1) {
            EXPECT_NE(run.out.find("-> 0x80000041 (Out of memory)"), std::string::npos) << run.out;
        }
        if (run.out.find("-> 0x80000041") == std::string::npos) break;  // nothing failed any more
    }
}

TEST_F(HeurapHostTest, RunsOnFilesOfTheUsersOwn) {
    const std::string page = Write("page.html", "<html><body><form><input type=password></form></body></html>");
    const std::string message = Write("plain.eml",
                                      "From: someone@Example.TEST\r\nSubject: hello\r\n\r\nno link in here\r\n");
    const HostRun run = Host("--check --page '" + page + "' --message '" + message + "'");
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("AppendHtml(60 bytes of HTML)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("AddImage(null)"), std::string::npos);
    EXPECT_NE(run.out.find("AddUrl(null, info)"), std::string::npos);
    EXPECT_NE(run.out.find("SetMessageSubject(\"hello\")"), std::string::npos);
    EXPECT_NE(run.out.find("GetDKIMIsWhiteDomain(\"example.test\""), std::string::npos);

    // Parts nested in an alternative, headers in any case, a name given only
    // in the content type, a folded subject.
    const std::string nested = Write("nested.eml",
                                     "FROM: <a@b.test>\nsubject: one\n two\nContent-Type: multipart/mixed; boundary=outer\n\n"
                                     "--outer\nContent-Type: multipart/alternative; boundary=\"inner\"\n\n"
                                     "--inner\nContent-Type: text/html\n\n<p>html</p>\n"
                                     "--inner\nContent-Type: TEXT/PLAIN\n\nsee https://x.test/a?b=1 now\n--inner--\n"
                                     "--outer\nContent-Type: application/zip; name=\"a.zip\"\nContent-Disposition: attachment\n\nPK\n"
                                     "--outer--\n");
    const HostRun parts = Host("--check --message '" + nested + "'");
    EXPECT_EQ(parts.status, 0) << parts.err << parts.out;
    EXPECT_NE(parts.out.find("AddText(io of the text, 28 bytes)"), std::string::npos) << parts.out;
    EXPECT_NE(parts.out.find("AddAttachment(\"a.zip\", \"application/zip\", io)"), std::string::npos);
    EXPECT_NE(parts.out.find("AddUrl(\"https://x.test/a?b=1\", info)"), std::string::npos);
    EXPECT_NE(parts.out.find("SetMessageSubject(\"one two\")"), std::string::npos);
}

TEST_F(HeurapHostTest, CommandLineErrorsAndHelp) {
    const HostRun help = Host("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--module", "--level", "--page", "--message", "--samples", "--fail-alloc",
                               "--fail-lookup", "--fail-lookups-from", "--misuse", "--check", "--quiet",
                               "--verbose", "--help"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    struct Case {
        const char* arguments;
        const char* error;
    };
    const Case cases[] = {
        {"--bogus", "heurap-host: unknown option '--bogus' (see --help)\n"},
        {"--level", "heurap-host: option --level needs a value\n"},
        {"--level=high", "heurap-host: --level needs a number, not 'high'\n"},
        {"--fail-alloc 0", "heurap-host: --fail-alloc needs a number from 1, not '0'\n"},
        {"--fail-lookup 2:5", "heurap-host: --fail-lookup needs a failure code (bit 31 set) after ':', not '5'\n"},
        {"--page /nonexistent/page.html", "heurap-host: cannot read the page /nonexistent/page.html\n"},
        {"--page /", "heurap-host: cannot read the page /\n"},
        {"--level 0x", "heurap-host: --level needs a number, not '0x'\n"},
        {"--level 0x-1", "heurap-host: --level needs a number, not '0x-1'\n"},
        {"--level ' 7'", "heurap-host: --level needs a number, not ' 7'\n"},
    };
    for (const Case& c : cases) {
        const HostRun run = Host(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.err, c.error) << c.arguments;
    }
    // Decimal unless 0x: a leading zero does not make it octal.
    for (const char* level : {"--level 0700", "--level 0x2bc", "--level=700"}) {
        const HostRun run = Host(std::string(level) + " --check");
        EXPECT_EQ(run.status, 0) << level << "\n" << run.err;
        EXPECT_NE(run.out.find("host trace level 700 "), std::string::npos) << level;
    }
}

TEST_F(HeurapHostTest, ReportsAModuleThatCannotBeUsedInOneLine) {
    const std::string no_entry = BuildModule("no_entry", "extern \"C\" int something_else() { return 0; }\n");
    struct Case {
        std::string module;
        std::string error;
    };
    std::vector<Case> cases = {{"/nonexistent/libheurap_fake.so",
                                "heurap-host: module file not found: /nonexistent/libheurap_fake.so\n"}};
    if (!no_entry.empty()) {
        cases.push_back({no_entry, "heurap-host: module " + no_entry + " has no entry oruGetObjectFactory\n"});
    }
    for (const Case& c : cases) {
        const HostRun run = Host("--module '" + c.module + "'");
        EXPECT_EQ(run.status, 1) << c.module;
        EXPECT_EQ(run.err, c.error);
    }
}

// A module that forwards everything to the module of this build but hands it
// a tracer that alters what it writes, in the way `fault` names: "text" flips
// a bit of each line's last byte, "enlarge" asks the host for 8 more bytes
// before each line is submitted, "level" begins the session lines at 900
// instead of 800. Only --check can see any of them.
std::string AlteringModule(const std::string& fault) {
    return "#include <dlfcn.h>\n"
           "#include \"oru/interfaces/module_exports.h\"\n"
           "#include \"oru/interfaces/itracer.h\"\n"
           "#define FAULT_" + fault + "\n"
           "#define REAL_MODULE \"" HEURAP_MODULE_PATH "\"\n" + R"(
struct AlteringTracer final : oru::ITracer {
    oru::ITracer* host = nullptr;
    int AddRef() override { return host->AddRef(); }
    int Release() override { return host->Release(); }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != 0 && iid != oru::ITracer::IID) return host->QueryInterface(iid, out);
        *out = this;
        return host->AddRef(), 0;
    }
    int PrepareMsg(unsigned level, char** buffer, unsigned size) override {
#ifdef FAULT_level
        if (*buffer == nullptr && level == 800) level = 900;
#endif
        return host->PrepareMsg(level, buffer, size);
    }
    int TraceMsg(char* buffer, unsigned length) override {
#ifdef FAULT_text
        if (length != 0) buffer[length - 1] ^= 1;
#endif
#ifdef FAULT_enlarge
        host->PrepareMsg(1000, &buffer, length + 8);
#endif
        return host->TraceMsg(buffer, length);
    }
};
struct AlteringLocator final : oru::IServiceLocator {
    oru::IServiceLocator* host = nullptr;
    AlteringTracer tracer;
    int AddRef() override { return host->AddRef(); }
    int Release() override { return host->Release(); }
    int QueryInterface(unsigned iid, void** out) override { return host->QueryInterface(iid, out); }
    int GetInterface(unsigned iid, unsigned parameter, void** out) override {
        const int result = host->GetInterface(iid, parameter, out);
        if (result >= 0 && iid == oru::ITracer::IID && *out != nullptr) {
            tracer.host = static_cast<oru::ITracer*>(*out);
            *out = static_cast<oru::ITracer*>(&tracer);
        }
        return result;
    }
};
static AlteringLocator g_locator;
struct Factory final : oru::IObjectFactory {
    oru::IObjectFactory* real = nullptr;
    int AddRef() override { return real->AddRef(); }
    int Release() override { return real->Release(); }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != 0 && iid != oru::IObjectFactory::IID) return real->QueryInterface(iid, out);
        *out = this;
        return real->AddRef(), 0;
    }
    int CreateInstance(oru::IServiceLocator* locator, unsigned iid, void** out) override {
        g_locator.host = locator;
        return real->CreateInstance(&g_locator, iid, out);
    }
};
static Factory g_factory;
static void* Real(const char* name) {
    static void* module = dlopen(REAL_MODULE, RTLD_NOW | RTLD_LOCAL);
    return module != nullptr ? dlsym(module, name) : nullptr;
}
extern "C" __attribute__((visibility("default")))
int oruGetObjectFactory(oru::IServiceLocator* locator, unsigned id, oru::IObjectFactory** factory) {
    auto real = reinterpret_cast<oru::GetObjectFactoryFn>(Real(oru::kGetObjectFactorySymbol));
    if (real == nullptr) return (int)0x80000040u;
    oru::IObjectFactory* made = nullptr;
    const int result = real(locator, id, &made);
    if (result < 0 || made == nullptr) { *factory = made; return result; }
    g_factory.real = made;
    *factory = &g_factory;
    return result;
}
extern "C" __attribute__((visibility("default"))) int oruCanUnloadModule() {
    auto real = reinterpret_cast<oru::CanUnloadModuleFn>(Real(oru::kCanUnloadModuleSymbol));
    return real != nullptr ? real() : 0;
}
)";
}

TEST_F(HeurapHostTest, CheckModeFindsLinesAndSizesThatDiffer) {
    struct Case {
        const char* fault;
        const char* arguments;
        const char* reason;  // what the one line on standard error says
    };
    const Case cases[] = {
        {"text", "",
         "heurap-host: check failed: CreateAntiPhishingService(io, &service): line [700] "
         "\"anti_phishing_service\\tCreateAntiPhishingService creating anti-phishing service fake instance./\", "
         "expected [700] \"anti_phishing_service\\tCreateAntiPhishingService creating anti-phishing service fake "
         "instance..\"\n"},
        {"enlarge", "",
         "heurap-host: check failed: CreateAntiPhishingService(io, &service): the line's buffer requests were "
         "534, 102, expected one of 534 bytes\n"},
        // The host declines both levels, so only the level of PrepareMsg shows it.
        {"level", " --level 700",
         "heurap-host: check failed: AppendHtml(485 bytes of HTML): the host tracer got new messages (PrepareMsg) "
         "at levels [900], expected [800]\n"},
    };
    for (const Case& c : cases) {
        const std::string module = BuildModule(std::string("altering_") + c.fault, AlteringModule(c.fault));
        if (module.empty()) GTEST_SKIP() << "no compiler to build a module";
        const HostRun plain = Host("--module '" + module + "'" + c.arguments);
        EXPECT_EQ(plain.status, 0) << c.fault << ": without --check nothing is compared\n" << plain.err;
        const HostRun checked = Host("--module '" + module + "' --check" + c.arguments);
        EXPECT_EQ(checked.status, 1) << c.fault << "\n" << checked.out;
        EXPECT_EQ(checked.err, c.reason) << c.fault;
    }
}

// A module that breaks its contract in the way `fault` names.
std::string BrokenModule(const std::string& fault) {
    return "#include \"oru/interfaces/module_exports.h\"\n"
           "#define FAULT_" + fault + "\n" + R"(
struct Factory final : oru::IObjectFactory {
    int count = 0;
    int AddRef() override { return ++count; }
    int Release() override { return --count; }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != 0 && iid != oru::IObjectFactory::IID) { *out = nullptr; return (int)0x80000001u; }
        *out = this; ++count; return 0;
    }
    int CreateInstance(oru::IServiceLocator* locator, unsigned, void** out) override {
#ifdef FAULT_crashes
        void** volatile nowhere = nullptr;
        out = nowhere;
#endif
#ifdef FAULT_keeps_reference
        void* allocator = nullptr;
        locator->GetInterface(0x9cca5603u, 0, &allocator);  // never released
#else
        (void)locator;
#endif
        *out = nullptr;
        return (int)0x80000043u;
    }
};
static Factory g_factory;
extern "C" __attribute__((visibility("default")))
int oruGetObjectFactory(oru::IServiceLocator*, unsigned, oru::IObjectFactory** factory) {
#ifdef FAULT_success_without_object
    *factory = nullptr;
    return 0;
#else
    g_factory.count = 1;
    *factory = &g_factory;
    return 0;
#endif
}
extern "C" __attribute__((visibility("default"))) int oruCanUnloadModule() {
#ifdef FAULT_keeps_live_object
    return 1;
#else
    return g_factory.count > 0 ? 1 : 0;
#endif
}
)";
}

TEST_F(HeurapHostTest, FindsTheMisbehaviourOfABrokenModule) {
    struct Case {
        const char* fault;
        const char* arguments;
        const char* reason;  // what the one line on standard error says
    };
    const Case cases[] = {
        {"success_without_object", "--check",
         "oruGetObjectFactory(locator, 0xd0ffbc1e, &factory) returned 0x00000000 (No error) without its object"},
        {"keeps_live_object", "", "oruCanUnloadModule() returned 0x00000001 (False): the module keeps live objects"},
        {"keeps_reference", "", "after every release the host has allocator refs 1"},
        {"crashes", "", "heurap-host: signal 11 (a crash) during: factory->CreateInstance(locator, 0xf785f72c"},
        {"not_implemented", "--check",
         "CreateInstance(IAntiPhishingServiceFactory) returned 0x80000043 (Not implemented), expected 0x00000000"},
    };
    for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        if (std::string(c.fault) == "crashes") continue;  // the sanitizer reports the crash itself
#endif
        const std::string module = BuildModule(c.fault, BrokenModule(c.fault));
        if (module.empty()) GTEST_SKIP() << "no compiler to build a broken module";
        const HostRun run = Host("--module '" + module + "' " + c.arguments);
        EXPECT_EQ(run.status, 1) << c.fault << "\n" << run.out;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.fault << ": " << run.err;
        EXPECT_EQ(CountOf(run.err, "\n"), 1) << c.fault << ": " << run.err;
    }
}

}  // namespace
