#pragma once
// Speech models on this machine and the catalogue they are downloaded from.
//
// A model is a folder per locale. The operating system's read-only model serves
// "en-US"; downloaded models live in $XDG_DATA_HOME/vantorel/models/<normalised
// locale>/ and hold kAcousticModel (a folder), kLanguageModel and kDictionary.
// The catalogue is a JSON document:
//   {"models": [{"locale": "de-DE", "url": "de-DE.tar.gz", "size": 123,
//                "sha256": "<64 hex digits>"}]}
// where "url" may be relative to the catalogue's own address.
//
// A locale identifier must match a strict pattern (language, optional script,
// optional region: "en-US", "zh_Hans_CN") before it becomes part of any path.
// The network operations run on the main thread and throw TranscribeError with
// a translated message; a cancelled install throws TranscribeCancelled.
#include "pipeline/speech/SpeechModel.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ModelStore {
public:
    static constexpr const char* kAcousticModel = "acoustic-model";
    static constexpr const char* kLanguageModel = "language-model.lm.bin";
    static constexpr const char* kDictionary = "dictionary.dict";

    struct Locations {
        QString systemModelDir; // the recogniser's own model folder
        QString userModelRoot;  // one folder per downloaded locale
        QString catalogUrl;
    };

    // Stops an install() at once: the transfer is aborted, the unpacking stops
    // at its next entry or data block, and nothing is moved into place.
    // cancel() belongs to the main thread; the flag is read on any thread.
    class Cancellation {
    public:
        void cancel()
        {
            m_cancelled.store(true);
            if (auto abort = std::exchange(m_abort, nullptr))
                abort();
        }
        bool isCancelled() const { return m_cancelled.load(); }
        const std::atomic<bool>& flag() const { return m_cancelled; }
        // What aborts the step the install waits for now (none: nothing to abort).
        void setAbort(std::function<void()> abort) { m_abort = std::move(abort); }

    private:
        std::atomic<bool> m_cancelled{false};
        std::function<void()> m_abort;
    };

    struct CatalogEntry {
        QString locale; // normalised
        QUrl url;
        qint64 size = 0;
        QByteArray sha256; // lower-case hex
    };

    // The standard locations, read anew at every call (they follow $XDG_DATA_HOME).
    ModelStore() = default;
    explicit ModelStore(Locations locations);
    // POCKETSPHINX_MODELDIR, $XDG_DATA_HOME/vantorel/models and the built-in
    // catalogue URL (VANTOREL_TEST_MODEL_CATALOG_URL when that is a loopback URL).
    static Locations standardLocations();
    Locations locations() const;

    static bool isValidLocale(const QString& locale);
    // "-" becomes "_", then lower case ("en-US" -> "en_us"); empty when invalid.
    static QString normalizedLocale(const QString& locale);

    // The locale's model: a downloaded one first, else the system's.
    std::optional<SpeechModel> installedModel(const QString& locale) const;
    // Normalised identifiers of every installed model.
    QSet<QString> installedLocales() const;
    // Removes the downloaded copy of a locale. False for an invalid locale, a
    // system model, a locale without a downloaded copy, or a failed removal.
    bool release(const QString& locale) const;

    QCoro::Task<QList<CatalogEntry>> fetchCatalog() const;
    struct SupportedLocales {
        QStringList locales; // normalised, sorted
        // False when the catalogue could not be read: `locales` are the
        // installed ones alone.
        bool catalogueReached = true;
    };
    // Normalised identifiers: the installed ones plus the catalogue's (only the
    // installed ones when the catalogue cannot be read).
    QCoro::Task<SupportedLocales> supportedLocales() const;
    // None when the locale's model is installed; otherwise its catalogue entry.
    // Throws for an invalid locale, an unreachable catalogue or a locale the
    // catalogue does not offer.
    QCoro::Task<std::optional<CatalogEntry>> installationRequest(const QString& locale) const;
    // Downloads the archive, checks its size and SHA-256, unpacks it (on a
    // thread pool of the store's own, within ModelArchive::limitsFor(size))
    // into a temporary folder next to the models and moves that into place
    // with one rename. `onProgress` gets the downloaded fraction (0...1).
    // `cancellation`, when given, can stop it (see Cancellation).
    QCoro::Task<> install(const CatalogEntry& entry, std::function<void(double)> onProgress,
                          std::shared_ptr<Cancellation> cancellation = {}) const;

private:
    std::optional<Locations> m_locations;
};
