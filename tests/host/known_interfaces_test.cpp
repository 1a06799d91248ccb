// The table of known interfaces: each id once, and the names the road and
// the inspector (QualifiedName) write for an id.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content_filtering/services/anti_phishing/interfaces/i_mail_session.h"
#include "heurap_host/known_interfaces.h"
#include "heurap_road/road_steps.h"
#include "oru/interfaces/iallocator.h"
#include "oru/interfaces/iobject.h"
#include "oru/interfaces/itrace_level_query.h"

namespace {

using namespace heurap::host;

TEST(KnownInterfaces, HoldEachIdOnceWithIObjectFirst) {
    std::set<unsigned> ids;
    for (const KnownInterface& known : KnownInterfaces()) {
        // insert reports false in `second` for an id already in the set, so a duplicate entry
        // fails here and its id is printed in hex.
        EXPECT_TRUE(ids.insert(known.iid).second) << "0x" << std::hex << known.iid << " twice";
        // Compares addresses, so the loop must bind by reference: a copy of the entry would never
        // equal the pointer into the table.
        EXPECT_EQ(FindKnownInterface(known.iid), &known) << known.name;
    }
    // Stops on an empty table, where begin() has no entry to read.
    ASSERT_GT(KnownInterfaces().count, 0u);
    EXPECT_EQ(KnownInterfaces().begin()->iid, oru::IObject::IID);
}

TEST(KnownInterfaces, NameAnIdForTheRoadAndForTheInspector) {
    struct Case {
        unsigned iid;
        const char* road;       // InterfaceName
        const char* qualified;  // QualifiedName; null: not in the table
    };
    // The road form is the id as eight zero-padded hex digits plus the name without its namespace;
    // an id outside the table gives the digits alone, as 0x12345678 does.
    const Case cases[] = {
        {oru::IObject::IID, "0x00000000 (IObject)", "oru::IObject"},
        {oru::IAllocator::IID, "0x9cca5603 (IAllocator)", "oru::IAllocator"},
        {ITraceLevelQuery::IID, "0xfa0ce748 (ITraceLevelQuery)", "ITraceLevelQuery"},
        {IMailSession::IID, "0x681d3c0a (IMailSession)", "IMailSession"},
        {0x12345678u, "0x12345678", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InterfaceName(c.iid), c.road);
        const KnownInterface* known = FindKnownInterface(c.iid);
        if (c.qualified == nullptr) {
            EXPECT_EQ(known, nullptr) << c.road;
        } else {
            ASSERT_NE(known, nullptr) << c.road;
            EXPECT_EQ(QualifiedName(*known), c.qualified);
        }
    }
}

}  // namespace
