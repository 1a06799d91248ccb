// The module call each thread of a thread run is in, for a watcher outside
// the road to name when one does not return (the command-line host names
// every thread of a hang with its call). The road opens the threads' places
// before it starts them and closes them after it joined them; each thread
// marks its calls in between.
#pragma once

#include <string>

namespace heurap {
namespace host {

// Opens places for threads 1 to `threads`, none of them in a call.
void OpenThreadCalls(unsigned threads);

// Closes the places; later marks and questions find none.
void CloseThreadCalls();

// Thread `thread` (1 to the count opened) enters the call `call` of
// `object` ("http_session", "AppendHtml"); both texts outlive the call.
void EnterThreadCall(unsigned thread, const char* object, const char* call) noexcept;

// Thread `thread` has returned from its call.
void LeaveThreadCall(unsigned thread) noexcept;

// "thread 3: http_session.AppendHtml, thread 5: mail_session.AddUrl": the
// threads in a call now, by number; empty without any (or outside a
// thread run).
std::string ThreadCallsInProgress();

}  // namespace host
}  // namespace heurap
