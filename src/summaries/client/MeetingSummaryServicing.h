#pragma once
// What the summary coordinator needs of the service: one summarize call that
// returns a validated answer or throws a MeetingSummaryClientError.
#include "summaries/model/SummarizeRequest.h"
#include "summaries/model/SummarizeResponse.h"
#include "summaries/client/SummaryCancelToken.h"

#include <memory>
#include <qcoro/qcorotask.h>

class MeetingSummaryServicing {
public:
    virtual ~MeetingSummaryServicing() = default;

    // Throws MeetingSummaryClientError. `cancel`, when given, can end the call.
    virtual QCoro::Task<SummarizeResponse> summarize(SummarizeRequest request,
                                                     std::shared_ptr<SummaryCancelToken> cancel = nullptr) = 0;
};
