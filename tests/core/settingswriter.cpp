// Child process of tst_settingsstore: rewrites a few values of a SqliteSettingsStore round after
// round and prints each round's number once all its saves are committed, until it is killed.

#include "sqlitesettingsstore.h"

#include <QByteArrayList>
#include <QCoreApplication>

#include <cstdio>

// Every byte of a round's values names the round, so a mix of two rounds is easy to see.
QByteArray roundBytes(int round, qsizetype size)
{
    return QByteArray::number(round) + ':' + QByteArray(size, char('a' + round % 26));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SqliteSettingsStore store(QString::fromLocal8Bit(argv[1]));
    if (!store.isPersistent())
        return 3;
    for (int round = 1;; ++round) {
        store.setString(QStringLiteral("text"), QString::fromLatin1(roundBytes(round, 100)));
        store.setData(QStringLiteral("blob"), roundBytes(round, 3 * 1024 * 1024));
        QByteArrayList parts { "[" };
        for (int i = 0; i < 20; ++i) {
            if (i > 0)
                parts.append(",");
            parts.append(roundBytes(round, i == 0 ? 10 : 100 * 1024));
        }
        parts.append("]");
        store.setDataParts(QStringLiteral("list"), parts);
        store.waitForWrites();
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}
