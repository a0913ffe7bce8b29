#pragma once

// The errors the backend client fails with. Every one of them has a text meant for the farmer,
// read the same way whatever the kind: localizedDescription().

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>

// Common base of the client's errors: the text to show is localizedDescription().
class LocalizedError : public std::exception
{
public:
    explicit LocalizedError(QString description);

    [[nodiscard]] const QString &localizedDescription() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// The service answered but gave no result; carries the Spanish message to show as it stands.
class APIError final : public LocalizedError
{
public:
    explicit APIError(QString message);

    [[nodiscard]] const QString &message() const { return localizedDescription(); }
};

// The transfer itself failed (no network, no connection, time-out, TLS, broken off, cancelled).
// Its text is a short Spanish sentence for its kind, the same whatever the network layer said:
// that layer's own messages are written for developers and can name the host.
class TransferError final : public LocalizedError
{
public:
    // What kind of failure it was, as far as the farmer and what waits are concerned.
    enum class Kind {
        Offline,      // the phone has no network at all
        Unreachable,  // a network, but the service could not be reached (DNS, refused, no route)
        TimedOut,     // no progress, or no answer, within the allowed time
        Insecure,     // the secure connection could not be made or checked
        Interrupted,  // the connection broke off part-way
        Cancelled,    // the farmer ended it
    };

    // error is the network layer's code, kept for whoever needs the detail; it is never shown.
    explicit TransferError(Kind kind, QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError);

    [[nodiscard]] QNetworkReply::NetworkError error() const { return m_error; }
    [[nodiscard]] Kind kind() const { return m_kind; }

    // The sentence shown for a failure of this kind.
    [[nodiscard]] static QString text(Kind kind);
    // The kind of a failed reply's error. A failure to find or reach any network counts as
    // Offline when phoneOffline says the phone has none; a cancellation is Cancelled here,
    // and the caller, who knows whether anyone asked for it, decides otherwise.
    [[nodiscard]] static Kind kindOf(QNetworkReply::NetworkError error, bool phoneOffline);

private:
    QNetworkReply::NetworkError m_error;
    Kind m_kind;
};

// An answer arrived but lacks the fields the caller relies on (the weather service's answer).
class DecodingError final : public LocalizedError
{
public:
    DecodingError();
};
