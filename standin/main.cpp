/*
 * Reads the command line, collects the requested faults, starts the server and logs each answer
 * until the event loop ends. The faults are complete before the server is built from them. The
 * exit code is 2 for a bad option value and 1 when the port cannot be opened.
 */
#include "misbehaviour.h"
#include "standinserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brotela-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Local stand-in of the Brotela backend and of the Open-Meteo forecast, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption answer(QStringLiteral("answer"),
                                    QStringLiteral("Answer ROUTE with STATUS and BODY instead of the real answer."),
                                    QStringLiteral("ROUTE=STATUS:BODY"));
    const QCommandLineOption html(QStringLiteral("html"),
                                  QStringLiteral("Answer ROUTE with an HTML error page (status 502 unless given)."),
                                  QStringLiteral("ROUTE[=STATUS]"));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Hold every answer of ROUTE back for MS milliseconds."),
                                   QStringLiteral("ROUTE=MS"));
    parser.addOptions({ port, answer, html, delay });
    // Handles --help and unknown options by itself, ending the process without returning here.
    parser.process(app);

    QTextStream err(stderr);
    bool portOk = false;
    // toUInt fails on signs below zero and on text, and the limit keeps the later cast to quint16
    // from cutting off bits.
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        err << "brotela-standin: invalid port " << parser.value(port) << Qt::endl;
        return 2;
    }

    Misbehaviour misbehaviour;
    // Passes each value of a repeatable option to the given Misbehaviour method and stops at the
    // first one it rejects.
    const auto add = [&](const QCommandLineOption &option, bool (Misbehaviour::*adder)(const QString &)) {
        for (const QString &spec : parser.values(option)) {
            if (!(misbehaviour.*adder)(spec)) {
                err << "brotela-standin: invalid --" << option.names().first() << ' ' << spec << Qt::endl;
                return false;
            }
        }
        return true;
    };
    // The order of the groups counts, not the order typed: for the same route, --html replaces
    // what --answer set, while --delay adds to either.
    if (!add(answer, &Misbehaviour::addAnswer) || !add(html, &Misbehaviour::addHtml)
        || !add(delay, &Misbehaviour::addDelay))
        return 2;

    StandinServer server(misbehaviour);
    QTextStream out(stdout);
    // Connected before listening starts, so the log covers the first request too. Qt::endl
    // flushes, which lets a reader on a pipe see each line at once.
    QObject::connect(&server, &StandinServer::answered, [&out](const QString &method, const QString &path, int status) {
        out << method << ' ' << path << ' ' << status << Qt::endl;
    });
    const quint16 listening = server.listen(quint16(portNumber));
    // Port 0 means that listening failed; when 0 was asked for, success gives the real port.
    if (listening == 0) {
        err << "brotela-standin: cannot listen on 127.0.0.1:" << portNumber << Qt::endl;
        return 1;
    }
    // The one line scripts and tests wait for; it carries the port when 0 was asked for.
    out << "brotela-standin listening on http://127.0.0.1:" << listening << Qt::endl;
    return app.exec();
}
