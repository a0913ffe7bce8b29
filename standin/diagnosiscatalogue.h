#pragma once

#include "colourstats.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One condition the stand-in knows, with its full treatment plan.
struct CatalogueEntry
{
    struct Organic
    {
        QString title;
        QString recipe;
        QString dosageBackpack15L;
        QString costEstimate;
    };
    struct Chemical
    {
        QString activeIngredient;
        QString dosageBackpack15L;
        QString coverageEstimate;
        double costEstimateFcfa = 0;
    };
    struct Safety
    {
        int phiDays = 0;
        int reiHours = 0;
        QStringList ppeRequired;
    };

    QString key;
    bool healthy = false;
    QString crop;
    QString scientificName;
    QString condition;
    QString pathogen;
    QString pathogenCategory;
    QString description;
    QStringList symptoms;
    std::optional<Organic> organic;
    std::optional<Chemical> chemical;
    std::optional<Safety> safety;
    QStringList culturalPractices;
    QString biological;
    QString chemicalControl;
    QString prevention;
    // What to look at on day 7 and day 14 after treating.
    QString followUp;
};

// The built-in conditions of the crops of Equatorial Guinea, and the rule that picks one for a
// photo from the photographed organ and the photo's colours.
class DiagnosisCatalogue
{
public:
    [[nodiscard]] static const QList<CatalogueEntry> &entries();
    [[nodiscard]] static const CatalogueEntry *find(const QString &key);
    [[nodiscard]] static const CatalogueEntry *findByCondition(const QString &condition);

    // Below this share of damaged plant pixels a plant counts as healthy.
    static constexpr double healthyBelow = 0.10;

    // Healthy when little of the plant is damaged; otherwise the fruit points to black pod,
    // the stem to mirids, and a leaf or whole plant to the condition of its main damage colour.
    [[nodiscard]] static const CatalogueEntry &pick(const QString &organ, const ColourStats &stats);
    // The diagnosis, in the snake_case JSON of the diagnosis family.
    [[nodiscard]] static QJsonObject diagnose(const QString &organ, const ColourStats &stats);
    // "leve", "moderada" or "crítica" for a share of damaged pixels.
    [[nodiscard]] static QString severityLevel(double damage);
};
