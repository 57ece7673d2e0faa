#pragma once
// A summarize route for the loopback StubServer that answers like the service:
// a valid answer built from each request, a 409 "request_already_completed"
// for a request id it has answered before, and scripted faults (answers that
// fail validation, 429s, a held answer).
#include "summaries/model/SummaryJSON.h"
#include "support/StubServer.h"

#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

struct SummaryServiceStub {
    std::atomic<bool> invalid{false};      // echo another prompt version
    std::atomic<int> rateLimited{0};       // answer this many requests with 429
    std::shared_ptr<StubServer::Gate> hold; // when set, answers wait for it
    std::mutex mutex;
    std::set<std::string> answered;

    void install(StubServer& stub)
    {
        stub.route(QStringLiteral("POST"), QStringLiteral("/summarize"),
                   [this, &stub](const httplib::Request& req, httplib::Response& res) {
                       if (auto gate = hold)
                           gate->wait(stopping);
                       answer(req, res);
                   });
    }

    std::atomic<bool> stopping{false};

private:
    void answer(const httplib::Request& req, httplib::Response& res)
    {
        const auto request = SummaryJSON::read<SummarizeRequest>(QByteArray::fromStdString(req.body));
        if (!request || request->segments.isEmpty()) {
            res.status = 400;
            return;
        }
        if (rateLimited.load() > 0) {
            --rateLimited;
            res.status = 429;
            res.set_content(R"({"error":"rate_limited"})", "application/json");
            return;
        }
        {
            std::lock_guard lock(mutex);
            if (!answered.insert(request->requestID.toStdString()).second) {
                res.status = 409;
                res.set_content(R"({"error":"request_already_completed"})", "application/json");
                return;
            }
        }
        SummarizeResponse response;
        const SummarySourceSegment& last = request->segments.last();
        response.content = request->previous.value_or(MeetingSummaryContent{});
        response.content.overview = {{QStringLiteral("o"), QStringLiteral("会议概要"), {{last.id, last.startSeconds}}}};
        response.processedThrough = last.id;
        response.schemaVersion = request->schemaVersion;
        response.promptVersion = invalid ? QStringLiteral("other") : request->promptVersion;
        res.status = 200;
        res.set_content(SummaryJSON::write(response).value().toStdString(), "application/json");
    }
};
