// korimo --print-key: the raw key of a file with a passphrase, printed for the passphrase, opens the
// file in the engine's own command-line tool; the passphrase alone no longer does.
#include "privacy/print_key.h"

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "sqlcipher_cli.h"
#include "temp_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

using namespace korimo;
using namespace korimo::testing;

namespace {

// Tests printKey by typing a line into it through a pipe, catching its output and messages in
// memory, and checking the printed key against the sqlcipher command-line tool. keyedFile builds a
// working file with one stored cycle and keys it with kPassphrase under the chosen derivation.
// printKeyFor runs printKey on that file, and sqlcipherCount opens it in the tool with either the
// printed key or the passphrase. The two tests that need the tool skip when it is not installed;
// the refusal cases never call it.
const QString kPassphrase = QStringLiteral("春眠不觉晓 spring 1");

// code stays -1 when printKeyFor cannot set up its pipe, so a broken setup never looks like
// success (0) or refusal (1).
struct Printed {
    int code = -1;
    std::string out;
    std::string err;
};

// printKey with typed on its input (a pipe, as from a script), its output and messages caught.
Printed printKeyFor(const QString& file, const QString& typed)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    // The line ends in a newline, as typed at a terminal, and is written whole before printKey
    // reads; closing the write end makes a read past it see end of input.
    const QByteArray line = typed.toUtf8() + '\n';
    if (::write(pipeFds[1], line.constData(), static_cast<std::size_t>(line.size())) != line.size())
        return {};
    ::close(pipeFds[1]);
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0;
    std::size_t errSize = 0;
    // A memory stream's buffer and size are only settled by a flush or close, so both streams are
    // closed before their text is copied out and freed.
    std::FILE* out = ::open_memstream(&outText, &outSize);
    std::FILE* err = ::open_memstream(&errText, &errSize);
    Printed printed;
    printed.code = privacy::printKey(file, pipeFds[0], out, err);
    std::fclose(out);
    std::fclose(err);
    ::close(pipeFds[0]);
    printed.out.assign(outText, outSize);
    printed.err.assign(errText, errSize);
    std::free(outText);
    std::free(errText);
    return printed;
}

// A working file with one cycle of 28 days, keyed with kPassphrase as how says.
QString keyedFile(const QTemporaryDir& dir, KeyDerivation how)
{
    const QString path = dir.filePath(QStringLiteral("Data.mdb"));
    TempDatabase fresh;
    QFile::copy(fresh.path(), path);
    {
        Connection conn;
        conn.setConnectionString(BuildConnectionString(path));
        // The block ends the connection before keyWithPassphrase encrypts the file.
        storeCycle(conn, QDate(2026, 4, 1), 28, QStringLiteral("四月"));
    }
    keyWithPassphrase(path, kPassphrase, how);
    return path;
}

using korimo::testing::sqlcipherCount;

// The tool's message when the key given does not open the file, compared whole.
const std::string kEncrypted = "Error: near line 2: file is encrypted or is not a database";

} // namespace

TEST(PrintKey, TheKeyPrintedOpensTheFileInTheEnginesToolAndThePassphraseDoesNot)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
        GTEST_SKIP() << "the sqlcipher command-line tool is not installed (Debian package sqlcipher)";
    QTemporaryDir dir;
    const QString file = keyedFile(dir, KeyDerivation::Argon2id);
    const Printed printed = printKeyFor(file, kPassphrase);
    ASSERT_EQ(printed.code, 0) << printed.err;
    // 2 for the x' prefix, 64 hex digits (a 32-byte key), 1 closing quote and 1 newline: 68 bytes.
    ASSERT_EQ(printed.out.size(), 2 + 64 + 1 + 1) << printed.out;
    const QString key = QString::fromStdString(printed.out).trimmed();
    EXPECT_TRUE(key.startsWith(QStringLiteral("x'")) && key.endsWith(QLatin1Char('\'')));
    // The question goes to the error stream, which leaves the output holding the key alone.
    EXPECT_EQ(printed.err, "请输入 " + file.toStdString() + " 的密码：\n") << "the question, and nothing else";

    // The key already carries its x'…' quoting, so it is wrapped in double quotes; the bare
    // passphrase under Argon2id gets the encrypted message.
    EXPECT_EQ(sqlcipherCount(file, QStringLiteral("PRAGMA key = \"%1\";").arg(key)), "28");
    EXPECT_EQ(sqlcipherCount(file, QStringLiteral("PRAGMA key = '%1';").arg(kPassphrase)), kEncrypted);
}

// A file keyed before: its passphrase still opens it in the tool, and so does the key printed.
TEST(PrintKey, AFileKeyedTheOldWayGetsTheKeyOfTheEnginesDerivation)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
        GTEST_SKIP() << "the sqlcipher command-line tool is not installed (Debian package sqlcipher)";
    QTemporaryDir dir;
    const QString file = keyedFile(dir, KeyDerivation::Engine);
    const Printed printed = printKeyFor(file, kPassphrase);
    ASSERT_EQ(printed.code, 0) << printed.err;
    const QString key = QString::fromStdString(printed.out).trimmed();
    EXPECT_EQ(sqlcipherCount(file, QStringLiteral("PRAGMA key = \"%1\";").arg(key)), "28");
    // With the engine's derivation the tool's own handling of the passphrase still reaches the
    // same key.
    EXPECT_EQ(sqlcipherCount(file, QStringLiteral("PRAGMA key = '%1';").arg(kPassphrase)), "28");
}

TEST(PrintKey, AWrongPassphraseOrAFileWithoutOnePrintsNoKey)
{
    QTemporaryDir dir;
    // A file under the program's password, not a passphrase, so printKey has nothing to print for
    // it.
    TempDatabase program;
    struct Case {
        const char* what;
        QString file;
        QString typed;
        std::string said;
    };
    const QString keyed = keyedFile(dir, KeyDerivation::Argon2id);
    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    const Case cases[] = {
        {"a wrong passphrase", keyed, QStringLiteral("春眠不觉晓 spring 2"),
         "密码不正确，或者这个文件没有设置密码。\n"},
        {"nothing typed", keyed, QString(), "密码不正确，或者这个文件没有设置密码。\n"},
        {"a file with the program's password", program.path(), kPassphrase, "密码不正确，或者这个文件没有设置密码。\n"},
        {"a missing file", missing, kPassphrase,
         "无法读取这个文件：" + missing.toStdString() + ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Printed printed = printKeyFor(c.file, c.typed);
        EXPECT_EQ(printed.code, 1);
        EXPECT_EQ(printed.out, "");
        // Every case is still asked the question first, even the missing file, and the reason
        // follows it on the error stream.
        EXPECT_EQ(printed.err, "请输入 " + c.file.toStdString() + " 的密码：\n" + c.said);
    }
}
