#pragma once
// What the sign-in tests share: a scripted session in Simplified Chinese whose
// service base is a loopback stub server, with the browser captured.
#include "session/CaptionState.h"
#include "session/signin/SignInFlows.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSession.h"
#include "support/StubServer.h"
#include "support/WaitUntil.h"
#include "session/SessionTestEnvironment.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <memory>

class SignInTest : public SessionTest {
protected:
    void SetUp() override { make(false); }

    // A fresh session over the stub, signed in or not.
    void make(bool signedIn, const QJsonObject& extra = {})
    {
        session.reset();
        QJsonObject script{{QStringLiteral("preferences"),
                            QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}},
                           {QStringLiteral("signedIn"), signedIn}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            script.insert(it.key(), it.value());
        session = std::make_unique<ScriptedSession>(script);
        opened.clear();
        flows().setUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }

    CaptionState& state() { return session->state(); }
    SignInFlows& flows() { return state().signInFlows(); }

    // Waits until no sign-in step is under way.
    bool settled() { return waitUntil([&] { return !state().activating(); }); }

    static QJsonObject bodyOf(const StubServer::Request& request)
    {
        return QJsonDocument::fromJson(request.body).object();
    }
    static QString query(const QUrl& url, const char* name)
    {
        return QUrlQuery(url).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    }
    QUrl callback(const QString& state, const QString& rest) const
    {
        return QUrl(QStringLiteral("vantorel://signed-in?state=") + state + rest);
    }

    StubServer stub;
    ScopedEnv serviceUrl{"VANTOREL_TEST_SERVICE_URL", stub.baseUrl().toUtf8()};
    std::unique_ptr<ScriptedSession> session;
    QList<QUrl> opened;
};
