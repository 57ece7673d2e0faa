#pragma once
// A provider that can announce changes of its data. A provider may implement
// this next to CalendarProviding; the coordinator looks for it at run time.
#include "calendar/CalendarChangeStream.h"

#include <memory>

class CalendarChangeProviding {
public:
    virtual ~CalendarChangeProviding() = default;

    // A new subscription: each call registers its own observer, and
    // destroying the returned stream releases it. Main thread.
    virtual std::unique_ptr<CalendarChangeStream> changeStream() = 0;
};
