// The caption surfaces fit their texts (toolbar, banners, markers, the
// settings card) in each UI language and appearance, for each sample state:
// at the surfaces' real heights, where rows give way, and in room enough for
// every row, where each row's own texts show.
#include "support/TempHome.h"
#include "support/TextFitCases.h"
#include "support/TextFitCheck.h"
#include "tools/screens/CaptionPreviewScreens.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

TEST(CaptionTextFitTest, EveryTextFits)
{
    TempHome home;
    const QDir states(QStringLiteral(VT_SOURCE_DIR "/tests/tools/caption-states"));
    // The files are sorted by name, so every run visits the states in the same order.
    const QStringList files = states.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Without state files the loops below would run no checks and the test would still pass, so it
    // stops here instead.
    ASSERT_FALSE(files.isEmpty());
    for (const TextFitCase& c : textFitCases()) {
        for (const QString& file : files) {
            QFile json(states.filePath(file));
            ASSERT_TRUE(json.open(QIODevice::ReadOnly)) << qPrintable(file);
            // Only preferences.uiLanguage is replaced with the case's language; every other part
            // of the stored state script is used as it is.
            std::optional<QJsonObject> script = QJsonDocument::fromJson(json.readAll()).object();
            QJsonObject preferences = script->value(QStringLiteral("preferences")).toObject();
            preferences.insert(QStringLiteral("uiLanguage"), c.uiLanguage);
            script->insert(QStringLiteral("preferences"), preferences);
            for (const QString& surface : caption_screens::surfaces()) {
                for (const bool settingsOpen : {false, true}) {
                    for (const bool realHeight : {true, false}) {
                        // The scene count is cases × files × surfaces × 2 × 2, and the trace names
                        // the case, file, surface, settings card and height mode so a failure
                        // points to exactly one scene.
                        SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2 %3%4%5")
                                                    .arg(c.name(), file, surface,
                                                         settingsOpen ? QStringLiteral(" settings") : QString(),
                                                         realHeight ? QStringLiteral(" real height")
                                                                    : QStringLiteral(" roomy"))));
                        caption_screens::Scene scene(*script, surface, c.appearance,
                                                     caption_screens::defaultWidth(surface), settingsOpen, {}, false,
                                                     realHeight);
                        // Each entry in the returned list is one text that does not fit; on
                        // failure they are printed one per line.
                        QStringList problems = textFitProblems(&scene.window());
                        EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
                    }
                }
            }
        }
    }
}

} // namespace
