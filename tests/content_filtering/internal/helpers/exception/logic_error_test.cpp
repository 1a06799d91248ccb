// LogicError: raised as itself with its throw location and both error infos,
// and what() is Boost's verbose diagnostic text.
#include "content_filtering/internal/helpers/exception/logic_error.h"

#include <string>

#include <gtest/gtest.h>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>

namespace {

using cf::helpers::LogicError;
namespace except_info = cf::helpers::except_info;

constexpr int kInvalidArgument = static_cast<int>(0x80000046u);
const char kPath[] = "content_filtering/internal/helpers/exception/exception_dispatcher";

// Gives the tests an exception that has really been thrown, with its location and both error
// infos. It is returned by value because the caught object ends with the handler; the copy keeps
// the attached information.
LogicError Raise() {
    try {
        cf::helpers::ThrowLogicError("ExceptionDispatcher", kPath, 30, "Null tracer parameter", kInvalidArgument);
    } catch (const LogicError& e) {
        return e;
    }
    ADD_FAILURE() << "nothing thrown";
    return LogicError("");
}

TEST(LogicErrorTest, IsThrownAsItselfWithBothErrorInfos) {
    try {
        cf::helpers::ThrowLogicError("Create", kPath, 45, "text", kInvalidArgument);
        FAIL() << "nothing thrown";
    } catch (const std::exception& e) {
        // Checks the exact dynamic type, so a class derived from LogicError would not pass even
        // though the handlers elsewhere would accept it.
        EXPECT_EQ(typeid(e), typeid(LogicError));
        const auto& error = dynamic_cast<const LogicError&>(e);
        // get_error_info returns null when the info is absent, so the pointer is asserted before
        // it is dereferenced.
        ASSERT_NE(boost::get_error_info<except_info::ResultInfo>(error), nullptr);
        EXPECT_EQ(*boost::get_error_info<except_info::ResultInfo>(error), kInvalidArgument);
        ASSERT_NE(boost::get_error_info<except_info::DescriptionInfo>(error), nullptr);
        EXPECT_EQ(*boost::get_error_info<except_info::DescriptionInfo>(error), "text");
        // One dereference yields the stored const char*, which is compared by content and not by
        // address.
        EXPECT_STREQ(*boost::get_error_info<boost::throw_function>(error), "Create");
        EXPECT_STREQ(*boost::get_error_info<boost::throw_file>(error), kPath);
        EXPECT_EQ(*boost::get_error_info<boost::throw_line>(error), 45);
        // Also a std::logic_error carrying the description.
        EXPECT_STREQ(dynamic_cast<const std::logic_error&>(e).std::logic_error::what(), "text");
    }
}

TEST(LogicErrorTest, WhatIsTheVerboseDiagnosticText) {
    const LogicError error = Raise();
    const std::string what = error.what();

    const std::string location = std::string(kPath) + "(30): Throw in function ExceptionDispatcher\n";
    EXPECT_EQ(what.compare(0, location.size(), location), 0) << what;
    EXPECT_NE(what.find("Dynamic exception type: cf::helpers::LogicError\n"), std::string::npos) << what;
    // Boost orders the error-info lines by type; either order is fine.
    EXPECT_NE(what.find("[cf::helpers::except_info::Description_*] = Null tracer parameter\n"), std::string::npos)
        << what;
    EXPECT_NE(what.find("[cf::helpers::except_info::ResultT_*] = -2147483578\n"), std::string::npos) << what;
    // The std::logic_error message is not repeated on a line of its own.
    EXPECT_EQ(what.find("std::exception::what"), std::string::npos) << what;
    // The four lines found above, summed up. They are distinct and do not overlap, so if the text
    // is exactly as long as their total there is no room for a further line, whichever order Boost
    // picks for the two infos.
    const std::string lines[] = {location, "Dynamic exception type: cf::helpers::LogicError\n",
                                 "[cf::helpers::except_info::Description_*] = Null tracer parameter\n",
                                 "[cf::helpers::except_info::ResultT_*] = -2147483578\n"};
    std::size_t total = 0;
    for (const auto& line : lines) total += line.size();
    EXPECT_EQ(what.size(), total) << what;
}

TEST(LogicErrorTest, BoostDiagnosticInformationDoesNotRecurseThroughWhat) {
    // The complete texts are compared, so what() must match Boost's own report to the character,
    // including the throw location and both infos.
    const LogicError error = Raise();
    // diagnostic_information asks what(), which builds the same text.
    EXPECT_EQ(boost::diagnostic_information(error), std::string(error.what()));
}

TEST(LogicErrorTest, CopiesShareTheErrorInformation) {
    const LogicError error = Raise();
    LogicError copy(error);
    // Copying a boost::exception copies a counted pointer to its error-info container, not the
    // container itself. Replacing the description through the copy therefore changes "Null tracer
    // parameter" to "changed" in the original too; code that adds information to a copy must
    // expect this.
    copy << except_info::DescriptionInfo("changed");
    EXPECT_EQ(*boost::get_error_info<except_info::DescriptionInfo>(error), "changed");
}

TEST(LogicErrorTest, WithoutErrorInfoWhatStillNamesTheType) {
    // Constructed directly instead of through ThrowLogicError, so it has neither a throw location
    // nor error infos. what() must still produce a text, and looking up the result yields null,
    // which callers have to check before reading a code.
    const LogicError error("plain");
    const std::string what = error.what();
    EXPECT_NE(what.find("Throw location unknown"), std::string::npos) << what;
    EXPECT_NE(what.find("Dynamic exception type: cf::helpers::LogicError"), std::string::npos) << what;
    EXPECT_EQ(boost::get_error_info<except_info::ResultInfo>(error), nullptr);
}

}  // namespace
