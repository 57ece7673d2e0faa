#pragma once
// Writes a whole file so that readers see either the old content or the new,
// never a mix: the data goes to a temporary file beside the target, is given
// the target's mode and flushed to disk, and then takes the target's name in
// one step. The mode is set on the open file, never through a name: a name in
// a folder others can write may be a symbolic link by then.
//
// The writer holds an exclusive flock(2) on its temporary file from its
// creation until the file has taken the target's name (or the write gave up):
// the kernel drops the lock when the process dies, so a temporary file that
// can be locked is the leftover of a dead write, however young it is.
#include "platform/FileNameLimit.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace AtomicFile {

// What the temporary file adds to the target's name: ".tmp-XXXXXX".
constexpr qsizetype temporarySuffixBytes = 11;
// The longest target name this can write in a folder whose file system takes
// names of at most `nameLimit` bytes: its temporary name must fit too.
constexpr qsizetype maxTargetNameBytesFor(qsizetype nameLimit)
{
    return nameLimit - temporarySuffixBytes;
}
// The same where names may have the usual 255 bytes.
constexpr qsizetype maxTargetNameBytes = maxTargetNameBytesFor(FileNameLimit::usual);

// The modes callers give their files.
constexpr mode_t privateMode = 0600;  // readable by the owner only
constexpr mode_t documentMode = 0644; // readable by all, like any document

enum class Existing {
    Replace, // an existing target is replaced
    Keep,    // an existing target is left alone and the write fails
};

// False when anything failed; the target is then as it was, and `error` (when
// given) says which step failed and why ("write: File too large"). Except
// after an abandoned write (below), the temporary file is gone again.
// `beforeReplace`, when given, runs after the new content is on disk under its
// temporary name and before it takes the target's name; returning false
// abandons the write there, leaving the temporary file behind (unlocked) as a
// crash at that moment would. The file has `mode` by then.
bool write(const QString& path, const QByteArray& data, mode_t mode, Existing existing = Existing::Replace,
           const std::function<bool()>& beforeReplace = {}, QString* error = nullptr);

// Runs `hook` in every later write between the creation of its temporary file
// and its lock (none: an empty function), for tests of what another process
// may do in that moment.
void setBeforeLockHookForTesting(std::function<void()> hook);

} // namespace AtomicFile
