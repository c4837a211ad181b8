// A file with a passphrase of the user's own: it opens with the key Korimo derives from the
// passphrase with Argon2id, never with the program's password, and no longer with the passphrase
// in the engine itself; a file keyed the old way (the engine's derivation) opens with the key of
// that derivation, as it opens with the passphrase in the engine.
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/query.h"
#include "data/schema.h"
#include "temp_database.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace korimo;
using korimo::testing::rowsIn;
using korimo::testing::storeCycle;
using korimo::testing::TempDatabase;

namespace {

Secret secret(const char* text)
{
    QString t = QString::fromUtf8(text);
    return Secret::fromText(t);
}

// The connection string of a file keyed with a passphrase in the engine itself, as the
// command-line tool of the engine would open it.
QString withEnginePassphrase(const QString& path, const char* passphrase)
{
    QString cs = BuildConnectionString(path);
    cs.replace(QLatin1String(kDatabasePassword), QString::fromUtf8(passphrase));
    return cs;
}

// What connecting says: "<connected>", "refused: <message>" for a key the engine refuses, or the
// message of another failure.
std::string connectResult(const QString& connectionString)
{
    Connection conn;
    conn.setConnectionString(connectionString);
    try {
        conn.connect();
        conn.valueText(QStringLiteral("select count(*) from Comment"));
    } catch (const KeyRefused& e) {
        return "refused: " + e.message().toStdString();
    } catch (const Error& e) {
        return e.message().toStdString();
    }
    return "<connected>";
}

const std::string kConnected = "<connected>";
const std::string kRefused =
    "refused: 数据文件已损坏，或不是本系统的数据文件。\n原因：file is encrypted or is not a database";

// A file's key is the program's for as long as the test runs, and no longer.
struct KeyFor {
    KeyFor(const QString& p, const DatabaseKey& key) : path(p) { setFileKey(path, key); }
    ~KeyFor() { forgetFileKey(path); }
    QString path;
};

} // namespace

TEST(DatabaseKey, AFileKeyedWithAPassphraseInTheEngineOpensWithTheKeyOfTheEnginesDerivation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.mdb"));
    createDatabaseFile(path, QStringLiteral("月光 moonlight 42"));

    EXPECT_EQ(connectResult(BuildConnectionString(path)), kRefused) << "not with the program's password";
    {
        KeyFor wrong(path, DatabaseKey::forFile(path, secret("月光 moonlight 43"), KeyDerivation::Engine));
        EXPECT_EQ(connectResult(BuildConnectionString(path)), kRefused);
    }
    {
        KeyFor argon2id(path, DatabaseKey::forFile(path, secret("月光 moonlight 42")));
        EXPECT_EQ(connectResult(BuildConnectionString(path)), kRefused) << "keyed the old way";
    }
    {
        KeyFor right(path, DatabaseKey::forFile(path, secret("月光 moonlight 42"), KeyDerivation::Engine));
        EXPECT_EQ(connectResult(BuildConnectionString(path)), kConnected);
        // Every connection to the file takes its key, the rows written through one included.
        Connection conn;
        conn.setConnectionString(BuildConnectionString(path));
        storeCycle(conn, QDate(2026, 3, 1), 3, QStringLiteral("保密"));
        EXPECT_EQ(rowsIn(path, QStringLiteral("select * from Heat")), 3);
    }
    EXPECT_EQ(connectResult(BuildConnectionString(path)), kRefused) << "the key is forgotten";
}

// What a passphrase set now protects: the key of Argon2id alone opens the file. The passphrase
// given to the engine, which would derive its own weaker key, does not.
TEST(DatabaseKey, ACopyKeyedByKorimoOpensWithItsArgon2idKeyAndNeitherWithThePassphraseInTheEngineNorTheProgramsPassword)
{
    TempDatabase db;
    {
        Connection conn;
        conn.setConnectionString(db.connectionString());
        storeCycle(conn, QDate(2026, 3, 1), 28, QStringLiteral("a"));
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        QFile(copy).open(QIODevice::WriteOnly);
        const DatabaseKey key = DatabaseKey::forNewFile(secret("correct horse"));
        conn.copyTo(copy, &key);

        EXPECT_EQ(connectResult(BuildConnectionString(copy)), kRefused);
        EXPECT_EQ(connectResult(withEnginePassphrase(copy, "correct horse battery")), kRefused);
        EXPECT_EQ(connectResult(withEnginePassphrase(copy, "correct horse")), kRefused);
        EXPECT_TRUE(DatabaseKey::forFile(copy, secret("correct horse")) == key);
        EXPECT_FALSE(DatabaseKey::forFile(copy, secret("correct horsf")) == key);
        EXPECT_FALSE(DatabaseKey::forFile(copy, secret("correct horse"), KeyDerivation::Engine) == key);
        {
            KeyFor keyed(copy, key);
            EXPECT_EQ(connectResult(BuildConnectionString(copy)), kConnected);
        }

        // And back to the program's own password.
        KeyFor keyed(copy, key);
        Connection keyedConn;
        keyedConn.setConnectionString(BuildConnectionString(copy));
        const QString plain = dir.filePath(QStringLiteral("plain.mdb"));
        QFile(plain).open(QIODevice::WriteOnly);
        keyedConn.copyTo(plain, nullptr);
        EXPECT_EQ(connectResult(BuildConnectionString(plain)), kConnected);
        EXPECT_EQ(rowsIn(plain, QStringLiteral("select * from Heat")), 28);
    }
}

