#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace korimo::platform {

// Files the user asked for (the chart picture, the exports) written so that a full disk, a pulled
// USB stick or a kill never leaves half of one under its name.

// "Cannot create file \"<path>\". <reason>"
QString cannotCreateFileText(const QString& path, const QString& reason);

// Writes every byte to the device and flushes it; raises korimo::Error with the device's reason
// when it takes fewer bytes or fails to flush.
void writeAll(QIODevice& device, const QByteArray& bytes);

// Gives `target` the content that `write` puts into the open file it receives, without ever
// leaving a half-written target: the content goes to a new temporary file in the target's folder
// (createTemporary: hidden, the owner's alone, on the pending-deletions list), is synced to disk
// and then renamed over the target. A link under the target's name is replaced itself; the file
// it points to is never written. A replaced file keeps its permissions; a new one is the owner's
// alone. When anything fails, the new file is removed, the target keeps its old content (or stays
// absent) and korimo::Error "Cannot create file \"<absolute target>\". <reason>" is raised; a
// korimo::Error raised by `write` gives the reason. Anything else `write` throws passes on, with
// the new file removed all the same.
void writeFileAtomically(const QString& target, const std::function<void(QIODevice& file)>& write);

} // namespace korimo::platform
