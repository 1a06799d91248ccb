// The entry when the process heap is exhausted: the failure is converted,
// traced, and no factory exists.

#include <gtest/gtest.h>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/host.h"
#include "host/heapfail/failing_malloc.h"
#include "oru/interfaces/module_exports.h"
#include "oru/result_codes.h"

namespace {

TEST(ModuleEntryHeapFailure, ExhaustedMemoryGivesOutOfMemoryAndATraceLine) {
    heurap::host::Host host;
    // The pointer starts at a non-null address that is only compared, so the equality check below
    // shows that the failing call wrote nothing through it, not even null.
    oru::IObjectFactory* factory = reinterpret_cast<oru::IObjectFactory*>(&host);
    int code;
    {
        // The first allocation inside this block is the one to fail. The block closes before the
        // checks, which build strings of their own.
        heapfail::Window window(1);
        code = oruGetObjectFactory(&host.locator, AntiPhishingFactoryClassId, &factory);
    }
    EXPECT_EQ(code, oru::result::OutOfMemory);
    EXPECT_EQ(factory, reinterpret_cast<oru::IObjectFactory*>(&host)) << "*factory is left unwritten";
    EXPECT_EQ(oruCanUnloadModule(), oru::result::Ok);
    const auto messages = host.tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 300u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(messages[0].text.rfind("Exception during object construction: ", 0), 0u) << messages[0].text;
    EXPECT_EQ(host.tracer.References(), 0);
}

}  // namespace
