// Meeting languages added on the languages page download their speech model
// from a catalogue served over loopback HTTP: the row shows the download bar
// while the archive arrives and the installed mark once it is in place; an
// archive whose SHA-256 differs from the catalogue's is refused, and the row
// is back at "需下载" with no progress left.
#include "foundation/ui/VTLabel.h"
#include "mainwindow/languages/LanguagesView.h"
#include "mainwindow/languages/MeetingLocaleRow.h"
#include "pipeline/speech/ModelStore.h"
#include "pipeline/speech/TestArchive.h"
#include "support/ScriptedSession.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"
#include "views/ModelDownloadProgress.h"

#include <QAction>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Picker and meeting ids use this form. The catalogue names the same locale de-DE and the model
// store de_de.
const QString german = QStringLiteral("de_DE");

QByteArray modelArchive()
{
    using namespace TestArchive;
    // Enough bytes that the first part arrives on its own.
    return tarGz({dir("acoustic-model/"), file("acoustic-model/mdef", QByteArray(4096, 'm')),
                  file("language-model.lm.bin", QByteArray(2048, 'l')), file("dictionary.dict", "hallo h a l o\n")},
                 false);
}

class LanguageModelDownloadSystemTest : public TempHomeTest {
protected:
    LanguageModelDownloadSystemTest()
    {
        // Set in the constructor, before any page exists, so the catalogue is read from the local
        // server. The destructor removes it again.
        qputenv("VANTOREL_TEST_MODEL_CATALOG_URL", (server.baseUrl() + QStringLiteral("/models/catalog.json")).toUtf8());
    }
    ~LanguageModelDownloadSystemTest() override { qunsetenv("VANTOREL_TEST_MODEL_CATALOG_URL"); }

    // The catalogue offers de-DE as `archive`, announced with `sha256`.
    void announce(const QByteArray& archive, const QByteArray& sha256)
    {
        // A single entry. Its url is resolved against the catalogue address, and its size is the
        // archive's real size while the digest is whatever the caller passes.
        const QJsonObject entry{{QStringLiteral("locale"), QStringLiteral("de-DE")},
                                {QStringLiteral("url"), QStringLiteral("de-DE.tar.gz")},
                                {QStringLiteral("size"), archive.size()},
                                {QStringLiteral("sha256"), QString::fromLatin1(sha256)}};
        server.respond(QStringLiteral("GET"), QStringLiteral("/models/catalog.json"), 200,
                       QJsonDocument(QJsonObject{{QStringLiteral("models"), QJsonArray{entry}}}).toJson());
    }
    static QByteArray sha256(const QByteArray& data)
    {
        // Lowercase hex, the form written into the catalogue.
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    }

    // The page over a session with the real model store, shown, its locales loaded.
    void openPage()
    {
        session = std::make_unique<ScriptedSession>(QJsonObject{
            {QStringLiteral("speechModels"), QStringLiteral("local")},
            {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}}});
        view = std::make_unique<LanguagesView>(session->state());
        view->resize(640, 720);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Waits until the catalogue has been read and offers de_DE. On failure it prints the
        // locales that were offered.
        ASSERT_TRUE(waitUntil([&] { return view->sourceLocales().contains(german); }))
            << view->sourceLocales().join(QLatin1Char(' ')).toStdString();
        // Records whether German ever had progress. The refusal test needs this because the entry
        // is removed again once the archive is rejected.
        QObject::connect(&session->state(), &CaptionState::modelProgressChanged, view.get(), [this] {
            if (session->state().modelProgress().contains(german))
                sawProgress = true;
        });
    }

    // Chooses German in the menu "添加会议语言".
    void addGerman()
    {
        for (QAction* action : view->addMenu()->actions()) {
            if (action->data().toString() == german) {
                action->trigger();
                return;
            }
        }
        // Reached only when no menu action carries de_DE as its data.
        FAIL() << "German is not offered";
    }

    MeetingLocaleStatus* germanStatus() const
    {
        for (MeetingLocaleRow* row : view->localeRows()) {
            if (row->identifier() == german)
                return row->status();
        }
        // No row exists until German has been added.
        return nullptr;
    }
    bool showsProgress() const
    {
        MeetingLocaleStatus* status = germanStatus();
        return status && status->progressBar()->isVisible();
    }

    StubServer server;
    std::unique_ptr<ScriptedSession> session;
    std::unique_ptr<LanguagesView> view;
    bool sawProgress = false;
};

