/*
 * Turns ModelStore's two steps (catalogue request, then install) and their exceptions into an
 * InstallOutcome. Listing and release pass straight through to the store.
 */
#include "session/ports/LocalSpeechModels.h"

#include "pipeline/speech/TranscribeError.h"

#include <optional>

LocalSpeechModels::LocalSpeechModels(ModelStore store)
    : m_store(std::move(store))
{
}

QSet<QString> LocalSpeechModels::installedLocales() const
{
    return m_store.installedLocales();
}

QCoro::Task<ModelStore::SupportedLocales> LocalSpeechModels::supportedLocales() const
{
    return m_store.supportedLocales();
}

QCoro::Task<SpeechModels::InstallOutcome> LocalSpeechModels::install(
    QString localeID, std::function<void(double)> onProgress, std::shared_ptr<ModelStore::Cancellation> cancellation)
{
    std::optional<ModelStore::CatalogEntry> entry;
    try {
        entry = co_await m_store.installationRequest(localeID);
    } catch (...) {
        co_return InstallOutcome::Failed;
    }
    // An empty entry from the store means the locale needs no download.
    if (!entry)
        co_return InstallOutcome::NothingToInstall;
    // Checked between the lookup and the download, so a cancel that arrived during the lookup
    // skips the install entirely.
    if (cancellation && cancellation->isCancelled())
        co_return InstallOutcome::Cancelled;
    try {
        co_await m_store.install(*entry, std::move(onProgress), cancellation);
    } catch (const TranscribeCancelled&) {
        co_return InstallOutcome::Cancelled;
    } catch (...) {
        co_return InstallOutcome::Failed;
    }
    co_return InstallOutcome::Installed;
}

QCoro::Task<bool> LocalSpeechModels::release(QString localeID)
{
    co_return m_store.release(localeID);
}
