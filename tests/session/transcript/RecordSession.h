#pragma once
// What the meeting-record tests share: a scripted session (fakes, FakeClock)
// in Simplified Chinese, signed in, its records folder a throw-away one, with
// summaries on or off; chunks are put on it directly and translated through
// the fake translator.
#include "session/CaptionState.h"
#include "session/lifecycle/SessionCore.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct RecordSession {
    static QJsonObject script(const QString& folder, bool summaries)
    {
        QJsonObject preferences{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")},
                                {QStringLiteral("transcriptDir"), folder},
                                {QStringLiteral("locale"), QStringLiteral("en_US")},
                                {QStringLiteral("targetLang"), QStringLiteral("Simplified Chinese")}};
        if (summaries) {
            preferences.insert(QStringLiteral("meetingSummaryConsent"), QStringLiteral("enabled"));
            preferences.insert(QStringLiteral("meetingSummaryEnabled"), true);
        }
        return QJsonObject{{QStringLiteral("preferences"), preferences}, {QStringLiteral("signedIn"), true}};
    }

    // `folder`: the records folder, a throw-away one when empty; `translator`:
    // in place of the fake one.
    explicit RecordSession(bool summaries = false, CaptionServices::SummaryCoordinatorFactory coordinator = {},
                           const QString& folder = QString(), std::unique_ptr<ChunkTranslator> translator = nullptr)
        : session(script(folder.isEmpty() ? dir.path() : folder, summaries), std::nullopt, std::move(coordinator),
                  std::move(translator))
    {
    }

    QTemporaryDir dir;
    ScriptedSession session;
    CaptionState& state() { return session.state(); }
    FakeClock& clock() { return session.clock(); }
    FakeSummaryCoordinator& summaries() { return session.summaries(); }
    SessionRuntime& runtime() { return session.state().runtime(); }
    static void settle() { QCoreApplication::processEvents(); }

    void start()
    {
        ASSERT_TRUE(state().start());
        settle();
        ASSERT_TRUE(state().running());
    }
    // Lets `seconds` pass in steps of the chunk timer.
    void run(double seconds)
    {
        for (double t = 0; t < seconds - 1e-9; t += 0.2) {
            clock().advance(0.2);
            settle();
        }
    }
    // Appends a chunk cut from final text, created now.
    QUuid say(const QString& en)
    {
        CaptionChunk chunk;
        chunk.en = en;
        chunk.sourceFinal = true;
        chunk.createdAt = clock().now();
        chunk.timingCreatedAt = clock().uptime();
        state().appendChunk(chunk);
        return chunk.id;
    }
    // Requests the chunk's translation and lets the fake translator answer.
    void translate(const QUuid& id, const QString& zh)
    {
        const qsizetype index = state().chunkIndex(id);
        ASSERT_GE(index, 0);
        const qsizetype request = session.translator().requests.size();
        state().requestTranslation(id, state().chunkAt(index).en);
        ASSERT_EQ(session.translator().requests.size(), request + 1);
        session.translator().finish(request, zh);
        settle();
    }
    void stop()
    {
        state().stop(QStringLiteral("已停止"));
        settle();
    }

    QStringList files() const { return QDir(dir.path()).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name); }
    QString read(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString transcript() const
    {
        const QStringList names = files();
        return names.size() == 1 ? read(QDir(dir.path()).filePath(names.first())) : QString();
    }
};
