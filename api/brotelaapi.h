#pragma once

// The app's client of the Brotela backend (diagnosis, assistant, translation) and of the
// weather service. Stateless static operations; each either delivers its result or throws a
// LocalizedError (APIError, TransferError or, for the weather, DecodingError).

#include "apierror.h"
#include "networkaccessmanagerfactory.h"
#include "reachability.h"
#include "records.h"
#include "requestcontrol.h"
#include "responses.h"
#include "settingsstore.h"
#include "weatherprovider.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace BrotelaAPI {

// The store that keeps "deviceID". Must be set before the first diagnose or ask; not owned.
void setSettingsStore(SettingsStore *store);
// An empty factory restores applicationNetworkAccessManager.
void setNetworkAccessManagerFactory(NetworkAccessManagerFactory factory);
// Tells a failure for want of any network (Offline) from one of the service (Unreachable). Null,
// or a status of Unknown, leaves the judgement to the phone's network interfaces. Held weakly.
void setReachability(Reachability *reachability);
// How long an upload may make no progress before the request ends as a time-out; 30 s unless
// set (a value of 0 or less restores that). The wait for the answer starts once the upload is done.
void setStallTimeout(int ms);

// The backend's origin and the weather service's: fixed at configure time unless setOrigins
// gave others.
[[nodiscard]] QUrl baseURL();
[[nodiscard]] QUrl weatherURL();
// Other origins for the rest of the run (before the first request; each must have passed
// checkedOrigin). An empty URL keeps the configured one.
void setOrigins(QUrl backend, QUrl weather);

// Uploads the photo, already scaled and encoded (JPEG, longer side 1600, quality 0.85) as the
// scan screen prepares it while the farmer reviews it, and returns the diagnosis: the request
// goes out at once.
// control, when given, can end the request at once and hears the upload's progress.
// The upload may take as long as it keeps moving; the answer then has 210 s.
QCoro::Task<Diagnosis> diagnoseJpeg(QByteArray jpeg, Organ organ, QString province,
                                    QPointer<RequestControl> control = {});
// Sends the question with the last ten messages of history and the diagnosis under discussion.
QCoro::Task<AssistantReply> ask(QString question, QString province, QString language,
                                std::optional<Diagnosis> diagnosis, QList<ChatMessage> history);
// The text in the language lang, or the text itself whenever that cannot be had; never throws.
QCoro::Task<QString> translate(QString text, QString lang);
// Current temperature and weather code at a coordinate, from the weather service.
QCoro::Task<CurrentWeather> weather(double lat, double lon);

} // namespace BrotelaAPI