QWidget* installedMarkOf(MeetingLocaleStatus* status) { return status->installedMark(); }

} // namespace

TEST_F(LanguageModelDownloadSystemTest, AnAddedLanguageShowsItsDownloadThenTheInstalledMark)
{
    const QByteArray archive = modelArchive();
    announce(archive, sha256(archive));
    auto rest = std::make_shared<StubServer::Gate>();
    StubServer::Script script;
    // Sends the first third of the archive, then holds the rest until the gate opens, so the bar
    // can be seen mid-download.
    script.raw(archive.left(archive.size() / 3)).waitFor(rest).raw(archive.mid(archive.size() / 3));
    server.stream(QStringLiteral("GET"), QStringLiteral("/models/de-DE.tar.gz"), script, 200,
                  QStringLiteral("application/gzip"));
    openPage();

    addGerman();
    // German joins the meeting locales at once, before any byte arrives.
    EXPECT_EQ(session->state().meetingLocales(), QStringList{german});
    // A third of the archive is in: the bar, at that fraction.
    ASSERT_TRUE(waitUntil([&] {
        const QMap<QString, double> progress = session->state().modelProgress();
        // Integer division makes the first part just under a third of the archive, so progress
        // passes 0.3 and the status reads 33%.
        return showsProgress() && progress.value(german) > 0.3;
    }));
    EXPECT_LT(germanStatus()->progressBar()->progress(), 1.0);
    EXPECT_EQ(germanStatus()->value(), QStringLiteral("下载中 33%"));

    // Releases the remaining two thirds.
    rest->open();
    ASSERT_TRUE(waitUntil([&] { return germanStatus() && installedMarkOf(germanStatus())->isVisible(); }));
    EXPECT_FALSE(showsProgress());
    EXPECT_EQ(germanStatus()->value(), QStringLiteral("已安装"));
    // When the install finishes, the German progress entry is removed, the bar is hidden and the
    // store lists de_de.
    EXPECT_FALSE(session->state().modelProgress().contains(german));
    EXPECT_TRUE(ModelStore().installedLocales().contains(QStringLiteral("de_de")));
}

TEST_F(LanguageModelDownloadSystemTest, AnArchiveWithAnotherDigestLeavesTheLanguageToDownload)
{
    const QByteArray archive = modelArchive();
    // The catalogue announces the digest of different bytes, so the complete archive fails the
    // check.
    announce(archive, sha256("something else"));
    server.respond(QStringLiteral("GET"), QStringLiteral("/models/de-DE.tar.gz"), 200, archive,
                   QStringLiteral("application/gzip"));
    openPage();

    addGerman();
    // The whole archive arrives (its progress shows), then it is refused.
    ASSERT_TRUE(waitUntil([&] {
        // Three things must all hold: progress was seen, the entry is gone again, and the archive
        // was actually requested. Together they show the archive was downloaded and then dropped.
        return sawProgress && !session->state().modelProgress().contains(german)
            && !server.requests(QStringLiteral("/models/de-DE.tar.gz")).empty();
    }));
    ASSERT_TRUE(waitUntil([&] { return germanStatus() && germanStatus()->needsDownloadText()->isVisible(); }));
    EXPECT_FALSE(showsProgress());
    EXPECT_FALSE(installedMarkOf(germanStatus())->isVisible());
    EXPECT_EQ(germanStatus()->value(), QStringLiteral("需下载"));
    // A refused archive leaves no progress entry at all.
    EXPECT_TRUE(session->state().modelProgress().isEmpty());
    EXPECT_FALSE(ModelStore().installedLocales().contains(QStringLiteral("de_de")));
    // German stays a meeting language and is only left marked as needing a download.
    EXPECT_EQ(session->state().meetingLocales(), QStringList{german});
}
