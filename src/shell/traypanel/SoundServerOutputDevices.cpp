/*
 * Lists the sound server's output devices; an AudioTapError becomes an empty listing, so callers
 * never receive that exception.
 */
#include "pipeline/audio/AudioTapError.h"
#include "shell/traypanel/OutputDeviceSource.h"

QCoro::Task<AudioDevices::Listing> SoundServerOutputDevices::listing()
{
    try {
        co_return co_await AudioDevices::listing();
    } catch (const AudioTapError&) {
        co_return AudioDevices::Listing{};
    }
}
