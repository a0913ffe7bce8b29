// Fails when the app's QML needs a QML module that scripts/setup does not install: a module the
// app's files import, and every module those reach in turn (their qmldir dependencies, their
// implementation modules and the imports of the QML files compiled into their plugins, where
// Qt's own dialogs keep theirs). Each one must be present in the system's QML folder and come
// from a Debian package that scripts/setup lists, or that a listed package depends on.
//
//   qmlimportcheck --setup scripts/setup --own Brotela,BrotelaTest DIR...
//
// DIRs are searched recursively for .qml files. Prints one line per problem; exit status 1 if
// there is any.

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream out(stdout);

// Module imports of one QML text: `import QtQuick.Controls` or `import QtQuick.Layouts 1.15`
// (a quoted import is a folder or a script, no module). Comments go first: Qt's own files show
// imports of modules they do not use in their documentation comments.
QStringList moduleImports(QString text)
{
    static const QRegularExpression block(QStringLiteral(R"(/\*.*?\*/)"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression rest(QStringLiteral("//[^\n]*"));
    static const QRegularExpression line(QStringLiteral(R"(^\s*import\s+([A-Za-z_][\w.]*))"),
                                         QRegularExpression::MultilineOption);
    text.remove(block).remove(rest);
    QStringList uris;
    for (auto match = line.globalMatch(text); match.hasNext();)
        uris.append(match.next().captured(1));
    return uris;
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString modulePath(const QString &uri)
{
    return QString(uri).replace(u'.', u'/');
}

// The packages scripts/setup installs: the words of its packages=( ... ) list.
QSet<QString> setupPackages(const QString &setup)
{
    const QString text = readAll(setup);
    const qsizetype start = text.indexOf(QStringLiteral("packages=("));
    const qsizetype end = text.indexOf(u')', start);
    QSet<QString> packages;
    if (start < 0 || end < 0)
        return packages;
    for (QString line : text.mid(start + 10, end - start - 10).split(u'\n')) {
        line = line.section(u'#', 0, 0);
        for (const QString &word : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            packages.insert(word);
    }
    return packages;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every installed package that the given ones need, themselves included, by Depends and
// Pre-Depends (each alternative counts).
QSet<QString> dependencyClosure(const QSet<QString> &roots)
{
    QHash<QString, QStringList> depends;
    const QString listing = run(QStringLiteral("dpkg-query"),
                                {QStringLiteral("-W"), QStringLiteral("-f=${Package}\t${Pre-Depends}, ${Depends}\n")});
    for (const QString &line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        const QString package = line.section(u'\t', 0, 0);
        for (QString dependency : line.section(u'\t', 1).split(QRegularExpression(QStringLiteral("[,|]")))) {
            dependency = dependency.section(u'(', 0, 0).trimmed().section(u':', 0, 0);
            if (!dependency.isEmpty())
                depends[package].append(dependency);
        }
    }
    QSet<QString> closure;
    QStringList queue(roots.begin(), roots.end());
    while (!queue.isEmpty()) {
        const QString package = queue.takeLast();
        if (closure.contains(package))
            continue;
        closure.insert(package);
        queue.append(depends.value(package));
    }
    return closure;
}

class Checker
{
public:
    Checker(QString qmlRoot, QSet<QString> own, QSet<QString> installable)
        : m_qmlRoot(std::move(qmlRoot))
        , m_own(std::move(own))
        , m_installable(std::move(installable))
    {
        m_engine.addImportPath(m_qmlRoot);
    }

    void needs(const QString &uri, const QString &by)
    {
        if (m_own.contains(uri) || m_seen.contains(uri))
            return;
        m_seen.insert(uri);
        m_queue.append({uri, by});
    }

    int run()
    {
        while (!m_queue.isEmpty()) {
            const auto [uri, by] = m_queue.takeFirst();
            check(uri, by);
        }
        return m_problems;
    }

private:
    void problem(const QString &text)
    {
        out << "FAIL " << text << Qt::endl;
        ++m_problems;
    }

    void check(const QString &uri, const QString &by)
    {
        const QString folder = QDir(m_qmlRoot).filePath(modulePath(uri));
        const QString qmldir = QDir(folder).filePath(QStringLiteral("qmldir"));
        if (!QFile::exists(qmldir)) {
            problem(QStringLiteral("%1 (needed by %2) is not installed: no %3").arg(uri, by, qmldir));
            return;
        }
        const QString owner = ::run(QStringLiteral("dpkg"), {QStringLiteral("-S"), qmldir}).section(u':', 0, 0).trimmed();
        if (owner.isEmpty())
            problem(QStringLiteral("%1 (needed by %2): %3 belongs to no Debian package").arg(uri, by, qmldir));
        else if (!m_installable.contains(owner))
            problem(QStringLiteral("%1 (needed by %2) comes from %3, which scripts/setup does not install").arg(uri, by, owner));
        else
            out << "ok   " << uri << " (" << owner << ")" << Qt::endl;

        // What the module itself declares it needs.
        static const QRegularExpression declared(QStringLiteral(R"(^\s*(?:depends|import)\s+([A-Za-z_][\w.]*))"),
                                                 QRegularExpression::MultilineOption);
        for (auto match = declared.globalMatch(readAll(qmldir)); match.hasNext();)
            needs(match.next().captured(1), uri);
        // Its implementation modules, which its types import at run time (the non-native file
        // dialog lives in QtQuick.Dialogs.quickimpl).
        for (const QString &impl : {QStringLiteral("impl"), QStringLiteral("quickimpl")}) {
            if (QFile::exists(QDir(folder).filePath(impl + QStringLiteral("/qmldir"))))
                needs(uri + u'.' + impl, uri);
        }
        // The QML files compiled into the module: loading it registers them as resources.
        QQmlComponent loader(&m_engine);
        loader.setData(QStringLiteral("import QtQml\nimport %1\nQtObject {}\n").arg(uri).toUtf8(), QUrl());
        if (loader.isError()) {
            problem(QStringLiteral("%1 (needed by %2) does not load: %3").arg(uri, by, loader.errorString().trimmed()));
            return;
        }
        QDirIterator files(QStringLiteral(":/qt-project.org/imports/") + modulePath(uri), {QStringLiteral("*.qml")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            for (const QString &imported : moduleImports(readAll(file)))
                needs(imported, file.mid(1));
        }
        for (const QString &file : QDir(folder).entryList({QStringLiteral("*.qml")}, QDir::Files)) {
            for (const QString &imported : moduleImports(readAll(QDir(folder).filePath(file))))
                needs(imported, uri + u'/' + file);
        }
    }

    struct Need
    {
        QString uri;
        QString by;
    };

    QString m_qmlRoot;
    QSet<QString> m_own;
    QSet<QString> m_installable;
    QQmlEngine m_engine;
    QSet<QString> m_seen;
    QList<Need> m_queue;
    int m_problems = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("setup"), QStringLiteral("the setup script"), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("own"), QStringLiteral("the project's own modules, comma-separated"), QStringLiteral("URIS")});
    parser.addOption({QStringLiteral("qml"), QStringLiteral("the system's QML folder"), QStringLiteral("DIR"),
                      QLibraryInfo::path(QLibraryInfo::QmlImportsPath)});
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("folders of the project's QML files"));
    parser.process(app);

    const QSet<QString> listed = setupPackages(parser.value(QStringLiteral("setup")));
    if (listed.isEmpty()) {
        out << "FAIL no package list in " << parser.value(QStringLiteral("setup")) << Qt::endl;
        return 1;
    }
    const QStringList own = parser.value(QStringLiteral("own")).split(u',', Qt::SkipEmptyParts);
    Checker checker(parser.value(QStringLiteral("qml")), QSet<QString>(own.begin(), own.end()), dependencyClosure(listed));

    int files = 0;
    for (const QString &dir : parser.positionalArguments()) {
        QDirIterator found(dir, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            const QString file = found.next();
            ++files;
            for (const QString &uri : moduleImports(readAll(file)))
                checker.needs(uri, QDir(dir).relativeFilePath(file));
        }
    }
    if (files == 0) {
        out << "FAIL no QML files found" << Qt::endl;
        return 1;
    }
    return checker.run() == 0 ? 0 : 1;
}