// A file keyed by Korimo before it derived with Argon2id: the key of the engine's derivation, which
// the engine takes from the passphrase too.
TEST(DatabaseKey, ACopyKeyedWithTheEnginesDerivationOpensWithThePassphraseInTheEngine)
{
    TempDatabase db;
    Connection conn;
    conn.setConnectionString(db.connectionString());
    storeCycle(conn, QDate(2026, 3, 1), 2, QStringLiteral("a"));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    QFile(copy).open(QIODevice::WriteOnly);
    const DatabaseKey key = DatabaseKey::forNewFile(secret("correct horse"), KeyDerivation::Engine);
    conn.copyTo(copy, &key);
    EXPECT_EQ(connectResult(withEnginePassphrase(copy, "correct horse")), kConnected);
    EXPECT_EQ(connectResult(withEnginePassphrase(copy, "correct horsf")), kRefused);
    EXPECT_TRUE(DatabaseKey::forFile(copy, secret("correct horse"), KeyDerivation::Engine) == key);
}

// Whether a passphrase is the one of a key, whichever way the key was derived: the current
// passphrase asked for before a change.
TEST(DatabaseKey, APassphraseIsTheOneOfAKeyDerivedEitherWay)
{
    for (const KeyDerivation how : kKeyDerivations) {
        SCOPED_TRACE(how == KeyDerivation::Argon2id ? "Argon2id" : "engine");
        const DatabaseKey key = DatabaseKey::forNewFile(secret("春眠不觉晓 spring 1"), how);
        EXPECT_TRUE(key.comesFrom(secret("春眠不觉晓 spring 1")));
        EXPECT_FALSE(key.comesFrom(secret("春眠不觉晓 spring 2")));
        EXPECT_FALSE(key.comesFrom(secret("")));
    }
}

TEST(DatabaseKey, ABackupOfAKeyedFileTakesItsKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.mdb"));
    createDatabaseFile(path, QStringLiteral("secret words"));
    {
        KeyFor keyed(path, DatabaseKey::forFile(path, secret("secret words"), KeyDerivation::Engine));
        Connection conn;
        conn.setConnectionString(BuildConnectionString(path));
        storeCycle(conn, QDate(2026, 3, 1), 5);
        const QString backup = dir.filePath(QStringLiteral("backup.mdb"));
        QFile(backup).open(QIODevice::WriteOnly);
        conn.backupTo(backup);
        EXPECT_EQ(connectResult(BuildConnectionString(backup)), kRefused);
        EXPECT_EQ(connectResult(withEnginePassphrase(backup, "secret words")), kConnected);
    }
    // The same with a key of Argon2id: the backup opens with it, and with nothing else.
    const QString keyedPath = dir.filePath(QStringLiteral("Argon2id.mdb"));
    const DatabaseKey key = DatabaseKey::forNewFile(secret("secret words"));
    {
        TempDatabase plain;
        Connection from;
        from.setConnectionString(plain.connectionString());
        storeCycle(from, QDate(2026, 3, 1), 5);
        QFile(keyedPath).open(QIODevice::WriteOnly);
        from.copyTo(keyedPath, &key);
    }
    KeyFor keyed(keyedPath, key);
    Connection conn;
    conn.setConnectionString(BuildConnectionString(keyedPath));
    const QString backup = dir.filePath(QStringLiteral("backup2.mdb"));
    QFile(backup).open(QIODevice::WriteOnly);
    conn.backupTo(backup);
    EXPECT_EQ(connectResult(withEnginePassphrase(backup, "secret words")), kRefused);
    KeyFor backupKey(backup, key);
    EXPECT_EQ(connectResult(BuildConnectionString(backup)), kConnected);
}

