// What a road hands the module: the page of its HTTP session and the message
// of its mail session. The roads of one run (its repetitions, the roads of a
// thread run) share one instead of each holding a copy, so that a large
// message is in memory once.
#pragma once

#include <string>

#include "heurap_road/mail_message.h"

namespace heurap {
namespace host {

struct RoadInput {
    std::string page;
    MailMessage message;
};

}  // namespace host
}  // namespace heurap
