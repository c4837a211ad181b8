// korimo-restore SOURCE TARGET [PARENT]: writes the cycles and day records of SOURCE, a copy of the
// file the user chose to restore, into TARGET, a new database of Korimo's own schema. Exit code 0
// when TARGET is ready to replace the working file; otherwise 1, with the reason on standard
// error, or 3 when SOURCE wants a passphrase (see restore_protocol.h, which also says what comes
// on standard input: the keys of both files). Korimo runs it as a process of its own: a crafted
// file can crash the database engine, and a crash must end this process, not the program with the
// user's unsaved work. PARENT is Korimo's process id: the helper ends as soon as Korimo ends,
// however Korimo ends, so that no restore goes on writing a file nobody will use.
#include "backup/restore_protocol.h"
#include "core/secret.h"
#include "core/secure_memory.h"
#include "data/database_key.h"
#include "data/import.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

namespace protocol = korimo::backup::protocol;

// What the program said on standard input. The bytes are wiped once they are keys.
struct Keys {
    std::optional<korimo::DatabaseKey> target;
    // The keys to try on the chosen file, in order; none stands for the program's password.
    std::vector<std::optional<korimo::DatabaseKey>> source;
    bool passphraseGiven = false;
};

korimo::DatabaseKey keyFrom(QByteArray& form)
{
    return korimo::DatabaseKey::fromEngineForm(korimo::Secret::fromBytes(form));
}

Keys readKeys(const QString& source)
{
    Keys keys;
    std::optional<korimo::DatabaseKey> known;
    korimo::Secret passphrase;
    if (::isatty(STDIN_FILENO) != 0)
        return {{}, {std::nullopt}, false};
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return keys;
    QByteArray input = in.read(protocol::kInputLimit);
    for (QByteArray line : input.split('\n')) {
        if (line.startsWith(protocol::kTargetKey)) {
            QByteArray form = line.mid(int(sizeof protocol::kTargetKey) - 1);
            keys.target = keyFrom(form);
        } else if (line.startsWith(protocol::kSourceKey)) {
            QByteArray form = line.mid(int(sizeof protocol::kSourceKey) - 1);
            known = keyFrom(form);
        } else if (line.startsWith(protocol::kSourcePassphrase)) {
            QByteArray hex = line.mid(int(sizeof protocol::kSourcePassphrase) - 1);
            QByteArray bytes = QByteArray::fromHex(hex);
            korimo::wipe(hex);
            passphrase = korimo::Secret::fromBytes(bytes);
        }
        korimo::wipe(line);
    }
    korimo::wipe(input);
    if (!passphrase.isEmpty()) {
        // The passphrase the user gave for this file, and nothing else; it is only needed for the
        // key.
        keys.source.emplace_back(korimo::DatabaseKey::forFile(source, passphrase));
        keys.passphraseGiven = true;
        return keys;
    }
    // A backup made under the working file's passphrase opens with its key; others may have the
    // program's password.
    if (known)
        keys.source.emplace_back(known);
    keys.source.emplace_back(std::nullopt);
    return keys;
}

} // namespace

int main(int argc, char** argv)
{
    // It is handed keys: no core file, and no other process reads them.
    korimo::protectProcessMemory();
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: korimo-restore SOURCE TARGET [PARENT]\n");
        return 2;
    }
    if (argc == 4) {
        const long parent = std::strtol(argv[3], nullptr, 10);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before the line above took effect.
        if (::getppid() != parent)
            return 1;
    }
    const QString source = QFile::decodeName(argv[1]);
    const auto tell = [](qint64 done, qint64 total) {
        std::printf("%s%lld %lld\n", protocol::kProgress, static_cast<long long>(done), static_cast<long long>(total));
        std::fflush(stdout);
    };
    try {
        const Keys keys = readKeys(source);
        for (std::size_t i = 0;; ++i) {
            const std::optional<korimo::DatabaseKey>& key = keys.source[i];
            try {
                korimo::importKorimoData(source, QFile::decodeName(argv[2]),
                                         {key ? &*key : nullptr, keys.target ? &*keys.target : nullptr}, tell);
                break;
            } catch (const korimo::PassphraseWanted&) {
                // Refused before the new file was touched: the next key may be the one.
                if (i + 1 < keys.source.size())
                    continue;
                std::fprintf(stderr, "%s\n",
                             keys.passphraseGiven ? "用这个密码也不能打开所选文件：密码不正确，或者文件已损坏。"
                                                  : "所选文件不能用本程序的密码打开：它可能设置了密码，也可能已损坏。");
                return protocol::kExitPassphraseWanted;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