// A file keyed with a key begins with its salt: a start tells a kept copy under another key by
// its first bytes, without deriving anything.
TEST(DatabaseKey, AFileKeyedWithAKeyBeginsWithItsSalt)
{
    TempDatabase db;
    QTemporaryDir dir;
    Connection conn;
    conn.setConnectionString(db.connectionString());
    const DatabaseKey key = DatabaseKey::forNewFile(secret("correct horse"));
    const auto copyUnder = [&](const char* name, const DatabaseKey* k) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile(path).open(QIODevice::WriteOnly);
        conn.copyTo(path, k);
        return path;
    };
    const QString keyed = copyUnder("keyed.mdb", &key);
    EXPECT_TRUE(key.mayBeKeyOf(keyed));
    EXPECT_TRUE(DatabaseKey::forFile(keyed, secret("correct horse")).mayBeKeyOf(keyed));
    EXPECT_FALSE(key.mayBeKeyOf(copyUnder("program.mdb", nullptr)));
    const DatabaseKey other = DatabaseKey::forNewFile(secret("correct horse"));
    EXPECT_FALSE(key.mayBeKeyOf(copyUnder("other.mdb", &other)));
    EXPECT_FALSE(key.mayBeKeyOf(dir.filePath(QStringLiteral("missing.mdb"))));
}

// Only a file that could be a keyed Korimo file gets the question for a passphrase; a damaged or
// foreign one goes on to the error box.
TEST(DatabaseKey, OnlyAFileThatLooksEncryptedThroughoutCouldBeKeyed)
{
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    const auto random = [](int size) {
        QByteArray bytes(size, '\0');
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        return bytes;
    };
    TempDatabase program;
    const QString passphrase = dir.filePath(QStringLiteral("passphrase.mdb"));
    createDatabaseFile(passphrase, QStringLiteral("anything"));

    struct Case {
        const char* what;
        QString path;
        bool couldBeKeyed;
    };
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("missing.mdb")), false},
        {"empty", write("empty.mdb", {}), false},
        {"text", write("text.mdb", QByteArray(4096, 'x')), false},
        {"zeros", write("zeros.mdb", QByteArray(4096, '\0')), false},
        {"unencrypted database", write("plain.mdb", QByteArray("SQLite format 3", 16) + random(4096 - 16)), false},
        {"random bytes, not whole pages", write("cut.mdb", random(4096 + 512)), false},
        {"random bytes, less than a page", write("short.mdb", random(512)), false},
        {"random bytes in whole pages", write("random.mdb", random(4096)), true},
        {"a file with a passphrase", passphrase, true},
        {"a file with the program's password", program.path(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(couldBeKeyedDatabase(c.path), c.couldBeKeyed) << c.what;
}

// The program starts opening its working file before its window exists; a file with a passphrase
// fails that connect, and the program has to ask before its first connect.
TEST(DatabaseKey, AConnectBegunEarlierTellsWhenTheFileWantsAPassphrase)
{
    QTemporaryDir dir;
    const QString keyed = dir.filePath(QStringLiteral("Data.mdb"));
    createDatabaseFile(keyed, QStringLiteral("p4ss"));
    Connection::beginConnect(BuildConnectionString(keyed));
    EXPECT_TRUE(Connection::pendingConnectWantsKey(BuildConnectionString(keyed)));
    {
        KeyFor key(keyed, DatabaseKey::forFile(keyed, secret("p4ss"), KeyDerivation::Engine));
        EXPECT_EQ(connectResult(BuildConnectionString(keyed)), kConnected)
            << "the failure begun without the key is not taken over";
    }

    // A file that opens, and a file that is missing or damaged: no question, and the first connect
    // takes the result over as before.
    TempDatabase open;
    Connection::beginConnect(open.connectionString());
    EXPECT_FALSE(Connection::pendingConnectWantsKey(open.connectionString()));
    EXPECT_EQ(connectResult(open.connectionString()), kConnected);

    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    Connection::beginConnect(BuildConnectionString(missing));
    EXPECT_FALSE(Connection::pendingConnectWantsKey(BuildConnectionString(missing)));
    EXPECT_EQ(connectResult(BuildConnectionString(missing)),
              QStringLiteral("无法打开数据文件。\n原因：Could not find file '%1'.").arg(missing).toStdString());

    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    {
        QFile f(text);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, 'x'));
    }
    Connection::beginConnect(BuildConnectionString(text));
    EXPECT_FALSE(Connection::pendingConnectWantsKey(BuildConnectionString(text)));
    EXPECT_EQ(connectResult(BuildConnectionString(text)), kRefused);
}
