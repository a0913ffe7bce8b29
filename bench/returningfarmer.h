#pragma once

// What a returning farmer's phone holds, for the benchmarks that start the real app: the
// language chosen, the province set, the location question answered and a full history, each
// entry with a camera-like photo as the app stores it.

#include "appstate.h"
#include "desktoppermissions.h"
#include "photoroad.h"
#include "sqlitesettingsstore.h"
#include "testjpeg.h"

// Fills store; false when no photo could be made.
inline bool fillReturningFarmer(SqliteSettingsStore &store, int entries)
{
    const PreparedPhoto photo = PhotoRoad::fromEncoded(encodeJpeg(cameraPhotograph(), 92));
    {
        AppState state(&store);
        QList<DiagnosisRecord> history;
        for (int i = 0; i < entries; ++i) {
            DiagnosisRecord record;
            record.organ = QStringLiteral("leaf");
            record.province = QStringLiteral("Litoral");
            record.diagnosis.cropDetected = QStringLiteral("Cacao");
            record.diagnosis.conditionDetected = QStringLiteral("Mazorca negra");
            record.diagnosis.severityLevel = QStringLiteral("alta");
            record.diagnosis.confidence = 0.87;
            record.imageData = photo.stored;
            history.append(record);
        }
        state.setHistory(history);
        state.setLanguage(QStringLiteral("es"));
        state.setProvince(QStringLiteral("Litoral"));
    }
    store.setString(DesktopPermissions::storeKey(Permissions::Resource::Location), QStringLiteral("Denied"));
    return !photo.stored.isEmpty();
}
