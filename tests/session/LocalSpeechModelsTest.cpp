// The model-store adapter the session downloads models through: each way an
// install can end becomes its outcome, progress arrives, a cancelled install
// says so, and release removes only a downloaded model.
#include "pipeline/speech/TestArchive.h"
#include "session/ports/LocalSpeechModels.h"
#include "support/RunTask.h"
#include "support/StubServer.h"
#include "support/TempHome.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using Outcome = SpeechModels::InstallOutcome;

class LocalSpeechModelsTest : public TempHomeTest {
protected:
    // server is declared before models, so its base URL exists when the store is built; models
    // live under the temporary home and the catalogue is on the stub server.
    LocalSpeechModelsTest()
        : models(ModelStore({QString(), tempHome.dataHome() + "/vantorel/models",
                             server.baseUrl() + "/models/catalog.json"}))
    {
    }

    // Builds an archive with the expected model files and a catalogue entry whose size and SHA-256
    // match it; the relative url resolves next to the catalogue.
    void offerGermanModel()
    {
        using namespace TestArchive;
        const QByteArray archive = tarGz({dir("acoustic-model/"), file("acoustic-model/mdef", "model"),
                                          file("language-model.lm.bin"), file("dictionary.dict")});
        server.respond("GET", "/models/de-DE.tar.gz", 200, archive, "application/gzip");
        const QJsonObject entry{
            {"locale", "de-DE"},
            {"url", "de-DE.tar.gz"},
            {"size", archive.size()},
            {"sha256", QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex())}};
        server.respond("GET", "/models/catalog.json", 200,
                       QJsonDocument(QJsonObject{{"models", QJsonArray{entry}}}).toJson());
    }

    StubServer server;
    LocalSpeechModels models;
};

TEST_F(LocalSpeechModelsTest, InstallsReportsProgressAndReleases)
{
    offerGermanModel();
    QList<double> fractions;
    EXPECT_EQ(runTask(models.install("de_DE", [&](double f) { fractions.append(f); },
                                     std::make_shared<ModelStore::Cancellation>())),
              Outcome::Installed);
    EXPECT_FALSE(fractions.isEmpty());
    // "de_DE" is installed and reported as "de_de", and the later "de-DE" counts as the same
    // locale.
    EXPECT_EQ(models.installedLocales(), QSet<QString>{"de_de"});
    // Installed already: nothing to do.
    EXPECT_EQ(runTask(models.install("de-DE", {}, {})), Outcome::NothingToInstall);

    EXPECT_TRUE(runTask(models.release("de_DE")));
    EXPECT_TRUE(models.installedLocales().isEmpty());
    // Releasing again finds no downloaded model and reports false.
    EXPECT_FALSE(runTask(models.release("de_DE")));
}

TEST_F(LocalSpeechModelsTest, FailuresAndCancellationBecomeOutcomes)
{
    offerGermanModel();
    EXPECT_EQ(runTask(models.install("../de_DE", {}, {})), Outcome::Failed); // never reaches a path
    // A locale missing from the catalogue fails rather than counting as nothing to do.
    EXPECT_EQ(runTask(models.install("fr_FR", {}, {})), Outcome::Failed);    // not in the catalogue

    auto cancellation = std::make_shared<ModelStore::Cancellation>();
    cancellation->cancel();
    // A cancellation set before the call ends as Cancelled and leaves nothing installed.
    EXPECT_EQ(runTask(models.install("de_DE", {}, cancellation)), Outcome::Cancelled);
    EXPECT_TRUE(models.installedLocales().isEmpty());

    // The catalogue response is replaced with a 503, so even the offered model now fails.
    server.respond("GET", "/models/catalog.json", 503, "{}");
    EXPECT_EQ(runTask(models.install("de_DE", {}, {})), Outcome::Failed);
}

} // namespace
