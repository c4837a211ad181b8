#include "app/program_paths.h"

#include "data/connection_string.h"
#include "data/schema.h"
#include "platform/file_copy.h"
#include "platform/folders.h"

#include <QFileInfo>

#include <exception>

namespace korimo {
namespace {

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Made under a temporary name and given its own only when complete and only when no other copy
// of Korimo, starting at the same moment, got there first: a half-made file would be taken for
// the user's data, and an existing one is never replaced.
void createWorkingFile(const QString& dataFile)
{
    const QString folder = QFileInfo(dataFile).absolutePath();
    if (!platform::makePrivateFolder(folder))
        return;
    const QString temporary = platform::createTemporary(folder, QFileInfo(dataFile).fileName(), nullptr,
                                                        platform::Temporary::Database);
    if (temporary.isEmpty())
        return;
    try {
        createDatabaseFile(temporary, QLatin1String(kDatabasePassword));
        if (platform::publishNoReplace(temporary, dataFile))
            return;
    } catch (const std::exception&) {
        // The connect that follows reports the missing file in the usual error box.
    }
    platform::removeTemporary(temporary);
}

} // namespace

ProgramPaths decideProgramPaths(const LayoutFacts& facts)
{
    ProgramPaths paths;
    paths.programFolder = withSeparator(facts.programFolder);
    if (!facts.installedMark) {
        paths.layout = Layout::Portable;
        paths.dataFolder = paths.programFolder;
        return paths;
    }
    paths.layout = Layout::Installed;
    paths.dataFolder = withSeparator(facts.userDataFolder);
    paths.createWorkingFile = !facts.userWorkingFileExists;
    return paths;
}

ProgramPaths findProgramPaths(const QString& programFolder)
{
    LayoutFacts facts;
    facts.programFolder = programFolder;
    facts.installedMark = QFileInfo::exists(withSeparator(programFolder) + QLatin1String(kInstalledMark));
    if (facts.installedMark) {
        facts.userDataFolder = platform::userDataFolder();
        // A name that exists in any form counts: whatever is there, Korimo does not replace it.
        const QFileInfo working(dataFilePath(facts.userDataFolder));
        facts.userWorkingFileExists = working.exists() || working.isSymLink();
    }
    return decideProgramPaths(facts);
}

ProgramPaths prepareProgramPaths(const QString& programFolder)
{
    ProgramPaths paths = findProgramPaths(programFolder);
    if (paths.createWorkingFile)
        createWorkingFile(dataFilePath(paths.dataFolder));
    return paths;
}

} // namespace korimo
